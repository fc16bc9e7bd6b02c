#pragma once
// The table's sound operations. One wave buffer plays the background music and every ordinary
// sound, so any PlayWave ends the music; four effect channels play voices beside it. Paths are
// the Windows-style texts of sound_files.h. Nothing here ever fails towards its caller: without
// a device, a folder or a file the table simply stays silent.
//
// Every call is traced as kind "sound": ("init", "", ""), ("wave", file, "loop" or "once"),
// ("stop", "", ""), ("volume", "", value), ("effect", file, channel), where file is the path
// with the program's folder taken off its front ("\..\common\kest\sys070.wav").
#include "platform/sound_device.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

// The sound switches, changed only in the sound settings and never saved.
inline bool g_bMusicOn = true;       // the background music
inline bool g_bSystemSound = true;   // the card and table sounds
inline bool g_bFunctionSound = true; // the countdown beep and the stock-phrase voices

// The sound device; null until InitSound, and again once the table window is gone.
inline std::unique_ptr<platform::SoundDevice> g_DSound;

// Creates the sound device for the table window form (a QtSoundDevice unless a test set a
// factory). It is dropped when form is destroyed. A factory that gives no device leaves the
// table silent.
void InitSound(QWidget *form);

// Plays path on the wave buffer, looping or once, after stopping and dropping what it played.
// A file that cannot be found or read leaves the buffer empty and silent.
void PlayWave(const QString &path, bool looping);

// Stops the wave buffer and rewinds it.
void StopWave();

// v from 0 to 3000 sets the wave buffer to v - 3000 hundredths of a decibel (3000 full
// volume, 0 is -30 dB); any other value, or an empty buffer, changes nothing.
void SetWaveVolume(std::int32_t v);

// Plays path once on effect channel 0..3 at -8 dB, cutting off what that channel played; any
// other channel does nothing.
void PlayEffect(const QString &path, int channel);

// Tests make the device InitSound creates; nullptr restores the Qt device.
void SetSoundDeviceFactory(std::function<std::unique_ptr<platform::SoundDevice>()> factory);
