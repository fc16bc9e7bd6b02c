/*
 * Builds the fixed 200x90 notice once; Form_Load shows it, and a click on the covering picture
 * hides it.
 */
#include "table/dialogs/chu_pai_form.h"

#include "table/dialogs/dialog_support.h"

#include <QString>

ChuPaiForm::ChuPaiForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ChuPai"));
    MakeDialogWindow(this, QStringLiteral("出牌非法"));
    resize(200, 90);
    Label2 = NewPlainLabel(this, QStringLiteral("ChuPai.Label2"), QStringLiteral("不符合规则！"));
    Label2->setGeometry(10, 30, 180, 30);
    Label2->setAlignment(Qt::AlignCenter);
    Label1 = new ImageControl(this, QStringLiteral("ChuPai.Label1"));
    Label1->setGeometry(0, 0, width(), height());
    connect(Label1, &ImageControl::Click, this, &ChuPaiForm::Label1_Click);
}

void ChuPaiForm::Form_Load()
{
    show();
    MakeTopmost(this);
    CenterOverTable(this);
    // Label1 is raised last so that it stays above the text, and a click anywhere on the notice,
    // text included, reaches it.
    Label2->raise();
    Label1->raise();
}

void ChuPaiForm::Label1_Click()
{
    hide();
}
