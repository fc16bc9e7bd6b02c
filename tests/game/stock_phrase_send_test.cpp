// Saying a stock phrase: the chat block composed for the table and for a whisper, and the road
// from a double click in the phrase window of a real table window to the send ring.
#include "game/input/table_window_events.h"
#include "game/play/stock_phrase_send.h"
#include "platform/gbk_text.h"
#include "platform/sound_device.h"
#include "platform/windows_path.h"
#include "protocol/ring_buffers.h"
#include "state/data.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/whisper_state.h"
#include "table/main_form.h"
#include "table/sound/sound.h"

#include <QFile>
#include <QListWidget>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One row of the compose table: the list and chat box text passed in, the whisper prefix and seat
// passed in, then the byte 11 value and the line text the call must produce.
struct ComposeCase
{
    const char *name;
    int list;
    QString chatBox;
    QString prefix;
    std::uint8_t whisperSeat;
    // What byte 11 of the block must hold, which differs from whisperSeat in the case where the
    // chat box no longer begins with the prefix.
    std::uint8_t target;
    QString text;
};

// Each case composes phrase number 7 with 2 as the last argument. The cases show that the prefix
// only counts while the chat box still begins with it. A known seat gives the bare phrase with
// that seat in byte 11. Seat 0 gives the nickname, the prefix without its leading slash, and the
// phrase. In every other case the line is the nickname, the 说道 marker and the phrase.
TEST(ComposeStockPhrase, ToTheTableOrAsAWhisper)
{
    const QString nick = QStringLiteral("小明");
    const QString phrase = QStringLiteral("快点吧");
    const ComposeCase cases[] = {
        {"to the table", 1, QString(), QString(), 0, 0, nick + QStringLiteral("说道： ") + phrase},
        {"a prefix the chat box no longer holds", 1, QStringLiteral("你好"),
         QStringLiteral("/对阿花说："), 4, 0, nick + QStringLiteral("说道： ") + phrase},
        {"a whisper to a known seat", 1, QStringLiteral("/对阿花说：随便"),
         QStringLiteral("/对阿花说："), 4, 4, phrase},
        {"a whisper without its seat, list 2", 2, QStringLiteral("/对阿花说："),
         QStringLiteral("/对阿花说："), 0, 0, nick + QStringLiteral("对阿花说：") + phrase},
    };
    for (const ComposeCase &c : cases) {
        const StockPhraseLine line =
            ComposeStockPhrase(c.list, 7, phrase, c.chatBox, c.prefix, c.whisperSeat, nick, 2);
        const InstructionBlock &b = line.block;
        EXPECT_EQ(line.text, c.text) << c.name;
        EXPECT_EQ(b[3], 19) << c.name;
        EXPECT_EQ(b[6], 2) << c.name;
        EXPECT_EQ(b[9], c.list) << c.name;
        EXPECT_EQ(b[10], 7) << c.name;
        EXPECT_EQ(b[11], c.target) << c.name;
        // Byte 13 depends only on the list, not on whether the line is a whisper: 97 for list 2
        // and 0 for list 1.
        EXPECT_EQ(b[13], c.list == 2 ? 97 : 0) << c.name;
        // Counts nonzero bytes outside the six checked ones. Zero means ComposeStockPhrase leaves
        // the text out of the block, returning it only in line.text.
        int others = 0;
        for (int i = 0; i < kBlockSize; ++i)
            others += (i != 3 && i != 6 && i != 9 && i != 10 && i != 11 && i != 13 && b[i] != 0);
        EXPECT_EQ(others, 0) << c.name;
    }
}

