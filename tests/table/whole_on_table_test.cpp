// What the table shows is shown whole, on the laid-out window at the three screen sizes: every
// value of the stake multiplier on its badge, the countdown's two digits on the clock, every
// picture of the right seat on the table surface, and every character of a message line in its
// row.
#include "laid_out_table.h"

#include "game/handlers/bomb_report.h"
#include "rules/cards.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_loader.h"
#include "table/display/multiplier_label.h"
#include "table/main_form.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace table_test;

// What `control` adds to the rendered window within its own area: the pixels there that
// differ between a render with it shown and one without it (their bounding box, and how many).
// A label is rendered without its text instead, so that only the text counts.
struct Ink
{
    QRect box;
    int pixels = 0;
};

Ink InkOf(MainForm &form, QWidget *control)
{
    auto *label = qobject_cast<QLabel *>(control);
    const bool text = label && label->pixmap().isNull();
    const QString caption = text ? label->text() : QString();
    control->show();
    control->raise();
    const QImage shown = Render(form);
    if (text)
        label->clear();
    else
        control->hide();
    const QImage without = Render(form);
    if (text)
        label->setText(caption);
    else
        control->show();
    const QRect area =
        QRect(control->mapTo(&form, QPoint(0, 0)), control->size()).intersected(shown.rect());
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(without.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a[x] != b[x]) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
        }
    }
    return ink;
}

// The ink of the label's text drawn with nothing around it to cut it: white on black, in a
// label as high as this one and wide enough for any text.
QSize UncutTextSize(const QLabel &label)
{
    QLabel free;
    free.setFont(label.font());
    free.setText(label.text());
    free.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = free.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    free.setPalette(palette);
    free.setAutoFillBackground(true);
    free.resize(400, label.height());
    const QImage image = free.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    }
    return box.size();
}

// The label's text is on the window whole: as wide and as high as when nothing cuts it.
void ExpectWholeText(MainForm &form, QLabel *label)
{
    const QSize uncut = UncutTextSize(*label);
    const Ink ink = InkOf(form, label);
    ASSERT_FALSE(ink.box.isEmpty());
    EXPECT_NEAR(ink.box.width(), uncut.width(), 1) << "cut across: drawn " << ink.box.width();
    EXPECT_NEAR(ink.box.height(), uncut.height(), 1) << "cut: drawn " << ink.box.height();
}

// What a message line adds to the rendered window within its list: the pixels there that differ
// between the list showing the line and the list without one.
Ink LineInk(MainForm &form, int index, const QString &text)
{
    QListWidget *list = form.Sysmsg[std::size_t(index)];
    form.ClearSysMsg(index);
    const QImage without = Render(form);
    form.AddSysMsg(index, text);
    const QImage shown = Render(form);
    const QRect area = QRect(list->mapTo(&form, QPoint(0, 0)), list->size());
    Ink ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shown.pixel(x, y) != without.pixel(x, y)) {
                ink.box |= QRect(x, y, 1, 1);
                ++ink.pixels;
            }
    return ink;
}

// The height of the text's ink drawn in font with nothing around it to cut it.
int UncutInkHeight(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 20, 4 * metrics.height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(10, 2 * metrics.height(), text);
    }
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top + 1;
}

QImage BuiltInPicture(int id)
{
    QImage image;
    QFile file(QStringLiteral(":/pictures/%1.gif").arg(id));
    if (file.open(QIODevice::ReadOnly))
        image.loadFromData(file.readAll(), "GIF");
    return image.convertToFormat(QImage::Format_ARGB32);
}

int VisiblePixels(const QImage &picture)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += qAlpha(picture.pixel(x, y)) > 0;
    return n;
}

class WholeOnTable : public testing::TestWithParam<ScreenCase>
{
protected:
    void SetUp() override { form = LaidOutTable(GetParam()); }
    void TearDown() override { form.reset(); }
    QRect Surface() const
    {
        const bool small = GetParam().scale < 1.0f;
        return QRect(GetParam().surface, QSize(small ? 800 : 1024, small ? 600 : 768));
    }
    std::unique_ptr<MainForm> form;
};

