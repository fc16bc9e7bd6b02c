/*
 * Turns drawn frames into one shared colour table of at most 256 entries plus an index for each
 * pixel. Quantise applies the picture's edge rule, so each pixel becomes an opaque 0xFFRRGGBB or 0
 * for transparent. QuantiseColours counts the distinct colours in a ColourTable and keeps them as
 * they are if they fit. Otherwise it builds a table by MedianCut, then two Refine rounds. A
 * NearestFinder maps each distinct colour to its index once, and each pixel then takes that index
 * through the hash table; when any pixel is transparent, index 0 is reserved for it and every
 * colour index moves up by one.
 */
#include "quantiser.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace art {
namespace {

// One distinct 0xRRGGBB colour and the number of pixels, across all frames, that have it.
struct Entry
{
    std::uint32_t rgb;
    std::uint32_t count;
};

// Green weighs most and blue least in how different two colours look.
constexpr std::array<int, 3> kWeight{3, 4, 2};

// c = 0 is red, 1 green and 2 blue, taken with shifts of 16, 8 and 0.
int Channel(std::uint32_t rgb, int c)
{
    return int((rgb >> (16 - 8 * c)) & 0xff);
}

// Weighted squared difference: red 10 apart and green 5 apart give 3*100 + 4*25 = 400. The largest
// possible value is 9*255*255 = 585225, well inside an int.
int Distance(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int c = 0; c < 3; ++c) {
        const int x = Channel(a, c) - Channel(b, c);
        d += kWeight[c] * x * x;
    }
    return d;
}

// A run [begin, end) of the entries vector; the boxes MedianCut keeps never overlap and together
// cover every entry.
struct Box
{
    std::size_t begin;
    std::size_t end;
    double error; // weighted squared error around the box's mean
    int axis;     // the channel along which it spreads most
};

// For each channel, sq - sum*sum/n is the count-weighted sum of squared deviations from the mean,
// and it is multiplied by the channel weight. error is the total of the three, and axis is the
// channel with the largest value; on a tie the lower channel stays, since only a strictly larger
// value replaces it. The range must hold at least one entry, or n is zero.
Box MakeBox(const std::vector<Entry> &entries, std::size_t begin, std::size_t end)
{
    double n = 0;
    std::array<double, 3> sum{}, sq{};
    for (std::size_t i = begin; i < end; ++i) {
        const double w = entries[i].count;
        n += w;
        for (int c = 0; c < 3; ++c) {
            const double x = Channel(entries[i].rgb, c);
            sum[c] += w * x;
            sq[c] += w * x * x;
        }
    }
    Box box{begin, end, 0.0, 0};
    double best = -1;
    for (int c = 0; c < 3; ++c) {
        const double var = kWeight[c] * (sq[c] - sum[c] * sum[c] / n);
        box.error += var;
        if (var > best) {
            best = var;
            box.axis = c;
        }
    }
    return box;
}

// Count-weighted mean colour; each channel is rounded half up and clamped to 0..255.
std::uint32_t Mean(const std::vector<Entry> &entries, std::size_t begin, std::size_t end)
{
    double n = 0;
    std::array<double, 3> sum{};
    for (std::size_t i = begin; i < end; ++i) {
        n += entries[i].count;
        for (int c = 0; c < 3; ++c)
            sum[c] += double(entries[i].count) * Channel(entries[i].rgb, c);
    }
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
        rgb = (rgb << 8) | std::uint32_t(std::clamp(int(sum[c] / n + 0.5), 0, 255));
    return rgb;
}

