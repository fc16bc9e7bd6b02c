#pragma once
// The player card: one player's profile, shown while the mouse rests on that player's avatar.
// Nine values beside fixed captions, shown as plain text.
#include "state/player_info.h"

#include <QLabel>
#include <QWidget>

#include <array>

class InformationForm : public QWidget
{
    Q_OBJECT

public:
    explicit InformationForm(QWidget *owner);
    // The value labels size themselves to their text, 12 points, on a transparent background.
    void Form_Load();

    // Fills the nine values from the player's record: nickname, sex ("男" unless Sex is 0,
    // then "女"), place, points, credit, logins, drop-outs, wins and losses, numbers in plain
    // decimal.
    void ShowPlayer(const PlayerInfo &info);

    std::array<QLabel *, 9> Inf{};   // the values
    std::array<QLabel *, 9> Label{}; // their captions, Label1 .. Label9
};
