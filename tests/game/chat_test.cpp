// Chat on a real table window: the received line (instruction 19) in the history, the strip and
// the bubble with its voice; the chat box's Enter with its rate limit, the send button and the
// whisper prefix, typed with real key and mouse events; and the whole road through a real
// loopback link to the scripted table server and back.
#include "connection_test_support.h"

#include "blocks.h"
#include "game/connection/dispatcher.h"
#include "game/connection/scheduler_state.h"
#include "game/handlers/chat_message.h"
#include "game/play/chat_box_send.h"
#include "platform/gbk_text.h"
#include "platform/windows_path.h"
#include "protocol/instruction_block.h"
#include "protocol/ring_buffers.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/whisper_state.h"
#include "table/display/speak_box.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/sound/sound_files.h"
#include "table/table_state.h"
#include "table_server.h"
#include "wait.h"

#include <QByteArray>
#include <QChar>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLatin1Char>
#include <QListWidget>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kLocalSeat = 4; // seat 8 is on the left (1), 1 opposite (2), 2 on the right (3)
const QString kNick[4] = {QStringLiteral("小明"), QStringLiteral("阿花"), QStringLiteral("老王"),
                          QStringLiteral("大李")};
// Seat bit of each player index, the index also being the avatar and table position: index 0 is
// the local player with bit 4 (kLocalSeat), and indexes 1 to 3 hold bits 8, 1 and 2.
const int kSeatBit[4] = {4, 8, 1, 2};

// Reads the text bytes from offset 16 up to the first 0 or the block's end, so a text filling
// every byte through 215 still comes out whole, then decodes them from GBK.
QString TextOf(const InstructionBlock &b)
{
    std::string bytes;
    for (int i = 16; i < kBlockSize && b[i] != 0; ++i)
        bytes.push_back(char(b[i]));
    return platform::FromGbk(bytes);
}

// The last byte of the text and whether every byte after it is 0.
int TextEnd(const InstructionBlock &b, bool *zeroAfter)
{
    // Finds the first 0 at or after offset 16: for the text "ab" bytes 16 and 17 are set, end
    // stops at 18 and 17 is returned, then every byte from 18 on is checked. A text that fills the
    // block returns kBlockSize - 1 with zeroAfter left true.
    int end = 16;
    while (end < kBlockSize && b[end] != 0)
        ++end;
    *zeroAfter = true;
    for (int i = end; i < kBlockSize; ++i)
        *zeroAfter = *zeroAfter && b[i] == 0;
    return end - 1;
}

// Builds a chat block as the server delivers it: sender seat in byte 6, phrase list and number in
// bytes 9 and 10, whisper target in byte 11 and the GBK text from byte 16, cut where the block
// ends. The defaults give a public line with no stock phrase.
InstructionBlock ChatBlock(int sender, const QString &text, int target = 0, int list = 0,
                           int number = 0)
{
    InstructionBlock b;
    b[kInstrByte] = InstrChat;
    b[6] = std::uint8_t(sender);
    b[9] = std::uint8_t(list);
    b[10] = std::uint8_t(number);
    b[11] = std::uint8_t(target);
    const std::string bytes = platform::ToGbk(text);
    for (std::size_t i = 0; i < bytes.size() && 16 + i < std::size_t(kBlockSize); ++i)
        b[16 + int(i)] = std::uint8_t(bytes[i]);
    return b;
}

QStringList Phrases(int list)
{
    QStringList out;
    // List 1 holds ten phrases and every other list two, named by list and number: Phrases(2) is
    // 短语2之1 and 短语2之2. Both the phrase file and the expected bubble texts come from here, so they
    // always agree.
    const int n = list == 1 ? 10 : 2;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("短语%1之%2").arg(list).arg(i);
    return out;
}

