#pragma once
// The illegal-play notice: the raised cards are no legal play or do not beat the play to beat.
// Loaded on its first showing, then only shown and hidden; a click on it hides it.
#include "table/controls/image_control.h"

#include <QLabel>
#include <QWidget>

class ChuPaiForm : public QWidget
{
    Q_OBJECT

public:
    explicit ChuPaiForm(QWidget *owner);

    // Shows the notice topmost, centred over the table window where it stands now.
    void Form_Load();
    void Label1_Click();

    QLabel *Label2 = nullptr;       // the notice text
    ImageControl *Label1 = nullptr; // covers the notice; a click closes it
};
