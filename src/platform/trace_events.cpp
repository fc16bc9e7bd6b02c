/*
 * Thin wrappers that turn each kind of user-visible event into a Trace call with a fixed kind tag
 * and its fields as text, so nothing is written when tracing is off. Sound events always carry
 * three fields, padding unused ones with empty strings, so every sound line has the same number of
 * columns. Numbers are written in decimal, except the lobby message code, which is hexadecimal
 * with a 0x prefix.
 */
#include "platform/trace_events.h"

namespace platform {

void TraceMsgBox(const QString &title, const QString &text)
{
    Trace("msgbox", {title, text});
}

void TraceSysMsg(int line, const QString &text)
{
    Trace("sysmsg", {QString::number(line), text});
}

void TraceNotice(const QString &text)
{
    Trace("notice", {text});
}

void TraceWindow(WindowShowState state)
{
    // A value outside the three named states writes no line at all.
    switch (state) {
    case WindowShowState::Normal:
        Trace("window", {QStringLiteral("normal")});
        break;
    case WindowShowState::Minimized:
        Trace("window", {QStringLiteral("minimized")});
        break;
    case WindowShowState::Hidden:
        Trace("window", {QStringLiteral("hidden")});
        break;
    }
}

void TraceLobby(LobbyDirection direction, std::uint32_t message, std::uint32_t wParam,
                std::uint32_t lParam)
{
    // Example: an outgoing message 273 with wParam 5 gives the fields out, 0x111, 5 and the lParam
    // in decimal.
    Trace("lobby", {direction == LobbyDirection::Out ? QStringLiteral("out") : QStringLiteral("in"),
                    QStringLiteral("0x") + QString::number(message, 16), QString::number(wParam),
                    QString::number(lParam)});
}

void TraceSoundInit()
{
    Trace("sound", {QStringLiteral("init"), QString(), QString()});
}

void TraceSoundWave(const QString &file, bool loop)
{
    Trace("sound",
          {QStringLiteral("wave"), file, loop ? QStringLiteral("loop") : QStringLiteral("once")});
}

void TraceSoundStop()
{
    Trace("sound", {QStringLiteral("stop"), QString(), QString()});
}

void TraceSoundVolume(int volume)
{
    // The volume goes in the third column, where wave and effect lines put their mode or channel.
    Trace("sound", {QStringLiteral("volume"), QString(), QString::number(volume)});
}

void TraceSoundEffect(const QString &file, int channel)
{
    Trace("sound", {QStringLiteral("effect"), file, QString::number(channel)});
}

void TracePicture(const QString &control, int pictureId)
{
    Trace("picture", {control, QString::number(pictureId)});
}

void TraceEnd(const QString &reason)
{
    Trace("end", {reason});
}

void TraceFileRefused(const QString &path, const QString &reason)
{
    Trace("file", {QStringLiteral("refused"), path, reason});
}

void TraceFileRead(const QString &path)
{
    Trace("file", {QStringLiteral("read"), path});
}

void TraceChat(const QString &line)
{
    Trace("chat", {line});
}

void TraceBubble(int position, const QString &phrase)
{
    Trace("bubble", {QString::number(position), phrase});
}

void TraceDialog(const QString &name, const QString &detail)
{
    Trace("dialog", {name, detail});
}

} // namespace platform

namespace platform {

void TraceWayOut()
{
    // The line holds only the time and the kind, with no fields.
    Trace("wayout");
}

void TraceOnShow(const QString &moment, const QStringList &items)
{
    QStringList fields{moment};
    fields += items;
    Trace("onshow", fields);
}

} // namespace platform

namespace platform {

void TraceHand(int tag, const QStringList &values)
{
    QStringList fields{QString::number(tag)};
    fields += values;
    Trace("hand", fields);
}

void TraceResult(int tag, int multiplier, const QStringList &bombs)
{
    // Tag and multiplier lead, then one field per string of bombs; an empty list leaves just the
    // two.
    QStringList fields{QString::number(tag), QString::number(multiplier)};
    fields += bombs;
    Trace("result", fields);
}

} // namespace platform
