/*
 * Implements the recording sound device: each call changes one Buffer, either the wave or an
 * effect channel, and adds a line to log. Play and release calls reset their buffer to the
 * defaults but carry its starts count over, so starts only ever grows. A file is accepted only if
 * it can be opened for reading. When it can't, the buffer stays reset, a failure line is logged
 * and the call returns false.
 */
#include "recording_sound_device.h"

#include <QFile>

#include <cstddef>

namespace testing_support {
namespace {

// Opens the file and lets QFile close it on return; the result only says whether reading was
// possible at this moment.
bool Readable(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly);
}

} // namespace

bool RecordingSoundDevice::PlayWave(const QString &file, bool looping)
{
    // The count is carried across the reset, so a failed play still empties the wave without
    // losing how often it was started.
    const int starts = wave.starts;
    wave = Buffer{};
    wave.starts = starts;
    if (!Readable(file)) {
        log << QStringLiteral("wave-failed %1").arg(file);
        return false;
    }
    wave.file = file;
    wave.playing = true;
    wave.looping = looping;
    ++wave.starts;
    log << QStringLiteral("wave %1 %2").arg(file, looping ? "loop" : "once");
    return true;
}

void RecordingSoundDevice::ReleaseWave()
{
    const int starts = wave.starts;
    wave = Buffer{};
    wave.starts = starts;
    log << QStringLiteral("release-wave");
}

void RecordingSoundDevice::StopWave()
{
    wave.playing = false;
    log << QStringLiteral("stop-wave");
}

void RecordingSoundDevice::SetWaveVolume(double linear)
{
    // The volume is stored only while a wave is loaded, but the call is logged either way, so the
    // log also shows ignored changes.
    if (HasWave())
        wave.volume = linear;
    log << QStringLiteral("volume %1").arg(linear);
}

bool RecordingSoundDevice::PlayEffect(int channel, const QString &file, double linear)
{
    // Rejects channels outside 0 to kEffectChannels - 1 before indexing the array; the buffers are
    // left untouched in that case.
    if (channel < 0 || channel >= platform::kEffectChannels) {
        log << QStringLiteral("effect-failed %1 %2").arg(channel).arg(file);
        return false;
    }
    Buffer &b = effects[static_cast<size_t>(channel)];
    const int starts = b.starts;
    b = Buffer{};
    b.starts = starts;
    if (!Readable(file)) {
        log << QStringLiteral("effect-failed %1 %2").arg(channel).arg(file);
        return false;
    }
    b.file = file;
    b.playing = true;
    b.volume = linear;
    ++b.starts;
    log << QStringLiteral("effect %1 %2 %3").arg(channel).arg(file).arg(linear);
    return true;
}

void RecordingSoundDevice::ReleaseEffect(int channel)
{
    // An out-of-range channel changes nothing but is still logged.
    if (channel >= 0 && channel < platform::kEffectChannels) {
        Buffer &b = effects[static_cast<size_t>(channel)];
        const int starts = b.starts;
        b = Buffer{};
        b.starts = starts;
    }
    log << QStringLiteral("release-effect %1").arg(channel);
}

} // namespace testing_support
