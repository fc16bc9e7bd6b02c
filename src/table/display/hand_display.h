#pragma once
// Showing cards: one face into one card picture, a seat's cards sorted and drawn (the local hand
// in place, another seat as a face-up fan), a built-in picture into an image with an optional
// move and noted state, and the test whether a file exists.
#include <QString>

#include <array>
#include <optional>

class QLabel;

// States noted by LoadImageResource for picture indexes 0..10, read by the hover pictures.
inline std::array<int, 11> g_PicState{};

// Draws card picture code `code` into element `index` of screen position `pos`'s card picture
// array. A code the table cannot show minimises the table window, and the window reports it
// with CardCodeRefused so that the lobby is restored; nothing is drawn. A joker shows the joker
// face whatever suit bits it carries; a code without a face in the picture table, a position
// outside 0..3 or an element outside the array draws nothing.
void ShowCard(int pos, int index, int code);

// True when ShowCard refuses the code (after a joker's code has been taken as the joker face).
bool IsRefusedCardCode(int code);

// Sorts slots 0 .. n - 1 of g_Seats(pos) (highest first; the wild-rank cards in front while
// wild cards are active, jokers then to slot 0; equal ranks spades, hearts, clubs, diamonds)
// and draws them: the local hand's pictures stay where they are and show the slots' new cards,
// each back on the hand line (a raised one would stand for another card); another seat's
// pictures are laid out as a face-up fan. n is clamped to the slots a seat has.
void SortAndShowHand(int pos, int n);

// Loads built-in picture resId into img; moves img to `left` when given and notes `value` in
// g_PicState(index) when given (index 0..10). resType and tmpPath are not used. Always True.
bool LoadImageResource(int resId, const QString &resType, const QString &tmpPath, QLabel *img,
                       int index, std::optional<int> value = std::nullopt,
                       std::optional<int> left = std::nullopt);

// True when the first file that a directory search for `path` finds (the last part of the path
// may hold the wildcards * and ?) is named exactly `name`.
bool DirMatches(const QString &path, const QString &name);
