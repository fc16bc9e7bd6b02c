#include "table/score/hero_form.h"

#include "table/dialogs/dialog_support.h"
#include "table/main_form.h"
#include "table/score/score_record.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
constexpr int kColumnLeft = 70;
constexpr int kColumnWidth = 90;

// The list's selected line, or -1. The current line is the selected one (single selection), and
// it is already set when the list reports the change.
int SelectedGameLine(const QListWidget *list)
{
    return list->currentRow();
}

QListWidget *NewGameList(QWidget *parent, const QString &name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    // The scroll bar counts lines, so a list's top line can be given to the others.
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}
} // namespace

HeroForm::HeroForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Hero"));
    MakeDialogWindow(this, QStringLiteral("英雄榜"));
    resize(440, 346);
    QLabel *title = NewPlainLabel(this, QStringLiteral("Hero.Caption"), windowTitle());
    title->setGeometry(10, 4, 200, 20);
    Label1 = NewPlainLabel(this, QStringLiteral("Label1"), QStringLiteral("局 数"));
    Label1->setGeometry(10, 116, 55, 20);
    Num = NewGameList(this, QStringLiteral("Num"));
    Num->setGeometry(10, 138, 55, 160);
    // The game numbers are padded for a fixed-width font; the padding needs no scroll bar.
    Num->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Num->setTextElideMode(Qt::ElideNone);
    Label2 = NewPlainLabel(this, QStringLiteral("Label2"), QStringLiteral("输赢总分："));
    Label2->setGeometry(10, 306, 60, 20);
    for (int p = 0; p < 4; ++p) {
        const int left = kColumnLeft + p * kColumnWidth;
        Tou[p] = new ImageControl(this, QStringLiteral("Hero.Tou(%1)").arg(p));
        Tou[p]->SetStretch(true);
        Tou[p]->setGeometry(left + 10, 26, 70, 62);
        ID[p] = NewPlainLabel(this, QStringLiteral("Hero.ID(%1)").arg(p),
                              QStringLiteral("玩家%1").arg(p));
        ID[p]->setGeometry(left, 92, kColumnWidth - 4, 20);
        Grade[p] = NewGameList(this, QStringLiteral("Hero.Grade(%1)").arg(p));
        Grade[p]->setGeometry(left, 138, kColumnWidth - 4, 160);
        sunScore[p] = NewPlainLabel(this, QStringLiteral("Hero.sunScore(%1)").arg(p));
        sunScore[p]->setGeometry(left, 306, kColumnWidth - 4, 20);
    }
    for (int i = 0; i < 2; ++i) {
        Image1[i] = new ImageControl(this, QStringLiteral("Hero.Image1(%1)").arg(i));
        Image1[i]->setText(QStringLiteral("关闭"));
        Image1[i]->setGeometry(width() - 40, 4, 36, 18);
        Image1[i]->setVisible(i == 0);
        connect(Image1[i], &ImageControl::Click, this, &QWidget::hide);
    }

    // A list's click comes with every mouse click on a line, the line already selected
    // included (the others may have been scrolled away from it since), and with every change of
    // its line from the keyboard.
    connect(Num, &QListWidget::currentRowChanged, this, [this] {
        if (!following_)
            Num_Click();
    });
    connect(Num, &QListWidget::clicked, this, [this] { Num_Click(); });
    Num->viewport()->installEventFilter(this);
    for (int p = 0; p < 4; ++p) {
        connect(Grade[p], &QListWidget::currentRowChanged, this, [this, p] {
            if (!following_)
                Grade_Click(p);
        });
        connect(Grade[p], &QListWidget::clicked, this, [this, p] { Grade_Click(p); });
        Grade[p]->viewport()->installEventFilter(this);
    }
}

void HeroForm::Form_Load()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    CenterOverTable(this);
    for (QListWidget *list : Grade) {
        if (list->count() > 0)
            list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::PositionAtTop);
    }
}

void HeroForm::Follow(const QListWidget *leader, const std::vector<QListWidget *> &followers)
{
    const int line = SelectedGameLine(leader);
    const int top = leader->verticalScrollBar()->value();
    following_ = true;
    for (QListWidget *list : followers) {
        if (line >= 0 && line < list->count())
            list->setCurrentRow(line);
        else
            list->clearSelection();
        list->verticalScrollBar()->setValue(top);
    }
    following_ = false;
}

void HeroForm::Num_Click()
{
    Follow(Num, {Grade.begin(), Grade.end()});
}

void HeroForm::Grade_Click(int index)
{
    if (index < 0 || index >= int(Grade.size()))
        return;
    std::vector<QListWidget *> followers{Num};
    for (int i = 0; i < int(Grade.size()); ++i)
        if (i != index)
            followers.push_back(Grade[std::size_t(i)]);
    Follow(Grade[std::size_t(index)], followers);
}

void HeroForm::OpenGame(const QListWidget *list)
{
    MainForm *table = g_MainForm;
    if (!table)
        return;
    LoadScoreRecord(std::int16_t(SelectedGameLine(list) + 1), *table->Score);
    table->Score->show();
    table->Score->raise();
}

void HeroForm::Num_DblClick()
{
    OpenGame(Num);
}

void HeroForm::Grade_DblClick(int index)
{
    if (index >= 0 && index < int(Grade.size()))
        OpenGame(Grade[std::size_t(index)]);
}

bool HeroForm::eventFilter(QObject *watched, QEvent *event)
{
    // The first click of a double click has already selected its line. Only the left button
    // opens a game.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Num->viewport())
            Num_DblClick();
        for (int p = 0; p < 4; ++p)
            if (watched == Grade[std::size_t(p)]->viewport())
                Grade_DblClick(p);
    }
    return QWidget::eventFilter(watched, event);
}
