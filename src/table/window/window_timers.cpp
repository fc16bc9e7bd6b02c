// The table window's four form timers: the clock or alarm load just after it was asked for, the
// deal's flying card, the end of the last-trick view and the end of the chat rate limit. The
// other parts arm them; a timer armed again before it fired starts its interval afresh.
#include "platform/web_pane.h"
#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/display/last_trick_view.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QByteArray>
#include <QFile>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>

namespace {

constexpr int kTurnClock = 276;
constexpr int kAlarmLight = 277;
// The flying card's step per tick, in pixels of the surface, at every scale.
constexpr int kCardStep = 75;
constexpr int kCardPictures = 17;

QByteArray GifResourceBytes(int id)
{
    QFile resource(QStringLiteral(":/pictures/%1.gif").arg(id));
    return resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
}

} // namespace

void MainForm::WireWindowTimers()
{
    connect(trmForUc, &QTimer::timeout, this, &MainForm::trmForUc_Timer);
    connect(trmMovePai, &QTimer::timeout, this, &MainForm::trmMovePai_Timer);
    connect(Timerformer, &QTimer::timeout, this, &MainForm::Timerformer_Timer);
    connect(TimerChat, &QTimer::timeout, this, &MainForm::TimerChat_Timer);

    connect(WebBrowser1, &platform::WebPane::DocumentComplete, this,
            &MainForm::WebBrowser1_DocumentComplete);
    connect(WebBrowser1, &platform::WebPane::NavigateError, this,
            &MainForm::WebBrowser1_NavigateError);
    connect(WebBrowser1, &platform::WebPane::DownloadComplete, this,
            &MainForm::WebBrowser1_DownloadComplete);
    connect(WebBrowser2, &platform::WebPane::NavigateError, this,
            &MainForm::WebBrowser2_NavigateError);
    connect(WebBrowser2, &platform::WebPane::DownloadComplete, this,
            &MainForm::WebBrowser2_DownloadComplete);
}

ImageControl *MainForm::CardPicture(int p, int index) const
{
    const std::array<const std::array<ImageControl *, 17> *, 4> arrays{&cardImage0, &cardImage1,
                                                                       &cardImage2, &cardImage3};
    if (p < 0 || p > 3 || index < 0 || index >= kCardPictures)
        return nullptr;
    return (*arrays[p])[index];
}

QWidget *MainForm::FlyingCard() const
{
    return imgCardMove;
}

void MainForm::trmForUc_Timer()
{
    trmForUc->stop();
    if (g_bAlarmGif) {
        const QByteArray bytes = GifResourceBytes(kAlarmLight);
        ucAlarm->show();
        ucAlarm->LoadAnimatedGIF_Array(bytes);
        ucAlarm->raise();
        g_bAlarmGif = false;
        return;
    }
    const QByteArray bytes = GifResourceBytes(kTurnClock);
    ucTimeFrame->show();
    ucTimeFrame->LoadAnimatedGIF_Array(bytes);
    ucTimeFrame->raise();
    Number->raise(); // the seconds stand on the clock
}

void MainForm::trmMovePai_Timer()
{
    QWidget *card = FlyingCard();
    if (!card)
        return;
    QPoint at = card->pos();
    if (g_bMoveUp)
        at.ry() -= kCardStep;
    if (g_bMoveDown)
        at.ry() += kCardStep;
    if (g_bMoveLeft)
        at.rx() -= kCardStep;
    if (g_bMoveRight)
        at.rx() += kCardStep;
    card->move(at);
}

void MainForm::Timerformer_Timer()
{
    EndLastTrickView(*this);
}

void MainForm::TimerChat_Timer()
{
    TimerChat->stop();
    g_bChatAllowed = true;
}
