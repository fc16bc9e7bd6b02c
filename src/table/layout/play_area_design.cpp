// The controls of the play area as the window design holds them: the card picture arrays, the
// piles, the multiplier, the indicator card, the deck and the table-rule captions; and the
// design pictures of the table surface and its fixed pieces. The layout builders place them.
#include "anigif/uc_ani_gif.h"
#include "table/controls/image_control.h"
#include "table/main_form.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLatin1String>
#include <QListWidget>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <cstddef>

namespace {

// Built-in pictures of the window design (drawn by the artwork generator).
constexpr int kArtGreenTable = 403;
constexpr int kArtBlueTable = 404;
constexpr int kArtSmallGreenTable = 405;
constexpr int kArtTopBar = 406;
constexpr int kArtBottomBar = 407;
constexpr int kArtLocationStrip = 408;
constexpr int kArtMultiplierBadge = 409;
constexpr int kArtWealthBadge = 410;
constexpr int kArtFirstPlayerMarker = 411;
constexpr int kArtIndicatorFrame = 412;
constexpr int kArtWebPaneFrame = 413;
constexpr int kArtSeatChangeStrip = 414;
constexpr int kArtPhraseTab1 = 516;
constexpr int kArtPhraseTab2 = 517;

ImageControl *NewPicture(QWidget *surface, const QString &name, QRect geometry, bool stretch)
{
    auto *image = new ImageControl(surface, name);
    image->SetStretch(stretch);
    image->setGeometry(geometry);
    image->hide();
    return image;
}

// A built-in picture of the design; no picture when it is missing.
QPixmap ArtPicture(int id)
{
    QImage image;
    QFile resource(QStringLiteral(":/pictures/%1.gif").arg(id));
    if (resource.open(QIODevice::ReadOnly))
        image.loadFromData(resource.readAll(), "GIF");
    return QPixmap::fromImage(image);
}

QString DesignElement(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Element 0 as the design has it; the further elements are hidden copies of it.
void BuildCardArray(QWidget *surface, std::array<ImageControl *, 17> &array, const char *name,
                    QRect geometry)
{
    for (std::size_t i = 0; i < array.size(); ++i)
        array[i] = NewPicture(surface, DesignElement(name, int(i)), geometry, true);
}

QLabel *NewCaption(QWidget *surface, const QString &name, QRect geometry, double pointSize,
                   const QString &caption, bool bold = false)
{
    auto *label = new QLabel(surface);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setText(caption);
    label->setGeometry(geometry);
    label->setMouseTracking(true);
    label->setAttribute(Qt::WA_NoMousePropagation);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->hide();
    return label;
}

void SetTextColour(QWidget *w, QColor colour)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    w->setPalette(palette);
}

} // namespace