// Starts from one box over all entries and keeps splitting the box with the largest error that
// holds at least two colours. It stops when capacity boxes exist or no box can split, and the
// palette is each box's mean colour. entries is taken by value because boxes sort their runs of it
// in place.
std::vector<std::uint32_t> MedianCut(std::vector<Entry> entries, std::size_t capacity)
{
    std::vector<Box> boxes{MakeBox(entries, 0, entries.size())};
    while (boxes.size() < capacity) {
        // pick == boxes.size() means no box that can split has been found yet. The first candidate
        // is always taken and later ones only when strictly larger, so on a tie the earlier box is
        // split.
        std::size_t pick = boxes.size();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2)
                continue;
            if (pick == boxes.size() || boxes[i].error > boxes[pick].error)
                pick = i;
        }
        if (pick == boxes.size())
            break;
        const Box box = boxes[pick];
        const int axis = box.axis;
        // Sorting by the axis channel, with the whole colour as the tiebreak, gives one fixed
        // order for any set of colours, which keeps the result deterministic.
        std::sort(entries.begin() + std::ptrdiff_t(box.begin),
                  entries.begin() + std::ptrdiff_t(box.end),
                  [axis](const Entry &a, const Entry &b) {
                      const int ka = Channel(a.rgb, axis), kb = Channel(b.rgb, axis);
                      return ka != kb ? ka < kb : a.rgb < b.rgb;
                  });
        double total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i)
            total += entries[i].count;
        double run = 0;
        // The cut goes after the first entry where the running count reaches half the box's
        // pixels, but never at end, so both halves keep a colour. Example: counts 1, 1, 5 (total
        // 7, half 3.5): run is 1 then 2, the loop ends with cut after the second, so the halves
        // are {1, 1} and {5}.
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            run += entries[i].count;
            cut = i + 1;
            if (run >= total / 2)
                break;
        }
        // The split box is replaced in place and its second half appended, so palette order
        // follows the order of the splits.
        boxes[pick] = MakeBox(entries, box.begin, cut);
        boxes.push_back(MakeBox(entries, cut, box.end));
    }
    std::vector<std::uint32_t> palette;
    palette.reserve(boxes.size());
    for (const Box &box : boxes)
        palette.push_back(Mean(entries, box.begin, box.end));
    return palette;
}

// Nearest-colour search over a table kept sorted by green, the channel that weighs most: the
// search walks out from the query's green and stops once green alone is farther than the best.
class NearestFinder
{
public:
    // Each item keeps its palette position as its index; sorting by green, then index, gives a
    // fixed order for the search.
    explicit NearestFinder(const std::vector<std::uint32_t> &palette)
    {
        for (std::size_t i = 0; i < palette.size(); ++i)
            m_sorted.push_back({Channel(palette[i], 1), palette[i], std::uint8_t(i)});
        std::sort(m_sorted.begin(), m_sorted.end(), [](const Item &a, const Item &b) {
            return a.green != b.green ? a.green < b.green : a.index < b.index;
        });
    }

    // Scans upward, then downward, from the first item whose green is at least the query's. Since
    // the weighted distance is at least 4*dg*dg, once the green term alone exceeds the best no
    // item beyond it can win. Equal distances go to the lower index, so the answer does not depend
    // on which side is scanned first. An empty table gives index 0.
    std::uint8_t operator()(std::uint32_t rgb) const
    {
        const int g = Channel(rgb, 1);
        const auto start = std::lower_bound(m_sorted.begin(), m_sorted.end(), g,
                                            [](const Item &a, int v) { return a.green < v; });
        int best = INT32_MAX;
        std::uint8_t bestIndex = 0;
        auto consider = [&](const Item &item) {
            const int d = Distance(item.rgb, rgb);
            if (d < best || (d == best && item.index < bestIndex)) {
                best = d;
                bestIndex = item.index;
            }
        };
        for (auto it = start; it != m_sorted.end(); ++it) {
            const int dg = it->green - g;
            // Strictly greater, so an item whose green term equals the best distance is still
            // tried and can win the tie by a lower index.
            if (kWeight[1] * dg * dg > best)
                break;
            consider(*it);
        }
        for (auto it = start; it != m_sorted.begin();) {
            --it;
            const int dg = g - it->green;
            if (kWeight[1] * dg * dg > best)
                break;
            consider(*it);
        }
        return bestIndex;
    }

private:
    struct Item
    {
        int green;
        std::uint32_t rgb;
        std::uint8_t index;
    };
    std::vector<Item> m_sorted;
};

// Counts of distinct colours: open addressing on the 24-bit colour.
class ColourTable
{
public:
    // Grows before the table would pass half full, then probes linearly from the hashed slot. A
    // new colour gets the next slot in entries with count 0, and each call adds one to the
    // colour's count; it returns that colour's position in entries.
    std::size_t Insert(std::uint32_t rgb)
    {
        // Also runs on the first call, when the key array is still empty, and sizes it to 4096.
        if ((m_used + 1) * 2 > m_keys.size())
            Grow();
        std::size_t i = Slot(rgb);
        while (m_keys[i] != kEmpty && m_keys[i] != rgb)
            i = (i + 1) & (m_keys.size() - 1);
        if (m_keys[i] == kEmpty) {
            m_keys[i] = rgb;
            m_values[i] = std::uint32_t(entries.size());
            entries.push_back({rgb, 0});
            ++m_used;
        }
        ++entries[m_values[i]].count;
        return m_values[i];
    }

