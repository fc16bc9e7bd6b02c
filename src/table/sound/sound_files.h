#pragma once
// Where the table's sounds lie: folders shared with the other games of the family, beside the
// program's folder. The texts are kept the Windows way (program folder followed by
// "\..\common\...") and turned into a real path when a sound is played.
#include <QString>

#include <array>

// Elements 1..6 are the files of "\..\common\music\"; 1 (the background music) and 6 (the
// countdown beep) are played.
inline std::array<QString, 101> g_SoundFile{};
// Folder of the shared effect sounds and the stock-phrase voices, ending in "\".
inline QString g_sKestDir;
// Folder of the bomb voice "zhadan.wav", ending in "\".
inline QString g_sOrvelDir;

// Fills g_SoundFile(1..6), g_sKestDir and g_sOrvelDir from the program's folder.
void SetSoundPaths();
