#include "table/display/speak_box.h"

#include "table/controls/scale.h"
#include "table/main_form.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

#include <array>
#include <cstddef>
#include <memory>

namespace {

constexpr QRgb kKeyColour = qRgb(255, 0, 255);
constexpr QRgb kBubbleFill = qRgb(255, 250, 222);
constexpr QRgb kBubbleEdge = qRgb(120, 78, 30);
constexpr QRgb kPhraseColour = qRgb(60, 36, 10);

// Design twips on the screen to pixels (15 twips a pixel at 96 dpi).
constexpr int Px(int twips)
{
    return twips / 15;
}

struct BubbleShape
{
    QSize size;
    QRect body;
    std::array<QPoint, 3> tail; // two points on the body's edge and the tip
    QPoint label;               // the phrase's top left in the window
};

// The tail points at the seat's avatar: down for the local seat, left, up and right for the
// others.
const std::array<BubbleShape, 4> kShapes{{
    {{174, 92}, {1, 1, 171, 70}, {{{30, 70}, {62, 70}, {18, 90}}}, {Px(260), Px(180)}},
    {{198, 92}, {24, 1, 172, 89}, {{{24, 28}, {24, 58}, {1, 74}}}, {Px(570), Px(350)}},
    {{208, 104}, {1, 26, 205, 76}, {{{44, 26}, {78, 26}, {26, 1}}}, {Px(450), Px(620)}},
    {{208, 104}, {1, 1, 180, 101}, {{{180, 32}, {180, 62}, {206, 78}}}, {Px(270), Px(470)}},
}};

// The phrase keeps clear of the body's rounded edge by this much: enough for the edge, and
// little enough that a phrase of 100 characters fits the local seat's bubble at the smallest size.
constexpr int kPhraseMargin = 4;
// A phrase too long for its bubble at the design's 10 points is drawn smaller, down to this.
constexpr double kPhraseMinPoints = 7.0;

// Where the phrase is drawn: from the label's place in the design to the body's inner edge, so
// that no line of it lies outside the bubble's shape.
QRect PhraseArea(const BubbleShape &shape)
{
    const QRect inner =
        shape.body.adjusted(kPhraseMargin, kPhraseMargin, -kPhraseMargin, -kPhraseMargin);
    return QRect(shape.label, inner.bottomRight()).intersected(inner);
}

// Whether the label's text, laid out as the label draws it (its font's metrics, wrapped at its
// width), needs no more than the label's width and height. A word wider than the label is not
// broken by the wrap, so the width counts as well.
bool PhraseFits(const QLabel *label)
{
    const QRect area = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, area.width(), 16 * area.height() + 1000),
                          int(label->alignment()) | Qt::TextWordWrap, label->text());
    return needed.width() <= area.width() && needed.height() <= area.height();
}

// The largest size from the design's 10 points down that shows the whole phrase in the label.
void FitPhrase(QLabel *label)
{
    QFont font = label->font();
    for (double points = 10.0;; points -= 0.5) {
        font.setPointSizeF(points);
        label->setFont(font);
        if (points <= kPhraseMinPoints || PhraseFits(label))
            break;
    }
}

QString TagOf(int seat)
{
    return QString::number(seat) + QStringLiteral("speak");
}

// Set on a bubble window whose deletion waits for the event loop.
constexpr char kUnloading[] = "speakBoxUnloading";

bool BeingUnloaded(const QWidget *window)
{
    return window->property(kUnloading).toBool();
}

} // namespace

SpeakBoxForm::SpeakBoxForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("frmSpeakBox"));
    setWindowTitle(QStringLiteral("speakbox"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    labPhrase = new QLabel(this);
    labPhrase->setObjectName(QStringLiteral("labPhrase"));
    labPhrase->setTextFormat(Qt::PlainText);
    labPhrase->setWordWrap(true);
    labPhrase->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labPhrase->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = labPhrase->palette();
    palette.setColor(QPalette::WindowText, QColor(kPhraseColour));
    labPhrase->setPalette(palette);
    QFont font = labPhrase->font();
    font.setPointSize(10);
    labPhrase->setFont(font);
    tmrFadeIn = new QTimer(this);
    tmrFadeIn->setObjectName(QStringLiteral("tmrFadeIn"));
    tmrFadeIn->setInterval(kTickMs);
    connect(tmrFadeIn, &QTimer::timeout, this, &SpeakBoxForm::tmrFadeIn_Timer);
}

void SpeakBoxForm::SetPicture(const QImage &picture)
{
    picture_ = picture;
    update();
}

void SpeakBoxForm::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
}

void SpeakBoxForm::showMe(int seat, const QString &phrase, int newPerc, int newFadeIn,
                          int newFadeOut, int newShowTime)
{
    if (const MainForm *table = g_MainForm; table && seat >= 0 && seat <= 3) {
        static constexpr std::array<QPoint, 4> kPlace{
            {{1500, 8550}, {1050, 3000}, {6150, 1050}, {11400, 3000}}};
        const QPoint at = kPlace[std::size_t(seat)];
        move(table->x() + int(Px(at.x()) * g_sngScaleX),
             table->y() + int(Px(at.y()) * g_sngScaleY));
    }
    perc = newPerc;
    fadeIn = newFadeIn;
    fadeOut = newFadeOut;
    showTime = newShowTime;
    labPhrase->setText(phrase);
    FitPhrase(labPhrase);
    tmrFadeIn->start();
    level = 0;
}