    // Index into `entries` of a colour that was inserted.
    std::uint32_t Find(std::uint32_t rgb) const
    {
        // The probe ends only on a matching key, so the colour must already be in the table.
        std::size_t i = Slot(rgb);
        while (m_keys[i] != rgb)
            i = (i + 1) & (m_keys.size() - 1);
        return m_values[i];
    }

    std::vector<Entry> entries;

private:
    // Keys are 24-bit colours, so 0xffffffff is never a real key and can mark a free slot.
    static constexpr std::uint32_t kEmpty = 0xffffffffu;

    // Multiplicative hash; masking with size - 1 needs a power-of-two size, which Grow keeps by
    // starting at 4096 and doubling.
    std::size_t Slot(std::uint32_t rgb) const
    {
        return std::size_t((rgb * 2654435761u) >> 8) & (m_keys.size() - 1);
    }

    // Moves each key, with its value, into the new larger arrays, so positions in entries stay
    // valid after growth.
    void Grow()
    {
        const std::size_t size = m_keys.empty() ? 4096 : m_keys.size() * 2;
        std::vector<std::uint32_t> keys(size, kEmpty), values(size, 0);
        std::swap(keys, m_keys);
        std::swap(values, m_values);
        for (std::size_t j = 0; j < keys.size(); ++j) {
            if (keys[j] == kEmpty)
                continue;
            std::size_t i = Slot(keys[j]);
            while (m_keys[i] != kEmpty)
                i = (i + 1) & (m_keys.size() - 1);
            m_keys[i] = keys[j];
            m_values[i] = values[j];
        }
    }

    std::vector<std::uint32_t> m_keys;
    std::vector<std::uint32_t> m_values;
    std::size_t m_used = 0;
};

// Moves every table entry to the mean of the colours nearest to it.
void Refine(const std::vector<Entry> &entries, std::vector<std::uint32_t> &palette)
{
    // Per palette entry: the count-weighted red, green and blue sums of the colours nearest to it,
    // and their total count.
    std::vector<std::array<double, 4>> acc(palette.size(), {0, 0, 0, 0});
    const NearestFinder nearest(palette);
    for (const Entry &e : entries) {
        auto &a = acc[nearest(e.rgb)];
        for (int c = 0; c < 3; ++c)
            a[c] += double(e.count) * Channel(e.rgb, c);
        a[3] += e.count;
    }
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // An entry that no colour maps to keeps its old value.
        if (acc[i][3] == 0)
            continue;
        std::uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c)
            rgb = (rgb << 8) | std::uint32_t(std::clamp(int(acc[i][c] / acc[i][3] + 0.5), 0, 255));
        palette[i] = rgb;
    }
}

// Composites an unpremultiplied colour over the matte with rounding; the result is always opaque.
// Example: red 255 at alpha 128 over matte red 31 gives (255*128 + 31*127 + 127) / 255 = 143.
std::uint32_t Blend(QRgb over, const QColor &matte)
{
    const int a = qAlpha(over);
    auto mix = [a](int fg, int bg) { return (fg * a + bg * (255 - a) + 127) / 255; };
    return 0xff000000u | std::uint32_t(mix(qRed(over), matte.red()) << 16) |
           std::uint32_t(mix(qGreen(over), matte.green()) << 8) |
           std::uint32_t(mix(qBlue(over), matte.blue()));
}

} // namespace