TEST_P(WholeOnTable, EveryValueOfTheMultiplierIsReadableOnItsBadge)
{
    MainForm &f = *form;
    const QRect badge = RenderedRect(f, f.imgBeishu);
    ASSERT_FALSE(badge.isEmpty());
    // Every power of two it reaches, up to the value it stops at.
    std::vector<std::int64_t> values;
    for (std::int64_t v = 1; v <= (std::int64_t(1) << 30); v *= 2)
        values.push_back(v);
    values.push_back(2147483647);
    for (const std::int64_t value : values) {
        SCOPED_TRACE(value);
        ShowMultiplier(f, QString::number(value));
        ExpectWholeText(f, f.lblBeishu);
        const QRect label(f.lblBeishu->mapTo(&f, QPoint(0, 0)), f.lblBeishu->size());
        EXPECT_TRUE(badge.contains(label)) << "off its badge";
        EXPECT_GE(QFontInfo(f.lblBeishu->font()).pixelSize(), 8) << "too small to read";
        if (value < 10) {
            // One digit as the design has it.
            EXPECT_EQ(f.lblBeishu->font().pointSizeF(), 18);
            EXPECT_EQ(f.lblBeishu->pos(), f.imgBeishu->pos() + QPoint(45, 5));
        }
    }
}

TEST_P(WholeOnTable, FourBombsShowTheMultiplierSixteenWhole)
{
    MainForm &f = *form;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ShowBomb(f, PlayHighTriple, 11 + i));
    f.bombPlayer->hide();
    ASSERT_EQ(f.lblBeishu->text(), QStringLiteral("16"));
    ExpectWholeText(f, f.lblBeishu);
}

TEST_P(WholeOnTable, TheCountdownsTwoDigitsAreWholeOnTheClock)
{
    MainForm &f = *form;
    for (const int seconds : {15, 14, 12, 10, 9}) {
        SCOPED_TRACE(seconds);
        PlaceClockAtLocalSeat(f, seconds);
        // The clock animates: measured over the felt, where the label stays.
        f.ucTimeFrame->hide();
        ExpectWholeText(f, f.Number);
    }
}

TEST_P(WholeOnTable, EveryPictureOfTheRightSeatLiesWholeOnTheTable)
{
    MainForm &f = *form;
    const struct
    {
        ImageControl *control;
        std::vector<int> pictures;
    } seats[] = {{f.Speak[3], {228, 229, 236, 238}}, {f.shanImage[2], {262, 265, 271, 274}}};
    for (const auto &seat : seats) {
        for (const int id : seat.pictures) {
            SCOPED_TRACE(id);
            ASSERT_EQ(LoadGifResource(id, QStringLiteral("GIF"), seat.control), 1);
            seat.control->AdjustToPicture();
            const Ink ink = InkOf(f, seat.control);
            seat.control->hide();
            EXPECT_TRUE(Surface().contains(ink.box));
            // Nothing of what the picture shows is cut off by the table's edge.
            const int visible = VisiblePixels(BuiltInPicture(id));
            ASSERT_GT(visible, 0);
            EXPECT_GE(ink.pixels, visible * 97 / 100)
                << ink.pixels << " of " << visible << " visible pixels drawn";
            EXPECT_LE(ink.pixels, visible);
        }
    }
}

// A line of the message strip is drawn whole in its row, in both lists: underscores show
// ("a_b_c" is not drawn as "a b c"), and every line, Chinese and Latin text with descenders and
// brackets among them, is as high as its ink drawn uncut.
TEST_P(WholeOnTable, EveryCharacterOfAMessageLineIsDrawnInItsRow)
{
    MainForm &f = *form;
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const QListWidget *list = f.Sysmsg[std::size_t(index)];
        for (const QString &text : {QStringLiteral("_____"), QStringLiteral("a_b_c"),
                                    QStringLiteral("今天的牌 gjpqy_|()[]")}) {
            SCOPED_TRACE(text.toStdString());
            const Ink ink = LineInk(f, index, text);
            EXPECT_EQ(ink.box.height(), UncutInkHeight(list->font(), text))
                << "in a row of " << list->height() << " at " << list->font().pointSizeF() << " pt";
            if (text.startsWith(u'_')) {
                EXPECT_GE(ink.box.width(), QFontMetrics(list->font()).horizontalAdvance(text) - 2)
                    << "the underscores are drawn";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeOnTable, testing::ValuesIn(PlayerScreens()),
                         [](const testing::TestParamInfo<ScreenCase> &info) {
                             return "Screen" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
