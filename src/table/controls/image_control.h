#pragma once
// The picture control of the table window and its dialogs: an image or picture box that shows
// one picture, with click, double-click, mouse and key events for its handlers and enter/leave
// hooks for the hover pictures. LoadGifResource (table/controls/picture_loader.h) fills it like any
// QLabel; it never interprets text.
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QString>

class ImageControl : public QLabel
{
    Q_OBJECT

public:
    explicit ImageControl(QWidget *parent = nullptr, const QString &name = {});

    // Stretch on: the picture is scaled to the control's size. Off: the picture is shown at
    // its own size from the top-left corner (call AdjustToPicture to give the control its size).
    void SetStretch(bool on);
    bool Stretch() const { return hasScaledContents(); }
    void AdjustToPicture();

    // Shows no picture.
    void ClearPicture();

signals:
    // Buttons: Qt::MouseButton values; shift: Qt::KeyboardModifiers bits. Positions in pixels
    // of the control.
    void Click();
    void DblClick();
    void MouseDown(int button, int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);
    void MouseMove(int button, int shift, int x, int y);
    void MouseEnter();
    void MouseLeave();
    // Qt key codes with the modifiers of the press.
    void KeyDown(int key, int shift);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool pressedInside_ = false;
};