class ChatTest : public TableTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::SetProgramFolderForTesting(dir_.path());
        WritePhraseFile();
        TableTest::SetUp();
        SetSoundPaths();
        // Chat starts allowed, with sounds on and no whisper in progress; TearDown puts the same
        // values back.
        g_bChatAllowed = true;
        g_bFunctionSound = true;
        g_sWhisperPrefix.clear();
        g_sChatSaved.clear();
        g_nWhisperSeat = 0;
        // Voice set by table position: position p uses set p + 1, so the man at position 3 speaks
        // with set 4 and the player at position 1 with set 2.
        g_VoiceSet = {1, 2, 3, 4};
        for (int p = 0; p < 4; ++p) {
            g_Seats[std::size_t(p)].SeatBit = std::uint8_t(kSeatBit[p]);
            g_PlayerInfo[std::size_t(p)].Nickname = kNick[p];
            // Indexes 1 and 3 are men (sex 1), 0 and 2 sex 0; the sex goes into the voice file
            // name as two digits.
            g_PlayerInfo[std::size_t(p)].Sex = std::uint8_t(p % 2);
        }
        g_bLoggedIn = true;
        MainForm &form = Form();
        form.setGeometry(0, 0, 1024, 768);
        // Fixed window, chat box and avatar geometry, the same in every run, so mouse clicks land
        // on the intended widgets and the bubbles are placed against a known table.
        form.Chat->setGeometry(600, 700, 200, 22);
        form.Chat->show();
        const QRect avatars[4] = {
            {10, 668, 85, 90}, {7, 15, 70, 62}, {350, 15, 70, 62}, {693, 15, 70, 62}};
        for (int p = 0; p < 4; ++p) {
            form.Tou[std::size_t(p)]->setGeometry(avatars[p]);
            form.Tou[std::size_t(p)]->show();
        }
        form.show();
        // Key and mouse events are only sent once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void TearDown() override
    {
        // The base teardown runs first, then the program folder and the chat globals go back to
        // their defaults so no whisper or closed rate limit carries into the next test.
        TableTest::TearDown();
        platform::SetProgramFolderForTesting({});
        g_bChatAllowed = true;
        g_bFunctionSound = true;
        g_sWhisperPrefix.clear();
        g_sChatSaved.clear();
        g_nWhisperSeat = 0;
        g_VoiceSet = {};
    }

    void WritePhraseFile()
    {
        QString ini;
        for (int list = 1; list <= 2; ++list) {
            const QStringList phrases = Phrases(list);
            // Each list becomes a section with its count and numbered entries, CRLF-ended and
            // GBK-encoded: [Phrase2], num=2, 1=短语2之1, 2=短语2之2.
            ini += QStringLiteral("[Phrase%1]\r\nnum=%2\r\n").arg(list).arg(phrases.size());
            for (int i = 0; i < phrases.size(); ++i)
                ini += QStringLiteral("%1=%2\r\n").arg(i + 1).arg(phrases[i]);
        }
        QFile f(QDir(dir_.path()).filePath(QStringLiteral("chat.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string bytes = platform::ToGbk(ini);
        f.write(bytes.data(), qint64(bytes.size()));
    }

    // Hands the block to the instruction handler as if it had come from the server.
    static void Receive(InstructionBlock b) { HandleInstruction(b); }

    QStringList History() { return ListLines(Form().Talk->Text1); }
    static QStringList ListLines(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The lines shown in the history since the trace was marked, as shown (unwrapped).
    QStringList ShownLines() const
    {
        QStringList out;
        // Only chat events recorded since trace_ was last replaced count; tests assign a fresh
        // TraceLog to start counting anew. Field 1 is the line as shown.
        for (const TraceEvent &e : trace_.Events(QStringLiteral("chat")))
            out << e.value(1);
        return out;
    }
    std::vector<TraceEvent> Voices() const
    {
        // Sound effect events: field 2 is the voice file path and field 3 the table position, as
        // the phrase tests read them.
        return trace_.Events(QStringLiteral("sound"), QStringLiteral("effect"));
    }
    std::vector<TraceEvent> Bubbles() const { return trace_.Events(QStringLiteral("bubble")); }

    // Blinking means the count set to 8 and the chat blink slot running; StopBlink clears both so
    // each case starts idle.
    static bool Blinking() { return g_nBlinkCount == 8 && g_TimerOn[kSlotChatBlink]; }
    static void StopBlink()
    {
        g_nBlinkCount = 0;
        g_TimerOn[kSlotChatBlink] = false;
        g_TimerTicks[kSlotChatBlink] = 5;
    }

    // Types text key by key; a character outside ASCII comes as the text of a key the
    // keyboard has no code for, as an input method gives it.
    void Type(const QString &text)
    {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.unicode() < 0x80) {
                QTest::keyClick(Form().Chat, char(c.unicode()));
                continue;
            }
            // A surrogate pair goes as one key text so an emoji reaches the box whole, and i then
            // skips its low half: "a😀b" makes three key events.
            const qsizetype n = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, Form().Chat, Qt::Key_unknown, text.mid(i, n),
                                Qt::NoModifier);
            i += n - 1;
        }
    }
    void Enter() { QTest::keyClick(Form().Chat, Qt::Key_Return); }
    void ClickAvatar(int p) { QTest::mouseClick(Form().Tou[std::size_t(p)], Qt::LeftButton); }

    // Temporary program folder holding chat.ini; it stays for the fixture's life and is removed
    // with it.
    QTemporaryDir dir_;
};

// --- The received line ---

struct ReceivedCase
{
    const char *name;
    int sender;
    int target;
    QString text;
    // The line expected in the trace, at the end of the history and in the strip.
    QString shown;
    // Whether the line should set the chat button blinking.
    bool blinks;
};

