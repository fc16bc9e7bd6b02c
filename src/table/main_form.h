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
#include "platform/screen.h"
#include "platform/socket.h"
#include "platform/trace_events.h"
#include "platform/web_pane.h"
#include "platform/window_link.h"
#include "table/controls/image_control.h"
#include "table/dialogs/chu_pai_form.h"
#include "table/dialogs/exit_form.h"
#include "table/dialogs/form_ref.h"
#include "table/dialogs/huifu_form.h"
#include "table/dialogs/information_form.h"
#include "table/dialogs/other_exit_form.h"
#include "table/dialogs/reconnect_form.h"
#include "table/dialogs/select_form.h"
#include "table/dialogs/talk_form.h"
#include "table/dialogs/vos_set_form.h"
#include "table/score/hero_form.h"
#include "table/score/score_form.h"
#include "table/table_input.h"
#include "table/table_state.h"
#include "table/window/window_drag.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPoint>
#include <QPointer>
#include <QShowEvent>
#include <QString>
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

    // Sizes the window and the table surface for a screen of that size, places the window at
    // that screen's top left corner and sets the scale factors (start-up steps 5 to 8).
    void SizeForScreen(const platform::ScreenSize &screen);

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

    // --- Cards, piles and the play area's pictures (play_area_design.cpp) ---

    // cardImage0 is the local hand and the local player's played cards; cardImage1..3 the
    // cards shown for screen positions 1..3.
    std::array<ImageControl *, 17> cardImage0{};
    std::array<ImageControl *, 17> cardImage1{};
    std::array<ImageControl *, 17> cardImage2{};
    std::array<ImageControl *, 17> cardImage3{};
    std::array<ImageControl *, 3> shanImage{}; // face-down piles of positions 1..3
    ImageControl *imgBeishu = nullptr;         // the stake multiplier badge
    QLabel *lblBeishu = nullptr;
    ImageControl *imgQuonPiKuang = nullptr; // the indicator card's frame
    ImageControl *imgQuonPi = nullptr;      // the indicator card
    ImageControl *imgQuonpMove = nullptr;   // its flying copy
    ImageControl *imgDiPai = nullptr;       // the bottom cards
    ImageControl *imgFaPai = nullptr;       // the deck
    ImageControl *imgCardMove = nullptr;    // the flying card of the deal
    ImageControl *imgMyPaiBei = nullptr;    // the local face-down pile
    std::array<QLabel *, 3> lbfont{};       // the table-rule captions

    // The card picture array of screen position p (0..3); null for any other position.
    std::array<ImageControl *, 17> *CardImages(int p);

    // The play buttons (0 play, 1 hint, 2 pass, 3 sort, 4 last trick, 5 reset selection) and
    // the claim buttons (0 take the Vexar role, 1 give up). What acts on the game leaves the
    // window as OperationClicked and ClaimClicked.
    void Operation_Click(int Index);
    // Hides the illegal-play notice when it shows.
    void HideIllegalPlayNotice();
    // Unloads the reading chooser and the illegal-play notice and lets the table window take
    // input again: the chooser disables it while it is open.
    void UnloadTurnDialogs();
    void btnJiaofen_Click(int Index);

signals:
    // A click on play, hint, pass or last trick (Operation 0, 1, 2, 4), and on a claim button.
    void OperationClicked(int index);
    void ClaimClicked(int index);
    // ShowCard was given a card code the table cannot show; the window is minimised.
    void CardCodeRefused(int code);

