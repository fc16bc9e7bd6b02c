/*
 * Clears every id table, then writes decimal ids into the elements that have pictures, choosing
 * the large or small set by the horizontal scale. Elements left unwritten stay empty, and
 * PictureId reads them as 0.
 */
#include "table/controls/picture_ids.h"

#include "table/controls/scale.h"

namespace {

template<std::size_t N> void Put(std::array<QString, N> &table, std::size_t index, int id)
{
    table[index] = QString::number(id);
}

template<std::size_t N> void Clear(std::array<QString, N> &table)
{
    table.fill(QString());
}

} // namespace

void InitPictureIds()
{
    Clear(g_CardRes);
    Clear(g_ButtonRes);
    Clear(g_OpRes);
    Clear(g_DialogRes);
    Clear(g_BubbleRes);
    Clear(g_AvatarRes);
    Clear(g_ReadyRes);

    // Only an exact 1.0 picks the large set; any other factor picks the small one.
    const bool large = g_sngScaleX == 1.0f;
    for (int s = 0; s < 4; ++s) {
        for (int r = 3; r <= 15; ++r) {
            const int code = 16 * s + r;
            // The small faces run A, 2, 3 ... K within each suit.
            const int id = large ? code : (r <= 13 ? 300 + 13 * s + r : 287 + 13 * s + r);
            Put(g_CardRes, code, id);
        }
    }
    // Black joker, coloured joker, wild-card face.
    for (int code = 16; code <= 18; ++code)
        Put(g_CardRes, code, large ? code : 353 + code - 16);

    for (int k = 0; k < 20; ++k)
        Put(g_ButtonRes, k, large || k < 2 ? 150 + k : 281 + k);
    for (int k = 0; k < 8; ++k)
        Put(g_DialogRes, k, 170 + k);
    for (int k = 0; k < 15; ++k)
        Put(g_OpRes, k, 178 + k);
    Put(g_BubbleRes, 6, 221);
    Put(g_BubbleRes, 7, 225);
    Put(g_BubbleRes, 8, 229);
    for (int k = 0; k < 20; ++k)
        Put(g_AvatarRes, k, 240 + k);
    for (int t = 0; t < 3; ++t)
        Put(g_ReadyRes, t, 280 + t);
}
