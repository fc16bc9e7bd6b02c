// The table reset: what it clears and hides, what it leaves, its fan origins at both scales,
// and the reconnection's attempt count, which it keeps while a reconnection runs.
#include "laid_out_table.h"

#include "state/connection_state.h"
#include "state/data.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "table/controls/image_control.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"

#include <QApplication>
#include <QEvent>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace {

using namespace table_test;

// Everything a hand leaves on the table.
void PlayAHand(MainForm &f)
{
    // Every card of all four hands is shown, so each one has a visible card for the reset to hide.
    for (auto *array : {&f.cardImage0, &f.cardImage1, &f.cardImage2, &f.cardImage3})
        for (ImageControl *card : *array)
            card->show();
    // A card left disabled and shrunk to 10x10; the reset must enable it again and give it back
    // its 90x120 size.
    f.cardImage0[3]->setEnabled(false);
    f.cardImage0[3]->resize(10, 10);
    // The reset must hide the first sixteen of these and leave the last six (from OK[1] on) shown.
    for (QWidget *w : std::initializer_list<QWidget *>{
             f.shanImage[0], f.shanImage[1], f.shanImage[2],  f.Operation[0], f.Operation[5],
             f.ucTimeFrame,  f.Number,       f.imgDizhu,      f.first[2],     f.Speak[1],
             f.imgDiPai,     f.imgQuonPi,    f.lbfont[1],     f.lbwealth,     f.Imgwealth,
             f.bombPlayer,   f.OK[1],        f.btnJiaofen[0], f.ucAlarm,      f.imgFaPai,
             f.imgCardMove,  f.imgQuonpMove})
        w->show();
    // A picture left on this control must be gone after the reset.
    f.imgQuonPi->setPixmap(QPixmap(10, 10));
    // Any geometry here must become the 225x225 square at 400,280 again.
    f.bombPlayer->setGeometry(10, 10, 500, 461);
    f.lbwealth->setText(QStringLiteral("4"));
    f.lblBeishu->setText(QStringLiteral("16"));
    f.imgBeishu->move(300, 300);
    // The list fills the first three of the 18 entries and zeroes the rest; the next line sets the
    // last entry too, so both ends of the array need clearing.
    g_TrickNow[2] = {3, 4, 5};
    g_TrickNow[2][17] = 3;
    g_TrickPrev[1][17] = 2;
    // The first and last bomb slots are set, so a partial clear of the 18 entries would fail.
    g_Bombs[0] = 2;
    g_Bombs[17] = 9;
    g_nMultiple = 16;
    g_NextPic = {0, 4, 5, 6};
    g_nSpeakSeat = 3;
    g_bBidding = true;
    g_nBidTick = 7;
    g_nBidTurns = 2;
    // No reconnection runs in this fixture, so the reset must zero both counters.
    g_nReconnectTries = 4;
    g_nReconnectSecs = 1;
    for (SeatRecord &seat : g_Seats)
        seat.CardCount = 5;
}

// Each test builds a fresh laid-out table for the second screen in PlayerScreens. The origins and
// hand line checked below belong to that screen. TearDown deletes the form before the next test.
class TableResetTest : public testing::Test
{
protected:
    void SetUp() override { form = LaidOutTable(PlayerScreens()[1]); }
    void TearDown() override { form.reset(); }
    std::unique_ptr<MainForm> form;
};

