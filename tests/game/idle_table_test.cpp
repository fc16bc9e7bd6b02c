// Idle at the table: logged in, the whole table laid out, nobody playing. A scheduler tick that
// changes nothing paints nothing, and the chat box's caret blink paints the box alone, so
// waiting costs little more than the tick itself. Paints are counted on every widget of the
// real window.
#include "connection_test_support.h"

#include "platform/sound_device.h"
#include "protocol/instruction_block.h"
#include "protocol/login_block.h"
#include "protocol/timer_slots.h"
#include "state/data.h"
#include "table/layout/layout_play_area.h"
#include "table/layout/layout_player_panels.h"
#include "table/layout/reset_table.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table_server.h"
#include "wait.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Counts the paints of every widget of the application, by object name (or class).
class PaintCounter : public QObject
{
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    std::map<QString, int> paints;
    bool withChatBox = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint &&
            (withChatBox || !qobject_cast<QLineEdit *>(watched))) {
            const QString name = watched->objectName().isEmpty()
                                     ? QString::fromLatin1(watched->metaObject()->className())
                                     : watched->objectName();
            ++paints[name];
        }
        return false;
    }
};

std::string Describe(const std::map<QString, int> &paints)
{
    std::string out;
    for (const auto &[name, n] : paints)
        out += name.toStdString() + " x" + std::to_string(n) + "\n";
    return out;
}

class IdleTable : public TableTest
{
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        MainForm &form = Form();
        form.SizeForScreen({1280, 1024});
        LayoutPlayerPanels();
        form.show();
        LayoutPlayArea();
        ResetTable();
        server_.SetAcceptLogin(true);
        ASSERT_TRUE(server_.Listen());
        ASSERT_TRUE(ConnectTo(server_));
    }
    void TearDown() override
    {
        SetSoundDeviceFactory(nullptr);
        TableTest::TearDown();
    }
    // One scheduler tick and whatever the window does after it.
    void TickAndSettle()
    {
        Tick();
        QApplication::processEvents();
    }

    peers::TableServer server_;
};

TEST_F(IdleTable, TicksWhileWaitingForPlayersPaintNothing)
{
    g_LoginBlock[kInstrByte] = InstrLogin;
    g_TimerOn[kSlotLogin] = true;
    ASSERT_TRUE(peers::WaitUntil(
        [&] {
            TickAndSettle();
            return g_bLoggedIn;
        },
        5000));
    // The login's own work (messages, pictures, the first page) is done and shown.
    for (int i = 0; i < 40; ++i)
        TickAndSettle();
    peers::RunEventsFor(100);

    PaintCounter counter;
    for (int i = 0; i < 100; ++i) // five seconds of ticks
        TickAndSettle();
    EXPECT_TRUE(counter.paints.empty()) << Describe(counter.paints);

    // What does change is painted.
    Form().Location->setText(QStringLiteral("另一桌"));
    QApplication::processEvents();
    EXPECT_GT(counter.paints[Form().Location->objectName()], 0) << Describe(counter.paints);
}

TEST_F(IdleTable, TheCaretBlinkRepaintsTheChatBoxAlone)
{
    Form().activateWindow();
    Form().Chat->setFocus();
    peers::RunEventsFor(200);
    PaintCounter counter;
    counter.withChatBox = true;
    // The caret turns on or off every half second (Qt's default flash time): two or more
    // blinks in this span, however loaded the machine.
    peers::RunEventsFor(1600);
    EXPECT_GT(counter.paints[Form().Chat->objectName()], 0) << Describe(counter.paints);
    counter.paints.erase(Form().Chat->objectName());
    EXPECT_TRUE(counter.paints.empty()) << Describe(counter.paints);
}

} // namespace