TEST_F(ChatTest, ReceivedLinesAreComposedNamedAndFiltered)
{
    // The local nickname 小明 turns into 你 only in the local seat's own lines, and 你 also names the
    // local player as a whisper target; others keep 小明. Whispers read sender 对 target 说道： text.
    // Lines from other players blink; the local player's own and the server's (sender 0, or only
    // high bits) do not, and server lines are not filtered.
    const ReceivedCase cases[] = {
        {"a public line of another player, filtered", 8, 0,
         QStringLiteral("阿花说道： 你好fuck 小明"), QStringLiteral("阿花说道： 你好 小明"), true},
        {"the local player's own line echoed", kLocalSeat, 0, QStringLiteral("小明说道： 小明来了"),
         QStringLiteral("你说道： 你来了"), false},
        {"a whisper to the local player", 1, kLocalSeat, QStringLiteral("来吗"),
         QStringLiteral("老王对你说道： 来吗"), true},
        {"a whisper between two others", 8, 2, QStringLiteral("嘘 小明"),
         QStringLiteral("阿花对大李说道： 嘘 小明"), true},
        {"the local player's whisper echoed", kLocalSeat, 1, QStringLiteral("好"),
         QStringLiteral("你对老王说道： 好"), false},
        {"a server text keeps the nickname and is not filtered", 0, 0,
         QStringLiteral("系统：小明 fuck"), QStringLiteral("系统：小明 fuck"), false},
        {"the sender's high bits are not read", 0xF0 | 8, 0, QStringLiteral("x"),
         QStringLiteral("x"), true},
        {"high bits alone are the server", 0xF0, 0, QStringLiteral("小明"), QStringLiteral("小明"),
         false},
        {"a target byte that is no seat still names a player at the table", 8, 0x80,
         QStringLiteral("y"), QStringLiteral("阿花对阿花说道： y"), true},
    };
    for (const ReceivedCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the blink stopped and an empty trace so only its own line is
        // counted.
        StopBlink();
        trace_ = TraceLog();
        Receive(ChatBlock(c.sender, c.text, c.target));
        EXPECT_EQ(ShownLines(), QStringList{c.shown});
        EXPECT_EQ(History().last(), c.shown);
        // The strip shows the newest line in Sysmsg[1] once that row holds one, otherwise in
        // Sysmsg[0].
        EXPECT_EQ(Form().Sysmsg[1]->count() ? Form().Sysmsg[1]->item(0)->text()
                                            : Form().Sysmsg[0]->item(0)->text(),
                  c.shown);
        EXPECT_EQ(Blinking(), c.blinks);
        // Plain lines carry no phrase list, so neither a bubble nor a voice follows.
        EXPECT_TRUE(Bubbles().empty());
        EXPECT_TRUE(Voices().empty());
    }
}

TEST_F(ChatTest, WithoutTheLocalNicknameNothingIsSaidAsYou)
{
    // With no local nickname nothing is replaced: the public text stays as sent and the echoed
    // whisper begins with the empty name before 对.
    g_PlayerInfo[0].Nickname.clear();
    Receive(ChatBlock(kLocalSeat, QStringLiteral("说道： hi")));
    Receive(ChatBlock(kLocalSeat, QStringLiteral("ok"), 8));
    EXPECT_EQ(ShownLines(),
              (QStringList{QStringLiteral("说道： hi"), QStringLiteral("对阿花说道： ok")}));
}

TEST_F(ChatTest, TheStripShowsTheLastTwoLinesCutAndTheHistoryWrapsThem)
{
    const QString sixty = QString(60, QLatin1Char('a'));
    // The first line goes to Sysmsg[0] alone; Sysmsg[1] stays empty until another line arrives.
    Receive(ChatBlock(0, QStringLiteral("一")));
    EXPECT_EQ(ListLines(Form().Sysmsg[0]), QStringList{QStringLiteral("一")});
    EXPECT_TRUE(ListLines(Form().Sysmsg[1]).isEmpty());
    Receive(ChatBlock(0, QStringLiteral("二")));
    Receive(ChatBlock(0, sixty));
    // After three lines the strip holds the last two, the newest in Sysmsg[1] cut to 45
    // characters.
    EXPECT_EQ(ListLines(Form().Sysmsg[0]), QStringList{QStringLiteral("二")});
    EXPECT_EQ(ListLines(Form().Sysmsg[1]), QStringList{sixty.left(45)});
    // The history wraps the 60 columns at 44: 45 characters, then a blank and the rest.
    EXPECT_EQ(History(), (QStringList{QStringLiteral("一"), QStringLiteral("二"), sixty.left(45),
                                      QLatin1Char(' ') + sixty.mid(45)}));
}

