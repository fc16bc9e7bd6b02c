// The chat box's own editing: the history trimmed on every key, the Enter key's rate limit, and
// the whisper prefix an avatar click puts in front of the text and one Backspace takes away.
// Sending the line acts on the game: Enter leaves the window as ChatLineEntered.
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/whisper_state.h"
#include "table/controls/image_control.h"
#include "table/dialogs/talk_form.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>

#include <cstddef>

namespace {

constexpr int kEnterKey = 13;
constexpr int kBackspaceKey = 8;
// The history is cleared at the next key once it holds more lines than this.
constexpr int kHistoryKeepLines = 100;
const QString kTooFast = QStringLiteral("（发送消息太快！）");

// The character code a key press gives the chat box, or -1 for a key that types nothing.
int TypedCode(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kEnterKey;
    case Qt::Key_Backspace:
        return kBackspaceKey;
    default:
        return key.text().isEmpty() ? -1 : key.text().at(0).unicode();
    }
}

// Hands the chat box's typed characters to the window before the box takes them, so that a
// Backspace sees the text it is about to change.
class ChatBoxKeys : public QObject
{
public:
    ChatBoxKeys(MainForm &form, QObject *parent) : QObject(parent), form_(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int code = TypedCode(*static_cast<QKeyEvent *>(event));
            if (code < 0)
                return false;
            // A Backspace at the very start deletes nothing; when it ends the whisper, the box
            // must not then take it for the text the whisper leaves.
            const bool idle = code == kBackspaceKey && form_.Chat->cursorPosition() == 0 &&
                              !form_.Chat->hasSelectedText();
            const bool whisper = !g_sWhisperPrefix.isEmpty();
            form_.Chat_KeyPress(code);
            return idle && whisper;
        } else if (event->type() == QEvent::InputMethod) {
            const QString committed = static_cast<QInputMethodEvent *>(event)->commitString();
            if (!committed.isEmpty())
                form_.Chat_KeyPress(committed.at(0).unicode());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MainForm &form_;
};

} // namespace

void MainForm::WireChatBox()
{
    Chat->installEventFilter(new ChatBoxKeys(*this, Chat));
    connect(Chat, &QLineEdit::textChanged, this, [this] { Chat_Change(); });
    for (int i = 0; i < int(Tou.size()); ++i)
        connect(Tou[std::size_t(i)], &ImageControl::Click, this, [this, i] { Tou_Click(i); });
}

void MainForm::Chat_KeyPress(int KeyAscii)
{
    if (TalkForm *talk = Talk.IfLoaded(); talk && talk->Text1->count() > kHistoryKeepLines)
        talk->Text1->clear();

    if (KeyAscii == kEnterKey && !g_bSpectator) {
        if (g_bChatAllowed) {
            g_bChatAllowed = false;
            TimerChat->start();
            emit ChatLineEntered();
        } else if (!Chat->text().isEmpty()) {
            Talk->ShowInHistory(kTooFast);
            Chat->clear();
        }
        return;
    }

    if (KeyAscii == kBackspaceKey && !g_sWhisperPrefix.isEmpty()) {
        m_sChatBeforeKey = Chat->text();
        if (Chat->cursorPosition() <= g_sWhisperPrefix.size()) {
            m_bPrefixCut = true;
            // A Backspace at the very start changes nothing, so no change would follow to end
            // the whisper, and the next character typed would be taken for it.
            if (Chat->cursorPosition() == 0 && !Chat->hasSelectedText())
                Chat_Change();
        }
    }
}

void MainForm::Chat_Change()
{
    if (!m_bPrefixCut)
        return;
    m_bPrefixCut = false;
    const QString prefix = g_sWhisperPrefix;
    g_sWhisperPrefix.clear();
    g_sChatSaved.clear();
    g_nWhisperSeat = 0;
    // The prefix goes wherever it stands. Only a prefix the player had already typed into, and
    // the Backspace did not mend, leaves the Backspace's own edit as it is.
    QString text = Chat->text();
    if (const qsizetype now = text.indexOf(prefix); now >= 0)
        text.remove(now, prefix.size());
    else if (const qsizetype before = m_sChatBeforeKey.indexOf(prefix); before >= 0)
        text = QString(m_sChatBeforeKey).remove(before, prefix.size());
    Chat->setText(text);
    Chat->end(false);
}

void MainForm::Tou_Click(int Index)
{
    if (!g_bLoggedIn || Index < 1 || Index > 3)
        return;
    const QString &nickname = g_PlayerInfo[std::size_t(Index)].Nickname;
    if (nickname.isEmpty())
        return;
    const QString prefix = QStringLiteral("你对") + nickname + QStringLiteral("说 ：");
    g_sChatSaved = Chat->text();
    g_nWhisperSeat = g_Seats[std::size_t(Index)].SeatBit;
    // The old prefix gives way to the new one; the typed text stays as it is.
    if (!g_sWhisperPrefix.isEmpty()) {
        if (const qsizetype at = g_sChatSaved.indexOf(g_sWhisperPrefix); at >= 0)
            g_sChatSaved.remove(at, g_sWhisperPrefix.size());
    }
    g_sWhisperPrefix = prefix;
    Chat->setText(prefix + g_sChatSaved);
    Chat->end(false);
    Chat->setFocus(Qt::OtherFocusReason);
}
