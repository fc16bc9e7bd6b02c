#pragma once
// Clears the table display: before every deal, when nobody claims, on player information,
// departures and ready reports, on the local ready press, from the scheduler and on every way of
// leaving the table.
void ResetTable();