TEST_F(ChatTest, TheTextEndsAtByte215WithoutANul)
{
    // Every text byte, 16 through 215, is set and none is 0, so the 200 characters can only end at
    // the block's end.
    InstructionBlock b = ChatBlock(8, {});
    for (int i = 16; i < kBlockSize; ++i)
        b[i] = 'a';
    Receive(b);
    EXPECT_EQ(ShownLines(), QStringList{QString(200, QLatin1Char('a'))});
}

TEST_F(ChatTest, AStockPhraseShowsTheReceiversOwnCopyInTheBubbleWithItsVoice)
{
    // A man (sex 1) at position 3, voice set 4, phrase 10 of list 1.
    Receive(ChatBlock(2, QStringLiteral("大李说道： 别的字"), 0, 1, 10));
    EXPECT_EQ(ShownLines(), QStringList{QStringLiteral("大李说道： 别的字")});
    const std::vector<TraceEvent> bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 1u);
    // The bubble names position 3 and shows phrase 10 from the receiver's own chat.ini, not the
    // 别的字 the block carries.
    EXPECT_EQ(bubbles[0], (TraceEvent{QStringLiteral("bubble"), QStringLiteral("3"),
                                      QStringLiteral("短语1之10")}));
    SpeakBoxForm *box = FindSpeakBox(3);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->labPhrase->text(), QStringLiteral("短语1之10"));
    const std::vector<TraceEvent> voices = Voices();
    ASSERT_EQ(voices.size(), 1u);
    // v4010110 is voice set 4, sex 01, list 01, phrase 10, under the common kest folder.
    EXPECT_EQ(voices[0].value(2), QStringLiteral("\\..\\common\\kest\\v4010110.wav"));
    EXPECT_EQ(voices[0].value(3), QStringLiteral("3"));
    EXPECT_TRUE(Blinking());
    // The phrase took the chat box's focus along.
    EXPECT_EQ(Form().focusWidget(), Form().Chat);
}

TEST_F(ChatTest, VoiceFileNames)
{
    // A name is v, the voice set digit, then sex, list and phrase number as two digits each: set
    // 2, sex 1, list 1, phrase 5 give v2010105.
    const QString kest = QStringLiteral("K\\");
    EXPECT_EQ(ChatVoiceFile(kest, 2, 1, 1, 5), QStringLiteral("K\\v2010105.wav"));
    EXPECT_EQ(ChatVoiceFile(kest, 1, 0, 2, 10), QStringLiteral("K\\v1000210.wav"));
    EXPECT_EQ(ChatVoiceFile(kest, 4, 1, 1, 10), QStringLiteral("K\\v4010110.wav"));
    EXPECT_EQ(ChatVoiceFile(kest, 3, 0, 2, 1), QStringLiteral("K\\v3000201.wav"));
}

TEST_F(ChatTest, APhraseTheLocalListsDoNotHoldShowsTheLineOnly)
{
    struct Case
    {
        const char *name;
        int list;
        int number;
    };
    // Phrase numbers start at 1, list 1 ends at 10 and list 2 at 2, so 0, 11, 3 and 255 all fall
    // outside and only the line shows.
    for (const Case &c : {Case{"number 0", 1, 0}, Case{"past list 1", 1, 11},
                          Case{"past list 2", 2, 3}, Case{"the largest byte", 2, 255}}) {
        SCOPED_TRACE(c.name);
        trace_ = TraceLog();
        Receive(ChatBlock(8, QStringLiteral("阿花说道： ？"), 0, c.list, c.number));
        EXPECT_EQ(ShownLines(), QStringList{QStringLiteral("阿花说道： ？")});
        EXPECT_TRUE(Bubbles().empty());
        EXPECT_TRUE(Voices().empty());
        // No bubble exists at position 1, the sender's.
        EXPECT_EQ(FindSpeakBox(1), nullptr);
    }
    // A list byte other than 1 and 2 is free text.
    Receive(ChatBlock(8, QStringLiteral("z"), 0, 3, 1));
    EXPECT_TRUE(Bubbles().empty());
}

TEST_F(ChatTest, NoBubbleOrVoiceWhenTheyCannotOrShouldNotShow)
{
    // Function sounds off: the bubble without its voice.
    g_bFunctionSound = false;
    Receive(ChatBlock(1, QStringLiteral("p"), 0, 2, 1));
    EXPECT_EQ(Bubbles().size(), 1u);
    EXPECT_TRUE(Voices().empty());
    g_bFunctionSound = true;

    // The local seat not known yet.
    trace_ = TraceLog();
    g_Seats[0].SeatBit = 0;
    Receive(ChatBlock(1, QStringLiteral("p"), 0, 2, 1));
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_TRUE(Voices().empty());
    g_Seats[0].SeatBit = kLocalSeat;

    // The table minimised.
    trace_ = TraceLog();
    Form().showMinimized();
    // Minimising may finish after the call returns, so the test waits for it for up to 3 s.
    ASSERT_TRUE(peers::WaitUntil([&] { return Form().isMinimized(); }, 3000));
    Receive(ChatBlock(1, QStringLiteral("p"), 0, 2, 1));
    // The line still reaches the history while the table is minimised.
    EXPECT_EQ(ShownLines(), QStringList{QStringLiteral("p")});
    EXPECT_TRUE(Bubbles().empty());
    EXPECT_TRUE(Voices().empty());
}

