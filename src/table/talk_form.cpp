/*
 * Builds the chat history dialog at a fixed 330 by 220: a close caption in the top-right corner
 * over a list filling the rest; Form_Load does nothing.
 */
#include "table/talk_form.h"

#include "table/dialog_support.h"

TalkForm::TalkForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Talk"));
    MakeDialogWindow(this, QStringLiteral("聊天"));
    resize(330, 220);
    Label1 = NewPlainLabel(this, QStringLiteral("Talk.Label1"), QStringLiteral("关闭"));
    Label1->setGeometry(290, 2, 36, 18);
    Text1 = new QListWidget(this);
    Text1->setObjectName(QStringLiteral("Talk.Text1"));
    Text1->setGeometry(4, 22, 322, 194);
}

void TalkForm::Form_Load() {}
