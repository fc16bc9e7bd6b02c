#pragma once
// The table window MainForm: the borderless window that holds the table surface Pic1 and every
// control of the table, its timers, its socket Winsock1 and the dialogs it owns. The game and
// protocol code reach the controls directly through the one global reference g_MainForm, as
// public members named as the window's design names them. The window never calls the game: what
// the player does to it that acts on the game leaves it as one of its signals, which the game
// connects at start-up.
//
// Control arrays are std::arrays of widgets owned by the window (Qt parents). Every element
// exists from construction on, the further ones as hidden copies of element 0 as the design
// defines it; the layout builders (LayoutPlayerPanels, LayoutPlayArea) place them and make
// them visible. Positions are pixels on Pic1; labels show plain text only.
#include "anigif/uc_ani_gif.h"
#include "platform/socket.h"
#include "platform/trace_events.h"
#include "platform/web_pane.h"
#include "platform/window_link.h"
#include "table/exit_form.h"
#include "table/form_ref.h"
#include "table/hero_form.h"
#include "table/huifu_form.h"
#include "table/image_control.h"
#include "table/other_exit_form.h"
#include "table/reconnect_form.h"
#include "table/score_form.h"
#include "table/table_state.h"
#include "table/talk_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

namespace platform {
class WindowListener;
}

class MainForm : public QWidget
{
    Q_OBJECT

public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

    // --- Start-up, window state and shutdown ---

    // The program's start: refuses a second copy and an unusable command line, sizes the
    // window, starts sound and connection, shows the window and subclasses it.
    void Form_Load();
    // Puts the keyboard focus into the chat box.
    void Form_Activate();
    // Runs when the window is minimised, restored or shown.
    void Form_Resize();
    // Unloads the dialogs, stops the sound and ends the program; never returns.
    [[noreturn]] void Form_Unload();

    // The window's own procedure on the window message link (kept in g_lpPrevWndProc while
    // the window is subclassed): restore and minimise system commands.
    std::uint32_t DefaultWndProc(const platform::WindowMessage &m);

    // Adds a line to the system message list Sysmsg(index) and traces it as "sysmsg".
    void AddSysMsg(int index, const QString &text);
    void ClearSysMsg(int index);

    // Paints the window frame for a screen larger than the design (window chrome).
    void DrawSkin();

    // Shows command-line field 5 in Location: font size 10 on a small screen, 2 smaller for a
    // text of more than 10 characters.
    void ShowTableText(const QString &text);

    // --- The socket and the timers ---

    platform::Socket *Winsock1 = nullptr;
    QTimer *TimerBong = nullptr;      // 50 ms, the scheduler tick
    QTimer *TimerKeepAlive = nullptr; // 5000 ms, the keep-alive
    QTimer *TimerShuffle = nullptr;   // 300 ms, the seat-change display
    QTimer *trmForUc = nullptr;       // 1 ms, one-shot load of the clock or the alarm
    QTimer *trmMovePai = nullptr;     // 20 ms, the flying card of the deal
    QTimer *Timerformer = nullptr;    // 2000 ms, back from the last-trick view
    QTimer *TimerChat = nullptr;      // 800 ms, the chat rate limit

    // --- The table surface and its bars ---

    ImageControl *Pic1 = nullptr; // the table surface; every table control lies on it
    ImageControl *Pic2 = nullptr; // the table picture kept for painting (never shown)
    ImageControl *pic3 = nullptr; // the green table picture
    ImageControl *pic4 = nullptr; // the blue table picture
    ImageControl *imgDinglan = nullptr;
    ImageControl *imgDilan = nullptr;

    // --- Players' panels and the bottom bar ---

