// Connects the table window's controls to the table input handlers.
#include "anigif/uc_ani_gif.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <utility>

namespace {

// Watches one widget's events; an event is taken from the widget only when onEvent says so.
class InputWatch : public QObject
{
public:
    InputWatch(QObject *watched, std::function<bool(QEvent *)> onEvent)
        : QObject(watched), onEvent_(std::move(onEvent))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return watched == parent() && onEvent_(event);
    }

private:
    std::function<bool(QEvent *)> onEvent_;
};

} // namespace

void MainForm::WireTableInput()
{
    connect(Pic1, &ImageControl::KeyDown, this, [this](int key, int shift) {
        // A key a control on the surface left unhandled (Esc or Alt in the chat box) comes up
        // to the surface; only the surface's own keys are its keys.
        const QWidget *focus = QApplication::focusWidget();
        if (focus && focus != Pic1 && Pic1->isAncestorOf(focus))
            return;
        Pic1_KeyDown(key, shift);
    });
    connect(Pic2, &ImageControl::KeyDown, this,
            [this](int key, int shift) { Pic2_KeyDown(key, shift); });
    // The chat box's own keys stay its own; F1 is taken here, so that the table surface beneath
    // does not see it as its away key too.
    new InputWatch(Chat, [this](QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        Chat_KeyDown(key->key(), int(key->modifiers()));
        return key->key() == Qt::Key_F1;
    });

    connect(Pic1, &ImageControl::MouseDown, this, &MainForm::Pic1_MouseDown);
    connect(Pic2, &ImageControl::MouseDown, this, &MainForm::Pic2_MouseDown);
    connect(bombPlayer, &ucAniGIF::MouseDown, this,
            [this](int button, int shift, float x, float y) {
                bombPlayer_MouseDown(button, shift, int(x), int(y));
            });
    for (int i = 0; i < int(cardImage0.size()); ++i) {
        connect(cardImage0[std::size_t(i)], &ImageControl::MouseDown, this,
                [this, i](int button, int shift, int x, int y) {
                    cardImage0_MouseDown(i, button, shift, x, y);
                });
    }

    for (int i = 0; i < int(AnNiu.size()); ++i)
        connect(AnNiu[std::size_t(i)], &ImageControl::Click, this, [this, i] { AnNiu_Click(i); });
    new InputWatch(Lbchat, [this](QEvent *event) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            Lbchat->rect().contains(mouse->position().toPoint()))
            Lbchat_Click();
        return false;
    });
    connect(imgword1, &ImageControl::Click, this, [this] { imgword1_Click(); });
    connect(imgword2, &ImageControl::Click, this, [this] { imgword2_Click(); });

    for (int i = 0; i < int(Tou.size()); ++i) {
        ImageControl *avatar = Tou[std::size_t(i)];
        avatar->setMouseTracking(true);
        connect(avatar, &ImageControl::MouseMove, this,
                [this, i](int button, int shift, int x, int y) {
                    Tou_MouseMove(i, button, shift, x, y);
                });
    }
    // The bars and the bare surface put the player card away.
    connect(imgDinglan, &ImageControl::MouseMove, this, [this] { imgDinglan_MouseMove(); });
    connect(imgDilan, &ImageControl::MouseMove, this, [this] { imgDinglan_MouseMove(); });
    connect(Pic1, &ImageControl::MouseMove, this, [this] { imgDinglan_MouseMove(); });
}
