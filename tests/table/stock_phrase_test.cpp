// The stock phrase window on the offscreen platform: "chat.ini" read from the program's folder
// (GBK, odd counts), the double click's choice, the tabs of the table window.
#include "platform/gbk_text.h"
#include "platform/windows_path.h"
#include "table/dialogs/huifu_form.h"
#include "table/main_form.h"
#include "table/text/stock_phrases.h"

#include <QApplication>
#include <QFile>
#include <QLatin1Char>
#include <QLatin1String>
#include <QListWidget>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>

namespace {

struct CountCase
{
    const char *text;
    int count;
};
constexpr CountCase kCountCases[] = {
    {"3", 3},       {" 12 ", 12},   {"3abc", 3},
    {"", 0},        {"abc", 0},     {"-5", 0},
    {"+7", 7},      {"2.5", 2},     {"3.5", 4},
    {"2.6", 3},     {".", 0},       {"-", 0},
    {"1e2", 100},   {"1e", 1},      {"255", 255},
    {"256", 255},   {"32768", 255}, {"99999999999999999999", 255},
    {"1e999", 255}, {"-1e999", 0},  {"0x10", 0},
};

// Each case is checked on its own, and the failure message names the text that failed.
TEST(StockPhraseCount, ReadsTheLeadingNumberAndClampsIt)
{
    for (const CountCase &c : kCountCases)
        EXPECT_EQ(StockPhraseCount(QString::fromLatin1(c.text)), c.count) << c.text;
}

// The numeric locale of a German session, put back at the end.
class DecimalCommaLocale
{
public:
    // The current numeric locale is read with a null query and copied into a string, because the
    // pointer setlocale returns may be overwritten by the next setlocale call.
    DecimalCommaLocale() : before_(setlocale(LC_NUMERIC, nullptr))
    {
        // This is only true when the machine has the German locale, so the test can stop instead
        // of passing vacuously.
        active_ = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }
    // The saved locale is restored, so later tests parse numbers as they did before.
    ~DecimalCommaLocale() { setlocale(LC_NUMERIC, before_.c_str()); }
    // Copying is deleted so that exactly one destructor restores the locale.
    DecimalCommaLocale(const DecimalCommaLocale &) = delete;
    DecimalCommaLocale &operator=(const DecimalCommaLocale &) = delete;
    bool Active() const { return active_; }

private:
    std::string before_;
    bool active_ = false;
};

// The same table is run with a locale where strtod reads a comma as the decimal point, so a pass
// shows StockPhraseCount does not follow the C numeric locale.
TEST(StockPhraseCount, ReadsTheSameUnderADecimalCommaLocale)
{
    const DecimalCommaLocale german;
    ASSERT_TRUE(german.Active()) << "de_DE.UTF-8 is missing: scripts/install-deps generates it";
    // This guard proves the switch took effect: "2,5" only parses as 2.5 under a decimal-comma
    // locale.
    ASSERT_EQ(std::strtod("2,5", nullptr), 2.5) << "the locale writes a decimal comma";
    for (const CountCase &c : kCountCases)
        EXPECT_EQ(StockPhraseCount(QString::fromLatin1(c.text)), c.count) << c.text;
}

// Each test gets a fresh temporary folder set as the program folder, so HuifuForm finds only the
// chat.ini written here. TearDown clears that setting before the folder is deleted.
class PhraseFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetProgramFolderForTesting(dir.path());
    }
    void TearDown() override { platform::SetProgramFolderForTesting({}); }

    // Writes chat.ini from UTF-8 text as GBK bytes with CRLF line ends.
    void WriteFile(const QString &text)
    {
        QFile f(dir.filePath(QStringLiteral("chat.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString crlf = text;
        // Line ends become CRLF before encoding, so the reader gets Windows line ends.
        crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        const std::string bytes = platform::ToGbk(crlf);
        f.write(bytes.data(), qint64(bytes.size()));
    }

    static QStringList Items(const QListWidget *list)
    {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }

    // The folder and its chat.ini are deleted with the fixture, so every test starts with no file.
    QTemporaryDir dir;
};

// Phrase2 lists key 2 before key 1 and writes its count with a leading space. Rows still follow
// key numbers, and num 5 with two keys adds three empty rows.
TEST_F(PhraseFileTest, BothListsComeFromTheFileInOrder)
{
    WriteFile(
        QStringLiteral("[Phrase1]\nnum=3\n1=大家好\n2=快点吧，我等到花儿也谢了\n3=<b>不要走</b>\n"
                       "[Phrase2]\nnum= 5\n2=再见\n1=你好\n"));
    HuifuForm form(nullptr);
    form.Form_Load();
    EXPECT_EQ(Items(form.List1),
              (QStringList{QStringLiteral("大家好"), QStringLiteral("快点吧，我等到花儿也谢了"),
                           QStringLiteral("<b>不要走</b>")}));
    // Keys past the last one give empty entries, up to the count.
    EXPECT_EQ(Items(form.List2), (QStringList{QStringLiteral("你好"), QStringLiteral("再见"),
                                              QString(), QString(), QString()}));
    // Phrase takes the list and a one-based row number.
    EXPECT_EQ(form.Phrase(1, 2), QStringLiteral("快点吧，我等到花儿也谢了"));
    EXPECT_EQ(form.Phrase(2, 1), QStringLiteral("你好"));
    // Numbers and lists the window does not hold give nothing.
    for (const auto &[list, number] : {std::pair{1, 0}, {1, 4}, {2, 6}, {0, 1}, {3, 1}, {1, -1}})
        EXPECT_TRUE(form.Phrase(list, number).isEmpty()) << list << " " << number;
}

TEST_F(PhraseFileTest, OddCountsGiveBoundedLists)
{
    struct Case
    {
        QString num;
        int keys;
        int offered;
    };
    // A count of 300 with 300 keys offers only 255 rows. A huge count with no keys still gives 255
    // empty rows. Negative, non-numeric and empty counts give 0 rows, even though keys 1 and 2
    // exist.
    const Case cases[] = {
        {QStringLiteral("300"), 300, 255},          // the number travels in one byte
        {QStringLiteral("99999999999999"), 0, 255}, // huge: no hang, no huge list
        {QStringLiteral("-4"), 2, 0},
        {QStringLiteral("many"), 2, 0},
        {QString(), 2, 0},
    };
    for (const Case &c : cases) {
        // Each case rewrites the file, since WriteFile truncates it, and builds a new form to read
        // it.
        QString text = QStringLiteral("[Phrase1]\nnum=") + c.num + QLatin1Char('\n');
        for (int i = 1; i <= c.keys; ++i)
            text += QStringLiteral("%1=第%1句\n").arg(i);
        WriteFile(text);
        HuifuForm form(nullptr);
        form.Form_Load();
        ASSERT_EQ(form.List1->count(), c.offered) << c.num.toStdString();
        EXPECT_EQ(form.List2->count(), 0);
        // Row 254 is only checked when the file holds at least 255 keys. In the 300 case it must
        // show key 255's text, so key numbers map to rows one to one.
        if (c.keys >= c.offered && c.offered > 0) {
            EXPECT_EQ(form.List1->item(254)->text(), QStringLiteral("第255句"));
        }
    }
}

TEST_F(PhraseFileTest, NoFileLeavesBothListsEmpty)
{
    HuifuForm form(nullptr);
    form.Form_Load();
    EXPECT_EQ(form.List1->count(), 0);
    EXPECT_EQ(form.List2->count(), 0);
}

// A single click comes before the double click, as a user would make it. The row must be visible
// for visualItemRect to place it.
void DoubleClickRow(QListWidget *list, int row)
{
    const QRect at = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at.center());
}

// Each pass shows only the target list and double-clicks it. The one signal must carry the list,
// the one-based number and the text. For example, row 1 of list 1 gives number 2 and "二".
TEST_F(PhraseFileTest, ADoubleClickChoosesThePhraseAndHidesTheWindow)
{
    WriteFile(QStringLiteral("[Phrase1]\nnum=3\n1=一\n2=二\n3=三\n[Phrase2]\nnum=2\n1=甲\n2=乙\n"));
    HuifuForm form(nullptr);
    form.Form_Load();
    QSignalSpy chosen(&form, &HuifuForm::PhraseChosen);
    for (const auto &[list, row, phrase] :
         {std::tuple{1, 1, QStringLiteral("二")}, {2, 0, QStringLiteral("甲")}}) {
        // The form is shown again because the previous choice hid it.
        form.show();
        form.List1->setVisible(list == 1);
        form.List2->setVisible(list == 2);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        DoubleClickRow(list == 1 ? form.List1 : form.List2, row);
        ASSERT_EQ(chosen.count(), 1);
        // takeFirst empties the spy, so the next pass again expects a count of exactly 1.
        const QList<QVariant> args = chosen.takeFirst();
        EXPECT_EQ(args.at(0).toInt(), list);
        EXPECT_EQ(args.at(1).toInt(), row + 1);
        EXPECT_EQ(args.at(2).toString(), phrase);
        EXPECT_FALSE(form.isVisible());
    }
}

// With no file, both a real double click on the empty viewport and direct handler calls must emit
// nothing and leave the window open.
TEST_F(PhraseFileTest, AnEmptyListChoosesNothingAndStaysOpen)
{
    HuifuForm form(nullptr);
    form.Form_Load();
    QSignalSpy chosen(&form, &HuifuForm::PhraseChosen);
    form.show();
    QTest::mouseDClick(form.List1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    form.List1_DblClick();
    form.List2_DblClick();
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(PhraseFileTest, TheTabsOpenSwitchAndCloseTheWindow)
{
    WriteFile(QStringLiteral("[Phrase1]\nnum=1\n1=一\n[Phrase2]\nnum=1\n1=甲\n"));
    MainForm table;
    // The global is pointed at this table for the test and cleared at the end, so no pointer
    // outlives the local table.
    g_MainForm = &table;
    table.setGeometry(0, 0, 1024, 768);
    table.show();
    table.Talk->show();
    QTest::mouseClick(table.imgword1, Qt::LeftButton);
    // IfLoaded gives null until the window is created, so a non-null result shows the first tab
    // click loaded it.
    HuifuForm *huifu = table.huifu.IfLoaded();
    ASSERT_NE(huifu, nullptr);
    EXPECT_TRUE(huifu->isVisible());
    EXPECT_FALSE(table.Talk->isVisible());
    EXPECT_TRUE(huifu->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(huifu->ShownList(), 1);
    EXPECT_EQ(huifu->List1->item(0)->text(), QStringLiteral("一"));
    // The window opens 30% across and 66% down Pic1. For example, if Pic1 filled 1024 x 768 at the
    // origin, the window would open at (307, 506).
    const QRect p = table.Pic1->geometry();
    EXPECT_EQ(huifu->pos(),
              QPoint(int(p.left() + p.width() * 0.3), int(p.top() + p.height() * 0.66)));

    // Clicking the other tab switches lists and keeps the window open. Clicking the same tab again
    // closes it, and clicking Label1 closes it too.
    QTest::mouseClick(table.imgword2, Qt::LeftButton);
    EXPECT_TRUE(huifu->isVisible());
    EXPECT_EQ(huifu->ShownList(), 2);
    QTest::mouseClick(table.imgword2, Qt::LeftButton);
    EXPECT_FALSE(huifu->isVisible());
    QTest::mouseClick(table.imgword1, Qt::LeftButton);
    EXPECT_TRUE(huifu->isVisible());
    QTest::mouseClick(huifu->Label1, Qt::LeftButton);
    EXPECT_FALSE(huifu->isVisible());
    // Loaded once: the file is read on first use only.
    EXPECT_EQ(table.huifu.IfLoaded(), huifu);
    // The global is cleared before the table goes out of scope.
    g_MainForm = nullptr;
}

} // namespace
