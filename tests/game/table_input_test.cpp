// The table input on a laid-out table window, driven by real key and mouse events on the real
// widgets: the away key from each place, Esc and the exit confirmation, Alt-C, card clicks with
// their sounds, the right click's play, every bottom-bar button, the stock-phrase tabs, the
// player card, the start button with its latch and its refusals, and the leave that a click
// during its wait does not start again.
#include "connection_test_support.h"
#include "game/connection/leave_table.h"
#include "game/game_operations.h"
#include "game/input/game_info_page.h"
#include "laid_out_table.h"
#include "platform/window_link.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "state/link_settings.h"
#include "state/player_info.h"
#include "state/seats.h"
#include "state/trick_state.h"
#include "state/turn_plays.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table_server.h"
#include "wait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using table_test::Card;

// As the system delivers them: QTest marks the events spontaneous.
void ClickOn(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(w, button, {}, w->rect().center());
}

// A separate press and release at the centre, used for the right-button cases.
void PressOn(QWidget *w, Qt::MouseButton button)
{
    QTest::mousePress(w, button, {}, w->rect().center());
    QTest::mouseRelease(w, button, {}, w->rect().center());
}

// Delivers a buttonless move straight to the widget through sendEvent, so hovering needs no real
// cursor; such an event is not marked spontaneous.
void MoveOver(QWidget *w)
{
    const QPointF at(w->rect().center());
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// A press on a control the design never shows (Pic2) still goes through its own events.
void SendPress(QWidget *w, Qt::MouseButton button)
{
    const QPointF at(w->rect().center());
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The picture of the hand card with that card id, raised.
ImageControl *RaiseCard(MainForm &form, int cardId)
{
    // Looks through the local seat's first CardCount slots for the card id held in the top byte of
    // Value. It lifts that slot's picture a fifth of its height above g_nHandTop, as a left click
    // does, and returns null when no slot holds the id.
    for (int s = 0; s < g_Seats[0].CardCount; ++s) {
        const CardSlot &slot = g_Seats[0].Cards[std::size_t(s)];
        if (int(std::uint32_t(slot.Value) >> 24) == cardId) {
            ImageControl *card = form.cardImage0[std::size_t(slot.PicIndex)];
            card->move(card->x(), g_nHandTop - card->height() / 5);
            return card;
        }
    }
    return nullptr;
}

// Null-safe, so it can take IfLoaded() of a dialog that was never loaded.
bool Shows(QWidget *w)
{
    return w && w->isVisible();
}

// Records the addresses the desktop would open instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Routes http and https opens to Open; the destructor removes both handlers so later tests get
    // the default again.
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // Every address opened, in order.
    std::vector<QUrl> opened;

public slots:
    void Open(const QUrl &url) { opened.push_back(url); }
};

// Lays the table out at 1024 by 768 with local seat bit 4, which ReadyBlock's seat byte repeats.
// It clears the lobby messages and takes whatever the layout queued, so each test sees only its
// own messages and blocks.
class TableInput : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        ShowLaidOutTable({1024, 768});
        g_Seats[0].SeatBit = 4;
        Lobby().Clear();
        TakeQueuedBlocks();
    }

    // The link up and the login accepted, as between games.
    void LoggedIn()
    {
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
        g_bLoggedIn = true;
        g_bLoginPending = false;
        // The layout latches the start button; the local seat's player information frees it.
        g_ButtonDown[kButtonReady] = false;
    }

    // Every dialog the away key closes, loaded and shown.
    void OpenEveryDialog()
    {
        MainForm &f = Form();
        f.Information->show();
        f.Talk->show();
        f.huifu->show();
        f.VosSet->show();
        f.frmExit->show();
        f.Hero->show();
        f.Score->show();
        f.ChuPai->show();
    }

    // A key on the table surface, which has the focus as after a click on it (activating the
    // window puts the focus into the chat box).
    void TableKey(Qt::Key key)
    {
        // Lets pending activation events move the focus into the chat box first, so the focus set
        // next on Pic1 is the one that holds.
        QApplication::processEvents();
        Form().Pic1->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(Form().Pic1, key);
    }

    bool Minimized() { return Form().windowState().testFlag(Qt::WindowMinimized); }

    // The only block a start click should queue: instruction byte 16, seat byte 4 as SetUp set,
    // byte 15 set to 1, and every other byte zero.
    InstructionBlock ReadyBlock() const
    {
        InstructionBlock b;
        b[kInstrByte] = 16;
        b[kSeatByte] = 4;
        b[15] = 1;
        return b;
    }

    // The file name, the third value, of each sound "wave" trace event since trace_ was last
    // replaced.
    std::vector<QString> CardSounds()
    {
        std::vector<QString> out;
        for (const TraceEvent &e : trace_.Events(QStringLiteral("sound"), QStringLiteral("wave")))
            out.push_back(e.value(2));
        return out;
    }

    // Listens only once LoggedIn or a test connects to it.
    peers::TableServer server_;
};

