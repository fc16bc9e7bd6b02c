// The control's properties, painting and input events.
#include "anigif/uc_ani_gif.h"

#include "anigif/renderer.h"

#include <QCursor>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPixmap>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

using anigif::Picture;

namespace {

// The pointer number that selects the MouseIcon picture instead of a standard shape.
constexpr int kCustomPointer = 99;

// Mouse buttons and shift keys as the control's events number them.
int ButtonBits(Qt::MouseButtons buttons)
{
    // Left, right and middle map to 1, 2 and 4, combined with OR; any other button adds nothing.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int ShiftBits(Qt::KeyboardModifiers mods)
{
    // Shift, Ctrl and Alt map to 1, 2 and 4.
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
           (mods & Qt::AltModifier ? 4 : 0);
}

// The standard pointer shapes by number; 0 (and any unknown number) is the default pointer.
bool PointerShape(int pointer, Qt::CursorShape &shape)
{
    // The table is indexed by pointer number. Entry 0 is never read, because numbers below 1 and
    // from 16 up, 99 included, are rejected.
    static constexpr Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor,     Qt::ArrowCursor,   Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::ArrowCursor,     Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeFDiagCursor, Qt::SizeHorCursor, Qt::UpArrowCursor,   Qt::WaitCursor,
        Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor, Qt::SizeAllCursor,
    };
    if (pointer < 1 || pointer >= static_cast<int>(std::size(kShapes)))
        return false;
    shape = kShapes[pointer];
    return true;
}

// Pixels of the control to the container's units, rounded down (the container works in pixels).
float ToContainerPosition(double pixels)
{
    // Positions are floored, not rounded: 10.7 pixels give 10.
    return static_cast<float>(std::floor(pixels));
}

int ToContainerSize(int pixels)
{
    return pixels;
}

} // namespace

ucAniGIF::ucAniGIF(QWidget *parent) : QWidget(parent)
{
    // Where nothing is drawn the base's background shows.
    setAutoFillBackground(true);
    // Tracking lets moves with no button held reach mouseMoveEvent, so MouseMove is raised while
    // hovering too.
    setMouseTracking(true);
}

ucAniGIF::~ucAniGIF()
{
    // UserControl_Terminate: the timer and any download end with the control.
    ResetControl();
    if (m_remote) {
        // The reply is cut off from this control's slots before the abort, so nothing it emits
        // while aborting reaches a control that is being destroyed.
        m_remote->disconnect(this);
        m_remote->abort();
    }
}

Picture ucAniGIF::AnimatedGIF() const
{
    // With no frame on show, the property has no picture; otherwise EncodeFrameOnShow supplies it.
    if (m_lCurFrame == 0)
        return {};
    return EncodeFrameOnShow();
}

bool ucAniGIF::Enabled() const
{
    return isEnabled();
}

void ucAniGIF::SetEnabled(bool Enable)
{
    setEnabled(Enable);
    emit PropertyChanged(QStringLiteral("Enabled"));
}

int ucAniGIF::FrameCount() const
{
    // This is zero while nothing is on show, even when frames are loaded.
    return m_lCurFrame != 0 ? m_doc.FrameCount() : 0;
}

void ucAniGIF::SetFrameCount(int nrFrames)
{
    // The count follows from the loaded picture, so setting it changes nothing.
    Q_UNUSED(nrFrames);
}

int ucAniGIF::ActualWidth() const
{
    return ToContainerSize(m_doc.Info.Width);
}

int ucAniGIF::ActualHeight() const
{
    return ToContainerSize(m_doc.Info.Height);
}

int ucAniGIF::Stretch() const
{
    return m_lStretch;
}

void ucAniGIF::SetStretch(int newScale)
{
    // Modes outside 0..4, and the mode already set, are ignored.
    if (newScale < 0 || newScale > 4 || newScale == m_lStretch)
        return;
    // Playback pauses around the change, so no tick paints at the old scale. It resumes only if it
    // would have been playing; otherwise one repaint shows the new scale.
    const bool wasPlaying = WillPlay();
    SetAction(2);
    m_lStretch = newScale;
    UserControl_Resize();
    if (wasPlaying)
        SetAction(1);
    else
        repaint();
    emit PropertyChanged(QStringLiteral("Stretch"));
}

int ucAniGIF::MinFrameDelay() const
{
    return m_nMinDelay;
}

