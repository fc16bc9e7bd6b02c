/*
 * Tests the score record file info.qdx in the application's folder under a data home of its own.
 * SaveScoreRecord writes one section per game from the lists of a ScoreForm, LoadScoreRecord reads
 * a game's section back into the lists of another form, and DeleteScoreRecord removes the file.
 * The fixture gives all four seats a profile before each case and clears them after, so the names
 * and avatars appear in every saved section. Hand-made files check how loading treats damaged
 * counts, and a symbolic link in place of the file checks that a save never writes through it.
 */
#include "platform/gbk_text.h"
#include "scoped_data_home.h"
#include "state/data.h"
#include "table/score/score_form.h"
#include "table/score/score_record.h"
#include "table/score/score_record_file.h"
#include "trace_capture.h"
#include "widget_input.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLatin1Char>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <sys/stat.h>

namespace {

// Clearing first means a list reused for the next save holds only the new lines.
void Fill(QListWidget *list, const QStringList &lines)
{
    list->clear();
    list->addItems(lines);
}

// The score record in a data home of its own.
class ScoreRecord : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        folder_ = home_.filePath(QCoreApplication::applicationName());
        // Each seat profile is a name and a picture index; the Chinese names make the file hold
        // GBK text, and the expected bytes below use the same names and indexes 10 to 13.
        for (std::size_t i = 0; i < 4; ++i)
            g_SeatProfile[i] = {QStringLiteral("玩家%1").arg(i), QString::number(10 + i)};
    }
    void TearDown() override { g_SeatProfile = {}; }

    QString File() const { return folder_ + QStringLiteral("/info.qdx"); }

    // A missing or unreadable file reads as empty bytes, not as a failure.
    QByteArray Bytes() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Writes hand-made bytes as the record, making the folder first because no save has done so
    // yet.
    void Put(const QByteArray &bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(folder_));
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    ScopedDataHome home_;
    QString folder_;
    ScoreForm score_{nullptr};
};