// --- Keys ---

TEST_F(TableInput, TheAwayKeyClosesTheDialogsAsItsPlaceSaysAndMinimisesBothWindows)
{
    // Chat unloads none of the dialogs. Pic1 unloads Information, frmExit, ChuPai and VosSet. Pic2
    // unloads the first three but keeps VosSet. Talk, huifu, Hero and Score are only ever hidden.
    const struct
    {
        const char *place;
        bool unloadsCardExitAndNotice; // Information, frmExit, ChuPai
        bool unloadsSettings;          // VosSet
    } cases[] = {{"Chat", false, false}, {"Pic1", true, true}, {"Pic2", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.place);
        // Each pass restores the window, clears the three away flags and sets 20 turn seconds, so
        // the key's effects can be seen again: flags set and seconds zeroed.
        Form().setWindowState(Qt::WindowNoState);
        Form().show();
        g_bHideMode = g_bHidden = g_bHiddenAuto = false;
        g_nTurnSeconds = 20;
        OpenEveryDialog();
        Lobby().Clear();
        MainForm &f = Form();
        const std::string place = c.place;
        if (place == "Chat") {
            QTest::keyClick(f.Chat, Qt::Key_F1);
        } else if (place == "Pic1") {
            TableKey(Qt::Key_F1);
        } else {
            // Pic2 is never shown, so the key press is sent to it directly.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(f.Pic2, &press);
        }
        EXPECT_TRUE(g_bHideMode);
        EXPECT_TRUE(g_bHidden);
        EXPECT_TRUE(g_bHiddenAuto);
        EXPECT_EQ(g_nTurnSeconds, 0);
        EXPECT_TRUE(Minimized());
        ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 1, true));
        // The lobby window is minimised too, through the system command the last lobby message
        // carries.
        EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScMinimize);

        EXPECT_EQ(f.Information.IsLoaded(), !c.unloadsCardExitAndNotice);
        EXPECT_EQ(f.frmExit.IsLoaded(), !c.unloadsCardExitAndNotice);
        EXPECT_EQ(f.ChuPai.IsLoaded(), !c.unloadsCardExitAndNotice);
        EXPECT_EQ(f.VosSet.IsLoaded(), !c.unloadsSettings);
        for (QWidget *kept :
             {static_cast<QWidget *>(f.Talk.IfLoaded()), static_cast<QWidget *>(f.huifu.IfLoaded()),
              static_cast<QWidget *>(f.Hero.IfLoaded()),
              static_cast<QWidget *>(f.Score.IfLoaded())}) {
            ASSERT_NE(kept, nullptr) << "hidden, never unloaded";
            EXPECT_FALSE(kept->isVisible()) << kept->objectName().toStdString();
        }
        for (QWidget *loaded : {static_cast<QWidget *>(f.Information.IfLoaded()),
                                static_cast<QWidget *>(f.frmExit.IfLoaded()),
                                static_cast<QWidget *>(f.ChuPai.IfLoaded()),
                                static_cast<QWidget *>(f.VosSet.IfLoaded())}) {
            EXPECT_FALSE(Shows(loaded));
        }
        // Drains the events the key left behind before the next place is tried.
        peers::RunEventsFor(0);
    }
}

TEST_F(TableInput, TheSchedulersAwaySwitchIsTheTablesAwayKey)
{
    OpenEveryDialog();
    // An Alt already counted; the away key empties the combo.
    g_KeyCombo = {1, 0};
    // Acts as the key on Pic1 does, unloading VosSet and Information as well as minimising.
    PressAwayKeyOnTable();
    EXPECT_TRUE(g_bHideMode && g_bHidden && g_bHiddenAuto);
    EXPECT_FALSE(Form().VosSet.IsLoaded());
    EXPECT_FALSE(Form().Information.IsLoaded());
    EXPECT_TRUE(Minimized());
    EXPECT_EQ(g_KeyCombo, (std::array<std::int16_t, 2>{0, 0})) << "F1 is a key between Alt and C";
}

TEST_F(TableInput, EscShowsTheExitConfirmationCentredWithTheWarningOnlyForASeatedPlayerInAGame)
{
    const struct
    {
        // Only a seated player in a game sees the warning label.
        bool inGame, spectator, warns;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "in game " << c.inGame << " spectator " << c.spectator);
        g_bInGame = c.inGame;
        g_bSpectator = c.spectator;
        TableKey(Qt::Key_Escape);
        ExitForm *exit = Form().frmExit.IfLoaded();
        ASSERT_TRUE(Shows(exit));
        // frmExit stays loaded from one case to the next, so the label is set again each time the
        // dialog is shown.
        EXPECT_EQ(exit->Label2->isVisible(), c.warns) << "also for a dialog loaded before";
        const QRect t = Form().frameGeometry();
        // Centred on the table's frame: half the difference in size, added to the frame's top-left
        // corner.
        EXPECT_EQ(exit->pos(), QPoint((t.width() - exit->width()) / 2 + t.left(),
                                      (t.height() - exit->height()) / 2 + t.top()));
        // A second Esc hides the confirmation again.
        TableKey(Qt::Key_Escape);
        EXPECT_FALSE(exit->isVisible());
    }
}