// Each seat's phrase in its bubble over the table, saved as chat_bubbles.png for a look.
TEST_F(ChatTest, PictureOfAPhraseBubbleAtEachSeat)
{
    for (int p = 0; p < 4; ++p)
        Receive(ChatBlock(kSeatBit[p], kNick[p] + QStringLiteral("说道： ..."), 0, 1, p + 1));
    ASSERT_EQ(Bubbles().size(), 4u);
    MainForm &table = Form();
    QImage shot = table.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&shot);
    for (int p = 0; p < 4; ++p) {
        SpeakBoxForm *box = FindSpeakBox(p);
        ASSERT_NE(box, nullptr);
        box->tmrFadeIn->stop();
        EXPECT_EQ(box->labPhrase->text(), Phrases(1)[p]);
        // Every bubble lies within the table.
        EXPECT_TRUE(table.geometry().contains(box->geometry())) << p;
        // The boxes are windows of their own: each is drawn at its offset from the table, clipped
        // to its mask so only the bubble shape covers the shot.
        painter.setClipRegion(box->mask().translated(box->pos() - table.pos()));
        painter.drawPixmap(box->pos() - table.pos(), box->grab());
    }
    painter.end();
    // Saved in the working directory for a look; nothing compares it.
    ASSERT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("chat_bubbles.png"))));
}

// --- The chat box ---

TEST_F(ChatTest, EnterSendsTheLineToTheTableAndClosesTheLimitFor800Ms)
{
    Type(QStringLiteral("hello 你好"));
    Enter();
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    const InstructionBlock &b = sent[0];
    // Byte 3 is instruction 19, byte 6 the sender's seat bit, and bytes 9 to 11 are 0 for a public
    // line with no phrase.
    EXPECT_EQ(b[3], 19);
    EXPECT_EQ(b[6], kLocalSeat);
    EXPECT_EQ(b[9], 0);
    EXPECT_EQ(b[10], 0);
    EXPECT_EQ(b[11], 0);
    EXPECT_EQ(b[13], 0);
    // The client adds its nickname and 说道： before the typed text.
    EXPECT_EQ(TextOf(b), QStringLiteral("小明说道： hello 你好"));
    EXPECT_TRUE(Form().Chat->text().isEmpty());
    EXPECT_FALSE(g_bChatAllowed);
    // The limit closes: chat stays not allowed until TimerChat fires after 800 ms.
    EXPECT_TRUE(Form().TimerChat->isActive());
    EXPECT_EQ(Form().TimerChat->interval(), 800);

    // Within the 800 ms: the too-fast line, the box emptied, nothing sent.
    Type(QStringLiteral("again"));
    Enter();
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_EQ(History().last(), QStringLiteral("（发送消息太快！）"));
    EXPECT_TRUE(Form().Chat->text().isEmpty());
    // An empty box within the limit adds nothing.
    const int lines = Form().Talk->Text1->count();
    Enter();
    EXPECT_EQ(Form().Talk->Text1->count(), lines);

    // The send button takes no part in the limit.
    Type(QStringLiteral("button"));
    SendChatFromButton();
    std::vector<InstructionBlock> byButton = TakeQueuedBlocks();
    ASSERT_EQ(byButton.size(), 1u);
    EXPECT_EQ(TextOf(byButton[0]), QStringLiteral("小明说道： button"));
    // The button leaves the limit closed as Enter left it.
    EXPECT_FALSE(g_bChatAllowed);

    // The timer's 800 ms run out (the timer itself is checked in the window timers' tests).
    Form().TimerChat_Timer();
    EXPECT_TRUE(g_bChatAllowed);
    Type(QStringLiteral("later"));
    Enter();
    ASSERT_EQ(TakeQueuedBlocks().size(), 1u);
}