void MainForm::BuildPlayAreaDesign()
{
    QWidget *surface = Pic1;
    BuildCardArray(surface, cardImage0, "cardImage0", QRect(0, 0, 90, 120));
    BuildCardArray(surface, cardImage1, "cardImage1", QRect(0, 0, 80, 108));
    BuildCardArray(surface, cardImage2, "cardImage2", QRect(0, 0, 80, 108));
    BuildCardArray(surface, cardImage3, "cardImage3", QRect(0, 0, 80, 108));
    for (int i = 0; i < 3; ++i)
        shanImage[std::size_t(i)] =
            NewPicture(surface, DesignElement("shanImage", i), QRect(0, 0, 200, 200), false);

    imgBeishu = NewPicture(surface, QStringLiteral("imgBeishu"), QRect(5, 611, 80, 40), true);
    imgBeishu->show();
    lblBeishu = NewCaption(surface, QStringLiteral("lblBeishu"), QRect(50, 616, 13, 24), 18,
                           QStringLiteral("1"));
    lblBeishu->show();
    imgQuonPiKuang =
        NewPicture(surface, QStringLiteral("imgQuonPiKuang"), QRect(850, 100, 73, 130), true);
    imgQuonPi = NewPicture(surface, QStringLiteral("imgQuonPi"), QRect(862, 152, 50, 65), true);
    imgQuonpMove =
        NewPicture(surface, QStringLiteral("imgQuonpMove"), QRect(862, 152, 50, 65), true);
    imgDiPai = NewPicture(surface, QStringLiteral("imgDiPai"), QRect(467, 310, 90, 118), true);
    imgFaPai = NewPicture(surface, QStringLiteral("imgFaPai"), QRect(467, 310, 90, 120), true);
    imgCardMove =
        NewPicture(surface, QStringLiteral("imgCardMove"), QRect(468, 310, 90, 120), true);
    imgMyPaiBei =
        NewPicture(surface, QStringLiteral("imgMyPaiBei"), QRect(468, 528, 90, 118), true);

    // Design sizes of controls the window holds beside these.
    Imgwealth->resize(80, 29);
    lbwealth->resize(60, 28);
    for (ImageControl *bubble : Speak) {
        bubble->resize(81, 81);
        bubble->SetStretch(false);
    }
    // The animations lie on the felt: where a frame draws nothing the table shows through.
    for (ucAniGIF *animation : {ucTimeFrame, ucAlarm, bombPlayer})
        animation->setAutoFillBackground(false);
    // The message lines are single lines of text on the bottom bar.
    for (QListWidget *lines : Sysmsg) {
        lines->setFrameShape(QFrame::NoFrame);
        lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        lines->setStyleSheet(
            QStringLiteral("QListWidget { background: transparent; color: #F4E8C8; }"
                           "QListWidget::item { padding: 0px; margin: 0px; border: none; }"));
        QFont font = lines->font();
        font.setPointSizeF(9);
        lines->setFont(font);
    }
    // The design draws the location strip under the table text and the stock-phrase tabs.
    imgLocation->stackUnder(Location);

    const QString rules[] = {QStringLiteral("骰子点数加倍"), QStringLiteral("最少金币定倍数"),
                             QStringLiteral("个人金币数封顶")};
    for (int i = 0; i < 3; ++i)
        lbfont[std::size_t(i)] =
            NewCaption(surface, DesignElement("lbfont", i), QRect(424, 280 + 32 * i, 179, 27),
                       14.25, rules[i], true);
}

std::array<ImageControl *, 17> *MainForm::CardImages(int p)
{
    switch (p) {
    case 0:
        return &cardImage0;
    case 1:
        return &cardImage1;
    case 2:
        return &cardImage2;
    case 3:
        return &cardImage3;
    default:
        return nullptr;
    }
}

void MainForm::LoadPlayAreaPictures()
{
    // The window's own pictures, as its design holds them: not loads of the program's, so
    // they are not traced.
    const QPixmap green = ArtPicture(kArtGreenTable);
    Pic1->setPixmap(green);
    pic3->setPixmap(green);
    pic4->setPixmap(ArtPicture(kArtBlueTable));
    Pic2->setPixmap(ArtPicture(kArtSmallGreenTable));
    imgDinglan->setPixmap(ArtPicture(kArtTopBar));
    imgDilan->setPixmap(ArtPicture(kArtBottomBar));
    imgLocation->setPixmap(ArtPicture(kArtLocationStrip));
    imgBeishu->setPixmap(ArtPicture(kArtMultiplierBadge));
    Imgwealth->setPixmap(ArtPicture(kArtWealthBadge));
    const QPixmap marker = ArtPicture(kArtFirstPlayerMarker);
    for (ImageControl *m : first)
        m->setPixmap(marker);
    imgQuonPiKuang->setPixmap(ArtPicture(kArtIndicatorFrame));
    Bird->setPixmap(ArtPicture(kArtWebPaneFrame));
    ImgShuffle->setPixmap(ArtPicture(kArtSeatChangeStrip));
    imgword1->setPixmap(ArtPicture(kArtPhraseTab1));
    imgword2->setPixmap(ArtPicture(kArtPhraseTab2));

    // Light text on the dark bars, the badges' numbers in gold.
    for (std::size_t p = 0; p < 4; ++p) {
        SetTextColour(Nid[p], QColor(0xFF, 0xF4, 0xD6));
        SetTextColour(Cash[p], QColor(0xFF, 0xD8, 0x6B));
        SetTextColour(Level[p], QColor(0xE8, 0xE0, 0xC8));
    }
    SetTextColour(Location, QColor(0xFF, 0xF4, 0xD6));
    SetTextColour(lblBeishu, QColor(0xFF, 0xE0, 0x60));
    SetTextColour(lbwealth, QColor(0xFF, 0xE0, 0x60));
    for (QLabel *caption : lbfont)
        SetTextColour(caption, QColor(0xFF, 0xF4, 0xC0));
}
