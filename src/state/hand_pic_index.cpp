#include "state/hand_pic_index.h"

#include "state/seats.h"

#include <algorithm>

bool IsHandPicIndex(int picIndex)
{
    const SeatRecord &hand = g_Seats[0];
    // A count beyond the slots would read past them.
    const int count = std::clamp(hand.CardCount, 0, static_cast<int>(hand.Cards.size()));
    for (int i = 0; i < count; ++i) {
        if (hand.Cards[i].PicIndex == picIndex)
            return true;
    }
    return false;
}
