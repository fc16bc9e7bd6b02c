/*
 * Builds the player card as nine caption-value rows and prepares the value labels. Captions start
 * at x 10 and values at x 90, with rows 22 pixels apart. The window is set to never take focus and
 * to show without activating, so it can appear under the mouse without stealing input.
 */
#include "table/information_form.h"

#include "table/dialog_support.h"

namespace {

const std::array<QString, InformationForm::kRows> kCaptions = {
    QStringLiteral("玩家昵称"), QStringLiteral("性    别"), QStringLiteral("所 在 地"),
    QStringLiteral("积    分"), QStringLiteral("信 用 度"), QStringLiteral("登录次数"),
    QStringLiteral("掉线次数"), QStringLiteral("胜场次数"), QStringLiteral("败场次数"),
};
constexpr int kRowHeight = 22;
constexpr int kValueLeft = 90;

} // namespace

InformationForm::InformationForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Information"));
    MakeDialogWindow(this, QStringLiteral("玩家信息"));
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The height allows 8 pixels above the first row and 8 below the last: 16 + 22·9 = 214.
    resize(240, 16 + kRowHeight * kRows);
    for (int i = 0; i < kRows; ++i) {
        const std::size_t r = std::size_t(i);
        Label[r] = NewPlainLabel(this, QStringLiteral("Information.Label%1").arg(i + 1),
                                 kCaptions[r] + QStringLiteral("："));
        Label[r]->setGeometry(10, 8 + kRowHeight * i, kValueLeft - 10, kRowHeight);
        Inf[r] = NewPlainLabel(this, QStringLiteral("Information.Inf(%1)").arg(i));
        Inf[r]->move(kValueLeft, 8 + kRowHeight * i);
    }
}

void InformationForm::Form_Load()
{
    for (QLabel *value : Inf) {
        QFont font = value->font();
        font.setPointSizeF(12);
        value->setFont(font);
        value->setAttribute(Qt::WA_TranslucentBackground);
        value->setAutoFillBackground(false);
        // Values have no fixed width, so adjustSize fits each one to its text at the new 12-point
        // font.
        value->adjustSize();
    }
}
