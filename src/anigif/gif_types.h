#pragma once
// The records the GIF reader fills and the frame builder, the renderer and the encoder read.
// Positions in the GIF bytes are 0-based here; frame numbers in the control's interface are
// 1-based (0 = no frame).
#include <cstdint>
#include <vector>

namespace anigif {

// One image of the file.
struct GifFrame
{
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int DelayMs = 0;  // delay of the graphic control extension before the image, x 10
    int PalIndex = 0; // 0 = the global colour table, 1, 2, ... = the local tables in file order
    // Until the frame is decoded: position of its first byte in the file (the 0x21 of its
    // graphic control extension, or its 0x2C without one); -1 while a pending record has none.
    // Once decoded: the frame's first column in the strip.
    int Offset = -1;
    std::uint8_t TransIndex = 0;
    std::uint8_t Transparent = 0; // 1 when the frame has a transparent colour
    std::uint8_t Disposal = 0;    // 0..3
};

// Where one frame's image block (image descriptor to the end of its image data) lies.
struct GifBlock
{
    int BlockSize = 0;
    int BlockStart = 0; // position of the 0x2C
};

// One colour table; each colour is red * 65536 + green * 256 + blue. An empty table stands for
// "the file has no global table".
struct GifPalette
{
    std::vector<std::uint32_t> Colors;
    int Count() const { return static_cast<int>(Colors.size()); }
};

struct GifInfo
{
    int Width = 0;  // largest right edge of any frame, not the header's screen width
    int Height = 0; // largest bottom edge
    int Loops = 0;  // 0 = endless
    float ScaleX = 0.0f;
    float ScaleY = 0.0f;
};

// Limits that keep a hostile file from making the control allocate without bound; a load
// that would pass one of them fails.
inline constexpr std::int64_t kMaxGifBytes = 64 * 1024 * 1024;
inline constexpr std::int64_t kMaxStripPixels = 16 * 1024 * 1024;  // 1 byte a pixel
inline constexpr std::int64_t kMaxCanvasPixels = 16 * 1024 * 1024; // 4 bytes a pixel

} // namespace anigif
