#pragma once
// The speech bubbles of the stock phrases: one small window per screen position, shaped like its
// bubble picture, kept above other windows, shown without taking the focus, fading in, holding
// and fading out. A bubble window is captioned "speakbox" and tagged (property "Tag") with its
// position's digit followed by "speak"; the table window's reset, minimise and unload find and
// unload them by those marks, and the next phrase of that position creates its window anew.
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class SpeakBoxForm : public QWidget
{
    Q_OBJECT

public:
    // The fade's tick: the design counts ticks of the Windows timer, which runs at about 16 ms.
    static constexpr int kTickMs = 16;
    // The values the chat handler shows a phrase with: the fade-in peak, the steps per tick of
    // the fade-in and the fade-out, and how far the counter runs past the peak before fading out.
    static constexpr int kPerc = 210;
    static constexpr int kFadeIn = 8;
    static constexpr int kFadeOut = 4;
    static constexpr int kShowTime = 2000;

    explicit SpeakBoxForm(QWidget *owner);

    // Places the window by seat (0..3; others leave it where it is), shows the phrase and
    // restarts the fade from its start.
    void showMe(int seat, const QString &phrase, int perc, int fadeIn, int fadeOut, int showTime);
    // One tick of the fade clock.
    void tmrFadeIn_Timer();

    // The alpha last applied, 0..255.
    int Alpha() const { return alpha_; }
    QString Tag() const { return property("Tag").toString(); }
    const QImage &Picture() const { return picture_; }
    void SetPicture(const QImage &picture);

    QLabel *labPhrase = nullptr;
    QTimer *tmrFadeIn = nullptr;

    // The fade state.
    int level = 0;
    int perc = 0;
    int fadeIn = 0;
    int fadeOut = 0;
    int showTime = 0;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend void SetWindowAlpha(QWidget *window, int alpha);
    QImage picture_;
    int alpha_ = 255;
};

// The body of a position's bubble (its rounded rectangle, without the tail) in the window.
QRect SpeakBoxBody(int seat);

// The bubble picture of a screen position (174 x 92, 198 x 92, 208 x 104, 208 x 104) on a key
// colour that its top left pixel carries.
QImage SpeakBoxPicture(int seat);

// The region of the pixels whose colour differs from transColor, built row by row from runs.
// A transColor below 1 is taken from the pixel (0, 0) and handed back.
QRegion RegionOutsideColour(const QImage &picture, std::int64_t &transColor);

// Sets frm up as the bubble of seat: tag, picture, size and shape (hidden). False when a bubble
// window of that position exists already (one being unloaded does not count); frm is then left
// untouched.
bool CreateSpeakBox(SpeakBoxForm &frm, int seat, std::int64_t &transColor);

// Makes sure the bubble window of seat (0..3) exists: a new one is created, parked just off the
// screen on the seat's side, made topmost and shown without taking the focus. Nothing while the
// table window is minimised or without the table window.
void ShowSpeakBox(int seat);

// The first open bubble window of seat, or null. A window being unloaded is no longer found.
SpeakBoxForm *FindSpeakBox(int seat);

// The chat handler's road for a stock phrase: the bubble of seat made sure of, shown and started
// with the phrase at the standard fade values.
void SayInSpeakBox(int seat, const QString &phrase);

// Hides a bubble window and deletes it once control is back in the event loop. From now on the
// lookups above pass it by: a phrase said before the deletion gets a window of its own instead of
// going down with this one.
void UnloadSpeakBox(QWidget *window);

// alpha 0..255 becomes the window's opacity; a value outside that range changes nothing.
void SetWindowAlpha(QWidget *window, int alpha);

// Keeps the window above other windows (or not), without moving it.
void SetTopmost(QWidget *window, bool onTop);
