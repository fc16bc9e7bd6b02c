#pragma once
// Clears the table display: before every deal, when nobody claims, on player information,
// departures and ready reports, on the local ready press, from the scheduler and on every way of
// leaving the table. The players' panels, the ready markers, the claim buttons, the message lines
// and the connection are left as they are; a second call in a row changes nothing further.
//
// The speech bubble windows are found by their "Tag" property: the screen position as a digit
// followed by "speak" ("0speak" .. "3speak").
void ResetTable();

// A reconnection is under way: its worker is loaded and counting attempts. The table reset then
// keeps the attempt count, so a reset during the reconnection cannot prolong it.
bool ReconnectionRunning();
