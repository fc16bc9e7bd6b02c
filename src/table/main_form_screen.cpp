// The table window on the screen: its size and the small table, and the table text.
#include "table/main_form.h"

#include "platform/screen.h"
#include "table/controls/scale.h"
#include "table/window/window_size.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace {

void SetPointSize(QWidget *w, double size)
{
    QFont font = w->font();
    font.setPointSizeF(size);
    w->setFont(font);
}

} // namespace

void MainForm::ShowTableText(const QString &text)
{
    if (g_sngScaleX < 1.0f)
        SetPointSize(Location, 10);
    if (text.size() > 10)
        SetPointSize(Location, Location->font().pointSizeF() - 2);
    Location->setText(text);
}

void MainForm::SizeForScreen(const platform::ScreenSize &screen)
{
    const WindowFit fit = FitWindowToScreen(screen.width, screen.height);
    // At the primary screen's own corner, which is the virtual desktop's origin only when no
    // screen lies left of or above it.
    setGeometry(fit.window.translated(screen.x, screen.y));
    Pic1->setGeometry(fit.pic1);
    if (fit.frameTop)
        DrawSkin();
    if (fit.frameSide)
        DrawSkin();
    g_sngScaleX = fit.scaleX;
    g_sngScaleY = fit.scaleY;
    if (fit.smallTable)
        SetUpSmallTable();
    imgDilan->move(0, Pic1->height() - imgDilan->height());
    imgDinglan->move(0, 0);
}

void MainForm::SetUpSmallTable()
{
    // The table picture of Pic2, copied as it is into the cleared surface.
    QPixmap table(Pic1->size());
    table.fill(Qt::transparent);
    const QPixmap source = Pic2->pixmap();
    if (!source.isNull()) {
        QPainter painter(&table);
        painter.drawPixmap(QRect(0, 0, Pic2->width(), Pic2->height()), source,
                           QRect(0, 0, Pic2->width(), Pic2->height()));
    }
    Pic1->setPixmap(table);
    LowerSurface();

    SetPointSize(Sysmsg[0], 8);
    SetPointSize(Sysmsg[1], 8);
    imgDilan->SetStretch(true);
    imgDilan->resize(800, int(117 * g_sngScaleY));
    imgDinglan->SetStretch(true);
    imgDinglan->resize(800, int(96 * g_sngScaleY));
}
