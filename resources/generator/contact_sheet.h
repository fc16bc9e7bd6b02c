#pragma once
// One PNG with every picture, labelled by id, for a person to review the art at a glance.
#include "quantiser.h"

#include <QImage>
#include <QString>

#include <vector>

namespace art {

struct SheetEntry
{
    int id = 0;
    const IndexedPicture *picture = nullptr;
};

QImage ContactSheet(const std::vector<SheetEntry> &entries);

} // namespace art
