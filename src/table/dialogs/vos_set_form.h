#pragma once
// The sound settings "音效设置": switches for the background music, the system sounds and the
// function sounds, and the green or blue table. Each switch applies at once; OK keeps the
// changes, Cancel takes back every change since the dialog was last closed. Nothing is saved.
// A row's button always offers the other state: "开启" while its sound is off, "关闭" while it
// is on, "蓝底" while the table is green, "绿底" while it is blue.
//
// Switching the music is the game's business: the dialog sets g_bMusicOn and reports the change
// with MusicSwitched, which the table window passes on as its own signal (its VosSet reference
// connects the two at each load).
#include "table/controls/image_control.h"

#include <QWidget>

#include <array>

class VosSetForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRows = 4; // music, system sounds, function sounds, table colour

    explicit VosSetForm(QWidget *owner);

    void Form_Load();
    // Toggles row index (0..3).
    void Command2_Click(int index);
    // 0 OK, 1 Cancel; both hide the dialog.
    void Command1_Click(int index);

    // Row index has been toggled an odd number of times since the dialog was last closed.
    bool Pending(int index) const;

    std::array<ImageControl *, kRows> Image1{};   // the rows' label pictures
    std::array<ImageControl *, kRows> Command2{}; // the rows' switch buttons
    std::array<ImageControl *, 2> Command1{};     // OK, Cancel

signals:
    void MusicSwitched(bool on);

private:
    void Toggle(int row);
    void ShowRowPicture(int row);
    void ShowTable(bool blue);

    std::array<bool, kRows> pending_{};
};
