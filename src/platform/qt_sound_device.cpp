/*
 * Plays sound files through QSoundEffect objects owned by QtSoundDevice, in one wave buffer and
 * kEffectChannels effect buffers. Each play first releases the buffer's old effect, then checks
 * the file's RIFF/WAVE header, then builds a new effect with MakeEffect. The new effect starts
 * only when a default output exists. A failed check leaves the buffer empty, so HasWave and Effect
 * report nothing.
 */
#include "platform/qt_sound_device.h"

#include "platform/trace_events.h"

#include <QAudioDevice>
#include <QByteArray>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>

namespace platform {

namespace {

// A RIFF file of form WAVE; the rest is Qt's to decode.
bool IsReadableWave(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Twelve bytes are "RIFF", a four-byte size that is not checked, and "WAVE".
    const QByteArray head = f.read(12);
    if (head.size() != 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    TraceFileRead(file);
    return true;
}

std::unique_ptr<QSoundEffect> MakeEffect(const QString &file, int loops, double linear)
{
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(file));
    effect->setLoopCount(loops);
    effect->setVolume(static_cast<float>(linear));
    // Without an output Qt would only warn on every play; the sound stays loaded but silent.
    if (QtSoundDevice::HasOutput())
        effect->play(); // starts once the sample has been decoded
    return effect;
}

} // namespace

QtSoundDevice::QtSoundDevice() = default;

QtSoundDevice::~QtSoundDevice() = default;

bool QtSoundDevice::HasOutput()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool QtSoundDevice::PlayWave(const QString &file, bool looping)
{
    // Released before the check, so a failed play leaves the wave buffer empty rather than still
    // holding the previous sound.
    ReleaseWave();
    if (!IsReadableWave(file))
        return false;
    m_wave = MakeEffect(file, looping ? QSoundEffect::Infinite : 1, 1.0);
    return true;
}

void QtSoundDevice::ReleaseWave()
{
    if (m_wave)
        m_wave->stop();
    m_wave.reset();
}

void QtSoundDevice::StopWave()
{
    // QSoundEffect starts from the beginning on its next play.
    if (m_wave)
        m_wave->stop();
}

bool QtSoundDevice::HasWave() const
{
    return m_wave != nullptr;
}

void QtSoundDevice::SetWaveVolume(double linear)
{
    if (m_wave)
        m_wave->setVolume(static_cast<float>(std::clamp(linear, 0.0, 1.0)));
}

bool QtSoundDevice::PlayEffect(int channel, const QString &file, double linear)
{
    // An out-of-range channel returns false without touching any buffer.
    if (channel < 0 || channel >= kEffectChannels)
        return false;
    ReleaseEffect(channel);
    if (!IsReadableWave(file))
        return false;
    m_effects[channel] = MakeEffect(file, 1, std::clamp(linear, 0.0, 1.0));
    return true;
}

void QtSoundDevice::ReleaseEffect(int channel)
{
    if (channel < 0 || channel >= kEffectChannels)
        return;
    if (m_effects[channel])
        m_effects[channel]->stop();
    m_effects[channel].reset();
}

const QSoundEffect *QtSoundDevice::Effect(int channel) const
{
    if (channel < 0 || channel >= kEffectChannels)
        return nullptr;
    return m_effects[channel].get();
}

} // namespace platform
