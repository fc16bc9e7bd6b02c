// The table window's state changes and its end: activation, minimise and restore, the system
// commands of the window message link, and the unload.
#include "table/main_form.h"

#include "platform/end_program.h"
#include "platform/trace_events.h"
#include "platform/window_link.h"
#include "platform/window_listener.h"
#include "state/data.h"
#include "table/display/speak_box.h"
#include "table/sound/sound.h"
#include "table/window/window_procedure.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHideEvent>
#include <QLatin1String>
#include <QShowEvent>
#include <QWidget>

#include <cstdint>

namespace {

// The speech bubbles are top-level windows captioned "speakbox".
void UnloadSpeechBubbles()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == QLatin1String("speakbox"))
            UnloadSpeakBox(w);
    }
}

} // namespace

void MainForm::Form_Activate()
{
    if (Chat && Chat->isVisible())
        Chat->setFocus(Qt::ActiveWindowFocusReason);
}

void MainForm::Form_Resize()
{
    if (isMinimized()) {
        platform::TraceWindow(platform::WindowShowState::Minimized);
        UnloadSpeechBubbles();
        bombPlayer->hide();
        StopWave();
        return;
    }
    platform::TraceWindow(platform::WindowShowState::Normal);
    raise();
    activateWindow();
    emit Restored(); // the lobby link ends the program when the lobby window has gone
    if (g_bHiddenAuto) {
        g_bHidden = false;
        g_bHiddenAuto = false;
        g_nTurnSeconds = 1;
    }
    g_nTimeouts = 0;
    g_bHideMode = false;
}

void MainForm::Form_Unload()
{
    UnloadSpeechBubbles();
    ChuPai.Unload();
    frmExit.Unload();
    frmSelect.Unload();
    Hero.Unload();
    huifu.Unload();
    Information.Unload();
    Score.Unload();
    Talk.Unload();
    VosSet.Unload();
    frmOtherExit.Unload();
    frmReconnect.Unload();
    listener_->Stop();
    g_lpPrevWndProc = nullptr;
    if (g_bFunctionSound)
        StopWave();
    EndProgram("unload");
}

std::uint32_t MainForm::DefaultWndProc(const platform::WindowMessage &m)
{
    if (m.message == platform::kWmSysCommand) {
        // The low four bits of a system command are the system's own.
        switch (m.wParam & 0xFFF0u) {
        case platform::kScRestore:
            showNormal();
            break;
        case platform::kScMinimize:
            showMinimized();
            break;
        default:
            break;
        }
    }
    return 0;
}

void MainForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        NoteWindowState();
}

void MainForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && !isMinimized()) {
        shownState_ = ShownState::Hidden;
        platform::TraceWindow(platform::WindowShowState::Hidden);
    }
}

void MainForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        NoteWindowState();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void MainForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    Form_Unload();
}

// Resize runs when the window is shown, minimised or restored, once per change: a restore of
// a window that is already restored changes nothing.
void MainForm::NoteWindowState()
{
    if (!isVisible())
        return;
    const ShownState now = isMinimized() ? ShownState::Minimized : ShownState::Normal;
    if (now == shownState_)
        return;
    shownState_ = now;
    Form_Resize();
}
