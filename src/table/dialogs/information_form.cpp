/*
 * Builds the player card as nine rows, a fixed caption on the left and a value label starting at
 * kCardValueLeft, and fills the values from a PlayerInfo record. The constructor places both
 * columns, Form_Load gives the values their font and transparent background, and ShowPlayer
 * rewrites the texts in the same order as kCardCaptions and resizes each value label to fit.
 */
#include "table/dialogs/information_form.h"

#include "table/dialogs/dialog_support.h"

#include <QFont>
#include <QString>

#include <cstddef>

namespace {

// Rows are 22 pixels apart from a top of 6, so the window height of 12 + 9 * 22 = 210 leaves 6
// pixels above the first row and below the last.
constexpr int kCardRowHeight = 22;
constexpr int kCardValueLeft = 86;
constexpr int kCardValueFontPoints = 12;

const std::array<QString, 9> kCardCaptions = {
    QStringLiteral("玩家昵称"), QStringLiteral("性    别"), QStringLiteral("所 在 地"),
    QStringLiteral("积    分"), QStringLiteral("信 用 度"), QStringLiteral("登录次数"),
    QStringLiteral("掉线次数"), QStringLiteral("胜场次数"), QStringLiteral("败场次数"),
};

// Rounds to a whole number with no decimal point: 1234.6 gives "1235".
QString CardDecimal(double v)
{
    return QString::number(v, 'f', 0);
}

} // namespace

InformationForm::InformationForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("Information"));
    MakeDialogWindow(this, QStringLiteral("玩家信息"));
    resize(230, 12 + 9 * kCardRowHeight);
    for (int i = 0; i < 9; ++i) {
        const auto k = std::size_t(i);
        const int top = 6 + i * kCardRowHeight;
        Label[k] = NewPlainLabel(this, QStringLiteral("Label%1").arg(i + 1), kCardCaptions[k]);
        // Captions end 4 pixels before the value column: 8 + (86 - 12) = 82.
        Label[k]->setGeometry(8, top, kCardValueLeft - 12, kCardRowHeight - 2);
        // Value labels are numbered from 0, captions from 1.
        Inf[k] = NewPlainLabel(this, QStringLiteral("Inf(%1)").arg(i));
        Inf[k]->move(kCardValueLeft, top);
    }
}

void InformationForm::Form_Load()
{
    for (QLabel *value : Inf) {
        QFont font = value->font();
        font.setPointSize(kCardValueFontPoints);
        value->setFont(font);
        value->setAttribute(Qt::WA_TranslucentBackground);
        value->setAutoFillBackground(false);
        // Refits the label to its current text with the new font; ShowPlayer refits again after
        // each text change.
        value->adjustSize();
    }
}

void InformationForm::ShowPlayer(const PlayerInfo &info)
{
    const std::array<QString, 9> values = {
        info.Nickname,
        info.Sex != 0 ? QStringLiteral("男") : QStringLiteral("女"),
        info.Place,
        CardDecimal(info.Points),
        CardDecimal(info.Credit),
        QString::number(info.Logins),
        QString::number(info.DropOuts),
        QString::number(info.Wins),
        QString::number(info.Losses),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        // values[i] must stay in step with kCardCaptions[i], or a value lands beside the wrong
        // caption.
        Inf[i]->setText(values[i]);
        Inf[i]->adjustSize();
    }
}
