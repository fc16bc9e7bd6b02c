/*
 * Exercises the chat text helpers and the talk form. AddWrappedText splits text into list lines by
 * display columns, with Chinese counted as two columns and every continuation line starting with a
 * space. Further tests cover IsSingleByteChar, PadRight, GbkSafeText's "?" for characters GBK
 * lacks, and FilterChat's word removal. The talk form tests cover the Alt and C shortcut, the
 * close caption, the history cap and whether a full first history line fits beside the scroll bar.
 */
#include "table/controls/scale.h"
#include "table/dialogs/talk_form.h"
#include "table/table_state.h"
#include "table/text/chat_filter.h"
#include "table/text/chat_text.h"
#include "widget_input.h"

#include <QApplication>
#include <QChar>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPointF>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// n characters counting up from c: "abc..." or "中丮..." so every cut shows where it fell.
QString Chars(int n, char16_t first = u'!')
{
    QString s;
    // From '!' the run cycles every 90 characters, so it stays in '!'..'z'; a wide start cycles
    // every 500.
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t(first + i % (first < 0x80 ? 90 : 500)));
    return s;
}

// One wrapping case: a printable name, the text, the width in columns, and the lines expected
// after the existing "earlier" line.
struct WrapCase
{
    const char *what;
    QString text;
    int width;
    QStringList lines;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.what;
}

class Wrapping : public ::testing::TestWithParam<WrapCase>
{};

TEST_P(Wrapping, SplitsIntoDisplayLines)
{
    QListWidget list;
    // A line already in the list shows that wrapping appends to the list rather than replacing it.
    list.addItem(QStringLiteral("earlier"));
    AddWrappedText(&list, GetParam().text, GetParam().width);
    EXPECT_EQ(Lines(list), QStringList{QStringLiteral("earlier")} + GetParam().lines);
}

const QString k100 = Chars(100);
const QString kWide = Chars(30, u'一');

// For 100 characters at width 44 the expected lines hold 45 characters, then a space and 43, then
// a space and the last 12. For the narrow case at width 2 they are "abc", " d" and " ef".
INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(
        WrapCase{"empty adds nothing", QString(), 44, {}},
        WrapCase{"one character", QStringLiteral("a"), 44, {QStringLiteral("a")}},
        WrapCase{"44 fit", Chars(44), 44, {Chars(44)}},
        WrapCase{"the 45th reaches the end", Chars(45), 44, {Chars(45)}},
        WrapCase{"46: the breaking character stays on the first line",
                 Chars(46),
                 44,
                 {Chars(45), QStringLiteral(" ") + Chars(46).mid(45)}},
        WrapCase{"100 at 44: three lines",
                 k100,
                 44,
                 {k100.left(45), QStringLiteral(" ") + k100.mid(45, 43),
                  QStringLiteral(" ") + k100.mid(88)}},
        WrapCase{"Chinese counts two columns",
                 kWide,
                 44,
                 {kWide.left(23), QStringLiteral(" ") + kWide.mid(23)}},
        // a b 中 ...: "ab" 2 columns, then two columns each; the 23rd character brings 44.
        WrapCase{"mixed widths",
                 QStringLiteral("ab") + Chars(30, u'一'),
                 44,
                 {QStringLiteral("ab") + Chars(22, u'一'),
                  QStringLiteral(" ") + Chars(30, u'一').mid(22)}},
        WrapCase{"a NUL ends the text",
                 QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"),
                 44,
                 {QStringLiteral("ab")}},
        WrapCase{"a NUL first adds nothing", QChar(0) + QStringLiteral("cd"), 44, {}},
        WrapCase{"no GBK code shows as ?", QStringLiteral("x😀yب€"), 44, {QStringLiteral("x?y?€")}},
        WrapCase{"markup is text", QStringLiteral("<b>hi</b>"), 44, {QStringLiteral("<b>hi</b>")}},
        WrapCase{"narrow width",
                 QStringLiteral("abcdef"),
                 2,
                 {QStringLiteral("abc"), QStringLiteral(" d"), QStringLiteral(" ef")}}));

