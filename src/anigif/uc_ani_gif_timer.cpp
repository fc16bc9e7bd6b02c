// The control's animation timer and its two ticks: the deferred second build pass, and the
// animation tick that shows the next frame, counts loops and re-arms with that frame's delay.
#include "anigif/uc_ani_gif.h"

#include <QPointer>

int ucAniGIF::FrameDelay(int frameNo) const
{
    const int delay = m_doc.Frame(frameNo).DelayMs;
    return delay >= m_nMinDelay ? delay : m_nMinDelay;
}

bool ucAniGIF::ControlTimer(int mode)
{
    if (mode == 0) {
        m_timer.Kill();
        m_lState = 0;
        // Stopping never loses a pending second pass: it runs now, without starting.
        if (m_bSecondPassPending) {
            m_bSecondPassPending = false;
            BuildFrames(false, false);
        }
        return false;
    }
    if (m_lState == 1)
        return false;
    m_lState = 0;
    if (m_lCurFrame == 0 || m_bDesignMode || (mode == 1 && m_doc.FrameCount() <= 1))
        return false;
    if (mode == 2)
        m_timer.Arm(20, [this] { FinishDeferredLoad(); });
    else
        m_timer.Arm(FrameDelay(m_lCurFrame), [this] { AdvanceAnimation(); });
    m_lState = 1;
    return true;
}

void ucAniGIF::AdvanceAnimation()
{
    m_timer.Kill();
    bool loopDone = false;
    if (++m_lCurFrame > m_doc.FrameCount()) {
        m_lCurFrame = 1;
        loopDone = true;
    }
    bool ended = false;
    if (loopDone && m_doc.Info.Loops != 0) {
        ++m_nLoopsDone;
        // At or past the count: a count lowered during play ends at the next wrap.
        if (m_nLoopsDone >= m_doc.Info.Loops) {
            m_lState = 0;
            SetAction(0);
            m_nLoopsDone = 0;
            ended = true;
        }
    }
    const QPointer<ucAniGIF> self(this);
    repaint();
    if (!self)
        return;
    if (ended)
        emit LoopsEnded();
    else if (m_lState == 1 && !m_timer.IsArmed()) // a paint handler may have re-armed or paused
        m_timer.Arm(FrameDelay(m_lCurFrame), [this] { AdvanceAnimation(); });
}

void ucAniGIF::FinishDeferredLoad()
{
    m_bSecondPassPending = false;
    ControlTimer(0);
    BuildFrames(false, true);
}