void ucAniGIF::SetMinFrameDelay(int Delay)
{
    // Out-of-range delays are clamped: 5 becomes 10 and 40000 becomes 32700.
    Delay = std::clamp(Delay, 10, 32700);
    if (Delay == m_nMinDelay)
        return;
    m_nMinDelay = Delay;
    emit PropertyChanged(QStringLiteral("Delay"));
}

int ucAniGIF::Loops() const
{
    return m_doc.Info.Loops;
}

void ucAniGIF::SetLoops(int Count)
{
    if (Count == m_doc.Info.Loops)
        return;
    // The count is kept positive; the most negative value has no positive twin and becomes the
    // largest count.
    m_doc.Info.Loops = Count == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                                : std::abs(Count);
    emit PropertyChanged(QStringLiteral("Loops"));
}

int ucAniGIF::LoopsRemaining() const
{
    if (m_lCurFrame == 0)
        return -1;
    // With a count of 0, the answer stays 0 however many passes are done.
    if (m_doc.Info.Loops == 0)
        return 0;
    return m_doc.Info.Loops - m_nLoopsDone;
}

int ucAniGIF::Mirrored() const
{
    // Bit 32 is internal (see MirrorFramesTo) and is hidden from the property.
    return m_lMirror & ~32;
}

void ucAniGIF::SetMirrored(int MirrorStyle)
{
    if (MirrorStyle < 0 || MirrorStyle > 3)
        return;
    // With nothing on show, only the style is stored and no frames flip.
    if (m_lCurFrame == 0) {
        m_lMirror = MirrorStyle;
        emit PropertyChanged(QStringLiteral("Mirrored"));
        return;
    }
    // The comparison ignores bit 32, so a pending skip alone does not count as a change.
    if (MirrorStyle == (m_lMirror & ~32))
        return;
    const bool wasPlaying = WillPlay();
    SetAction(2);
    // In design mode only frame 1 flips and the canvas is left to be recomposed; at run time every
    // frame flips along with the canvas.
    MirrorFramesTo(MirrorStyle, m_bDesignMode, !m_bDesignMode);
    m_lMirror = MirrorStyle;
    if (wasPlaying)
        SetAction(1);
    else
        repaint();
    emit PropertyChanged(QStringLiteral("Mirrored"));
}

int ucAniGIF::Action() const
{
    return m_lState;
}

void ucAniGIF::SetAction(int value)
{
    // Actions are ignored in design mode, with nothing on show, or outside 0..4.
    if (m_bDesignMode || m_lCurFrame == 0 || value < 0 || value > 4)
        return;
    switch (value) {
    case 0:
        // Stop: the timer ends, the loop count resets and frame 0 draws nothing. After this, every
        // action is ignored until a frame is on show again.
        ControlTimer(0);
        m_lState = 0;
        m_nLoopsDone = 0;
        m_lCurFrame = 0;
        repaint();
        break;
    case 1:
        ControlTimer(1);
        break;
    case 2:
        // Pause affects only a running or paused animation; a stopped one (state 0) stays stopped.
        if (m_lState != 0) {
            ControlTimer(0);
            m_lState = 2;
        }
        break;
    case 3:
        ControlTimer(0);
        // Step advances one frame and pauses, wrapping from the last frame to 1: with 5 frames, 5
        // gives 1 and 2 gives 3.
        m_lCurFrame = m_lCurFrame % m_doc.FrameCount() + 1;
        m_lState = 2;
        repaint();
        break;
    case 4:
        // Restart begins at frame 1 with the loop count reset, and repaints before the timer
        // starts again.
        ControlTimer(0);
        m_nLoopsDone = 0;
        m_lCurFrame = 1;
        repaint();
        ControlTimer(1);
        break;
    }
}

int ucAniGIF::DelayAnimation() const
{
    return m_lDelayMode;
}

void ucAniGIF::SetDelayAnimation(int Mode)
{
    if (Mode < 0 || Mode > 3 || Mode == m_lDelayMode)
        return;
    m_lDelayMode = Mode;
    emit PropertyChanged(QStringLiteral("DelayAnimation"));
}

Picture ucAniGIF::MouseIcon() const
{
    return m_mouseIcon;
}

void ucAniGIF::SetMouseIcon(const Picture &MousePic)
{
    m_mouseIcon = MousePic;
    // Clearing the icon sets the pointer number back to 0, the default pointer.
    if (MousePic.IsNull())
        m_nMousePointer = 0;
    ApplyCursor();
    emit PropertyChanged(QStringLiteral("MouseIcon"));
}