// Esc and Alt typed in the chat box do nothing on the table: no exit dialog, no Alt counted. F1
// there still switches to away mode.
TEST_F(TableInput, KeysTheChatBoxLeavesAloneAreNotTheTablesKeys)
{
    Form().Chat->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), Form().Chat);
    QTest::keyClick(Form().Chat, Qt::Key_Escape);
    EXPECT_FALSE(Form().frmExit.IsLoaded()) << "Esc is the table's key only";
    QTest::keyClick(Form().Chat, Qt::Key_Alt);
    EXPECT_EQ(g_KeyCombo[0], 0);
    QTest::keyClick(Form().Chat, Qt::Key_F1);
    EXPECT_TRUE(g_bHideMode) << "F1 is the chat box's own away key";
}

TEST_F(TableInput, AltThenCOpensTheChatHistoryAndAnyOtherKeyBetweenBreaksIt)
{
    // Alt and C open the history in either order. Another counted key between them, X or F1,
    // breaks the pair; Esc is not counted and leaves it whole.
    const struct
    {
        const char *name;
        std::vector<Qt::Key> keys;
        bool opens;
    } cases[] = {
        {"Alt C", {Qt::Key_Alt, Qt::Key_C}, true},
        {"C Alt", {Qt::Key_C, Qt::Key_Alt}, true},
        {"Alt X C", {Qt::Key_Alt, Qt::Key_X, Qt::Key_C}, false},
        {"Alt F1 C", {Qt::Key_Alt, Qt::Key_F1, Qt::Key_C}, false},
        {"Alt Esc C (Esc is not counted)", {Qt::Key_Alt, Qt::Key_Escape, Qt::Key_C}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a restored window, with the history hidden, the exit dialog
        // unloaded and the combo empty.
        Form().setWindowState(Qt::WindowNoState);
        Form().show();
        if (TalkForm *talk = Form().Talk.IfLoaded())
            talk->hide();
        Form().frmExit.Unload();
        g_KeyCombo = {0, 0};
        for (Qt::Key k : c.keys)
            TableKey(k);
        EXPECT_EQ(Shows(Form().Talk.IfLoaded()), c.opens);
        if (c.opens) {
            const TalkForm *talk = Form().Talk.IfLoaded();
            // The history is placed at 30% of the form's width and 66% of its height, truncated.
            // For a 1024 by 768 form that is (307, 506).
            EXPECT_EQ(talk->pos(), QPoint(int(Form().width() * 0.3), int(Form().height() * 0.66)));
            EXPECT_TRUE(talk->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // Opening the history empties the combo.
            EXPECT_EQ(g_KeyCombo, (std::array<std::int16_t, 2>{0, 0}));
        }
        peers::RunEventsFor(0);
    }
}

// --- Card clicks and right clicks ---

TEST_F(TableInput, ALeftClickRaisesAHandCardByAFifthAndASecondPutsItBackEachWithItsSound)
{
    // The second of three cards is clicked twice in each pass: once with system sounds on and once
    // with them off.
    table_test::DealLocalHand(Form(), {Card(5, 1), Card(9, 2), Card(12, 4)});
    ImageControl *card = Form().cardImage0[1];
    const int h = card->height();
    const QPoint rest = card->pos();
    ASSERT_EQ(rest.y(), g_nHandTop);
    for (bool sounds : {true, false}) {
        SCOPED_TRACE(sounds ? "system sounds on" : "system sounds off");
        g_bSystemSound = sounds;
        // A fresh trace per pass, so each pass counts only its own sounds.
        trace_ = TraceLog();
        ClickOn(card);
        // Raised by a fifth of the picture's height, truncated.
        EXPECT_EQ(card->pos(), QPoint(rest.x(), g_nHandTop - h / 5));
        ClickOn(card);
        EXPECT_EQ(card->pos(), rest);
        if (sounds) {
            // Raising plays sys020 and lowering plays sys030; the first volume event carries 3000.
            EXPECT_EQ(CardSounds(), (std::vector<QString>{"\\..\\common\\kest\\sys020.wav",
                                                          "\\..\\common\\kest\\sys030.wav"}));
            const auto volume = trace_.Events(QStringLiteral("sound"), QStringLiteral("volume"));
            ASSERT_EQ(volume.size(), 2u);
            EXPECT_EQ(volume[0].value(3), QStringLiteral("3000"));
        } else {
            EXPECT_TRUE(CardSounds().empty());
        }
    }
}

TEST_F(TableInput, AClickOnACardPictureThatHoldsNoHandCardDoesNothing)
{
    table_test::DealLocalHand(Form(), {Card(5, 1), Card(9, 2)});
    // A picture beyond the two held cards, placed at the hand's height and on top. A click on it
    // neither moves it nor makes a sound.
    ImageControl *played = Form().cardImage0[5]; // beyond the two held cards
    played->move(300, g_nHandTop);
    played->show();
    played->raise();
    g_bSystemSound = true;
    ClickOn(played);
    EXPECT_EQ(played->y(), g_nHandTop);
    EXPECT_TRUE(CardSounds().empty());
}

TEST_F(TableInput, ARightClickOnTheTableACardOrTheBombPlaysTheRaisedCardsOnlyOnThePlayersTurn)
{
    LoggedIn();
    const struct
    {
        const char *where;
        // A play needs canPlay, myTurn and loggedIn all true. The Pic2 rows only vary canPlay.
        bool canPlay, myTurn, loggedIn, plays;
        int source; // g_nPlaySource afterwards (-1 untouched)
    } cases[] = {
        {"Pic1", true, true, true, true, 1},    {"Pic1", false, true, true, false, -1},
        {"Pic1", true, false, true, false, -1}, {"Pic1", true, true, false, false, -1},
        {"card", true, true, true, true, -1},   {"card", true, true, false, false, -1},
        {"card", true, false, true, false, -1}, {"bomb", true, true, true, true, 1},
        {"Pic2", true, true, true, true, -1},   {"Pic2", false, true, true, false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.where << " canPlay " << c.canPlay << " myTurn "
                                        << c.myTurn << " loggedIn " << c.loggedIn);
        g_vLastType = PlayNone;
        table_test::DealLocalHand(Form(), {Card(5, 1, false, 3), Card(9, 2, false, 9)});
        ImageControl *nine = RaiseCard(Form(), 9);
        ASSERT_NE(nine, nullptr);
        // The other card's picture: index 1 if nine sits in picture 0, otherwise picture 0.
        ImageControl *five = Form().cardImage0[std::size_t(nine == Form().cardImage0[0])];
        for (int k = 0; k < 3; ++k)
            Form().Operation[std::size_t(k)]->show();
        g_bCanPlay = c.canPlay;
        g_bMyTurn = c.myTurn;
        g_bLoggedIn = c.loggedIn;
        // A timeout count of 1 and a play source of 2 act as markers: a play resets the count to
        // 0, and a play from Pic1 or the bomb sets the source to 1.
        g_nTimeouts = 1;
        g_nPlaySource = 2;
        Form().Score->show();
        Form().Talk->show();
        const std::string where = c.where;
        if (where == "Pic1") {
            PressOn(Form().Pic1, Qt::RightButton);
        } else if (where == "card") {
            PressOn(five, Qt::RightButton);
        } else if (where == "bomb") {
            // The bomb picture gets a place and is raised so the press lands on it, then is hidden
            // again.
            Form().bombPlayer->setGeometry(600, 300, 60, 60);
            Form().bombPlayer->show();
            Form().bombPlayer->raise();
            PressOn(Form().bombPlayer, Qt::RightButton);
            Form().bombPlayer->hide();
        } else {
            SendPress(Form().Pic2, Qt::RightButton);
        }
        const std::vector<InstructionBlock> queued = TakeQueuedBlocks();
        if (c.plays) {
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0][kInstrByte], 7);
            // Byte 17 holds the number of cards played and byte 20 the raised card, 9.
            EXPECT_EQ(queued[0][17], 1) << "the one raised card";
            EXPECT_EQ(queued[0][20], 9);
        } else {
            EXPECT_TRUE(queued.empty());
        }
        if (where != "Pic2") {
            EXPECT_EQ(g_nTimeouts, c.plays ? 0 : 1);
        }
        EXPECT_EQ(g_nPlaySource, c.source == -1 ? 2 : c.source);
        // A press on Pic1 or the bomb hides the history in every case.
        if (where == "Pic1" || where == "bomb") {
            EXPECT_FALSE(Form().Talk->isVisible()) << "any press hides the history";
            // The surface ends at the login test without hiding the boards.
            EXPECT_EQ(Form().Score->isVisible(), c.canPlay && c.myTurn && !c.loggedIn);
        }
        // Both boards are hidden again so the next case starts with them unseen.
        Form().Score->hide();
        Form().Talk->hide();
    }
}

