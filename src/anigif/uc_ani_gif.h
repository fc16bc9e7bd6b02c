#pragma once
// ucAniGIF, the animated picture control: shows a GIF87a or GIF89a picture and plays its frames
// with their own delays (never faster than MinFrameDelay), loops, five stretch modes and
// mirroring. It reads the file itself, has every frame decoded to colour indices (by its own
// decoder where that is certain, else by Qt's GIF reader), composes the frames with transparency
// and disposal, and runs on one timer of its own.
//
// The control never raises an error to its caller: failures are return values (the loads
// return false and leave it empty) and events (RemoteLoadFailure). Positions and sizes handed to
// the container are in the container's units, which are pixels here.
#include "anigif/callback_timer.h"
#include "anigif/frame_builder.h"
#include "anigif/gif_document.h"
#include "anigif/picture.h"
#include "anigif/property_bag.h"

#include <QByteArray>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <span>

class QNetworkAccessManager;
class QNetworkReply;

class ucAniGIF : public QWidget
{
    Q_OBJECT

public:
    explicit ucAniGIF(QWidget *parent = nullptr);
    ~ucAniGIF() override;

    // "Returns/sets a graphic to be displayed in a control". Get: the frame on show as a
    // one-frame GIF picture, or no picture.
    anigif::Picture AnimatedGIF() const;
    void SetAnimatedGIF(const anigif::Picture &aGif);

    bool Enabled() const;
    void SetEnabled(bool Enable);

    // "Returns the number of frames within the GIF"; 0 while no frame is on show.
    int FrameCount() const;
    void SetFrameCount(int nrFrames); // does nothing

    // "Original width/height of the overall GIF image".
    int ActualWidth() const;
    int ActualHeight() const;

    // 0 unscaled (the control no larger than the picture), 1 uniform fit, 2 fill, 3 fit without
    // enlarging, 4 the control takes the picture's size. Other values are ignored.
    int Stretch() const;
    void SetStretch(int newScale);

    // Milliseconds, 10..32700.
    int MinFrameDelay() const;
    void SetMinFrameDelay(int Delay);

    // Loops before the animation stops; 0 loops endlessly.
    int Loops() const;
    void SetLoops(int Count);
    int LoopsRemaining() const;

    // Bit 0 horizontal, bit 1 vertical.
    int Mirrored() const;
    void SetMirrored(int MirrorStyle);

    // 0 stop, 1 play, 2 pause; Let also 3 step, 4 rewind.
    int Action() const;
    void SetAction(int value);

    // 0 decode every frame during the load and start; 1 show the first frame, decode the others
    // 20 ms later, then start; 2 and 3 as 1 without starting.
    int DelayAnimation() const;
    void SetDelayAnimation(int Mode);

    anigif::Picture MouseIcon() const;
    void SetMouseIcon(const anigif::Picture &MousePic);
    int MousePointer() const;
    void SetMousePointer(int Pointer);

    bool LoadAnimatedGIF_File(const QString &FileName);
    // Fetches an http or https address; any other address raises RemoteLoadFailure at once.
    void LoadAnimatedGIF_Remote(const QString &RemotePath);
    bool LoadAnimatedGIF_Array(const QByteArray &Bytes);

    // Milliseconds a download may go without receiving anything before it ends in
    // RemoteLoadFailure; values below 1 are ignored. Applies to downloads started after it.
    static constexpr int kDefaultRemoteTimeout = 30000;
    int RemoteTimeout() const { return m_nRemoteTimeout; }
    void SetRemoteTimeout(int Milliseconds);

    // "Forces a complete repaint of a object".
    void Refresh();

    // The container's side: its property bag, and whether it is a designer (not in user mode).
    void ReadProperties(const anigif::PropertyBag &PropBag);
    void WriteProperties(anigif::PropertyBag &PropBag) const;
    void SetDesignMode(bool designer) { m_bDesignMode = designer; }
    bool DesignMode() const { return m_bDesignMode; }

    // For tests: the loaded picture, the frame on show and the armed timer (-1: none).
    const anigif::GifDocument &DocumentForTesting() const { return m_doc; }
    int CurrentFrameForTesting() const { return m_lCurFrame; }
    int TimerIntervalForTesting() const { return m_timer.Interval(); }
    void FireTimerForTesting() { m_timer.FireNow(); }

signals:
    void Click();
    void MouseDown(int Button, int Shift, float X, float Y);
    void MouseUp(int Button, int Shift, float X, float Y);
    void MouseMove(int Button, int Shift, float X, float Y);
    void LoopsEnded();
    // The header's screen size; a handler that sets *Cancel skips the load.
    void RemoteLoadComplete(float gifWidth, float gifHeight, bool *Cancel);
    void RemoteLoadFailure();
    void reportOver(int curFrame);
    // A saved property changed ("AnimatedGIF", "Enabled", "Stretch", "Delay", "Loops",
    // "Mirrored", "DelayAnimation", "MouseIcon").
    void PropertyChanged(const QString &PropertyName);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Loading.
    int LoadGifData();
    void ResetControl(bool keepStorage = false);
    bool BuildFrames(bool firstPass, bool start = true);
    void FinishBuild(bool start);
    std::span<const std::uint8_t> GifBytes() const;
    void AsyncReadComplete(QNetworkReply *reply);
    anigif::Picture EncodeFrameOnShow() const;

    // Timer and ticks.
    bool ControlTimer(int mode);
    void AdvanceAnimation();
    void FinishDeferredLoad();
    int FrameDelay(int frameNo) const;
    bool WillPlay() const;

    // Drawing and sizing.
    void UserControl_Resize();
    void UserControl_Paint(QPainter &painter);
    void MirrorFramesTo(int newStyle, bool firstOnly, bool withCanvas);
    void ApplyCursor();
    void RaiseMouse(void (ucAniGIF::*event)(int, int, float, float), const QMouseEvent *e,
                    int button);

    anigif::GifDocument m_doc;
    anigif::FrameBuild m_build;
    anigif::CallbackTimer m_timer;

    int m_nMinDelay = 50;
    int m_nLoopsDone = 0;
    int m_lState = 0;
    int m_lStretch = 1;
    int m_lCurFrame = 0;
    int m_lDelayMode = 1;
    int m_lMirror = 0; // bit 5 (32) only between the two passes of a deferred build
    int m_lFrameCount = 0;
    QByteArray m_GifBytes;

    bool m_bDesignMode = false;
    bool m_bSecondPassPending = false;
    bool m_bInResize = false;
    bool m_bPressed = false;
    anigif::Picture m_mouseIcon;
    int m_nMousePointer = 0;

    int m_nRemoteTimeout = kDefaultRemoteTimeout;
    QNetworkAccessManager *m_net = nullptr;
    QPointer<QNetworkReply> m_remote;
};
