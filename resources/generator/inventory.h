#pragma once
// Every built-in picture by id: what it shows and how it is drawn.
#include "picture.h"

#include <QString>

#include <functional>
#include <vector>

namespace art {

struct PictureSpec
{
    int id;
    QString role;
    std::function<Picture()> draw;
};

// In id order; 262 entries, ids 3 to 521.
std::vector<PictureSpec> Inventory();

} // namespace art
