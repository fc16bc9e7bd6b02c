#pragma once
// The sound device on Qt Multimedia: each buffer is a QSoundEffect made from its file when it is
// played. Qt decodes in the background, so a file is checked here for a readable RIFF/WAVE
// header first; a file that fails to decode later simply stays silent.
//
// A machine without audio output (no default output device at the time of a play) takes the
// same calls and keeps the same buffer state, but the sound is loaded and never started, so
// nothing is heard and nothing is reported.
#include "platform/sound_device.h"

#include <QString>

#include <array>
#include <memory>

class QSoundEffect;

namespace platform {

class QtSoundDevice final : public SoundDevice
{
public:
    QtSoundDevice();
    ~QtSoundDevice() override;
    QtSoundDevice(const QtSoundDevice &) = delete;
    QtSoundDevice &operator=(const QtSoundDevice &) = delete;

    bool PlayWave(const QString &file, bool looping) override;
    void ReleaseWave() override;
    void StopWave() override;
    bool HasWave() const override;
    void SetWaveVolume(double linear) override;
    bool PlayEffect(int channel, const QString &file, double linear) override;
    void ReleaseEffect(int channel) override;

    // True when the system has a default audio output now.
    static bool HasOutput();
    // The Qt objects behind the buffers, for tests; null when the buffer is empty.
    const QSoundEffect *WaveEffect() const { return m_wave.get(); }
    const QSoundEffect *Effect(int channel) const;

private:
    std::unique_ptr<QSoundEffect> m_wave;
    std::array<std::unique_ptr<QSoundEffect>, kEffectChannels> m_effects;
};

} // namespace platform