TEST_F(TableInput, ARightClickDuringThePlaysOwnWaitDoesNotPlayAgain)
{
    LoggedIn();
    g_bCanPlay = g_bMyTurn = true;
    g_vLastType = PlayNone;
    table_test::DealLocalHand(Form(), {Card(9, 2, false, 9)});
    RaiseCard(Form(), 9);
    bool clicked = false;
    // Playing the last card waits with the message loop running; a turn and a raised card come
    // back meanwhile and the player right-clicks again.
    QTimer::singleShot(200, [&] {
        table_test::DealLocalHand(Form(), {Card(11, 4, false, 11)});
        RaiseCard(Form(), 11);
        g_bCanPlay = g_bMyTurn = true;
        PressOn(Form().Pic1, Qt::RightButton);
        clicked = true;
    });
    PressOn(Form().Pic1, Qt::RightButton);
    // The nested press ran before the outer one returned.
    EXPECT_TRUE(clicked);
    const std::vector<InstructionBlock> queued = TakeQueuedBlocks();
    // Only the first play, card 9, is queued; the nested press sends nothing.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0][20], 9);
}

// --- The bottom bar and the tabs ---

TEST_F(TableInput, EachBarButtonShowsItsWindowAndASecondClickHidesIt)
{
    MainForm &f = Form();
    // Each bar button, clicked twice, shows and then hides its own window.
    const struct
    {
        int button;
        std::function<QWidget *()> window;
    } cases[] = {
        {kButtonChatHistory, [&] { return f.Talk.IfLoaded(); }},
        {kButtonSettings, [&] { return f.VosSet.IfLoaded(); }},
        {kButtonScoreBoard, [&] { return f.Score.IfLoaded(); }},
        {kButtonHallOfFame, [&] { return f.Hero.IfLoaded(); }},
        {kButtonExit, [&] { return f.frmExit.IfLoaded(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ImageControl *button = f.AnNiu[std::size_t(c.button)];
        ASSERT_TRUE(button->isVisible());
        ClickOn(button);
        ASSERT_TRUE(Shows(c.window()));
        ClickOn(button);
        EXPECT_FALSE(c.window()->isVisible());
    }
    // Placements: the settings from the window's size, the history over the table.
    ClickOn(f.AnNiu[kButtonSettings]);
    const VosSetForm *settings = f.VosSet.IfLoaded();
    // The settings dialog is placed from the form's size: the form's width less 1.1 times the
    // dialog's width, and its height less 1.35 times the dialog's height.
    EXPECT_EQ(settings->pos(), QPoint(int(f.width() - settings->width() * 1.1),
                                      int(f.height() - settings->height() * 1.35)));
    ClickOn(f.AnNiu[kButtonChatHistory]);
    EXPECT_EQ(f.Talk->pos(), QPoint(int(f.x() + f.width() * 0.3), int(f.y() + f.height() * 0.66)));
    // The exit dialog stays loaded after its second click, so the next click shows the same dialog
    // kept on top.
    EXPECT_TRUE(f.frmExit.IsLoaded());
    ClickOn(f.AnNiu[kButtonExit]);
    EXPECT_TRUE(f.frmExit->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The hide button minimises the table and hides the hall of fame, score board, history and
// settings.
TEST_F(TableInput, TheHideButtonMinimisesTheTableAndHidesItsWindows)
{
    MainForm &f = Form();
    f.Hero->show();
    f.Score->show();
    f.Talk->show();
    f.VosSet->show();
    ClickOn(f.AnNiu[kButtonHide]);
    EXPECT_TRUE(Minimized());
    for (QWidget *w :
         {static_cast<QWidget *>(f.Hero.IfLoaded()), static_cast<QWidget *>(f.Score.IfLoaded()),
          static_cast<QWidget *>(f.Talk.IfLoaded()), static_cast<QWidget *>(f.VosSet.IfLoaded())})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

TEST_F(TableInput, TheSendButtonAsksForTheChatLine)
{
    // The button only emits ChatSendClicked; composing the line is left to whatever handles the
    // signal.
    QSignalSpy send(&Form(), &MainForm::ChatSendClicked);
    ClickOn(Form().AnNiu[kButtonSend]);
    EXPECT_EQ(send.count(), 1);
}

// A tab opens the phrase window on its list and hides the history. The other tab switches the
// list. The shown list's own tab closes the window, and clicking it again reopens on that list.
TEST_F(TableInput, TheStockPhraseTabsOpenSwitchAndCloseThePhraseWindow)
{
    MainForm &f = Form();
    f.Talk->show();
    ClickOn(f.imgword1);
    ASSERT_TRUE(Shows(f.huifu.IfLoaded()));
    EXPECT_FALSE(f.Talk->isVisible());
    EXPECT_EQ(f.huifu->ShownList(), 1);
    ClickOn(f.imgword2);
    EXPECT_TRUE(f.huifu->isVisible());
    EXPECT_EQ(f.huifu->ShownList(), 2);
    ClickOn(f.imgword2);
    EXPECT_FALSE(f.huifu->isVisible());
    ClickOn(f.imgword2);
    EXPECT_TRUE(f.huifu->isVisible());
    EXPECT_EQ(f.huifu->ShownList(), 2);
    ClickOn(f.imgword1);
    EXPECT_EQ(f.huifu->ShownList(), 1);
}

// The chat label is shown and raised so clicks reach it; it toggles the history.
TEST_F(TableInput, TheChatLabelShowsAndHidesTheHistory)
{
    Form().Lbchat->show();
    Form().Lbchat->raise();
    ClickOn(Form().Lbchat);
    ASSERT_TRUE(Shows(Form().Talk.IfLoaded()));
    ClickOn(Form().Lbchat);
    EXPECT_FALSE(Form().Talk->isVisible());
}

// Switches system sound off in the settings, then unloads them with the away key. Reopened, the
// dialog must show the switched-off picture, the one resource 5 of g_DialogRes holds.
TEST_F(TableInput, TheSoundSettingsReopenedAfterTheAwayKeyShowTheSwitchesAsTheyAre)
{
    MainForm &f = Form();
    g_bSystemSound = true;
    ClickOn(f.AnNiu[kButtonSettings]);
    ClickOn(f.VosSet->Command2[1]);
    ASSERT_FALSE(g_bSystemSound);
    const QImage switchedOff = f.VosSet->Command2[1]->pixmap().toImage();
    TableKey(Qt::Key_F1);
    ASSERT_FALSE(f.VosSet.IsLoaded());
    f.setWindowState(Qt::WindowNoState);
    f.show();
    ClickOn(f.AnNiu[kButtonSettings]);
    ASSERT_TRUE(f.VosSet->isVisible());
    EXPECT_FALSE(g_bSystemSound) << "the away key keeps the change";
    EXPECT_EQ(f.VosSet->Command2[1]->pixmap().toImage(), switchedOff);
    ImageControl offers;
    LoadGifResource(PictureId(g_DialogRes, 5), QStringLiteral("GIF"), &offers); // "开启"
    EXPECT_EQ(f.VosSet->Command2[1]->pixmap().toImage(), offers.pixmap().toImage());
}

// --- The game information page ---

TEST(GameInfoPage, TheHostSettingGivesAnHttpOrHttpsPageOrNothing)
{
    // The host is trimmed and lowercased, and the scheme defaults to http; https and a port are
    // kept, and a trailing slash is allowed. A scheme other than http or https, user info, a path,
    // a query, a space or an empty host gives no page.
    const struct
    {
        const char *host;
        const char *page; // empty: nothing opens
    } cases[] = {
        {"www.morvask.net", "http://www.morvask.net/gameinfo/kelto/index.php"},
        {"  info.example:8080 ", "http://info.example:8080/gameinfo/kelto/index.php"},
        {"https://info.example", "https://info.example/gameinfo/kelto/index.php"},
        {"HTTPS://Info.Example/", "https://info.example/gameinfo/kelto/index.php"},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://info.example", ""},
        {"http://user:pw@info.example", ""},
        {"http://info.example/other", ""},
        {"http://info.example?x=1", ""},
        {"info example", ""},
        {"http://", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        const std::optional<QUrl> page = GameInfoPageUrl(QString::fromUtf8(c.host));
        if (*c.page == '\0') {
            EXPECT_FALSE(page.has_value()) << page->toString().toStdString();
        } else {
            ASSERT_TRUE(page.has_value());
            EXPECT_EQ(page->toString().toStdString(), c.page);
        }
    }
}

// When MORVASK_GAMEINFO_HOST is set it is used in place of g_sGameInfoHost. Of the three clicks
// only the first two open a page; the refused file address opens nothing and is traced as
// "refused".
TEST_F(TableInput, TheWebButtonOpensThePageOfTheHostSettingThroughTheDesktop)
{
    UrlCatcher desktop;
    const QString saved = g_sGameInfoHost;
    qunsetenv("MORVASK_GAMEINFO_HOST");
    g_sGameInfoHost = QStringLiteral("games.example");
    ClickOn(Form().AnNiu[kButtonGameInfo]);
    qputenv("MORVASK_GAMEINFO_HOST", "https://env.example:8443");
    ClickOn(Form().AnNiu[kButtonGameInfo]);
    qputenv("MORVASK_GAMEINFO_HOST", "file:///etc/passwd");
    ClickOn(Form().AnNiu[kButtonGameInfo]);
    // The environment and the host setting are restored before the checks run.
    qunsetenv("MORVASK_GAMEINFO_HOST");
    g_sGameInfoHost = saved;
    EXPECT_EQ(desktop.opened,
              (std::vector<QUrl>{QUrl("http://games.example/gameinfo/kelto/index.php"),
                                 QUrl("https://env.example:8443/gameinfo/kelto/index.php")}));
    EXPECT_EQ(trace_.Events(QStringLiteral("input"), QStringLiteral("gameinfo")).back().value(2),
              QStringLiteral("refused"));
}

// --- The player card ---

TEST_F(TableInput, HoveringAnAvatarShowsThatPlayersCardPlacedByItsSeat)
{
    MainForm &f = Form();
    PlayerInfo &top = g_PlayerInfo[2];
    top.Nickname = QStringLiteral("老张");
    top.Sex = 1;
    top.Place = QStringLiteral("广州");
    // A seven-digit point count and a negative credit must be shown unchanged.
    top.Points = 1234567;
    top.Credit = -12;
    top.Logins = 88;
    top.DropOuts = 3;
    top.Wins = 40;
    top.Losses = 41;
    g_PlayerInfo[0].Nickname = QStringLiteral("我");
    g_PlayerInfo[0].Sex = 0;

    ASSERT_TRUE(f.Tou[2]->isVisible());
    MoveOver(f.Tou[2]);
    InformationForm *card = f.Information.IfLoaded();
    ASSERT_TRUE(Shows(card));
    std::vector<QString> values;
    for (QLabel *v : card->Inf)
        values.push_back(v->text());
    // The card's fields in order: nickname, sex (1 shows 男), place, points, credit, logins,
    // drop-outs, wins, losses.
    EXPECT_EQ(values, (std::vector<QString>{"老张", "男", "广州", "1234567", "-12", "88", "3", "40",
                                            "41"}));
    // Placement is measured from Pic1's position on screen.
    const int left = f.x() + f.Pic1->x();
    const int top0 = f.y() + f.Pic1->y();
    // The top seat's card sits a third of the form's width to the right and 11% of its height
    // down, truncated: 84 pixels down on a form 768 high.
    EXPECT_EQ(card->pos(), QPoint(left + f.width() / 3, int(top0 + f.height() * 0.11)));

    // While it shows, another avatar changes nothing; the surface puts it away.
    MoveOver(f.Tou[0]);
    EXPECT_EQ(card->Inf[0]->text(), QStringLiteral("老张"));
    MoveOver(f.Pic1);
    EXPECT_FALSE(card->isVisible());
    MoveOver(f.Tou[0]);
    EXPECT_EQ(card->Inf[1]->text(), QStringLiteral("女"));
    // The local seat's card sits at Pic1's left edge, 42% of the form's height down: 322 pixels on
    // a form 768 high.
    EXPECT_EQ(card->pos(), QPoint(left, int(top0 + f.height() * 0.42)));
    // Moving over either bar also puts a shown card away.
    for (QWidget *bar :
         {static_cast<QWidget *>(f.imgDinglan), static_cast<QWidget *>(f.imgDilan)}) {
        card->show();
        MoveOver(bar);
        EXPECT_FALSE(card->isVisible());
    }
}

// Seat 1's player information is left blank here, and hovering its avatar shows no card.
TEST_F(TableInput, AnEmptySeatHasNoPlayerCard)
{
    MoveOver(Form().Tou[1]);
    EXPECT_FALSE(Shows(Form().Information.IfLoaded()));
}

// --- The start button ---

TEST_F(TableInput, TheStartButtonSendsOneReadyBlockAndLatches)
{
    LoggedIn();
    // The ready countdown is running, and the time frame, number and score board are shown, so the
    // click's resets can be seen.
    g_TimerOn[kSlotReadyCountdown] = true;
    Form().ucTimeFrame->show();
    Form().Number->show();
    Form().Score->show();
    ClickOn(Form().AnNiu[kButtonReady]);
    // The second click is ignored while the button stays down, so exactly one ready block is
    // queued.
    ClickOn(Form().AnNiu[kButtonReady]);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{ReadyBlock()});
    EXPECT_TRUE(g_ButtonDown[kButtonReady]);
    EXPECT_FALSE(g_bFirstStart);
    EXPECT_TRUE(g_bTableReset);
    EXPECT_FALSE(g_TimerOn[kSlotReadyCountdown]);
    EXPECT_TRUE(Form().OK[0]->isVisible());
    EXPECT_FALSE(Form().ucTimeFrame->isVisible());
    EXPECT_FALSE(Form().Number->isVisible());
    EXPECT_FALSE(Form().Score->isVisible());
    ImageControl shown;
    // The button now shows picture 6 of g_ButtonRes.
    LoadGifResource(PictureId(g_ButtonRes, 6), QStringLiteral("GIF"), &shown);
    EXPECT_EQ(Form().AnNiu[kButtonReady]->pixmap().toImage(), shown.pixmap().toImage());
}

// During a game the click still latches the button, resets the table and hides the time frame, but
// sends no ready block.
TEST_F(TableInput, TheStartButtonDuringAGameLatchesAndResetsButSendsNothing)
{
    LoggedIn();
    g_bInGame = true;
    g_bTableReset = false;
    Form().ucTimeFrame->show();
    ClickOn(Form().AnNiu[kButtonReady]);
    EXPECT_TRUE(TakeQueuedBlocks().empty());
    EXPECT_TRUE(g_ButtonDown[kButtonReady]);
    EXPECT_TRUE(g_bTableReset);
    EXPECT_FALSE(Form().ucTimeFrame->isVisible());
}

TEST_F(TableInput, TheStartButtonDoesNothingWhileTheLinkIsDownOrTheLoginPending)
{
    const struct
    {
        const char *name;
        bool connect, loggedIn, pending;
    } cases[] = {{"link down", false, true, false},
                 {"login pending", true, false, true},
                 {"not logged in", true, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Connects once; the link then stays up for the later cases. The first case runs with no
        // link at all.
        if (c.connect && Form().Winsock1->State() != platform::sckConnected) {
            ASSERT_TRUE(server_.Listen());
            ASSERT_TRUE(ConnectTo(server_));
        }
        g_bLoggedIn = c.loggedIn;
        g_bLoginPending = c.pending;
        // Each case begins with no button down and the first start still pending, so any change
        // would show.
        g_ButtonDown = {};
        g_bFirstStart = true;
        ClickOn(Form().AnNiu[kButtonReady]);
        EXPECT_TRUE(TakeQueuedBlocks().empty());
        EXPECT_FALSE(g_ButtonDown[kButtonReady]) << "the player is not shown ready";
        EXPECT_FALSE(Form().OK[0]->isVisible());
        EXPECT_TRUE(g_bFirstStart);
    }
}

// An armed shuffle and a seat change make the click show the shuffle picture and label and start
// its timer. The armed flag moves to shown, and the ready block is still sent.
TEST_F(TableInput, TheStartButtonShowsTheSeatChangeWhenTheServerAnnouncedOne)
{
    LoggedIn();
    g_bShuffleArmed = true;
    g_bSeatChange = true;
    ClickOn(Form().AnNiu[kButtonReady]);
    EXPECT_TRUE(Form().ImgShuffle->isVisible());
    EXPECT_TRUE(Form().LblShuffle->isVisible());
    EXPECT_TRUE(Form().TimerShuffle->isActive());
    EXPECT_FALSE(g_bShuffleArmed);
    EXPECT_TRUE(g_bShuffleShown);
    EXPECT_EQ(TakeQueuedBlocks(), std::vector<InstructionBlock>{ReadyBlock()});
}

// After another player left, the click clears that flag, closes the socket, minimises the table,
// restores the lobby and leaves the button latched.
TEST_F(TableInput, TheStartButtonAfterTheTableEndedLeavesForTheLobby)
{
    LoggedIn();
    g_bOtherLeft = true;
    ClickOn(Form().AnNiu[kButtonReady]);
    EXPECT_FALSE(g_bOtherLeft);
    EXPECT_EQ(Form().Winsock1->State(), platform::sckClosed);
    EXPECT_TRUE(Minimized());
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 1, true));
    EXPECT_EQ(Lobby().Messages().back().wParam, platform::kScRestore);
    EXPECT_TRUE(g_ButtonDown[kButtonReady]);
}

// --- A leave waits; clicks meanwhile do not leave again ---

TEST_F(TableInput, ClicksDuringTheLeavesWaitDoNotStartASecondLeave)
{
    LoggedIn();
    g_bInGame = true;
    // Clicked in a game, the exit button shows the confirmation; its close button starts the
    // leave.
    ClickOn(Form().AnNiu[kButtonExit]);
    ExitForm *exit = Form().frmExit.IfLoaded();
    ASSERT_TRUE(Shows(exit));
    int secondClicks = 0;
    // The leave block goes out and the leave waits 0.4 s with the message loop running: the
    // player clicks leave again and the start button, which now ends the table.
    QTimer::singleShot(150, [&] {
        if (ExitForm *still = Form().frmExit.IfLoaded(); still && still->isVisible())
            ClickOn(still->pbCloseMe);
        ClickOn(Form().AnNiu[kButtonReady]);
        ++secondClicks;
    });
    ClickOn(exit->pbCloseMe);
    // Long enough for the 150 ms timer and its nested clicks to run inside the leave's wait.
    peers::RunEventsFor(300);
    EXPECT_EQ(secondClicks, 1);
    ASSERT_TRUE(server_.WaitForInstruction(InstrReady, 3000));
    peers::RunEventsFor(200);
    // Exactly one InstrReady block reached the server, though the nested clicks had a chance to
    // send another.
    EXPECT_EQ(ReceivedBlocks(server_, InstrReady).size(), 1u);
    ASSERT_TRUE(Lobby().WaitFor(platform::kWmSysCommand, 1, true));
    peers::RunEventsFor(200);
    int restores = 0;
    for (const LobbyLine &m : Lobby().Messages())
        restores += m.send && m.wParam == platform::kScRestore;
    EXPECT_EQ(restores, 1);
}

} // namespace

#include "platform/socket_port.h"
#include "protocol/instruction_block.h"
#include "rules/cards.h"
#include "table/controls/image_control.h"
#include "table/dialogs/exit_form.h"
#include "table/dialogs/information_form.h"
#include "table/dialogs/talk_form.h"
#include "table/dialogs/vos_set_form.h"
#include "table/table_input.h"
#include "table/table_state.h"
#include "table_input_test.moc"
