// The local card pictures until the table window holds its card picture arrays: hidden
// pictures on the table surface, made on first use, that note the face drawn into them.
#include "table/local_card_pictures.h"

#include "table/image_control.h"
#include "table/main_form.h"
#include "table/scale.h"

#include <QPointer>

#include <array>

namespace {

std::array<QPointer<ImageControl>, kLocalCardPictures> g_pictures;
const char *const kFaceProperty = "morvaskCardFace";

} // namespace

ImageControl *LocalCardPicture(int index)
{
    MainForm *form = g_MainForm;
    if (!form || index < 0 || index >= kLocalCardPictures)
        return nullptr;
    QPointer<ImageControl> &picture = g_pictures[std::size_t(index)];
    if (!picture || picture->parentWidget() != form->Pic1) {
        picture = new ImageControl(form->Pic1, QStringLiteral("cardImage0(%1)").arg(index));
        picture->resize(int(71 * g_sngScaleX), int(96 * g_sngScaleY));
        picture->hide();
    }
    return picture;
}

QSize PlayedCardSize()
{
    return {int(57 * g_sngScaleX), int(77 * g_sngScaleY)};
}

void ShowLocalCard(int index, int code)
{
    if (ImageControl *picture = LocalCardPicture(index))
        picture->setProperty(kFaceProperty, code);
}

int ShownLocalCard(int index)
{
    const ImageControl *picture = LocalCardPicture(index);
    if (!picture)
        return -1;
    const QVariant face = picture->property(kFaceProperty);
    return face.isValid() ? face.toInt() : -1;
}
