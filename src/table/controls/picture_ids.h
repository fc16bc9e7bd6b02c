#pragma once
// The id tables of the built-in pictures: for a card code or a control's role, the decimal
// text of the picture id to load for the current screen size. Filled once at start-up, after
// the scale factor is set. An element that names no picture is empty.
#include <QString>

#include <array>
#include <cstddef>

// Card faces by card picture code (suit index * 16 + rank; jokers and the wild face 16..18).
inline std::array<QString, 64> g_CardRes{};
// Bottom-bar buttons as pairs normal / highlighted: send, chat, start, continue, settings,
// hide, record, history, rules, exit.
inline std::array<QString, 20> g_ButtonRes{};
// Play buttons as triples normal / highlighted / disabled (play, hint, pass), then pairs
// normal / disabled (sort, previous trick, restore).
inline std::array<QString, 15> g_OpRes{};
// Dialog buttons: OK, OK highlighted, Cancel, Cancel highlighted, off, on, blue, green.
inline std::array<QString, 8> g_DialogRes{};
// Element 5 + p: the alarm bubble of screen position p = 1..3.
inline std::array<QString, 39> g_BubbleRes{};
// Avatars: men 0..9, women 10..19.
inline std::array<QString, 20> g_AvatarRes{};
// The ready badge of wealth tier 0..2.
inline std::array<QString, 4> g_ReadyRes{};

// Fills the tables: the large pictures when g_sngScaleX is 1.0, the small ones otherwise.
void InitPictureIds();

// The picture id in element index of table, 0 ("no picture") when index lies outside the table
// or the element names none. Indexes that come from outside (a card code, an avatar number)
// go through here.
template<std::size_t N> int PictureId(const std::array<QString, N> &table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return 0;
    bool ok = false;
    const int id = table[static_cast<std::size_t>(index)].toInt(&ok);
    return ok && id > 0 ? id : 0;
}
