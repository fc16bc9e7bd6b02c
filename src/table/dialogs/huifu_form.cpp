/*
 * The stock-phrase window: two lists filled from the phrase file at load, shown one at a time in
 * the same place. OpenTab opens, switches or closes a tab. Double-clicking a phrase hides the
 * window and emits PhraseChosen with its list and 1-based number. Phrase looks a phrase up by
 * those same numbers.
 */
#include "table/dialogs/huifu_form.h"

#include "table/controls/scale.h"
#include "table/dialogs/dialog_scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/main_form.h"
#include "table/text/stock_phrases.h"

#include <QRect>

#include <vector>

namespace {

QListWidget *NewPhraseList(QWidget *parent, const QString &name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    // Both lists take the same rectangle; which one is visible decides the tab.
    list->setGeometry(DialogRect(4, 22, 232, 174));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void Fill(QListWidget *list, const std::vector<QString> &phrases)
{
    // Items show their text as given: QListWidgetItem never interprets markup.
    for (const QString &phrase : phrases)
        list->addItem(phrase);
}

} // namespace

HuifuForm::HuifuForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("huifu"));
    MakeDialogWindow(this, QStringLiteral("常用语"));
    // Scaled on the small table, where at its design size it would cover the player's name and
    // the message strip.
    ScaleDialogFont(this);
    resize(DialogX(240), DialogY(200));
    Label1 = new ImageControl(this, QStringLiteral("huifu.Label1"));
    Label1->setText(QStringLiteral("关闭"));
    Label1->setGeometry(DialogRect(200, 2, 36, 18));
    connect(Label1, &ImageControl::Click, this, &HuifuForm::Label1_Click);
    List1 = NewPhraseList(this, QStringLiteral("huifu.List1"));
    List2 = NewPhraseList(this, QStringLiteral("huifu.List2"));
    // List 1 is the tab shown first.
    List2->hide();
    connect(List1, &QListWidget::itemDoubleClicked, this, &HuifuForm::List1_DblClick);
    connect(List2, &QListWidget::itemDoubleClicked, this, &HuifuForm::List2_DblClick);
}

void HuifuForm::Form_Load()
{
    // The file is read on every load, and its first two lists fill the two tabs in order.
    const StockPhraseLists phrases = ReadStockPhrases(StockPhraseFilePath());
    Fill(List1, phrases.lists[0]);
    Fill(List2, phrases.lists[1]);
}

void HuifuForm::Label1_Click()
{
    hide();
}

void HuifuForm::List1_DblClick()
{
    ListDblClick(List1, 1);
}

void HuifuForm::List2_DblClick()
{
    ListDblClick(List2, 2);
}

void HuifuForm::ListDblClick(QListWidget *list, int listNumber)
{
    const int index = list->currentRow();
    // An empty list, or none of its phrases selected, says nothing and keeps the window open.
    if (list->count() == 0 || index < 0 || index >= list->count())
        return;
    const QString phrase = list->item(index)->text();
    // Hidden before the signal, so a handler that reopens the window finds it closed.
    hide();
    // Row 0 goes out as number 1, matching Phrase.
    emit PhraseChosen(listNumber, index + 1, phrase);
}

QString HuifuForm::Phrase(int list, int number) const
{
    // Any list other than 1 or 2, or a number outside 1..count, gives an empty text.
    const QListWidget *l = list == 1 ? List1 : list == 2 ? List2 : nullptr;
    if (!l || number < 1 || number > l->count())
        return {};
    return l->item(number - 1)->text();
}

void HuifuForm::OpenTab(int list)
{
    QListWidget *mine = list == 2 ? List2 : List1;
    QListWidget *other = list == 2 ? List1 : List2;
    // The talk window is hidden only when it is loaded; it is never loaded from here.
    if (const MainForm *table = g_MainForm; table && table->Talk.IfLoaded())
        table->Talk.IfLoaded()->hide();
    // A second press of the tab that is showing closes the window; pressing the other tab swaps
    // the lists without moving the window.
    if (isVisible() && ShownList() == list) {
        hide();
        return;
    }
    if (!isVisible()) {
        show();
        MakeTopmost(this);
        // Placed only when it was hidden, so switching tabs keeps the window where it is.
        PlaceOverTable();
    }
    mine->show();
    other->hide();
}

void HuifuForm::PlaceOverTable()
{
    const MainForm *table = g_MainForm;
    if (!table || !table->Pic1)
        return;
    const QRect t = table->geometry();
    const QRect p = table->Pic1->geometry();
    // Full scale: offset from Pic1's corner by 30% of its width and 66% of its height. With the
    // table at 0,0 and Pic1 at 100,600 sized 200x100, that is 160,666.
    if (g_sngScaleX >= 1.0f) {
        move(int(t.left() + p.left() + p.width() * 0.3),
             int(t.top() + p.top() + p.height() * 0.66));
    } else {
        // Small table: the offsets come from the table's size instead, 22% of its width and 60% of
        // its height.
        move(int(t.left() + p.left() + t.width() * 0.22),
             int(t.top() + p.top() + t.height() * 0.6));
    }
}