int ucAniGIF::MousePointer() const
{
    return m_nMousePointer;
}

void ucAniGIF::SetMousePointer(int Pointer)
{
    m_nMousePointer = Pointer;
    ApplyCursor();
}

void ucAniGIF::ApplyCursor()
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The icon is used only with pointer 99 and a picture. Pointer 99 without an icon falls
    // through to PointerShape, which rejects it, so the cursor is unset.
    if (m_nMousePointer == kCustomPointer && !m_mouseIcon.IsNull())
        setCursor(QCursor(QPixmap::fromImage(m_mouseIcon.Image())));
    else if (PointerShape(m_nMousePointer, shape))
        setCursor(shape);
    else
        unsetCursor();
}

void ucAniGIF::Refresh()
{
    repaint();
}

bool ucAniGIF::WillPlay() const
{
    // Waiting for the deferred pass counts as playing unless that pass is not to start.
    if (m_lState != 1)
        return false;
    return !m_bSecondPassPending || (m_lDelayMode != 2 && m_lDelayMode != 3);
}

void ucAniGIF::MirrorFramesTo(int newStyle, bool firstOnly, bool withCanvas)
{
    int firstFrame = 1;
    // Bit 32 makes this flip skip frame 1 and is cleared here, so it holds for one call only.
    if (m_lMirror & 32) {
        m_lMirror &= ~32;
        firstFrame = 2;
    }
    anigif::MirrorFrames(m_doc, m_lMirror, newStyle, firstFrame, firstOnly, withCanvas);
}

void ucAniGIF::UserControl_Resize()
{
    // The flag blocks re-entry: resize() below raises resizeEvent, which calls back into this
    // method.
    if (m_lCurFrame == 0 || m_bInResize)
        return;
    m_bInResize = true;
    int w = width();
    int h = height();
    anigif::CalcScale(m_lStretch, m_doc.Info.Width, m_doc.Info.Height, w, h, m_doc.Info.ScaleX,
                      m_doc.Info.ScaleY);
    // The control takes the size CalcScale settles on; mode 2 keeps the size it already had.
    resize(w, h);
    m_bInResize = false;
}

void ucAniGIF::UserControl_Paint(QPainter &painter)
{
    anigif::PaintFrame(m_doc, m_lCurFrame, painter);
    if (m_bDesignMode) {
        QPen pen(palette().color(QPalette::WindowText));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The dotted outline marks the control's bounds in design mode. Subtracting 1 keeps the
        // right and bottom edges inside the widget.
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void ucAniGIF::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    try {
        QPainter painter(this);
        UserControl_Paint(painter);
    } catch (...) {
        // A paint that cannot finish leaves the background; the control raises nothing.
    }
    // This is raised after every paint of the frame equal to m_lFrameCount, repaints included.
    if (m_lCurFrame == m_lFrameCount)
        emit reportOver(m_lCurFrame);
}

void ucAniGIF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void ucAniGIF::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ControlTimer(1); // a paused animation resumes
}

void ucAniGIF::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding pauses the timer, but SetAction ignores this in design mode or with nothing on show.
    SetAction(2);
}

void ucAniGIF::RaiseMouse(void (ucAniGIF::*event)(int, int, float, float), const QMouseEvent *e,
                          int button)
{
    const QPointF at = e->position();
    // The position is converted to container units by flooring each axis.
    emit(this->*event)(button, ShiftBits(e->modifiers()), ToContainerPosition(at.x()),
                       ToContainerPosition(at.y()));
}

void ucAniGIF::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms Click.
    if (event->button() == Qt::LeftButton)
        m_bPressed = true;
    RaiseMouse(&ucAniGIF::MouseDown, event, ButtonBits(event->button()));
}

void ucAniGIF::mouseReleaseEvent(QMouseEvent *event)
{
    // A MouseUp handler may delete the control. The guarded pointer then becomes null and Click is
    // skipped.
    const QPointer<ucAniGIF> self(this);
    // A click needs a left press that began on the control and a left release inside its
    // rectangle.
    const bool click = m_bPressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_bPressed = false;
    RaiseMouse(&ucAniGIF::MouseUp, event, ButtonBits(event->button()));
    if (click && self)
        emit Click();
}

void ucAniGIF::mouseMoveEvent(QMouseEvent *event)
{
    // A move reports every held button, not just the one that changed.
    RaiseMouse(&ucAniGIF::MouseMove, event, ButtonBits(event->buttons()));
}