// Only the first character decides: "a中" is single-byte and "中a" is not. The full-width comma is
// not, an emoji counts as one byte because it becomes "?", and empty text gives false.
TEST(ChatText, SingleByteCharactersAreThoseOfOneGbkByte)
{
    EXPECT_TRUE(IsSingleByteChar(QStringLiteral("a中")));
    EXPECT_FALSE(IsSingleByteChar(QStringLiteral("中a")));
    EXPECT_FALSE(IsSingleByteChar(QStringLiteral("，")));
    EXPECT_TRUE(IsSingleByteChar(QStringLiteral("😀"))) << "shown as ?";
    EXPECT_FALSE(IsSingleByteChar(QString()));
}

// The length counts characters, not columns: two Chinese characters take two spaces to reach 4.
// Text already longer comes back unchanged.
TEST(ChatText, PadRightFillsToTheLength)
{
    EXPECT_EQ(PadRight(QStringLiteral("abcde"), 3), QStringLiteral("abcde"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), 5), QStringLiteral("ab   "));
    EXPECT_EQ(PadRight(QStringLiteral("总分"), 4), QStringLiteral("总分  "));
    EXPECT_EQ(PadRight(QString(), 0), QString());
}

// Chinese text and full-width punctuation survive, while the emoji and the Arabic letter each
// become one "?".
TEST(ChatText, GbkSafeTextKeepsWhatGbkHolds)
{
    EXPECT_EQ(GbkSafeText(QStringLiteral("你好, ok！")), QStringLiteral("你好, ok！"));
    EXPECT_EQ(GbkSafeText(QStringLiteral("a😀ب")), QStringLiteral("a??"));
}

struct FilterCase
{
    QString in;
    QString out;
};

TEST(ChatFilter, RemovesEveryWordExactly)
{
    // Matching is case-sensitive ("Fuck it" stays) and removes a word even inside a longer one
    // ("unfucked" becomes "uned").
    const FilterCase cases[] = {
        {QStringLiteral("Fuck it"), QStringLiteral("Fuck it")},
        {QStringLiteral("fuck it, unfucked"), QStringLiteral(" it, uned")},
        {QStringLiteral("shitshit!"), QStringLiteral("!")},
        {QStringLiteral("你是王八蛋"), QStringLiteral("你是")},
        {QStringLiteral("王八和蛋"), QStringLiteral("和蛋")},
        {QStringLiteral("操你妈操他妈操她妈"), QString()},
        {QStringLiteral("好牌！"), QStringLiteral("好牌！")},
        // Removing one word can join the halves of another; each word is removed once, in
        // list order, so a later word made that way goes too, an earlier one stays.
        {QStringLiteral("做fuck爱"), QStringLiteral("做爱")},
        {QStringLiteral("sh色情it"), QStringLiteral("")},
    };
    for (const FilterCase &c : cases)
        EXPECT_EQ(FilterChat(c.in), c.out) << c.in.toStdString();
}

class Talk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The combo state starts at zero for each test, and the form is shown so the visibility
        // checks mean something.
        g_KeyCombo = {0, 0};
        talk_.show();
    }

    void Key(int key)
    {
        // The Alt key is sent with the Alt modifier set and every other key with none, the way a
        // real press would arrive.
        QKeyEvent press(QEvent::KeyPress, key,
                        key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
        QApplication::sendEvent(talk_.Text1, &press);
    }

    TalkForm talk_{nullptr};
};

TEST_F(Talk, AltAndCHideItInEitherOrder)
{
    Key(Qt::Key_Alt);
    EXPECT_TRUE(talk_.isVisible());
    Key(Qt::Key_C);
    EXPECT_FALSE(talk_.isVisible());
    // Finishing the shortcut leaves the combo state back at zero.
    EXPECT_EQ(g_KeyCombo, (std::array<std::int16_t, 2>{0, 0}));

    talk_.show();
    Key(Qt::Key_C);
    Key(Qt::Key_Alt);
    EXPECT_FALSE(talk_.isVisible());
}

TEST_F(Talk, AnotherKeyBetweenBreaksTheShortcut)
{
    Key(Qt::Key_Alt);
    Key(Qt::Key_X);
    Key(Qt::Key_C);
    EXPECT_TRUE(talk_.isVisible());
    // A key between Alt and C leaves the form shown and the combo state at {0, 1}.
    EXPECT_EQ(g_KeyCombo, (std::array<std::int16_t, 2>{0, 1}));
}

TEST_F(Talk, TheCloseCaptionHidesIt)
{
    // The press and release land at (5, 5) inside Label1, the close caption, in its own
    // coordinates.
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, talk_.Label1->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, talk_.Label1->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(talk_.Label1, &press);
    QApplication::sendEvent(talk_.Label1, &release);
    EXPECT_FALSE(talk_.isVisible());
}

