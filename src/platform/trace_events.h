#pragma once
// Typed writers of the trace's event kinds (platform/trace.h), so that every caller writes a
// kind's fields in the same order and form. None of them may ever be given the credential or
// the proxy password.
#include "platform/trace.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

// msgbox <title> <text>
void TraceMsgBox(const QString &title, const QString &text);

// sysmsg <line index> <text>: a text put into system message line `line`.
void TraceSysMsg(int line, const QString &text);

// notice <text>
void TraceNotice(const QString &text);

// window <normal|minimized|hidden>
enum class WindowShowState { Normal, Minimized, Hidden };
void TraceWindow(WindowShowState state);

// lobby <out|in> <message, hex as 0x303> <wParam> <lParam> (both decimal)
enum class LobbyDirection { Out, In };
void TraceLobby(LobbyDirection direction, std::uint32_t message, std::uint32_t wParam = 0,
                std::uint32_t lParam = 0);

// sound <operation> <file> <channel, loop or value>:
//   init <empty> <empty>        the sound device is made
//   wave <file> <loop|once>     the wave buffer plays a file
//   stop <empty> <empty>        the wave buffer stops
//   volume <empty> <value>      the wave buffer's volume is set
//   effect <file> <channel>     an effect channel (0..3) plays a file
void TraceSoundInit();
void TraceSoundWave(const QString &file, bool loop);
void TraceSoundStop();
void TraceSoundVolume(int volume);
void TraceSoundEffect(const QString &file, int channel);

// picture <control name> <picture id>
void TracePicture(const QString &control, int pictureId);

// file refused <path> <reason>: a file the program would not write.
void TraceFileRefused(const QString &path, const QString &reason);

// file read <path>: a data file the program opened and took (a sound, the stock phrases).
void TraceFileRead(const QString &path);

// end <reason>
void TraceEnd(const QString &reason);

// chat <line>: a line added to the chat history, as shown (before wrapping).
void TraceChat(const QString &line);

// bubble <screen position> <phrase>: a speech bubble shown with a stock phrase.
void TraceBubble(int position, const QString &phrase);

// dialog <name> <detail>: a dialog shown; the exit confirmation's detail is "warning" when it
// shows its penalty warning, "plain" otherwise.
void TraceDialog(const QString &name, const QString &detail);

} // namespace platform

namespace platform {

// wayout: a way off the table begins clearing it.
void TraceWayOut();

// onshow <moment> <item>...: what is running or on show: after a way out ("cleared" once it is
// over, "connect" when the lobby's next connect request arrives), and when the lobby queries
// the table ("query"). Items are a timer's or a control's name; none once the table is cleared.
void TraceOnShow(const QString &moment, const QStringList &items);

} // namespace platform

namespace platform {

// hand <tag> <card value>...: the local hand once a block that changes it has been handled,
// with the tag of that block (decimal values, in the hand's order).
void TraceHand(int tag, const QStringList &values);

// result <tag> <multiplier> <bomb>...: the multiplier and the bomb list once a result block
// has been handled.
void TraceResult(int tag, int multiplier, const QStringList &bombs);

} // namespace platform