void SpeakBoxForm::tmrFadeIn_Timer()
{
    level += fadeIn;
    if (level < perc)
        SetWindowAlpha(this, level);
    if (level > perc + showTime) {
        perc -= fadeOut;
        SetWindowAlpha(this, perc);
        if (perc <= 1) {
            tmrFadeIn->stop();
            labPhrase->clear();
            move(-2 * width(), y());
            // A window manager keeps part of a window on the screen wherever it is moved.
            hide();
        }
    }
}

QRect SpeakBoxBody(int seat)
{
    return kShapes[std::size_t(seat & 3)].body;
}

QImage SpeakBoxPicture(int seat)
{
    const BubbleShape &shape = kShapes[std::size_t(seat & 3)];
    QImage picture(shape.size, QImage::Format_RGB32);
    picture.fill(kKeyColour);
    QPainter painter(&picture);
    // No antialiasing: every pixel is either the key colour or the bubble's, so the shape cut
    // from the picture has no fringe.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(kBubbleEdge), 1));
    painter.setBrush(QColor(kBubbleFill));
    painter.drawRoundedRect(shape.body, 14, 14);
    painter.drawPolygon(QPolygon({shape.tail[0], shape.tail[1], shape.tail[2]}));
    // Cover the body's edge where the tail joins it.
    painter.setPen(QColor(kBubbleFill));
    painter.drawLine(shape.tail[0], shape.tail[1]);
    return picture;
}

QRegion RegionOutsideColour(const QImage &picture, std::int64_t &transColor)
{
    QRegion region;
    if (picture.isNull())
        return region;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (transColor < 1)
        transColor = std::int64_t(image.pixel(0, 0) & 0xFFFFFFu);
    const auto key = QRgb(transColor) & 0xFFFFFFu;
    const int cols = image.width() - 1;
    const int rows = image.height() - 1;
    for (int y = 0; y <= rows; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int runStart = -1;
        for (int x = 0; x <= cols; ++x) {
            const bool isKey = (line[x] & 0xFFFFFFu) == key;
            if (!isKey && runStart < 0)
                runStart = x;
            if (runStart >= 0 && isKey) {
                region += QRect(runStart, y, x - runStart, 1);
                runStart = -1;
            } else if (runStart >= 0 && x == cols) {
                region += QRect(runStart, y, cols + 1 - runStart, 1);
            }
        }
    }
    return region;
}

SpeakBoxForm *FindSpeakBox(int seat)
{
    const QString tag = TagOf(seat);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<SpeakBoxForm *>(w);
            box && box->Tag() == tag && !BeingUnloaded(box))
            return box;
    }
    return nullptr;
}

bool CreateSpeakBox(SpeakBoxForm &frm, int seat, std::int64_t &transColor)
{
    const QString tag = TagOf(seat);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->property("Tag").toString() == tag && !BeingUnloaded(w))
            return false;
    }
    frm.setProperty("Tag", tag);
    const QImage picture = SpeakBoxPicture(seat);
    frm.SetPicture(picture);
    frm.hide();
    frm.setFixedSize(picture.size());
    frm.setMask(RegionOutsideColour(picture, transColor));
    return true;
}

void ShowSpeakBox(int seat)
{
    MainForm *table = g_MainForm;
    // A minimised table shows no bubbles: its minimise has just unloaded them.
    if (!table || table->isMinimized() || seat < 0 || seat > 3)
        return;
    SpeakBoxForm *box = FindSpeakBox(seat);
    if (!box) {
        auto fresh = std::make_unique<SpeakBoxForm>(table);
        std::int64_t transColor = 0;
        if (!CreateSpeakBox(*fresh, seat, transColor))
            return;            // another window holds this position's tag
        box = fresh.release(); // owned by the table window from here on
        box->labPhrase->setText(QStringLiteral("  "));
        box->labPhrase->setGeometry(PhraseArea(kShapes[std::size_t(seat)]));
        const QPoint parked =
            seat <= 1
                ? QPoint(-box->width(), table->y() + int(Px(seat == 0 ? 8550 : 3000) * g_sngScaleY))
                : QPoint(table->x() + int(Px(seat == 2 ? 6150 : 11400) * g_sngScaleX),
                         -box->height());
        box->move(parked);
        SetWindowAlpha(box, 0); // unseen until its fade starts, not a flash of the opaque window
        SetTopmost(box, true);
        box->show();
        box->tmrFadeIn->start();
    }
}

void SayInSpeakBox(int seat, const QString &phrase)
{
    ShowSpeakBox(seat);
    if (SpeakBoxForm *box = FindSpeakBox(seat)) {
        // Placed before it is shown, so a bubble that was parked never shows where it was.
        box->showMe(seat, phrase, SpeakBoxForm::kPerc, SpeakBoxForm::kFadeIn,
                    SpeakBoxForm::kFadeOut, SpeakBoxForm::kShowTime);
        box->show();
    }
}

void UnloadSpeakBox(QWidget *window)
{
    if (!window)
        return;
    window->setProperty(kUnloading, true);
    window->hide();
    window->deleteLater();
}

void SetWindowAlpha(QWidget *window, int alpha)
{
    if (!window || alpha < 0 || alpha > 255)
        return;
    window->setWindowOpacity(alpha / 255.0);
    if (auto *box = qobject_cast<SpeakBoxForm *>(window))
        box->alpha_ = alpha;
}

void SetTopmost(QWidget *window, bool onTop)
{
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool visible = window->isVisible();
    const QPoint at = window->pos();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->move(at);
    if (visible)
        window->show();
}