TEST_F(Talk, TheHistoryKeepsTheNewestTenThousandLines)
{
    QStringList old;
    // One line short of the cap; the next message adds three wrapped lines, so the two oldest, "0"
    // and "1", drop and "2" becomes the first.
    for (int k = 0; k < TalkForm::kMaxHistoryLines - 1; ++k)
        old << QString::number(k);
    talk_.Text1->addItems(old);
    // 100 characters make three lines: two of the oldest go.
    talk_.ShowInHistory(Chars(100));
    ASSERT_EQ(talk_.Text1->count(), TalkForm::kMaxHistoryLines);
    EXPECT_EQ(talk_.Text1->item(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(talk_.Text1->item(TalkForm::kMaxHistoryLines - 1)->text(),
              QStringLiteral(" ") + Chars(100).mid(88));

    // Fifty one-line messages keep the count at the cap, with the newest always last.
    for (int k = 0; k < 50; ++k)
        talk_.ShowInHistory(QStringLiteral("more %1").arg(k));
    EXPECT_EQ(talk_.Text1->count(), TalkForm::kMaxHistoryLines);
    EXPECT_EQ(talk_.Text1->item(TalkForm::kMaxHistoryLines - 1)->text(), QStringLiteral("more 49"));
}

TEST_F(Talk, ShowsALineWrappedAtFortyFourColumns)
{
    // Forty-six characters at 44 columns give a 45-character line, then a space and the last
    // character.
    talk_.ShowInHistory(Chars(46));
    EXPECT_EQ(Lines(*talk_.Text1),
              (QStringList{Chars(45), QStringLiteral(" ") + Chars(46).mid(45)}));
}

// The history's first line holds 45 columns: such a line, of Latin or of Chinese text, is shown
// whole beside the list's scroll bar, in the window's font and in the packaged Chinese font, on
// the design's table and in the window scaled for the small one.
TEST(ChatHistoryWidth, AFullFirstLineFitsBesideTheScrollBar)
{
    QString latin;
    // At least 60 Latin and 30 Chinese characters are built, so the first wrapped line is a full
    // one.
    while (latin.size() < 60)
        latin += QStringLiteral("Well played, WM! ");
    QString chinese;
    while (chinese.size() < 30)
        chinese += QStringLiteral("今天的牌打得真好，");
    for (const float scale : {1.0f, 0.78125f}) {
        // Each scale gets a new form, and both axes are scaled together.
        g_sngScaleX = g_sngScaleY = scale;
        TalkForm talk(nullptr);
        talk.show();
        const QFont windowFont = talk.Text1->font();
        QFont packaged = windowFont;
        packaged.setFamilies({QStringLiteral("WenQuanYi Micro Hei")});
        for (const QFont &font : {windowFont, packaged}) {
            talk.Text1->setFont(font);
            for (const QString &text : {latin, chinese}) {
                SCOPED_TRACE(testing::Message()
                             << "at " << scale << " in " << font.family().toStdString() << " "
                             << font.pointSizeF() << " pt: " << text.toStdString());
                talk.Text1->clear();
                // Enough lines for the scroll bar to show.
                for (int i = 0; i < 20; ++i)
                    talk.ShowInHistory(text);
                QApplication::processEvents();
                ASSERT_TRUE(talk.Text1->verticalScrollBar()->isVisible());
                const QListWidgetItem *first = talk.Text1->item(0);
                ASSERT_NE(first, nullptr);
                // A full first line is at least 45 Latin characters or 23 Chinese ones (46
                // columns).
                ASSERT_GE(first->text().size(), text == latin ? 45 : 23);
                const int needed = QFontMetrics(font).horizontalAdvance(first->text());
                const QRect shown = talk.Text1->visualItemRect(first);
                // The text's pixel width must fit the viewport less the item's left inset on both
                // sides and 4 more pixels.
                EXPECT_LE(needed, talk.Text1->viewport()->width() - 2 * shown.left() - 4)
                    << "text " << needed << " px, viewport " << talk.Text1->viewport()->width();
            }
        }
    }
    // The scale is restored to 1.0, so later tests don't run at the small table's size.
    g_sngScaleX = g_sngScaleY = 1.0f;
}

} // namespace