TEST_F(ScoreRecord, IsWrittenInTheUsersPrivateDataFolder)
{
    EXPECT_EQ(ScoreRecordPath(), File());
    SaveScoreRecord(1, score_);
    EXPECT_TRUE(QFileInfo(File()).isFile());
    struct stat st
    {};
    // The mask keeps only the permission bits, and 0700 means only the owner can enter or read the
    // folder.
    ASSERT_EQ(::stat(QFile::encodeName(folder_).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ScoreRecord, HoldsTheSectionAndKeysInOrder)
{
    Fill(score_.State[0], {QStringLiteral("初始：100"), QString()});
    Fill(score_.State[5], {QStringLiteral("最终分：5金币")});
    SaveScoreRecord(1, score_);

    // The layout is the header [juNum:N], then a name and a PicIndex line for each seat, then for
    // each of the eight lists count(j) with its line total followed by a count(j)(k) line for each
    // entry, all with CRLF endings. An empty entry is written with nothing after the '='.
    QByteArray expected = "[juNum:1]\r\n";
    for (int i = 0; i < 4; ++i)
        expected +=
            "name( " + QByteArray::number(i) +
            " )=" + QByteArray::fromStdString(platform::ToGbk(QStringLiteral("玩家%1").arg(i))) +
            "\r\nPicIndex( " + QByteArray::number(i) + " )=" + QByteArray::number(10 + i) + "\r\n";
    expected += "count( 0 )=2\r\n";
    expected += "count( 0 )( 0 )=" +
                QByteArray::fromStdString(platform::ToGbk(QStringLiteral("初始：100"))) + "\r\n";
    expected += "count( 0 )( 1 )=\r\n";
    // For example, State[5] holds one line, so count( 5 )=1 is followed by its only entry, while
    // every other list writes 0 and no entries.
    for (int j = 1; j < 8; ++j) {
        expected += "count( " + QByteArray::number(j) + " )=" + (j == 5 ? "1" : "0") + "\r\n";
        if (j == 5)
            expected +=
                "count( 5 )( 0 )=" +
                QByteArray::fromStdString(platform::ToGbk(QStringLiteral("最终分：5金币"))) +
                "\r\n";
    }
    EXPECT_EQ(Bytes(), expected);
}

TEST_F(ScoreRecord, EachGameLoadsBackItsOwnLists)
{
    Fill(score_.State[2], {QStringLiteral("game one"), QString(), QStringLiteral("end")});
    SaveScoreRecord(1, score_);
    Fill(score_.State[2], {QStringLiteral("game two")});
    Fill(score_.State[7], {QStringLiteral("-40")});
    SaveScoreRecord(2, score_);
    // The second game is appended as a new section after a blank line; the first section stays.
    EXPECT_TRUE(Bytes().contains("[juNum:1]") && Bytes().contains("\r\n\r\n[juNum:2]\r\n"));

    ScoreForm shown(nullptr);
    LoadScoreRecord(1, shown);
    // The empty line comes back as one blank.
    EXPECT_EQ(Lines(shown.State[2]), (QStringList{QStringLiteral("game one"), QStringLiteral(" "),
                                                  QStringLiteral("end")}));
    // Game 1 was saved with State[7] empty, so its count of 0 leaves the list empty.
    EXPECT_EQ(shown.State[7]->count(), 0);
    LoadScoreRecord(2, shown);
    EXPECT_EQ(Lines(shown.State[2]), QStringList{QStringLiteral("game two")});
    EXPECT_EQ(Lines(shown.State[7]), QStringList{QStringLiteral("-40")});
    // The names and avatars of the board are not the record's.
    EXPECT_EQ(shown.ID[0]->text(), QStringLiteral("玩家0"));
}

TEST_F(ScoreRecord, ALoadResizesEveryListToItsCount)
{
    Fill(score_.State[0], {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Fill(score_.State[1], {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")});
    SaveScoreRecord(1, score_);

    ScoreForm shown(nullptr);
    Fill(shown.State[0], {QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("x"),
                          QStringLiteral("y"), QStringLiteral("z")});
    Fill(shown.State[1], {QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r")});
    // The shown lists start longer (5 against 3) and shorter (3 against 5), so a load must both
    // cut a list down and extend it.
    LoadScoreRecord(1, shown);
    EXPECT_EQ(Lines(shown.State[0]), Lines(score_.State[0]));
    EXPECT_EQ(Lines(shown.State[1]), Lines(score_.State[1]));
}

TEST_F(ScoreRecord, NoRecordChangesNothing)
{
    Fill(score_.State[0], {QStringLiteral("saved")});
    SaveScoreRecord(1, score_);
    ScoreForm shown(nullptr);
    Fill(shown.State[0], {QStringLiteral("shown")});
    // Neither game 0 nor game 2 has a section, so both loads leave the shown list as it was.
    LoadScoreRecord(0, shown);
    LoadScoreRecord(2, shown);
    EXPECT_EQ(Lines(shown.State[0]), QStringList{QStringLiteral("shown")});
}

struct DamagedCase
{
    const char *what;
    QByteArray file;
    // kUntouched here means the load never reached that list.
    QStringList list0; // the lines State(0) shows after the load
    QStringList list1;
};

void PrintTo(const DamagedCase &c, std::ostream *os)
{
    *os << c.what;
}

class DamagedScoreRecord : public ScoreRecord, public ::testing::WithParamInterface<DamagedCase>
{};

const QStringList kUntouched{QStringLiteral("untouched")};

// A counted entry that has no line in the file loads as a single blank.
QStringList Blanks(int n)
{
    return QStringList(n, QStringLiteral(" "));
}

TEST_P(DamagedScoreRecord, LoadsWithinBounds)
{
    Put(GetParam().file);
    ScoreForm shown(nullptr);
    Fill(shown.State[0], kUntouched);
    Fill(shown.State[1], kUntouched);
    LoadScoreRecord(1, shown);
    EXPECT_EQ(Lines(shown.State[0]), GetParam().list0);
    EXPECT_EQ(Lines(shown.State[1]), GetParam().list1);
}

// Traced case by case: 4000000000 is clamped to kMaxScoreRecordLines blanks and the load goes on
// to list 1; -7 empties list 0 and the load goes on; 1.9 counts as 1, and list 1 stays untouched
// because count( 1 ) is missing, which stops the load; "lots" stops the load before list 0
// changes. The hand-edited file shows that the header case, the spaces, the quotes, LF endings and
// a missing last newline are all accepted, and that the absent entry 0 becomes a blank.
INSTANTIATE_TEST_SUITE_P(
    Counts, DamagedScoreRecord,
    ::testing::Values(DamagedCase{"a huge count is clamped",
                                  "[juNum:1]\ncount( 0 )=4000000000\ncount( 1 )=1\n",
                                  Blanks(kMaxScoreRecordLines), Blanks(1)},
                      DamagedCase{"a negative count empties the list",
                                  "[juNum:1]\ncount( 0 )=-7\ncount( 1 )=1\ncount( 1 )( 0 )=x\n",
                                  {},
                                  {QStringLiteral("x")}},
                      DamagedCase{"a fraction is rounded down",
                                  "[juNum:1]\ncount( 0 )=1.9\ncount( 0 )( 0 )=a\n",
                                  {QStringLiteral("a")},
                                  kUntouched},
                      DamagedCase{"no number stops the load",
                                  "[juNum:1]\ncount( 0 )=lots\ncount( 1 )=1\n", kUntouched,
                                  kUntouched},
                      DamagedCase{"a missing count stops the load", "[juNum:1]\ncount( 1 )=1\n",
                                  kUntouched, kUntouched},
                      DamagedCase{"edited by hand",
                                  "[ JUNUM:1 ]\n  Count( 0 ) = \"2\" \ncount( 0 )( 1 ) = b",
                                  {QStringLiteral(" "), QStringLiteral("b")},
                                  kUntouched}));

TEST_F(ScoreRecord, ALinkIsNeverWrittenThrough)
{
    ASSERT_TRUE(QDir().mkpath(folder_));
    const QString target = home_.filePath(QStringLiteral("elsewhere.txt"));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("precious\n");
    t.close();
    // The record's path is now a link to a file outside the folder.
    ASSERT_TRUE(QFile::link(target, File()));

    // The save refuses the path: the target keeps its bytes and the link stays where it is.
    SaveScoreRecord(1, score_);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("precious\n"));
    EXPECT_TRUE(QFileInfo(File()).isSymLink());

    // The refusal is traced (in a child process, with a data home of its own).
    const QStringList trace = testing_support::TraceOf([this] { SaveScoreRecord(1, score_); });
    EXPECT_FALSE(trace
                     .filter(QRegularExpression(
                         QStringLiteral("^file\trefused\t/.*/info\\.qdx\tnot a plain file$")))
                     .isEmpty())
        << trace.join(QLatin1Char('\n')).toStdString();

    // Leaving the table removes the link, not what it points at.
    DeleteScoreRecord();
    EXPECT_FALSE(QFileInfo(File()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(ScoreRecord, LeavingTheTableDeletesIt)
{
    SaveScoreRecord(1, score_);
    ASSERT_TRUE(QFileInfo::exists(File()));
    DeleteScoreRecord();
    EXPECT_FALSE(QFileInfo::exists(File()));
    // A second delete finds no file and does nothing.
    DeleteScoreRecord(); // nothing there: nothing happens
    SaveScoreRecord(1, score_);
    // After a delete, the next save begins a new file with game 1 at the very start.
    EXPECT_TRUE(Bytes().startsWith("[juNum:1]\r\n")) << "the next table starts again at game 1";
}

} // namespace
