// The title bar of the borderless table window: the close and minimise pictures with their
// normal, hover and pressed looks, the drag strip that moves the window, and the window's own
// background that restores the title-bar pictures.
#include "table/controls/image_control.h"
#include "table/dialogs/dialog_support.h"
#include "table/main_form.h"
#include "table/table_input.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <initializer_list>

namespace {

// The design's pictures of the window: the skin, the icon, the close and minimise looks
// (normal, hover, pressed) and the three table pictures kept for painting.
constexpr int kSkinPicture = 419;
constexpr int kIconPicture = 420;
constexpr int kClosePictures = 421;    // 421..423
constexpr int kMinimisePictures = 424; // 424..426
constexpr int kGreenTable = 403;
constexpr int kBlueTable = 404;
constexpr int kSmallTable = 405;

// The design's pictures are part of the window, as a designer's embedded pictures are: they
// are decoded from the built-in resources without being traced as run-time loads.
QPixmap DesignPicture(int id)
{
    QFile resource(QStringLiteral(":/pictures/%1.gif").arg(id));
    QImage image;
    if (!resource.open(QIODevice::ReadOnly) || !image.loadFromData(resource.readAll(), "GIF"))
        return {};
    return QPixmap::fromImage(image);
}

void LoadIfEmpty(QLabel *target, int id)
{
    if (target->pixmap().isNull())
        target->setPixmap(DesignPicture(id));
}

} // namespace

void MainForm::LoadDesignPictures()
{
    Skin->setPixmap(DesignPicture(kSkinPicture));
    if (const QPixmap icon = DesignPicture(kIconPicture); !icon.isNull())
        setWindowIcon(QIcon(icon));
    for (int i = 1; i <= 3; ++i) {
        ImgClose[std::size_t(i)]->setPixmap(DesignPicture(kClosePictures + i - 1));
        ImgMin[std::size_t(i)]->setPixmap(DesignPicture(kMinimisePictures + i - 1));
    }
    ImgClose[0]->setPixmap(ImgClose[1]->pixmap());
    ImgMin[0]->setPixmap(ImgMin[1]->pixmap());
    LoadIfEmpty(pic3, kGreenTable);
    LoadIfEmpty(pic4, kBlueTable);
    LoadIfEmpty(Pic2, kSmallTable);
    LoadIfEmpty(Pic1, kGreenTable);
}

