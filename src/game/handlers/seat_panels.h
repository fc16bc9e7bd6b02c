#pragma once
// What the departures and the coin shortage do to a seat that empties.
#include "protocol/instruction_block.h"

#include <QString>

#include <functional>

class MainForm;

// Hides the ready badge, empties the avatar and the name tag, money and level labels.
void EmptySeatPanel(MainForm &form, int p);

// The seat's account name and its player record (but the fields a record keeps) are emptied.
void FreeSeat(int p);

// The seat's wealth multiplier goes; the label shows the smallest that is left, or both the
// label and its picture hide when the table has no multiplier. With place, the label is put
// beside its picture for the number it shows.
void DropSeatWealthMultiple(MainForm &form, int p, bool place);

// Hides the seat-change display's picture, label and web pane and clears its two flags; its
// marker timer is left as it is.
void HideSeatChangeDisplay(MainForm &form);

// The table window is put into its normal state in front, and the lobby's window goes down.
void BringTableToFront(MainForm &form);

// Traces a block that is left unread because a field cannot be used.
void TraceIgnoredBlock(const InstructionBlock &msg, const QString &why);
// Tests learn of every block left unread whole.
inline std::function<void(const InstructionBlock &)> g_OnIgnoredBlock;

// The current time as the departure lines give it: hour:minute:second, no leading zeros.
QString DepartureClockText();
