#pragma once
// The stock phrase window: two lists of ready-made phrases read once from "chat.ini" beside the
// program. A double click on a phrase asks the game to say it (PhraseChosen); the window itself
// sends nothing.
#include "table/controls/image_control.h"

#include <QListWidget>
#include <QString>
#include <QWidget>

class HuifuForm : public QWidget
{
    Q_OBJECT

public:
    explicit HuifuForm(QWidget *owner);

    // Fills both lists from the phrase file; without the file they stay empty.
    void Form_Load();
    void Label1_Click();
    void List1_DblClick();
    void List2_DblClick();

    // The phrase of list (1 or 2) at its 1-based number; empty for any other list or number.
    QString Phrase(int list, int number) const;

    // The tab of list (1 or 2) was clicked: opens the window on that list, switches lists, or
    // hides the window when that list is already on show.
    void OpenTab(int list);
    // The list on show, 1 or 2.
    int ShownList() const { return List2->isHidden() ? 1 : 2; }

    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    ImageControl *Label1 = nullptr; // the close mark

signals:
    // list 1 or 2, number the phrase's 1-based place in it (1..255), phrase its text.
    void PhraseChosen(int list, int number, const QString &phrase);

private:
    void ListDblClick(QListWidget *list, int listNumber);
    void PlaceOverTable();
};