TEST_F(ChatTest, NothingToSaySendsNothingYetEnterClosesTheLimit)
{
    // An empty box and one of blanks send nothing, yet each Enter closes the limit and keeps the
    // box's text.
    for (const QString &box : {QString(), QStringLiteral("   ")}) {
        g_bChatAllowed = true;
        Form().Chat->setText(box);
        Enter();
        EXPECT_TRUE(TakeQueuedBlocks().empty());
        EXPECT_EQ(Form().Chat->text(), box); // Enter leaves it
        EXPECT_FALSE(g_bChatAllowed);
    }
    // Now with text, within the 800 ms.
    Type(QStringLiteral("x"));
    Enter();
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_EQ(History().last(), QStringLiteral("（发送消息太快！）"));

    // The button empties the box at once, also when there is nothing to say.
    Form().Chat->setText(QStringLiteral("  "));
    SendChatFromButton();
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(Form().Chat->text().isEmpty());

    // Only the whisper prefix, with blanks around it.
    ClickAvatar(1);
    Form().Chat->setText(QStringLiteral(" ") + g_sWhisperPrefix + QStringLiteral("  "));
    // The limit is reopened first so it cannot be what holds the line back: a box with only the
    // prefix and blanks has nothing to say.
    g_bChatAllowed = true;
    Enter();
    EXPECT_TRUE(TakeQueuedBlocks().empty());
}

TEST_F(ChatTest, ASpectatorsEnterDoesNothingButTheButtonSends)
{
    // A spectator's Enter leaves the box, the limit and the timer as they were.
    g_bSpectator = true;
    Type(QStringLiteral("看看"));
    Enter();
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("看看"));
    EXPECT_TRUE(g_bChatAllowed);
    EXPECT_FALSE(Form().TimerChat->isActive());
    // The button still sends, with the local nickname before the text.
    SendChatFromButton();
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("小明说道： 看看"));
}

TEST_F(ChatTest, AvatarClicksPutAndReplaceTheWhisperPrefix)
{
    Type(QStringLiteral("明天见"));
    // The prefix 你对阿花说 ： goes before the text typed so far, which is saved; the whisper seat is
    // the clicked player's seat bit.
    ClickAvatar(1);
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("你对阿花说 ：明天见"));
    EXPECT_EQ(g_nWhisperSeat, 8);
    EXPECT_EQ(g_sChatSaved, QStringLiteral("明天见"));
    // A second click swaps the prefix for the new player's and keeps the saved text; the caret
    // goes to the end and focus to the box.
    ClickAvatar(2);
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("你对老王说 ：明天见"));
    EXPECT_EQ(g_sWhisperPrefix, QStringLiteral("你对老王说 ："));
    EXPECT_EQ(g_nWhisperSeat, 1);
    EXPECT_EQ(Form().Chat->cursorPosition(), Form().Chat->text().size());
    EXPECT_EQ(Form().focusWidget(), Form().Chat);

    // The whisper goes out as the bare text to the target's seat.
    Enter();
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    // Byte 11 carries seat bit 1 of 老王, and the text is only what was typed after the prefix.
    EXPECT_EQ(sent[0][11], 1);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("明天见"));
    EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
    EXPECT_EQ(g_nWhisperSeat, 1); // until the next avatar click
    EXPECT_TRUE(Form().Chat->text().isEmpty());

    // Without its prefix the next line is public again.
    Form().TimerChat_Timer();
    Type(QStringLiteral("大家好"));
    Enter();
    const std::vector<InstructionBlock> open = TakeQueuedBlocks();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0][11], 0);
    EXPECT_EQ(TextOf(open[0]), QStringLiteral("小明说道： 大家好"));
}

TEST_F(ChatTest, AWhisperToASeatNotKnownCarriesTheNames)
{
    // With seat bit 0 for 大李 there is no target for byte 11, so the line goes out public with the
    // names written out: 小明 in place of 你, and the prefix's 说 ： as it stands.
    g_Seats[3].SeatBit = 0;
    ClickAvatar(3);
    Type(QStringLiteral("喂"));
    Enter();
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][11], 0);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("小明对大李说 ：喂"));
}

TEST_F(ChatTest, TextTypedInFrontOfThePrefixStaysInTheWhisper)
{
    ClickAvatar(1);
    Type(QStringLiteral("后"));
    // Text typed before the prefix joins the whisper text as 前后, still to seat 8.
    Form().Chat->setCursorPosition(0);
    Type(QStringLiteral("前"));
    Enter();
    const std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][11], 8);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("前后"));
}

TEST_F(ChatTest, OneBackspaceInsideThePrefixTakesAllOfItAway)
{
    const QString prefix = QStringLiteral("你对阿花说 ：");
    // Carets at the start of the prefix, inside it and right after it all take it away whole.
    for (const int caret : {0, 1, 3, int(prefix.size())}) {
        SCOPED_TRACE(caret);
        Form().Chat->clear();
        Type(QStringLiteral("hi"));
        ClickAvatar(1);
        ASSERT_EQ(Form().Chat->text(), prefix + QStringLiteral("hi"));
        Form().Chat->setCursorPosition(caret);
        QTest::keyClick(Form().Chat, Qt::Key_Backspace);
        EXPECT_EQ(Form().Chat->text(), QStringLiteral("hi"));
        EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
        EXPECT_EQ(g_nWhisperSeat, 0);
        EXPECT_TRUE(g_sChatSaved.isEmpty());
        EXPECT_FALSE(Form().m_bPrefixCut);
        // The next key types as ever.
        Type(QStringLiteral("!"));
        EXPECT_EQ(Form().Chat->text(), QStringLiteral("hi!"));
    }
    // A Backspace inside the typed text is an ordinary one.
    Form().Chat->clear();
    Type(QStringLiteral("hi"));
    ClickAvatar(1);
    // After the click the caret sits at the end, so this Backspace takes the i of hi and the
    // prefix stays.
    QTest::keyClick(Form().Chat, Qt::Key_Backspace);
    EXPECT_EQ(Form().Chat->text(), prefix + QStringLiteral("h"));
    EXPECT_EQ(g_sWhisperPrefix, prefix);
}

