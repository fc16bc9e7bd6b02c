#pragma once
// Leaving the table: the leave block, the clean-up every way out ends with, and the actions of
// the exit confirmation (frmExit) and the notice window (frmOtherExit), whose buttons call the
// functions below.
//
// After a way out no timer runs, the socket is closed, the rings are empty, seats, players and
// boards are empty, the score record file of the table is gone and the table window is
// minimised; the program waits for the lobby's connect request.
#include "protocol/instruction_block.h"

#include <QString>

class MainForm;

// The ready block; the same bytes leave the table: instruction 16, the local seat, byte 15 = 1.
InstructionBlock MakeReadyBlock();

// Disarms the slots, stops the scheduler and the keep-alive, writes the leave block straight to
// the socket when it is connected and flushes it, then waits 0.4 s (0.8 s after a successful
// reconnection) with the message loop running so it leaves before the socket closes; no more
// reconnection; the seat-change display ends.
void SendLeaveTable();

// Brings the table back to empty, in a fixed order, ending with the window minimised. Waits with
// the message loop running (bounded) while the socket still reports connected.
void ClearTableAfterLeave();

// Shows the notice window with its text over the table. The notice belongs to the table window,
// which a reading chooser left open would keep disabled: the caller has ended the hand first
// (EndOpenHand), so the notice takes the player's answer.
void ShowTableEndNotice(MainForm &form, const QString &text);

// The end of every way out but the lobby's requests: the table cleared as above, then the
// players' state and the table's own pieces reset.
void ClearTableAndPlayers();

// The exit confirmation: leave (sending the leave block when connected) or stay.
void frmExit_pbCloseMe_Click();
void frmExit_pbCancel_Click();
// The notice window: leave (nothing is sent) or stay (the next start press leaves).
void frmOtherExit_imgOK_Click();
void frmOtherExit_imgCancel_Click();
