#pragma once
// The shared state of the connection and the game: flags of the game's phase, the countdown and
// its companions, the counters of players and games, the multipliers. Module-level variables
// that live for the whole run, read and written directly by the protocol handlers, the card
// rules and the table window; everything runs on the one UI thread, so there is no locking.
// The values here are the start values. The seat records (g_Seats, with the local seat bit in
// g_Seats[0].SeatBit) are in rules/cards.h, the rings in protocol/ring_buffers.h and the timer
// slots in protocol/timer_slots.h.
#include <QString>

#include <array>
#include <cstdint>

// --- Connection and login ---

// The login block has gone out and no login reply has come.
inline bool g_bLoginPending = false;
// The server accepted the login or a reconnection: the countdowns run, the table takes input.
inline bool g_bLoggedIn = false;
// A lost link starts the hidden reconnection.
inline bool g_bCanReconnect = false;
// A reconnection has been accepted during this run; never cleared.
inline bool g_bReconnected = false;
// The table is spectated (set from the command line at start-up).
inline bool g_bSpectator = false;

// --- Phase of the game ---

// A game is in progress, from the deal to its end.
inline bool g_bInGame = false;
// A new game is pending: the next new-game report may open the seat-change display, and a
// departure restarts the ready countdown.
inline bool g_bNewGamePending = false;
// The table has been reset for the coming game.
inline bool g_bTableReset = false;
// The game ended by a departure or the local coin shortage: the next start press closes the table.
inline bool g_bOtherLeft = false;
// The server asked the local seat to claim or play; the timeouts act for it.
inline bool g_bMustAct = false;
// The local player's play turn has come; a play or pass is sent only while it is set.
inline bool g_bMyTurn = false;
// The local player may raise cards and play.
inline bool g_bCanPlay = false;
// The local player leads (may not pass); the play timeout plays a hint instead of passing.
inline bool g_bMustLead = false;
// The claim countdown runs, and its 50 ms ticks.
inline bool g_bBidding = false;
inline int g_nBidTick = 0;
// Screen position of the hand's Vexar.
inline int g_nVexarPos = 0;
// The rank of the hand's Quon cards, and whether it is known yet.
inline int g_nWildRank = 0;
inline bool g_bWildActive = false;

// --- Away mode: the client acts for the local player at 1-second countdowns ---

// Away mode was switched on.
inline bool g_bHidden = false;
// Away mode runs: countdowns start at 1 s; the hall of fame, score board and restores are skipped.
inline bool g_bHiddenAuto = false;
// Away mode runs: timeouts are not counted and the window is not restored.
inline bool g_bHideMode = false;

// --- Seat-change display ---

// The server announced a random seat change; stays set for the rest of the run.
inline bool g_bSeatChange = false;
// The new-game screen is up: the display may be shown when the local player sends ready.
inline bool g_bShuffleArmed = false;
// The display is showing.
inline bool g_bShuffleShown = false;

// --- Countdowns and counters ---

// Seconds left of the running countdown (claim, play or ready).
inline int g_nCountdown = 0;
// The turn time of the login reply, copied into g_nCountdown when the clock is stopped. Start-up
// sets it to 1 under the own-caption switch of the command line.
inline int g_nTurnSeconds = 20;
// Play timeouts of the local player in a row, and the number that switches away mode on (2 from
// the accepted login).
inline int g_nTimeouts = 0;
inline int g_nMaxTimeouts = 0;
// Players counted at the table.
inline int g_nPlayerCount = 0;
// Player information blocks since the last player-state reset.
inline int g_nInfoCount = 0;
// Games finished at this table in this run.
inline int g_juNum = 0;
// Result blocks of the current hand collected so far (0..4); each deal and every way out of the
// table start the count again.
inline int ResultCount = 0;

// --- Table values ---

// The stake multiplier of the hand (1 at the start of a hand, doubled or quadrupled per bomb).
inline std::int32_t g_nMultiple = 0;
// The table's wealth multiplier; 0 = the table has none.
inline std::int32_t isWealthMutiple = 0;
// The wealth multiplier last received for each screen position.
inline std::array<std::int32_t, 4> g_WealthMultiple{};
// The multiplier text of the score board: the wealth label at the deal, "1" without one.
inline QString g_sWealthText;

// Nickname and avatar index (as text) of one screen position.
struct SeatProfile
{
    QString Id;
    QString Pic;
};
inline std::array<SeatProfile, 4> g_SeatProfile{};

// --- The tricks on the table and the window's timers ---

// Per screen position p the picture indexes (0..16) of the cards of p's current play
// (g_TrickNow) and of its play before that (g_TrickPrev); element [p][17] holds the count.
inline std::array<std::array<std::int16_t, 18>, 4> g_TrickNow{};
inline std::array<std::array<std::int16_t, 18>, 4> g_TrickPrev{};
// The last-trick view may be shown.
inline bool g_bLastTrickOK = true;
// The next tick of trmForUc loads the alarm light, not the turn clock.
inline bool g_bAlarmGif = false;
// The direction of the deal's flying card; trmMovePai moves it each tick.
inline bool g_bMoveLeft = false;
inline bool g_bMoveRight = false;
inline bool g_bMoveUp = false;
inline bool g_bMoveDown = false;