void MainForm::WireChrome()
{
    setMouseTracking(true); // Form_MouseMove
    ImageControl *close = ImgClose[0];
    ImageControl *minimise = ImgMin[0];
    connect(close, &ImageControl::Click, this, [this] { ImgClose_Click(0); });
    connect(close, &ImageControl::MouseDown, this,
            [this](int button, int, int, int) { ImgClose_MouseDown(0, button); });
    connect(close, &ImageControl::MouseMove, this, [this] { ImgClose_MouseMove(0); });
    connect(close, &ImageControl::MouseUp, this,
            [this](int button, int, int, int) { ImgClose_MouseUp(0, button); });
    connect(minimise, &ImageControl::Click, this, [this] { ImgMin_Click(0); });
    connect(minimise, &ImageControl::MouseDown, this,
            [this](int button, int, int, int) { ImgMin_MouseDown(0, button); });
    connect(minimise, &ImageControl::MouseMove, this, [this] { ImgMin_MouseMove(0); });
    connect(minimise, &ImageControl::MouseUp, this,
            [this](int button, int, int, int) { ImgMin_MouseUp(0, button); });

    // The strip is a label: its events come through the window's filter. The caption above it
    // lets the mouse through, so the whole title text drags the window too.
    LbMove->setMouseTracking(true);
    LbMove->installEventFilter(this);
    lcaption->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MainForm::LowerSurface()
{
    Pic1->lower();
    // As the design stacks them: the icon, strip and caption under the surface (only the title
    // band shows them); the close and minimise pictures in front where DrawSkin put them.
    for (QWidget *control : std::initializer_list<QWidget *>{ImgIcon, LbMove, lcaption})
        control->stackUnder(Pic1);
    const bool framed = autoFillBackground(); // DrawSkin made the frame the background
    for (QWidget *control : std::initializer_list<QWidget *>{ImgClose[0], ImgMin[0]}) {
        if (framed)
            control->raise();
        else
            control->stackUnder(Pic1);
    }
}

// --- Close and minimise pictures ---

void MainForm::ImgClose_MouseMove(int index)
{
    if (index != 0 || !m_bCaptionRest)
        return;
    ImgClose[0]->setPixmap(ImgClose[2]->pixmap());
    m_bCaptionRest = false;
}

void MainForm::ImgClose_MouseDown(int index, int /*button*/)
{
    // Any button presses the picture in and lets it out again.
    if (index == 0)
        ImgClose[0]->setPixmap(ImgClose[3]->pixmap());
}

void MainForm::ImgClose_MouseUp(int index, int /*button*/)
{
    // Any button presses the picture in and lets it out again.
    if (index == 0)
        ImgClose[0]->setPixmap(ImgClose[2]->pixmap());
}

void MainForm::ImgClose_Click(int index)
{
    if (index == 0)
        ToggleExitConfirmation();
}

void MainForm::ImgMin_MouseMove(int index)
{
    if (index != 0 || !m_bCaptionRest)
        return;
    ImgMin[0]->setPixmap(ImgMin[2]->pixmap());
    m_bCaptionRest = false;
}

void MainForm::ImgMin_MouseDown(int index, int /*button*/)
{
    // Any button presses the picture in and lets it out again.
    if (index == 0)
        ImgMin[0]->setPixmap(ImgMin[3]->pixmap());
}

void MainForm::ImgMin_MouseUp(int index, int /*button*/)
{
    // Any button presses the picture in and lets it out again.
    if (index == 0)
        ImgMin[0]->setPixmap(ImgMin[2]->pixmap());
}

void MainForm::ImgMin_Click(int index)
{
    if (index == 0)
        showMinimized();
}

void MainForm::ToggleExitConfirmation()
{
    AnNiu_Click(kButtonExit);
}

// --- The drag strip and the window's background ---

void MainForm::LbMove_MouseMove()
{
    if (!m_bCaptionRest) {
        ImgClose[0]->setPixmap(ImgClose[1]->pixmap());
        ImgMin[0]->setPixmap(ImgMin[1]->pixmap());
        m_bCaptionRest = true;
    }
    LbMove->setCursor(Qt::ArrowCursor);
}

void MainForm::Form_MouseMove()
{
    if (m_bCaptionRest)
        return;
    ImgClose[0]->setPixmap(ImgClose[1]->pixmap());
    ImgMin[0]->setPixmap(ImgMin[1]->pixmap());
    m_bCaptionRest = true;
}

void MainForm::LbMove_MouseDown(int button)
{
    if (button != Qt::LeftButton)
        return;
    // The chat history and the phrase list stay where they were; the window leaves them.
    if (QWidget *talk = Talk.IfLoaded())
        talk->hide();
    if (QWidget *phrases = huifu.IfLoaded())
        phrases->hide();
    LbMove->setCursor(Qt::SizeAllCursor);
}

void MainForm::mouseMoveEvent(QMouseEvent *event)
{
    Form_MouseMove();
    QWidget::mouseMoveEvent(event);
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LbMove) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            drag_.Press(*this, *mouse);
            LbMove_MouseDown(int(mouse->button()));
            return true;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (!drag_.Move(*this, *mouse))
                LbMove_MouseMove();
            return true;
        }
        case QEvent::MouseButtonRelease:
            drag_.Release(*static_cast<QMouseEvent *>(event));
            return true;
        default:
            break;
        }
    }
    return HoverEventFilter(watched, event) || QWidget::eventFilter(watched, event);
}
