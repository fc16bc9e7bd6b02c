/*
 * Builds the sound settings dialog: four rows of a label picture and a switch button, then OK and
 * Cancel. A switch click flips its global flag at once through Toggle, flips the row's mark in
 * pending_, and reloads the button picture. Cancel toggles every row still marked, bringing it
 * back to its state when the dialog was last closed, while OK leaves the flags as they are; both
 * clear the marks. The table colour row also repaints the table surface, and the music row emits
 * MusicSwitched.
 */
#include "table/dialogs/vos_set_form.h"

#include "table/controls/picture_ids.h"
#include "table/controls/picture_loader.h"
#include "table/controls/scale.h"
#include "table/dialogs/dialog_support.h"
#include "table/main_form.h"
#include "table/sound/sound.h"
#include "table/table_state.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLatin1String>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstddef>

namespace {

// The resource type passed to every picture load here.
const QString kGif = QStringLiteral("GIF");

// The dialog's row label pictures "背景音乐", "系统声音", "功能声音", "牌桌颜色".
constexpr int kRowLabels = 415;
// Picture numbers within g_DialogRes, turned into resource ids by PictureId; numbers 0 and 2 are
// the OK and Cancel pictures loaded in Form_Load.
constexpr int kOffPicture = 4;   // g_DialogRes: "关闭"
constexpr int kOnPicture = 5;    // "开启"
constexpr int kBluePicture = 6;  // "蓝底"
constexpr int kGreenPicture = 7; // "绿底"

QString Name(const char *control, int index)
{
    // Gives object names such as "VosSet.Command2(3)".
    return QStringLiteral("VosSet.%1(%2)").arg(QLatin1String(control)).arg(index);
}

ImageControl *NewButton(QWidget *parent, const QString &name)
{
    auto *button = new ImageControl(parent, name);
    button->SetStretch(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

VosSetForm::VosSetForm(QWidget *owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("VosSet"));
    MakeDialogWindow(this, QStringLiteral("音效设置"));
    resize(236, 316);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0x3b, 0x24, 0x14));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);

    // The caption repeats the window title and is centred across the full width.
    QLabel *caption = NewPlainLabel(this, QStringLiteral("VosSet.Caption"), windowTitle());
    caption->setGeometry(0, 8, width(), 24);
    caption->setAlignment(Qt::AlignCenter);
    QFont font = caption->font();
    font.setPointSizeF(12);
    font.setBold(true);
    caption->setFont(font);

    for (int i = 0; i < kRows; ++i) {
        Image1[std::size_t(i)] = new ImageControl(this, Name("Image1", i));
        // Rows are 52 pixels apart from y 48, so the label tops are 48, 100, 152 and 204, each 36
        // high.
        Image1[std::size_t(i)]->setGeometry(16, 48 + 52 * i, 100, 36);
        // Row i's label picture is resource kRowLabels + i, from 415 to 418.
        LoadGifResource(kRowLabels + i, kGif, Image1[std::size_t(i)]);
        // Element 0 is the design's; the other three are loaded by Form_Load.
        Command2[std::size_t(i)] = NewButton(this, Name("Command2", i));
        // Rows 1..3 stay hidden until Form_Load places and shows them.
        Command2[std::size_t(i)]->setVisible(i == 0);
        connect(Command2[std::size_t(i)], &ImageControl::Click, this,
                [this, i] { Command2_Click(i); });
    }
    for (int i = 0; i < 2; ++i) {
        Command1[std::size_t(i)] = NewButton(this, Name("Command1", i));
        connect(Command1[std::size_t(i)], &ImageControl::Click, this,
                [this, i] { Command1_Click(i); });
    }
}

