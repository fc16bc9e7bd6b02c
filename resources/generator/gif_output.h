#pragma once
// A reduced picture as GIF file bytes, written with the project's own GIF writer.
#include "picture.h"
#include "quantiser.h"

#include <cstdint>
#include <vector>

namespace art {

// Empty when the writer refuses the picture.
std::vector<std::uint8_t> EncodeGif(const Picture &picture, const IndexedPicture &indexed);

} // namespace art
