/*
 * Builds the table window the way start-up would for a given screen and stages scenes on it for
 * the display tests. LaidOutTable clears the lobby caption and wild globals, installs a sound
 * factory that yields no device, points g_MainForm at the new window, then runs sizing, picture
 * ids, the panel layout, the table text, show, the play-area layout and the reset in that order.
 * The dealing helpers write seats in g_Seats and draw them through ShowCard and SortAndShowHand,
 * so they need a window from LaidOutTable alive. Render and RenderedRect grab the window after
 * processing events, and RenderedRect finds a control by painting it in a marker colour.
 */
#include "laid_out_table.h"

#include "platform/sound_device.h"
#include "rules/card_fields.h"
#include "state/connection_settings.h"
#include "state/data.h"
#include "state/seats.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/display/hand_display.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/sound/sound.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace table_test {
namespace {

// Paints its whole area in one colour, over whatever its parent draws.
class MarkerCover : public QWidget
{
public:
    MarkerCover(QWidget *parent, QColor colour) : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

} // namespace

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Only the small screen scales: 800/1024 and 600/768 are both 0.78125. The framed screen places
// the surface at (8, 20) inside the larger window.
std::vector<ScreenCase> PlayerScreens()
{
    return {{"1280x1024", 1280, 1024, QPoint(8, 20), 1.0f},
            {"1024x768", 1024, 768, QPoint(0, 0), 1.0f},
            {"800x600", 800, 600, QPoint(0, 0), 0.78125f}};
}

// beforeLayouts runs right after SizeForScreen and before picture ids and both layouts, so it sees
// the design's geometry at the screen's size.
std::unique_ptr<MainForm> LaidOutTable(const ScreenCase &screen,
                                       const std::function<void(MainForm &)> &beforeLayouts)
{
    g_sLobbyCaption.clear(); // no lobby: showing the table minimises nothing
    SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
    g_bWildActive = false;
    g_nWildRank = 0;
    auto form = std::make_unique<MainForm>();
    g_MainForm = form.get();
    form->SizeForScreen({screen.width, screen.height});
    if (beforeLayouts)
        beforeLayouts(*form);
    InitPictureIds();
    LayoutPlayerPanels();
    form->ShowTableText(QStringLiteral("演示桌 · 第8桌"));
    form->show();
    LayoutPlayArea();
    ResetTable();
    return form;
}

// Card id goes in bits 24 and up, the wild flag in bit 16, the rank in bits 8..15 and the suit bit
// in the low byte; cardId and rank are not range checked.
CardValue Card(int rank, int suitBit, bool wild, int cardId)
{
    return CardValue((std::uint32_t(cardId) << 24) | (wild ? 1u << 16 : 0u) |
                     (std::uint32_t(rank) << 8) | std::uint32_t(suitBit));
}

// Slot i gets picture index i and is drawn stretched through ShowCard, then placed on the hand
// line with a left edge of OriginX - (0.11n + 0.39) * 90 * g_sngScaleX + 0.22 i w, w being the
// first card's width. With 5 cards at scale 1 the first card sits 84.6 (rounded to 85) left of
// OriginX, each next one 0.22 w further right.
void DealLocalHand(MainForm &form, const std::vector<CardValue> &cards)
{
    SeatRecord &seat = g_Seats[0];
    const int n = int(cards.size());
    seat.CardCount = n;
    const float w = float(form.cardImage0[0]->width());
    for (int i = 0; i < n; ++i) {
        seat.Cards[std::size_t(i)] = {cards[std::size_t(i)], i};
        ImageControl *card = form.cardImage0[std::size_t(i)];
        card->SetStretch(true);
        ShowCard(0, i, CardPicCode(cards[std::size_t(i)]));
        const float left = float(seat.OriginX) - (float(n) * 0.11f + 0.39f) * 90 * g_sngScaleX +
                           float(i) * 0.22f * w;
        card->move(int(std::lround(left)), g_nHandTop);
        card->show();
        // Raised in dealing order, so each later card lies over the one before.
        card->raise();
    }
    SortAndShowHand(0, n);
}

// Slot i gets picture index i; placing and drawing are left to SortAndShowHand.
void RevealHand(int p, const std::vector<CardValue> &cards)
{
    SeatRecord &seat = g_Seats[std::size_t(p)];
    seat.CardCount = int(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i)
        seat.Cards[i] = {cards[i], int(i)};
    SortAndShowHand(p, seat.CardCount);
}

// When the clock picture cannot be opened the frame keeps whatever it showed. At a scale of
// 0.78125 the frame lands at (684, 430) and the number 20 units further right and down.
void PlaceClockAtLocalSeat(MainForm &form, int seconds)
{
    QFile clock(QStringLiteral(":/pictures/276.gif"));
    if (clock.open(QIODevice::ReadOnly))
        form.ucTimeFrame->LoadAnimatedGIF_Array(clock.readAll());
    form.ucTimeFrame->move(int(std::lround(875 * g_sngScaleX)),
                           int(std::lround(550 * g_sngScaleY)));
    form.Number->move(form.ucTimeFrame->x() + int(std::lround(26 * g_sngScaleX)),
                      form.ucTimeFrame->y() + int(std::lround(26 * g_sngScaleY)));
    form.Number->setText(QString::number(seconds));
    form.ucTimeFrame->show();
    form.ucTimeFrame->raise();
    form.Number->show();
    form.Number->raise();
}

QImage Render(MainForm &form)
{
    QApplication::processEvents();
    // Converted to RGB32 so every pixel reads as a plain QRgb, as RenderedRect's scan expects.
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect RenderedRect(MainForm &form, QWidget *control)
{
    const QRgb marker = qRgb(0xFF, 0x00, 0xFF);
    // Every ancestor up to the window must be visible, or the control draws nothing.
    for (QWidget *w = control; w && w != &form; w = w->parentWidget())
        w->show();
    control->raise();
    // The cover is a child sized to the control, so only the part of the control that is actually
    // painted shows the marker; it is deleted on return, while the control stays shown and raised.
    MarkerCover cover(control, QColor(marker));
    cover.setGeometry(control->rect());
    cover.show();
    cover.raise();
    const QImage image = Render(form);
    QRect box;
    // Each marker pixel widens the box by a 1x1 rectangle; with no marker the box stays empty.
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == marker)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

QString ScreenshotDir()
{
    // The folder comes from the MORVASK_SCREENSHOT_DIR macro and is made if missing; mkpath's
    // result is not checked.
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

} // namespace table_test
