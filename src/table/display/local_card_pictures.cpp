// The local card pictures: the window's cardImage0 array, with the face last drawn into each
// noted on the picture for the play's own checks.
#include "table/display/local_card_pictures.h"

#include "table/controls/image_control.h"
#include "table/display/hand_display.h"
#include "table/main_form.h"

#include <QVariant>

#include <cstddef>

namespace {

const char *const kFaceProperty = "morvaskCardFace";

} // namespace

ImageControl *LocalCardPicture(int index)
{
    MainForm *form = g_MainForm;
    if (!form || index < 0 || index >= kLocalCardPictures)
        return nullptr;
    return form->cardImage0[std::size_t(index)];
}

QSize PlayedCardSize()
{
    MainForm *form = g_MainForm;
    return form ? form->cardImage1[0]->size() : QSize();
}

void ShowLocalCard(int index, int code)
{
    ImageControl *picture = LocalCardPicture(index);
    if (!picture)
        return;
    ShowCard(0, index, code);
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
