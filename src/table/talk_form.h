#pragma once
// The chat history window: one display line of chat per entry of Text1.
#include <QLabel>
#include <QListWidget>
#include <QWidget>

class TalkForm : public QWidget
{
    Q_OBJECT

public:
    explicit TalkForm(QWidget *owner);
    void Form_Load();

    QListWidget *Text1 = nullptr;
    QLabel *Label1 = nullptr; // the close caption
};
