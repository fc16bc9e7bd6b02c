/*
 * Builds the sound paths by adding fixed Windows-style folder texts to the program folder; nothing
 * on disk is checked here.
 */
#include "table/sound/sound_files.h"

#include "platform/windows_path.h"

#include <QLatin1String>

void SetSoundPaths()
{
    static const char *const kMusicFiles[] = {"majiang.wav", "dapai.wav", "qupai.wav",
                                              "xipai.wav",   "zhise.wav", "tishi.wav"};
    const QString folder = platform::ProgramFolder();
    const QString music = folder + QStringLiteral("\\..\\common\\music\\");
    // Element k takes name k - 1 of the table, so element 0 and the elements above 6 stay
    // untouched.
    for (int k = 1; k <= 6; ++k)
        g_SoundFile[k] = music + QLatin1String(kMusicFiles[k - 1]);
    g_sOrvelDir = folder + QStringLiteral("\\..\\common\\orvel\\");
    g_sKestDir = folder + QStringLiteral("\\..\\common\\kest\\");
}
