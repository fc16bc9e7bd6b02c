// The table window without the game: what the player does that acts on the game leaves the
// window as a signal and does nothing else. Linked without the game library.
#include "platform/sound_device.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "widget_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Each test gets a fresh MainForm whose sound factory hands out an empty device.
class WindowEventsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetSoundDeviceFactory([] { return std::unique_ptr<platform::SoundDevice>(); });
        form = std::make_unique<MainForm>();
        g_MainForm = form.get();
    }
    void TearDown() override
    {
        // The form is destroyed before the factory is cleared, the reverse of SetUp, so the
        // factory is in place for the form's whole life.
        form.reset();
        SetSoundDeviceFactory(nullptr);
    }

    std::unique_ptr<MainForm> form;
};

TEST_F(WindowEventsTest, DialogChoicesAreSignalsOfTheWindow)
{
    // Each case pairs a dialog button with the one signal its click must emit.
    struct Case
    {
        const char *name;
        void (MainForm::*signal)();
        ImageControl *(*button)(MainForm &);
    };
    const Case cases[] = {
        {"leave", &MainForm::ExitLeaveChosen, [](MainForm &f) { return f.frmExit->pbCloseMe; }},
        {"stay", &MainForm::ExitStayChosen, [](MainForm &f) { return f.frmExit->pbCancel; }},
        {"notice leave", &MainForm::OtherExitLeaveChosen,
         [](MainForm &f) { return f.frmOtherExit->imgOK; }},
        {"notice stay", &MainForm::OtherExitStayChosen,
         [](MainForm &f) { return f.frmOtherExit->imgCancel; }},
    };
    // Cleared first, so the final check shows that no click set it.
    g_bOtherLeft = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Spies are rebuilt on each pass, so every click's counts start from zero.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const Case &other : cases)
            spies.push_back(std::make_unique<QSignalSpy>(form.get(), other.signal));
        Click(c.button(*form));
        // Cases are matched by address; clicking frmExit->pbCancel must give ExitStayChosen a
        // count of 1 and the other three signals 0.
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(spies[i]->count(), &cases[i] == &c ? 1 : 0) << cases[i].name;
    }
    // Nobody acted on the choices: both dialogs are still loaded, the state untouched.
    EXPECT_TRUE(form->frmExit.IsLoaded());
    EXPECT_TRUE(form->frmOtherExit.IsLoaded());
    EXPECT_FALSE(g_bOtherLeft);
}

TEST_F(WindowEventsTest, ShowingTheWindowSignalsTheRestore)
{
    QSignalSpy restored(form.get(), &MainForm::Restored);
    form->show();
    // The first show counts as one restore.
    EXPECT_EQ(restored.count(), 1);
    form->showMinimized();
    // Minimizing and then restoring together add exactly one more, bringing the count to 2.
    form->showNormal();
    EXPECT_EQ(restored.count(), 2);
}

} // namespace