    std::array<ImageControl *, 4> Tou{};
    std::array<QLabel *, 4> Nid{};
    std::array<QLabel *, 4> Cash{};
    std::array<QLabel *, 4> Level{};
    std::array<ImageControl *, 4> OK{};
    std::array<ImageControl *, 4> first{};
    std::array<ImageControl *, 4> Speak{};
    std::array<ImageControl *, 9> AnNiu{};
    QLabel *Location = nullptr;
    ImageControl *imgword1 = nullptr;
    ImageControl *imgword2 = nullptr;
    ImageControl *imgLocation = nullptr;

    // --- Play area ---

    std::array<ImageControl *, 6> Operation{};
    std::array<ImageControl *, 2> btnJiaofen{};
    std::array<QListWidget *, 2> Sysmsg{};
    QLineEdit *Chat = nullptr;
    QLabel *Lbchat = nullptr;
    QLabel *Number = nullptr; // the countdown digits
    ImageControl *imgDizhu = nullptr;
    ImageControl *Imgwealth = nullptr;
    QLabel *lbwealth = nullptr;
    ImageControl *ImgShuffle = nullptr;
    QLabel *LblShuffle = nullptr;
    ImageControl *Time_Img = nullptr;
    ImageControl *words = nullptr;

    // --- Animations and web panes ---

    ucAniGIF *ucTimeFrame = nullptr; // the turn clock
    ucAniGIF *ucAlarm = nullptr;     // the alarm light
    ucAniGIF *bombPlayer = nullptr;  // the bomb animation
    ImageControl *Bird = nullptr;    // the frame WebBrowser1 covers
    platform::WebPane *WebBrowser1 = nullptr;
    platform::WebPane *WebBrowser2 = nullptr;

    // --- Window chrome ---

    ImageControl *Skin = nullptr; // the skin picture (never shown)
    ImageControl *ImgIcon = nullptr;
    std::array<ImageControl *, 4> ImgClose{};
    std::array<ImageControl *, 4> ImgMin{};
    QLabel *LbMove = nullptr;
    QLabel *lcaption = nullptr;

    // --- Dialogs, loaded on first use ---

    FormRef<HeroForm> Hero{this};
    FormRef<ScoreForm> Score{this};
    FormRef<TalkForm> Talk{this};
    FormRef<HuifuForm> huifu{this, [this](HuifuForm &f) {
        connect(&f, &HuifuForm::PhraseChosen, this, &MainForm::PhraseChosen);
    }};
    FormRef<ExitForm> frmExit{this, [this](ExitForm &f) {
        connect(&f, &ExitForm::LeaveChosen, this, &MainForm::ExitLeaveChosen);
        connect(&f, &ExitForm::StayChosen, this, &MainForm::ExitStayChosen);
    }};
    FormRef<OtherExitForm> frmOtherExit{this, [this](OtherExitForm &f) {
        connect(&f, &OtherExitForm::LeaveChosen, this, &MainForm::OtherExitLeaveChosen);
        connect(&f, &OtherExitForm::StayChosen, this, &MainForm::OtherExitStayChosen);
    }};
    FormRef<ReconnectForm> frmReconnect{this};

    // --- Flags of the form ---

    // The close and minimise pictures show their normal pictures.
    bool m_bCaptionRest = false;
    // A Backspace was typed inside the whisper prefix of the chat box.
    bool m_bPrefixCut = false;

signals:
    // The window is shown or restored (Form_Resize): the lobby's window goes down.
    void Restored();
    // The exit confirmation's and the notice window's choices.
    void ExitLeaveChosen();
    void ExitStayChosen();
    void OtherExitLeaveChosen();
    void OtherExitStayChosen();
    // A stock phrase was double-clicked: list 1 or 2, its 1-based number, its text.
    void PhraseChosen(int list, int number, const QString &phrase);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class ShownState { Hidden, Normal, Minimized };

    void BuildDesign();
    void SizeForScreen();
    void SetUpSmallTable();
    void NoteWindowState();

    platform::WindowListener *listener_ = nullptr;
    ShownState shownState_ = ShownState::Hidden;
};

// The one reference to the table window; null before it is created and after it is gone.
inline QPointer<MainForm> g_MainForm;
