/*
 * Wraps the sound device in free functions that trace each call, check their arguments and run
 * their work inside Quietly, so a missing device or a thrown exception only leaves the table
 * silent. InitSound must run first: until it does, g_DSound is null and every other call returns
 * right after its trace. The device comes from the test factory when one is set, and otherwise it
 * is a Qt device.
 */
#include "table/sound/sound.h"

#include "platform/qt_sound_device.h"
#include "platform/trace.h"
#include "platform/windows_path.h"

#include <QLatin1String>
#include <QObject>
#include <QWidget>

#include <utility>

namespace {

constexpr std::int32_t kFullWaveVolume = 3000;
constexpr int kEffectVolume = -800; // hundredths of a decibel

std::function<std::unique_ptr<platform::SoundDevice>()> &Factory()
{
    // The factory is a function-local static, so it exists before its first use.
    static std::function<std::unique_ptr<platform::SoundDevice>()> factory;
    return factory;
}

// The path as the program names it, without the machine's own folder.
QString TraceName(const QString &path)
{
    const QString folder = platform::ProgramFolder();
    // Only a leading match is removed; a path outside the program folder is traced whole.
    if (!folder.isEmpty() && path.startsWith(folder))
        return path.mid(folder.size());
    return path;
}

void TraceSound(const char *operation, const QString &file, const QString &extra)
{
    platform::Trace("sound", {QLatin1String(operation), file, extra});
}

// The sound routines ignore their own failures; none may reach the caller.
template<typename F> void Quietly(F &&body) noexcept
{
    try {
        body();
    } catch (...) {
    }
}

} // namespace

void SetSoundDeviceFactory(std::function<std::unique_ptr<platform::SoundDevice>()> factory)
{
    Factory() = std::move(factory);
}

void InitSound(QWidget *form)
{
    TraceSound("init", {}, {});
    Quietly([form] {
        // The previous device is dropped before the new one is made.
        g_DSound.reset();
        if (Factory())
            g_DSound = Factory()();
        else
            g_DSound = std::make_unique<platform::QtSoundDevice>();
        if (form) {
            // The device belongs to the window: its Qt objects must not outlive it.
            QObject::connect(form, &QObject::destroyed, [] { g_DSound.reset(); });
        }
    });
}

void PlayWave(const QString &path, bool looping)
{
    TraceSound("wave", TraceName(path), looping ? QStringLiteral("loop") : QStringLiteral("once"));
    Quietly([&] {
        if (!g_DSound)
            return;
        const QString file = platform::ResolveWindowsPath(path);
        if (file.isEmpty()) {
            g_DSound->ReleaseWave(); // the old sound is stopped all the same
            return;
        }
        g_DSound->PlayWave(file, looping);
    });
}

void StopWave()
{
    TraceSound("stop", {}, {});
    Quietly([] {
        if (g_DSound)
            g_DSound->StopWave();
    });
}

void SetWaveVolume(std::int32_t v)
{
    TraceSound("volume", {}, QString::number(v));
    Quietly([v] {
        // v = 1500 gives 1500 - 3000 = -1500 hundredths, that is -15 dB, which is turned into a
        // linear factor.
        if (!g_DSound || !g_DSound->HasWave() || v < 0 || v > kFullWaveVolume)
            return;
        g_DSound->SetWaveVolume(platform::HundredthsDbToLinear(v - kFullWaveVolume));
    });
}

void PlayEffect(const QString &path, int channel)
{
    TraceSound("effect", TraceName(path), QString::number(channel));
    Quietly([&] {
        // Valid channels run from 0 to kEffectChannels - 1; any other channel returns after the
        // trace.
        if (!g_DSound || channel < 0 || channel >= platform::kEffectChannels)
            return;
        const QString file = platform::ResolveWindowsPath(path);
        if (file.isEmpty()) {
            g_DSound->ReleaseEffect(channel);
            return;
        }
        // Every effect plays at kEffectVolume, -800 hundredths, which is -8 dB.
        g_DSound->PlayEffect(channel, file, platform::HundredthsDbToLinear(kEffectVolume));
    });
}