IndexedPicture QuantiseColours(int width, int height,
                               const std::vector<std::vector<std::uint32_t>> &colours,
                               std::uint32_t transparentColour)
{
    ColourTable table;
    bool transparent = false;
    for (const auto &frame : colours) {
        for (const std::uint32_t c : frame) {
            // 0 marks a transparent pixel; any other value is opaque and only its low 24 bits are
            // counted.
            if (c == 0)
                transparent = true;
            else
                table.Insert(c & 0xffffffu);
        }
    }
    // A picture with no opaque pixel still gets one colour, the transparent colour, so the palette
    // and its NearestFinder are never empty.
    if (table.entries.empty())
        table.Insert(transparentColour & 0xffffffu);
    // The table's own order depends only on the pixels; sorting makes it depend only on the
    // set of colours and their counts.
    std::vector<Entry> entries = table.entries;
    // Sorting by colour gives MedianCut the same input for the same colours and counts.
    std::sort(entries.begin(), entries.end(),
              [](const Entry &a, const Entry &b) { return a.rgb < b.rgb; });

    // Index 0 is kept for transparency, leaving 255 for colours.
    const std::size_t capacity = transparent ? 255 : 256;
    std::vector<std::uint32_t> palette;
    // When all colours fit, each one keeps its exact value.
    if (entries.size() <= capacity) {
        for (const Entry &e : entries)
            palette.push_back(e.rgb);
    } else {
        palette = MedianCut(entries, capacity);
        Refine(entries, palette);
        Refine(entries, palette);
    }
    const int shift = transparent ? 1 : 0;
    // Index of every distinct colour, in the table's order.
    const NearestFinder nearest(palette);
    // map follows the table's insertion order, the same positions Find returns.
    std::vector<std::uint8_t> map(table.entries.size());
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        map[i] = std::uint8_t(nearest(table.entries[i].rgb) + shift);

    IndexedPicture out;
    out.width = width;
    out.height = height;
    if (transparent) {
        out.transparentIndex = 0;
        out.palette.push_back(transparentColour & 0xffffffu);
    }
    out.palette.insert(out.palette.end(), palette.begin(), palette.end());
    for (const auto &frame : colours) {
        std::vector<std::uint8_t> indices(frame.size());
        // last and lastIndex cache the previous opaque pixel's colour and index, so a run of one
        // colour skips the hash lookup.
        std::uint32_t last = 0xffffffffu;
        std::uint8_t lastIndex = 0;
        for (std::size_t i = 0; i < frame.size(); ++i) {
            const std::uint32_t c = frame[i];
            if (c == 0) {
                // Transparent pixels take index 0, the reserved index.
                indices[i] = 0;
                continue;
            }
            if (c != last) {
                last = c;
                lastIndex = map[table.Find(c & 0xffffffu)];
            }
            indices[i] = lastIndex;
        }
        out.frames.push_back(std::move(indices));
    }
    return out;
}

IndexedPicture Quantise(const Picture &picture)
{
    const int w = picture.Width(), h = picture.Height();
    std::vector<std::vector<std::uint32_t>> colours;
    for (const Frame &frame : picture.frames) {
        // Every frame must have the first frame's size; any other size ends the program.
        if (frame.image.width() != w || frame.image.height() != h) {
            std::fprintf(stderr, "artgen: picture %d has frames of different sizes\n", picture.id);
            std::exit(1);
        }
        // Converted to unpremultiplied ARGB, so Blend and the Hard rule see each pixel's own
        // colour.
        const QImage img = frame.image.convertToFormat(QImage::Format_ARGB32);
        std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x];
                const int a = qAlpha(c);
                std::uint32_t v = 0;
                switch (picture.edge) {
                case Edge::Opaque:
                    v = Blend(c, picture.matte);
                    break;
                case Edge::Hard:
                    // Alpha below 128 becomes transparent; the rest keeps its colour at full
                    // opacity, and its alpha is dropped.
                    v = a < 128 ? 0u : (0xff000000u | (c & 0xffffffu));
                    break;
                case Edge::Matte:
                    // Alpha below 40 becomes transparent; the rest is blended over the matte, so a
                    // soft edge fades into the matte colour.
                    v = a < 40 ? 0u : Blend(c, picture.matte);
                    break;
                }
                px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = v;
            }
        }
        colours.push_back(std::move(px));
    }
    // QColor::rgb gives 0xffRRGGBB; QuantiseColours keeps only its low 24 bits.
    return QuantiseColours(w, h, colours, picture.transparentColour.rgb());
}

// Decodes one frame back to ARGB: the transparent index becomes fully clear and every other index
// its palette colour at full alpha. frame must be a valid frame number.
QImage ToImage(const IndexedPicture &picture, int frame)
{
    QImage img(picture.width, picture.height, QImage::Format_ARGB32);
    const auto &indices = picture.frames[std::size_t(frame)];
    for (int y = 0; y < picture.height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < picture.width; ++x) {
            const int i = indices[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
            line[x] = i == picture.transparentIndex
                          ? 0u
                          : (0xff000000u | picture.palette[std::size_t(i)]);
        }
    }
    return img;
}

} // namespace art
