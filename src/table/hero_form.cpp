/*
 * Lays out the hall-of-fame dialog. A game-count list sits on the left, then four equal columns,
 * one per seat, each with an avatar, a name, a score list and a total. Two close pictures sit in
 * the top-right corner. Form_Load brings the dialog back from minimized, centers it over the table
 * and scrolls each seat's score list to its newest line.
 */
#include "table/hero_form.h"

#include "table/dialog_support.h"

namespace {
constexpr int kColumnLeft = 70;
constexpr int kColumnWidth = 90;
} // namespace

HeroForm::HeroForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Hero"));
    MakeDialogWindow(this, QStringLiteral("英雄榜"));
    resize(440, 330);
    Label1 = NewPlainLabel(this, QStringLiteral("Label1"), QStringLiteral("局 数"));
    Label1->setGeometry(10, 100, 55, 20);
    Num = new QListWidget(this);
    Num->setObjectName(QStringLiteral("Num"));
    Num->setGeometry(10, 122, 55, 160);
    Label2 = NewPlainLabel(this, QStringLiteral("Label2"), QStringLiteral("输赢总分："));
    Label2->setGeometry(10, 290, 60, 20);
    // Column p starts at 70 + 90·p, so seat 3 starts at 340 and ends at 340 + 86 = 426, inside the
    // 440-pixel width. The width minus 4 leaves a small gap between columns.
    for (int p = 0; p < 4; ++p) {
        const int left = kColumnLeft + p * kColumnWidth;
        Tou[p] = new ImageControl(this, QStringLiteral("Hero.Tou(%1)").arg(p));
        Tou[p]->SetStretch(true);
        Tou[p]->setGeometry(left + 10, 10, 70, 62);
        ID[p] = NewPlainLabel(this, QStringLiteral("Hero.ID(%1)").arg(p),
                              QStringLiteral("玩家%1").arg(p));
        ID[p]->setGeometry(left, 76, kColumnWidth - 4, 20);
        Grade[p] = new QListWidget(this);
        Grade[p]->setObjectName(QStringLiteral("Hero.Grade(%1)").arg(p));
        Grade[p]->setGeometry(left, 122, kColumnWidth - 4, 160);
        sunScore[p] = NewPlainLabel(this, QStringLiteral("Hero.sunScore(%1)").arg(p));
        sunScore[p]->setGeometry(left, 290, kColumnWidth - 4, 20);
    }
    for (int i = 0; i < 2; ++i) {
        Image1[i] = new ImageControl(this, QStringLiteral("Hero.Image1(%1)").arg(i));
        // Both close pictures share one spot at the right edge and only the first is visible. A
        // click on either one only hides the dialog.
        Image1[i]->setGeometry(width() - 24, 4, 20, 20);
        Image1[i]->setVisible(i == 0);
        connect(Image1[i], &ImageControl::Click, this, &QWidget::hide);
    }
}

void HeroForm::Form_Load()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    CenterOverTable(this);
    for (QListWidget *list : Grade) {
        // An empty list has no last item to scroll to, so it is skipped.
        if (list->count() > 0)
            list->scrollToItem(list->item(list->count() - 1), QAbstractItemView::PositionAtTop);
    }
}