// Writes a GBK chat.ini into a temporary folder that becomes the program folder, then builds and
// shows a real, connected MainForm with no sound device. It sets local seat bit 8 and a nickname
// so the queued block can be checked byte by byte.
class StockPhraseRoad : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetProgramFolderForTesting(dir.path());
        QFile f(dir.filePath(QStringLiteral("chat.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Phrase1 holds three phrases keyed 1 to 3 and Phrase2 holds one. Rows count from 0
        // against keys from 1. So row 1 of list 1 is key 2 (快点吧), and row 0 of list 2 is key 1
        // (好牌).
        const std::string bytes =
            platform::ToGbk(QStringLiteral("[Phrase1]\r\nnum=3\r\n1=大家好\r\n2=快点吧\r\n3="
                                           "再见\r\n[Phrase2]\r\nnum=1\r\n1=好牌\r\n"));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        // The factory returns an empty pointer, so the table runs with no sound device.
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        table = std::make_unique<MainForm>();
        // The table code reaches the window through g_MainForm; TearDown clears it only after the
        // form is destroyed.
        g_MainForm = table.get();
        ConnectTableWindow(*table);
        table->setGeometry(0, 0, 1024, 768);
        table->show();
        // Empties the send ring so Queued sees only the blocks this test produces.
        ResetSocketBuffers();
        g_Seats[0].SeatBit = 8;
        g_PlayerInfo[0].Nickname = QStringLiteral("小明");
    }
    // Restores every global that SetUp or a test touched, including the whisper prefix and seat
    // that the whisper test sets.
    void TearDown() override
    {
        table.reset();
        g_MainForm = nullptr;
        SetSoundDeviceFactory(nullptr);
        platform::SetProgramFolderForTesting({});
        ResetSocketBuffers();
        g_Seats[0].SeatBit = 0;
        g_PlayerInfo[0].Nickname.clear();
        g_sWhisperPrefix.clear();
        g_nWhisperSeat = 0;
    }

    // Clicks the tab picture to open the phrase window on that list, then clicks and double-clicks
    // the row's centre in the viewport, selecting the item first as a user would.
    void DoubleClick(int tab, int row)
    {
        QTest::mouseClick(tab == 1 ? table->imgword1 : table->imgword2, Qt::LeftButton);
        QListWidget *list = tab == 1 ? table->huifu->List1 : table->huifu->List2;
        ASSERT_TRUE(list->isVisible());
        const QRect at = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
    }

    // The blocks queued since the reset.
    static std::vector<InstructionBlock> Queued()
    {
        std::vector<InstructionBlock> blocks;
        // Steps from the read index to the write index in whole blocks; a trailing partial block
        // is not returned.
        for (int at = g_nSendRead; at + kBlockSize <= g_nSendWrite; at += kBlockSize) {
            InstructionBlock b;
            std::copy_n(g_SendRing.begin() + at, kBlockSize, b.Bytes.begin());
            blocks.push_back(b);
        }
        return blocks;
    }

    static QString TextOf(const InstructionBlock &b)
    {
        std::string bytes;
        // The text starts at byte 16 and ends at the first zero byte or at the end of the block;
        // it is decoded from GBK.
        for (int i = 16; i < kBlockSize && b[i] != 0; ++i)
            bytes.push_back(char(b[i]));
        return platform::FromGbk(bytes);
    }

    QTemporaryDir dir;
    std::unique_ptr<MainForm> table;
};

// Row 1 of list 1 sends phrase key 2 to the table in the table form. The half-typed chat box text
// is discarded, and the phrase window closes.
TEST_F(StockPhraseRoad, ADoubleClickQueuesThePhraseToTheTable)
{
    table->Chat->setText(QStringLiteral("半句话"));
    DoubleClick(1, 1);
    const std::vector<InstructionBlock> blocks = Queued();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][3], 19);
    EXPECT_EQ(blocks[0][6], 8);
    EXPECT_EQ(blocks[0][9], 1);
    EXPECT_EQ(blocks[0][10], 2);
    EXPECT_EQ(blocks[0][11], 0);
    EXPECT_EQ(blocks[0][13], 0);
    EXPECT_EQ(TextOf(blocks[0]), QStringLiteral("小明说道： 快点吧"));
    EXPECT_TRUE(g_sChatText.isEmpty()); // written into the block
    EXPECT_TRUE(table->Chat->text().isEmpty());
    EXPECT_FALSE(table->huifu->isVisible());
}

// With a whisper prefix and seat 1 set and the chat box holding just the prefix, row 0 of list 2
// sends the bare phrase with byte 11 set to 1. The whisper prefix is cleared afterwards.
TEST_F(StockPhraseRoad, AWhisperSendsTheBarePhraseAndEndsTheWhisper)
{
    g_sWhisperPrefix = QStringLiteral("/对阿花说：");
    g_nWhisperSeat = 1;
    table->Chat->setText(QStringLiteral("/对阿花说："));
    DoubleClick(2, 0);
    const std::vector<InstructionBlock> blocks = Queued();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][9], 2);
    EXPECT_EQ(blocks[0][10], 1);
    EXPECT_EQ(blocks[0][11], 1);
    EXPECT_EQ(blocks[0][13], 97);
    EXPECT_EQ(TextOf(blocks[0]), QStringLiteral("好牌"));
    EXPECT_TRUE(g_sWhisperPrefix.isEmpty());
    EXPECT_TRUE(table->Chat->text().isEmpty());
}

TEST_F(StockPhraseRoad, NothingOutsideTheListsIsSent)
{
    // Lists 0 and 3, and numbers 0, 256 and -1, are each rejected without queuing anything.
    for (const auto &[list, number] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 256}, {2, -1}})
        SendStockPhrase(list, number, QStringLiteral("x"));
    EXPECT_TRUE(Queued().empty());
}

} // namespace