TEST_F(ChatTest, ABackspaceInAPrefixAlreadyTypedIntoStillEndsTheWhisper)
{
    Type(QStringLiteral("hi"));
    ClickAvatar(1); // 你对阿花说 ：hi
    Form().Chat->setCursorPosition(3);
    Type(QStringLiteral("x")); // 你对阿x花说 ：hi: no longer the prefix
    // The Backspace mends the prefix; it goes all the same.
    QTest::keyClick(Form().Chat, Qt::Key_Backspace);
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("hi"));
    EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
    EXPECT_EQ(g_nWhisperSeat, 0);

    // Typed into twice, one Backspace leaves no prefix to take: the edit stands as it is.
    Form().Chat->clear();
    ClickAvatar(1);
    Form().Chat->setCursorPosition(3);
    Type(QStringLiteral("xy"));
    QTest::keyClick(Form().Chat, Qt::Key_Backspace);
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("你对阿x花说 ："));
    EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
}

TEST_F(ChatTest, AvatarClicksThatStartNoWhisper)
{
    Type(QStringLiteral("abc"));
    ClickAvatar(0); // one's own
    g_PlayerInfo[3].Nickname.clear();
    ClickAvatar(3); // an empty seat
    // Indexes past the four avatars, 4 and -1, go straight to the handler.
    Form().Tou_Click(4);
    Form().Tou_Click(-1);
    // Logged out, even another player's avatar starts nothing.
    g_bLoggedIn = false;
    ClickAvatar(1);
    EXPECT_EQ(Form().Chat->text(), QStringLiteral("abc"));
    EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
    EXPECT_EQ(g_nWhisperSeat, 0);
}

TEST_F(ChatTest, AKeyInTheChatBoxClearsAHistoryOfMoreThan100Lines)
{
    QListWidget *history = Form().Talk->Text1;
    // At 100 lines a key leaves the history as it is; at 101 the next key empties it.
    for (int i = 0; i < 100; ++i)
        history->addItem(QStringLiteral("l"));
    Type(QStringLiteral("a"));
    EXPECT_EQ(history->count(), 100);
    history->addItem(QStringLiteral("l"));
    Type(QStringLiteral("b"));
    EXPECT_EQ(history->count(), 0);
}

TEST_F(ChatTest, TypedTextWithoutGbkCodesAndLongLinesStayInTheBlock)
{
    // The emoji has no GBK code and goes out as ?.
    Type(QStringLiteral("a😀b"));
    Enter();
    std::vector<InstructionBlock> sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(TextOf(sent[0]), QStringLiteral("小明说道： a?b"));

    // A whisper to a known seat goes as the bare text: 100 characters of two bytes each fill
    // the text to byte 215 and no further.
    Form().TimerChat_Timer();
    ClickAvatar(1);
    // 150 characters of 中 after the prefix: at two GBK bytes each only 100 fit in the 200 text
    // bytes.
    Form().Chat->setText(g_sWhisperPrefix + QString(150, QChar(0x4E2D))); // 中
    Enter();
    sent = TakeQueuedBlocks();
    ASSERT_EQ(sent.size(), 1u);
    bool zeroAfter = false;
    // The last text byte is 215, the block's last, so there is no room for a 0 after it.
    EXPECT_EQ(TextEnd(sent[0], &zeroAfter), 215);
    EXPECT_TRUE(zeroAfter);
    EXPECT_EQ(TextOf(sent[0]), QString(100, QChar(0x4E2D)));
}

// --- The whole road through the scripted table server ---

