/*
 * Connects the table window's music switch to SwitchMusic, once per window by a property flag;
 * SwitchMusic stops the wave, or plays g_SoundFile[1] looping at volume 3000.
 */
#include "game/input/window_signal_connections_chrome.h"

#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"

#include <QObject>

#include <cstdint>

namespace {

constexpr std::int32_t kMusicVolume = 3000;

void SwitchMusic(bool on)
{
    if (!on) {
        StopWave();
        return;
    }
    PlayWave(g_SoundFile[1], true);
    SetWaveVolume(kMusicVolume);
}

} // namespace

void ConnectChromeWindowSignals(MainForm &form)
{
    static const char *const kConnected = "morvaskChromeSignalsConnected";
    if (form.property(kConnected).toBool())
        return;
    form.setProperty(kConnected, true);
    QObject::connect(&form, &MainForm::MusicSwitched, &form, &SwitchMusic);
}
