#pragma once
// The audio output of the table: one wave buffer that plays the music and every ordinary sound,
// and four effect channels for voices, each independent of the others. Game code reaches it
// only through the sound operations of the table; the real device is QtSoundDevice, tests put
// in one that records what was asked of it.
#include <QString>

namespace platform {

// Number of effect channels.
constexpr int kEffectChannels = 4;

// Volumes are given the DirectSound way, in hundredths of a decibel at or below full volume
// (0 full, -10000 the quietest). Linear volume = 10^(value / 2000); values above 0 count as 0
// and values below -10000 as -10000 (1e-5, inaudible).
double HundredthsDbToLinear(int value);

class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    // Stops and drops what the wave buffer held, then plays file from its start, once or
    // looping, at full volume. False when the file cannot be read as a wave file: the buffer
    // then stays empty. Never waits for the sound.
    virtual bool PlayWave(const QString &file, bool looping) = 0;
    // Stops and drops the wave buffer's sound; the buffer is empty afterwards.
    virtual void ReleaseWave() = 0;
    // Stops the wave buffer and rewinds it to its start; nothing when it is empty.
    virtual void StopWave() = 0;
    virtual bool HasWave() const = 0;
    // Linear volume 0..1 of the wave buffer's sound; nothing when it is empty.
    virtual void SetWaveVolume(double linear) = 0;

    // Stops and drops what effect channel 0..3 held, then plays file once at the linear volume.
    // False for another channel (nothing happens) or a file that cannot be read (the channel
    // then stays empty).
    virtual bool PlayEffect(int channel, const QString &file, double linear) = 0;
    // Stops and drops effect channel 0..3's sound.
    virtual void ReleaseEffect(int channel) = 0;
};

} // namespace platform
