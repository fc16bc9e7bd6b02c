/*
 * Scales dialog measures by the table factors with rounding; at 0.78125 a width of 240 becomes 188
 * and a height of 200 becomes 156.
 */
#include "table/dialogs/dialog_scale.h"

#include "table/controls/scale.h"

#include <QFont>
#include <QWidget>

int DialogX(int design)
{
    return Scaled(float(design), g_sngScaleX);
}

int DialogY(int design)
{
    return Scaled(float(design), g_sngScaleY);
}

QRect DialogRect(int left, int top, int width, int height)
{
    return {DialogX(left), DialogY(top), DialogX(width), DialogY(height)};
}

void ScaleDialogFont(QWidget *dialog)
{
    // At full scale the font stays as designed; on the small table 9 points become about 7.03.
    if (g_sngScaleY >= 1.0f)
        return;
    QFont font = dialog->font();
    font.setPointSizeF(font.pointSizeF() * double(g_sngScaleY));
    dialog->setFont(font);
}