public:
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
    FormRef<InformationForm> Information{this};
    FormRef<TalkForm> Talk{this};
    FormRef<HuifuForm> huifu{this, [this](HuifuForm &f) {
                                 connect(&f, &HuifuForm::PhraseChosen, this,
                                         &MainForm::PhraseChosen);
                             }};
    FormRef<ExitForm> frmExit{
        this, [this](ExitForm &f) {
            connect(&f, &ExitForm::LeaveChosen, this, &MainForm::ExitLeaveChosen);
            connect(&f, &ExitForm::StayChosen, this, &MainForm::ExitStayChosen);
        }};
    FormRef<OtherExitForm> frmOtherExit{
        this, [this](OtherExitForm &f) {
            connect(&f, &OtherExitForm::LeaveChosen, this, &MainForm::OtherExitLeaveChosen);
            connect(&f, &OtherExitForm::StayChosen, this, &MainForm::OtherExitStayChosen);
        }};
    FormRef<ReconnectForm> frmReconnect{this};
    FormRef<VosSetForm> VosSet{this, [this](VosSetForm &f) {
                                   connect(&f, &VosSetForm::MusicSwitched, this,
                                           &MainForm::MusicSwitched);
                               }};
    FormRef<ChuPaiForm> ChuPai{this};
    // Without a parent: it stays usable while it keeps the table window disabled.
    FormRef<SelectForm> frmSelect{
        nullptr, [this](SelectForm &f) {
            connect(&f, &SelectForm::ReadingClicked, this, &MainForm::SelectReadingClicked);
            connect(&f, &SelectForm::CancelClicked, this, &MainForm::SelectCancelClicked);
        }};

    // --- Flags of the form ---

    // The close and minimise pictures show their normal pictures.
    bool m_bCaptionRest = false;
    // A Backspace was typed inside the whisper prefix of the chat box.
    bool m_bPrefixCut = false;
    // The chat box's text as it was at that Backspace.
    QString m_sChatBeforeKey;

    // --- The chat box and the whisper (chat_box.cpp) ---

    // Every character typed into Chat (13 Enter, 8 Backspace), before the box takes it.
    void Chat_KeyPress(int KeyAscii);
    // Every change of Chat's text.
    void Chat_Change();
    // A click on the avatar of screen position Index: a whisper to that player.
    void Tou_Click(int Index);

    // --- Window chrome, hover pictures, window timers and web panes ---
    // (window_chrome.cpp, hover_pictures.cpp, window_timers.cpp, web_panes.cpp)

    // The close and minimise pictures; the handlers act for element 0 only. Buttons are
    // Qt::MouseButton values.
    void ImgClose_Click(int index);
    void ImgClose_MouseDown(int index, int button);
    void ImgClose_MouseMove(int index);
    void ImgClose_MouseUp(int index, int button);
    void ImgMin_Click(int index);
    void ImgMin_MouseDown(int index, int button);
    void ImgMin_MouseMove(int index);
    void ImgMin_MouseUp(int index, int button);
    // The drag strip and the window's own background.
    void LbMove_MouseDown(int button);
    void LbMove_MouseMove();
    void Form_MouseMove();
    // Hover pictures, and the surfaces that restore the normal ones.
    void AnNiu_MouseMove(int index);
    void Operation_MouseMove(int index);
    void btnJiaofen_MouseMove(int index);
    void imgword1_MouseMove();
    void imgword2_MouseMove();
    void Pic1_MouseMove();
    void imgDilan_MouseMove();
    void imgLocation_MouseMove();
    void Imgwealth_MouseMove();
    void lbwealth_MouseMove();
    // Sends the table surface Pic1 to the back of the window. The close and minimise pictures
    // stay in front of it when the frame is painted; the other title-bar controls, and all of
    // them without a frame, stay behind it as the design stacks them.
    void LowerSurface();
    // The leave confirmation frmExit: hidden when shown, else shown centred and topmost.
    void ToggleExitConfirmation();

    void trmForUc_Timer();
    void trmMovePai_Timer();
    void Timerformer_Timer();
    void TimerChat_Timer();

    void WebBrowser1_DocumentComplete();
    void WebBrowser1_NavigateError();
    void WebBrowser1_DownloadComplete();
    void WebBrowser2_NavigateError();
    void WebBrowser2_DownloadComplete();
    // False: the first pane's page shows no context menu.
    bool M_Dom_oncontextmenu();

    // Element index of the card picture array of screen position p (cardImage<p>), or null.
    ImageControl *CardPicture(int p, int index) const;
    // The deal's flying card imgCardMove, or null.
    QWidget *FlyingCard() const;

signals:
    // The window is shown or restored (Form_Resize): the lobby's window goes down.
    void Restored();
    // The exit confirmation's and the notice window's choices.
    void ExitLeaveChosen();
    void ExitStayChosen();
    void OtherExitLeaveChosen();
    void OtherExitStayChosen();
    // The sound settings switched the background music on or off.
    void MusicSwitched(bool on);
    // The reading chooser's choices: a reading row, or cancel.
    void SelectReadingClicked(int index);
    void SelectCancelClicked();
    // A stock phrase was double-clicked: list 1 or 2, its 1-based number, its text.
    void PhraseChosen(int list, int number, const QString &phrase);
    // Enter in the chat box found the rate limit open (and closed it): the box's line is to go.
    void ChatLineEntered();

public:
    // --- Table input (table_input_*.cpp): keys, clicks and the bottom bar ---
    // Key codes are Qt::Key values, buttons Qt::MouseButton values.

    // F1 asks for away mode; Esc shows or hides the exit confirmation; Alt then C (either
    // order, nothing between) opens the chat history.
    void Pic1_KeyDown(int keyCode, int shift);
    void Pic2_KeyDown(int keyCode, int shift);
    void Chat_KeyDown(int keyCode, int shift);
    // Any press hides the phrase and history windows; a right press on the player's turn asks
    // for the raised cards to be played; then the score board and hall of fame are hidden.
    void Pic1_MouseDown(int button, int shift, int x, int y);
    void Pic2_MouseDown(int button, int shift, int x, int y);
    void bombPlayer_MouseDown(int button, int shift, int x, int y);
    // A left press raises or lowers a card of the local hand; a right press plays.
    void cardImage0_MouseDown(int Index, int button, int shift, int x, int y);
    void AnNiu_Click(int Index);
    void Lbchat_Click();
    void imgword1_Click();
    void imgword2_Click();
    // The player card for the avatar at screen position Index.
    void Tou_MouseMove(int Index, int button, int shift, int x, int y);
    void imgDinglan_MouseMove();
    // The dialogs of the away key hidden or unloaded as source says.
    void CloseDialogsForAway(AwayKeySource source);
    // The exit confirmation shown (with its warning line set and centred) or hidden.
    void ToggleExitDialog(bool topmost);

signals:
    // The away key (F1) from source.
    void AwayKeyPressed(AwayKeySource source);
    // A right click asked for the raised cards to be played (the conditions already hold).
    void PlayRaisedCardsAsked();
    // The bottom bar's send, ready and game information buttons.
    void ChatSendClicked();
    void ReadyClicked();
    void GameInfoPageClicked();

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class ShownState { Hidden, Normal, Minimized };

    void BuildDesign();
    void BuildPlayAreaDesign();
    void LoadPlayAreaPictures();
    void ConnectDecisionButtons();
    void WireChatBox();
    void SetUpSmallTable();
    void NoteWindowState();
    void WireChrome();
    void WireHoverPictures();
    void WireWindowTimers();
    void WireTableInput();
    void LoadDesignPictures();
    void PlaceChrome();
    bool HoverEventFilter(QObject *watched, QEvent *event);

    platform::WindowListener *listener_ = nullptr;
    ShownState shownState_ = ShownState::Hidden;
    // The drag strip's drag of the window.
    WindowDrag drag_;
};

// The one reference to the table window; null before it is created and after it is gone.
inline QPointer<MainForm> g_MainForm;