void VosSetForm::Form_Load()
{
    ImageControl *ok = Command1[0];
    ImageControl *cancel = Command1[1];
    ok->setGeometry(28, 264, 65, 30);
    // Cancel starts 1.4 button widths after OK: 28 + 1.4 * 65 = 119, which leaves a 26-pixel gap
    // after OK ends at 93.
    cancel->setGeometry(int(ok->x() + 1.4 * ok->width()), 264, 65, 30);
    LoadGifResource(PictureId(g_DialogRes, 0), kGif, ok);
    LoadGifResource(PictureId(g_DialogRes, 2), kGif, cancel);
    for (int i = 0; i < kRows; ++i) {
        // A fresh load starts with no row marked, so Cancel can only undo changes made after this
        // point.
        pending_[std::size_t(i)] = false;
        const ImageControl *label = Image1[std::size_t(i)];
        ImageControl *button = Command2[std::size_t(i)];
        // Each switch sits 20 pixels right of its label and 3 below its top; with a label at x 16
        // and 100 wide, that puts it at x 136.
        button->setGeometry(label->x() + label->width() + 20, label->y() + 3, 65, 30);
        button->show();
        // Each button offers the other state of its switch as it is now (a dialog loaded again
        // after an unload finds the switches as they were left).
        ShowRowPicture(i);
    }
}

bool VosSetForm::Pending(int index) const
{
    // An index outside 0..3 reads as false instead of indexing the array.
    return index >= 0 && index < kRows && pending_[std::size_t(index)];
}

void VosSetForm::Command2_Click(int index)
{
    if (index < 0 || index >= kRows)
        return;
    // The mark flips instead of being set: two clicks on one row leave it unmarked, because its
    // flag is back where it started.
    pending_[std::size_t(index)] = !pending_[std::size_t(index)];
    Toggle(index);
}

void VosSetForm::Command1_Click(int index)
{
    hide();
    // Cancel toggles each marked row once more, which restores its flag and its picture; OK skips
    // this, and both then clear the marks.
    if (index == 1) {
        for (int row = 0; row < kRows; ++row) {
            if (pending_[std::size_t(row)])
                Toggle(row);
        }
    }
    pending_.fill(false);
}

void VosSetForm::Toggle(int row)
{
    switch (row) {
    case 0:
        g_bMusicOn = !g_bMusicOn;
        // Only the music row emits a signal; the other two sound flags are just set.
        emit MusicSwitched(g_bMusicOn);
        break;
    case 1:
        g_bSystemSound = !g_bSystemSound;
        break;
    case 2:
        g_bFunctionSound = !g_bFunctionSound;
        break;
    case 3:
        // Only the large table has a blue picture.
        if (g_sngScaleX != 1.0f)
            return;
        g_bBlueTable = !g_bBlueTable;
        ShowTable(g_bBlueTable);
        break;
    default:
        return;
    }
    ShowRowPicture(row);
}

void VosSetForm::ShowRowPicture(int row)
{
    bool on = false;
    switch (row) {
    case 0:
        on = g_bMusicOn;
        break;
    case 1:
        on = g_bSystemSound;
        break;
    case 2:
        on = g_bFunctionSound;
        break;
    case 3:
        LoadGifResource(PictureId(g_DialogRes, g_bBlueTable ? kGreenPicture : kBluePicture), kGif,
                        Command2[3]);
        return;
    default:
        return;
    }
    LoadGifResource(PictureId(g_DialogRes, on ? kOffPicture : kOnPicture), kGif,
                    Command2[std::size_t(row)]);
}

void VosSetForm::ShowTable(bool blue)
{
    MainForm *table = g_MainForm;
    if (!table)
        return;
    // pic4 supplies the blue table and pic3 the green one.
    const ImageControl *source = blue ? table->pic4 : table->pic3;
    // The surface is cleared and the table picture copied into it at (0, 0), at its own size.
    QPixmap surface(table->Pic1->size());
    // The surface has Pic1's size, and any part the source picture does not cover stays
    // transparent.
    surface.fill(Qt::transparent);
    const QPixmap picture = source->pixmap();
    // An empty source picture leaves Pic1 fully transparent.
    if (!picture.isNull()) {
        QPainter painter(&surface);
        const QRect part(0, 0, source->width(), source->height());
        painter.drawPixmap(part, picture, part);
    }
    table->Pic1->setPixmap(surface);
    table->LowerSurface();
}