class ChatRoad : public ChatTest
{
protected:
    void SetUp() override
    {
        ChatTest::SetUp();
        // The scripted server listens on loopback and the client connects before each test; either
        // failing stops the test at once.
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
    }
    // Runs the tick (sending and receiving) until cond holds.
    bool TickUntil(const std::function<bool()> &cond)
    {
        // Each poll runs one tick, so blocks move only while waiting; after 5 s it gives up and
        // returns false.
        return peers::WaitUntil(
            [&] {
                Tick();
                return cond();
            },
            5000);
    }
    // The server passes the n-th chat block it received back, as it does to the sender.
    bool Echo(std::size_t n)
    {
        // Sends back the exact bytes received; false when fewer than n + 1 chat blocks came in or
        // the send fails.
        const std::vector<peers::ReceivedBlock> got = server_.ReceivedWith(19);
        return n < got.size() && server_.Send(got[n].bytes);
    }
    bool ShownLine(const QString &line)
    {
        return TickUntil([&] { return ShownLines().contains(line); });
    }
    peers::TableServer server_;
};

TEST_F(ChatRoad, ALineAWhisperAndAStockPhraseThereAndBack)
{
    // A line typed and sent; the client shows it only from the echo.
    Type(QStringLiteral("大家好"));
    Enter();
    ASSERT_TRUE(TickUntil([&] { return server_.ReceivedWith(19).size() == 1; }));
    // Expected as sent: instruction 19, seat 4 in byte 6 and the composed text from byte 16, every
    // other byte as MakeBlock leaves it.
    QByteArray expected = peers::MakeBlock(19, {{6, kLocalSeat}});
    peers::PutBytes(
        expected, 16,
        QByteArray::fromStdString(platform::ToGbk(QStringLiteral("小明说道： 大家好"))));
    EXPECT_EQ(server_.ReceivedWith(19)[0].bytes, expected);
    // Nothing shows before the echo, so the local line appears only once.
    EXPECT_TRUE(ShownLines().isEmpty());
    ASSERT_TRUE(Echo(0));
    ASSERT_TRUE(ShownLine(QStringLiteral("你说道： 大家好")));
    // The echo of one's own line does not blink.
    EXPECT_FALSE(Blinking());

    // A whisper to the top player, echoed.
    Form().TimerChat_Timer();
    ClickAvatar(2);
    Type(QStringLiteral("嘘"));
    Enter();
    ASSERT_TRUE(TickUntil([&] { return server_.ReceivedWith(19).size() == 2; }));
    const QByteArray whisper = server_.ReceivedWith(19)[1].bytes;
    // Byte 11 holds seat bit 1 of 老王, the avatar at position 2; the text is the bare 嘘 followed by
    // its 0.
    EXPECT_EQ(whisper[11], 1);
    EXPECT_EQ(whisper.mid(16, 3),
              QByteArray::fromStdString(platform::ToGbk(QStringLiteral("嘘"))) + '\0');
    ASSERT_TRUE(Echo(1));
    ASSERT_TRUE(ShownLine(QStringLiteral("你对老王说道： 嘘")));

    // The top player whispers back; the chat button blinks.
    QByteArray back = peers::MakeBlock(19, {{6, 1}, {11, kLocalSeat}});
    peers::PutBytes(back, 16, QByteArray::fromStdString(platform::ToGbk(QStringLiteral("好的"))));
    ASSERT_TRUE(server_.Send(back));
    ASSERT_TRUE(ShownLine(QStringLiteral("老王对你说道： 好的")));
    EXPECT_TRUE(Blinking());

    // A stock phrase double-clicked, then said back by the left player: bubble and voice.
    QTest::mouseClick(Form().imgword1, Qt::LeftButton);
    QListWidget *list = Form().huifu->List1;
    ASSERT_TRUE(list->isVisible());
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(TickUntil([&] { return server_.ReceivedWith(19).size() == 3; }));
    const QByteArray phrase = server_.ReceivedWith(19)[2].bytes;
    // The phrase goes out as list 1, number 2.
    EXPECT_EQ(phrase[9], 1);
    EXPECT_EQ(phrase[10], 2);
    // 阿花 (seat 8, position 1) says it back with the same list and number.
    QByteArray said = peers::MakeBlock(19, {{6, 8}, {9, 1}, {10, 2}});
    peers::PutBytes(
        said, 16,
        QByteArray::fromStdString(platform::ToGbk(QStringLiteral("阿花说道： 短语1之2"))));
    ASSERT_TRUE(server_.Send(said));
    ASSERT_TRUE(ShownLine(QStringLiteral("阿花说道： 短语1之2")));
    const std::vector<TraceEvent> bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 1u);
    EXPECT_EQ(bubbles[0].value(1), QStringLiteral("1"));
    EXPECT_EQ(bubbles[0].value(2), QStringLiteral("短语1之2"));
    const std::vector<TraceEvent> voices = Voices();
    ASSERT_EQ(voices.size(), 1u);
    // Position 1: voice set 2, a man (1), list 1, phrase 2.
    EXPECT_EQ(voices[0].value(2), QStringLiteral("\\..\\common\\kest\\v2010102.wav"));
    EXPECT_EQ(voices[0].value(3), QStringLiteral("1"));
}

} // namespace
