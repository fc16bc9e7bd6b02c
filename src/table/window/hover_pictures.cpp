// The hover pictures of the table window's buttons: a button shows its hover picture once the
// mouse is over it, and a move over the table surface, the bottom bar or the location strip
// gives every highlighted button its normal picture back. A move over a control is that
// control's: labels on the surface keep their moves from the surface.
#include "table/window/hover_pictures.h"

#include "state/data.h"
#include "table/controls/image_control.h"
#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/main_form.h"
#include "table/table_state.h"

#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QString>
#include <QWidget>

#include <cstddef>

namespace {

const QString kGif = QStringLiteral("GIF");

HoverPair Entries(const auto &table, int normal, int hover)
{
    return {PictureId(table, normal), PictureId(table, hover)};
}

void Show(int id, QLabel *button)
{
    LoadGifResource(id, kGif, button);
}

} // namespace

HoverPair AnNiuPictures(int index)
{
    if (index == 0 || index == 1)
        return Entries(g_ButtonRes, 2 * index, 2 * index + 1);
    if (index == 2)
        return g_juNum < 1 && g_bFirstStart ? Entries(g_ButtonRes, 4, 5)
                                            : Entries(g_ButtonRes, 6, 7);
    if (index >= 3 && index <= 8)
        return Entries(g_ButtonRes, 2 * index + 2, 2 * index + 3);
    return {};
}

HoverPair OperationPictures(int index)
{
    if (index >= 0 && index < 3)
        return Entries(g_OpRes, 3 * index, 3 * index + 1);
    if (index >= 3 && index <= 5)
        return Entries(g_OpRes, 2 * index + 3, 2 * index + 4);
    return {};
}

HoverPair JiaofenPictures(int index)
{
    if (index == 0)
        return {212, 213};
    if (index == 1)
        return {214, 215};
    return {};
}

HoverPair WordTabPictures(int tab)
{
    if (tab == 1)
        return {516, 518};
    if (tab == 2)
        return {517, 519};
    return {};
}

void MainForm::WireHoverPictures()
{
    // The mouse entering a button and moving over it are the same to the hover handlers.
    auto hover = [this](ImageControl *button, auto handler) {
        connect(button, &ImageControl::MouseEnter, this, handler);
        connect(button, &ImageControl::MouseMove, this, handler);
    };
    for (int i = 0; i < int(AnNiu.size()); ++i)
        hover(AnNiu[std::size_t(i)], [this, i] { AnNiu_MouseMove(i); });
    for (int i = 0; i < int(Operation.size()); ++i)
        hover(Operation[std::size_t(i)], [this, i] { Operation_MouseMove(i); });
    for (int i = 0; i < int(btnJiaofen.size()); ++i)
        hover(btnJiaofen[std::size_t(i)], [this, i] { btnJiaofen_MouseMove(i); });
    hover(imgword1, [this] { imgword1_MouseMove(); });
    hover(imgword2, [this] { imgword2_MouseMove(); });

    connect(Pic1, &ImageControl::MouseMove, this, [this] { Pic1_MouseMove(); });
    connect(imgDilan, &ImageControl::MouseMove, this, [this] { imgDilan_MouseMove(); });
    connect(imgLocation, &ImageControl::MouseMove, this, [this] { imgLocation_MouseMove(); });
    connect(Imgwealth, &ImageControl::MouseMove, this, [this] { Imgwealth_MouseMove(); });
    lbwealth->setMouseTracking(true);
    lbwealth->installEventFilter(this);

    // Qt hands a move that a control does not take to its parent; on the table every control
    // keeps its own moves, so only the bare surface restores the pictures.
    for (QObject *child : Pic1->children()) {
        if (auto *control = qobject_cast<QWidget *>(child))
            control->setAttribute(Qt::WA_NoMousePropagation);
    }
}

bool MainForm::HoverEventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbwealth && event->type() == QEvent::MouseMove)
        lbwealth_MouseMove();
    return false;
}

void MainForm::AnNiu_MouseMove(int index)
{
    if (index < 0 || index >= int(AnNiu.size()) || g_AnNiuHover[std::size_t(index)])
        return;
    g_AnNiuHover[std::size_t(index)] = true;
    Show(AnNiuPictures(index).hover, AnNiu[std::size_t(index)]);
}

void MainForm::Operation_MouseMove(int index)
{
    if (index < 0 || index >= int(Operation.size()) || g_OpHover[std::size_t(index)])
        return;
    g_OpHover[std::size_t(index)] = true;
    Show(OperationPictures(index).hover, Operation[std::size_t(index)]);
}

void MainForm::btnJiaofen_MouseMove(int index)
{
    if (index < 0 || index >= int(btnJiaofen.size()) || g_JiaofenHover[std::size_t(index)])
        return;
    g_JiaofenHover[std::size_t(index)] = true;
    Show(JiaofenPictures(index).hover, btnJiaofen[std::size_t(index)]);
}

void MainForm::imgword1_MouseMove()
{
    if (g_bWord1Hover)
        return;
    g_bWord1Hover = true;
    Show(WordTabPictures(1).hover, imgword1);
}

void MainForm::imgword2_MouseMove()
{
    if (g_bWord2Hover)
        return;
    g_bWord2Hover = true;
    Show(WordTabPictures(2).hover, imgword2);
}

namespace {

// The bottom bar's and play buttons' normal pictures back, for those that show their hover.
void RestoreBarButtons(MainForm &form)
{
    for (int i = 0; i < int(form.AnNiu.size()); ++i) {
        if (g_AnNiuHover[std::size_t(i)]) {
            g_AnNiuHover[std::size_t(i)] = false;
            Show(AnNiuPictures(i).normal, form.AnNiu[std::size_t(i)]);
        }
    }
    for (int i = 0; i < int(form.Operation.size()); ++i) {
        if (!g_OpHover[std::size_t(i)])
            continue;
        g_OpHover[std::size_t(i)] = false;
        // A button disabled while highlighted keeps the disabled look it was given.
        ImageControl *button = form.Operation[std::size_t(i)];
        if (button->isEnabled())
            Show(OperationPictures(i).normal, button);
    }
}

} // namespace

void MainForm::Pic1_MouseMove()
{
    RestoreBarButtons(*this);
    for (int i = 0; i < int(btnJiaofen.size()); ++i) {
        if (g_JiaofenHover[std::size_t(i)]) {
            g_JiaofenHover[std::size_t(i)] = false;
            Show(JiaofenPictures(i).normal, btnJiaofen[std::size_t(i)]);
        }
    }
}

void MainForm::imgDilan_MouseMove()
{
    RestoreBarButtons(*this);
}

void MainForm::imgLocation_MouseMove()
{
    if (g_bWord1Hover) {
        g_bWord1Hover = false;
        Show(WordTabPictures(1).normal, imgword1);
    }
    if (g_bWord2Hover) {
        g_bWord2Hover = false;
        Show(WordTabPictures(2).normal, imgword2);
    }
}

void MainForm::Imgwealth_MouseMove()
{
    if (isWealthMutiple == 0)
        return;
    const QString tip = QStringLiteral("财富加倍 ×") + lbwealth->text();
    Imgwealth->setToolTip(tip);
    lbwealth->setToolTip(tip);
}

void MainForm::lbwealth_MouseMove()
{
    Imgwealth_MouseMove();
}
