// A whole hand dispatched on a real table window, block by block as the scripted server sends
// it, and the score board it ends with: its bomb lines and a screenshot kept in the build
// folder to be looked at.
#include "connection_test_support.h"
#include "whole_hand_script.h"

#include "blocks.h"
#include "protocol/instruction_block.h"

#include "game/connection/dispatcher.h"
#include "scoped_data_home.h"
#include "state/data.h"
#include "table/main_form.h"
#include "table/score/score_form.h"
#include "widget_input.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using peers::CardCode;
using namespace whole_hand;

class WholeHandBoard : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Stops the test when the scoped data home could not be made.
        ASSERT_TRUE(home_.isValid());
        g_bLoggedIn = true;
        // Shown so that the window grab at the end has a laid-out table to capture.
        Form().show();
    }
    // Decodes the raw bytes and hands the block straight to HandleInstruction, with no socket or
    // event loop in between.
    void Dispatch(const QByteArray &bytes)
    {
        InstructionBlock b = FromBytes(bytes);
        HandleInstruction(b);
    }
    ScopedDataHome home_;
};

TEST_F(WholeHandBoard, TheScoreBoardAfterAHandWithTwoBombs)
{
    for (const QByteArray &b : SeatedPlayers())
        Dispatch(b);
    Dispatch(peers::DealBlock(kAlice, DealtCards()));
    Dispatch(peers::VexarReport(kBob, 8, kWildRank));
    Dispatch(peers::PlayReport(kBob, kBob, kNoAction, kLead));
    Dispatch(Played(kBob, kCarol, 1, {CardCode(6, 8, 30)}));
    Dispatch(
        Played(kCarol, kDave, 8, {CardCode(11, 1, 31), CardCode(11, 4, 32), CardCode(11, 8, 33)}));
    Dispatch(Played(
        kDave, kAlice, 9,
        {CardCode(12, 1, 34), CardCode(12, 2, 35), CardCode(12, 4, 36), CardCode(12, 8, 37)}));
    // Checked after both bombs and before the passes and results, so the 8 comes from the plays
    // alone.
    EXPECT_EQ(g_nMultiple, 8);
    Dispatch(Passed(kAlice, kBob));
    Dispatch(Passed(kBob, kCarol));
    for (const QByteArray &b : Results(kBob))
        Dispatch(b);

    // IfLoaded yields null when the results never loaded the board, and the assertion stops the
    // test before it is dereferenced.
    ScoreForm *board = Form().Score.IfLoaded();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->isVisible());
    // Each of the four State lists must carry one line for each bomb played above.
    for (std::size_t p = 0; p < 4; ++p) {
        const QStringList lines = Lines(board->State[p]);
        EXPECT_TRUE(lines.contains(QStringLiteral("3张J炸  ×2"))) << p;
        EXPECT_TRUE(lines.contains(QStringLiteral("4张Q炸  ×4"))) << p;
    }
    // The folder comes from a build-time macro, and mkpath makes it if it is absent; the saves are
    // expectations, so a failed write is reported without stopping the test.
    const QString dir = QStringLiteral(MORVASK_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(board->grab().toImage().save(dir + QStringLiteral("/whole_hand_score_board.png")));
    EXPECT_TRUE(Form().grab().toImage().save(dir + QStringLiteral("/whole_hand_table.png")));
}

} // namespace