TEST_F(TableResetTest, ClearsTheLastHandAndLeavesTheRest)
{
    MainForm &f = *form;
    PlayAHand(f);
    // Bubble windows are top-level windows tagged with their position.
    QPointer<QWidget> bubble = new QWidget;
    bubble->setProperty("Tag", QStringLiteral("2speak"));
    bubble->show();
    // Tagged for another position, this window must stay shown; the unique_ptr deletes it when the
    // test ends.
    const std::unique_ptr<QWidget> other = std::make_unique<QWidget>();
    other->setProperty("Tag", QStringLiteral("4speak"));
    other->show();

    // The expectations are the same on both passes, so they also prove the reset is idempotent.
    for (int round = 0; round < 2; ++round) { // a second reset in a row changes nothing further
        SCOPED_TRACE(round);
        ResetTable();
        for (auto *array : {&f.cardImage0, &f.cardImage1, &f.cardImage2, &f.cardImage3})
            for (ImageControl *card : *array)
                EXPECT_FALSE(card->isVisible());
        EXPECT_TRUE(f.cardImage0[3]->isEnabled());
        EXPECT_EQ(f.cardImage0[3]->size(), QSize(90, 120));
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f.shanImage[0], f.shanImage[1], f.shanImage[2], f.Operation[0], f.Operation[5],
                 f.ucTimeFrame, f.Number, f.imgDizhu, f.first[2], f.Speak[1], f.imgDiPai,
                 f.imgQuonPi, f.lbfont[1], f.lbwealth, f.Imgwealth, f.bombPlayer})
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        // Whoever showed these hides them (the alarm goes with the end of its hand).
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f.OK[1], f.btnJiaofen[0], f.ucAlarm, f.imgFaPai, f.imgCardMove, f.imgQuonpMove})
            EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(f.imgQuonPi->pixmap().isNull());
        EXPECT_EQ(f.bombPlayer->geometry(), QRect(400, 280, 225, 225));
        EXPECT_EQ(f.lbwealth->text(), QStringLiteral("1"));
        EXPECT_EQ(f.lblBeishu->text(), QStringLiteral("1"));
        // The badge moves back to its design place, and the label follows it 45 px right and 5 px
        // down.
        EXPECT_EQ(f.imgBeishu->pos(), QPoint(5, 611));
        EXPECT_EQ(f.lblBeishu->pos(), QPoint(50, 616));

        for (std::size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(g_TrickNow[p], (std::array<std::int16_t, 18>{})) << p;
            EXPECT_EQ(g_TrickPrev[p], (std::array<std::int16_t, 18>{})) << p;
            EXPECT_EQ(g_Seats[p].CardCount, 0) << p;
        }
        EXPECT_EQ(g_Bombs, (std::array<int, 18>{}));
        EXPECT_EQ(g_nMultiple, 1);
        EXPECT_EQ(g_NextPic, (std::array<int, 4>{}));
        EXPECT_EQ(g_nSpeakSeat, 0);
        EXPECT_FALSE(g_bBidding);
        EXPECT_EQ(g_nBidTick, 0);
        EXPECT_EQ(g_nBidTurns, 0);
        EXPECT_EQ(g_nReconnectTries, 0);
        EXPECT_EQ(g_nReconnectSecs, 0);
        EXPECT_EQ(g_Seats[0].OriginX, 500);
        EXPECT_EQ(g_Seats[0].OriginY, 430);
        EXPECT_EQ(g_nHandTop, 565);
    }
    // Running the pending deferred deletions shows that the reset scheduled the "2speak" bubble
    // for deletion rather than only hiding it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
    EXPECT_TRUE(other->isVisible());
}

TEST_F(TableResetTest, KeepsTheAttemptCountWhileAReconnectionRuns)
{
    form->frmReconnect.Load(); // starts its delay; no event is processed, so no attempt is made
    ASSERT_TRUE(ReconnectionRunning());
    // Counters set after the load; a running reconnection must keep the attempt count through the
    // reset.
    g_nReconnectTries = 6;
    g_nReconnectSecs = 0;
    ResetTable();
    EXPECT_EQ(g_nReconnectTries, 6);

    // Given up (its timers stopped), the next reset starts the count afresh.
    form->frmReconnect->TimerReconnect->stop();
    form->frmReconnect->TimerCount->stop();
    EXPECT_FALSE(ReconnectionRunning());
    ResetTable();
    EXPECT_EQ(g_nReconnectTries, 0);
    // The dialog is unloaded so it does not outlive the test's form.
    form->frmReconnect.Unload();
}

TEST(TableResetSmallScreenTest, OriginsAndHandLineAreScaledAndRounded)
{
    // The third screen is the scaled one; this form is destroyed at the end of the test.
    auto form = LaidOutTable(PlayerScreens()[2]);
    ResetTable();
    // Expected origins for seats 0 to 3 after scaling and rounding to whole pixels.
    const QPoint origins[4] = {{391, 336}, {133, 234}, {234, 152}, {430, 234}};
    for (std::size_t p = 0; p < 4; ++p)
        EXPECT_EQ(QPoint(g_Seats[p].OriginX, g_Seats[p].OriginY), origins[p]) << p;
    EXPECT_EQ(g_nHandTop, 441);
    // A card scaled from the full-size 90x120.
    EXPECT_EQ(form->cardImage0[0]->size(), QSize(70, 94));
    EXPECT_EQ(form->bombPlayer->geometry(), QRect(313, 219, 176, 176));
}

} // namespace
