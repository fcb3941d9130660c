#include "png/png_filters.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace folivane::png {

namespace {

enum FilterType : Byte { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The size of a filtered byte read as a signed number. (Kept in bytes, -128 weighs 128, so the
// sums vectorise.)
inline Byte Weight(Byte v) { return std::min(v, Byte(-v)); }

std::uint64_t Weigh(const Byte *__restrict row, std::size_t n)
{
    // A 32-bit sum of 2^24 weights (at most 128 each) cannot overflow; it vectorises better.
    constexpr std::size_t kBlock = std::size_t(1) << 24;
    std::uint64_t total = 0;
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t end = std::min(n, start + kBlock);
        std::uint32_t sum = 0;
        for (std::size_t i = start; i < end; ++i)
            sum += Weight(row[i]);
        total += sum;
    }
    return total;
}

// In each filter the byte one pixel to the left, and the one above it, count as 0 at the row's
// start. The pixel width is a constant, so that each loop vectorises for its form.
template <std::size_t Bpp>
void FilterSub(const Byte *__restrict row, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < Bpp; ++i)
        out[i] = row[i];
    for (std::size_t i = Bpp; i < n; ++i)
        out[i] = Byte(row[i] - row[i - Bpp]);
}

void FilterUp(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Byte(row[i] - above[i]);
}

template <std::size_t Bpp>
void FilterAverage(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < Bpp; ++i)
        out[i] = Byte(row[i] - (above[i] >> 1));
    for (std::size_t i = Bpp; i < n; ++i)
        out[i] = Byte(row[i] - ((unsigned(row[i - Bpp]) + above[i]) >> 1));
}

// Whichever of left, above and upper-left lies closest to left + above - upper-left,
// preferring left, then above, on ties. 16-bit differences and selects only, so the loop
// vectorises eight bytes at a time and more.
inline Byte PaethPredictor(Byte left, Byte above, Byte upperLeft)
{
    const auto magnitude = [](std::int16_t d) { return d < 0 ? std::int16_t(-d) : d; };
    const std::int16_t aboveMinusCorner = std::int16_t(above - upperLeft);
    const std::int16_t leftMinusCorner = std::int16_t(left - upperLeft);
    const std::int16_t toLeft = magnitude(aboveMinusCorner);
    const std::int16_t toAbove = magnitude(leftMinusCorner);
    const std::int16_t toUpperLeft = magnitude(std::int16_t(aboveMinusCorner + leftMinusCorner));
    const Byte notLeft = toAbove <= toUpperLeft ? above : upperLeft;
    return toLeft <= toAbove && toLeft <= toUpperLeft ? left : notLeft;
}

template <std::size_t Bpp>
void FilterPaeth(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < Bpp; ++i)
        out[i] = Byte(row[i] - above[i]); // left and upper-left are 0: the predictor is above
    for (std::size_t i = Bpp; i < n; ++i)
        out[i] = Byte(row[i] - PaethPredictor(row[i - Bpp], above[i], above[i - Bpp]));
}

template <std::size_t Bpp>
void Filter(const Byte *row, const Byte *above, std::size_t n, Byte *trial, Byte *kept, Byte *dest)
{
    // A row that repeats the one above (margins, the space between lines: most rows of a page)
    // is all zeros under Up. No filter weighs less, and only a row of zeros weighs as little
    // unfiltered, which is tried first: the choice is the one the full trial makes.
    if (std::memcmp(row, above, n) == 0) {
        const bool zeros = row[0] == 0 && std::memcmp(row, row + 1, n - 1) == 0;
        dest[0] = zeros ? None : Up;
        std::memset(dest + 1, 0, n);
        return;
    }
    FilterType bestType = None;
    const Byte *best = row;
    std::uint64_t bestWeight = Weigh(row, n);
    const auto consider = [&](FilterType type) {
        const std::uint64_t weight = Weigh(trial, n);
        if (weight < bestWeight) {
            bestWeight = weight;
            bestType = type;
            std::swap(trial, kept);
            best = kept;
        }
    };
    FilterSub<Bpp>(row, trial, n);
    consider(Sub);
    FilterUp(row, above, trial, n);
    consider(Up);
    FilterAverage<Bpp>(row, above, trial, n);
    consider(Average);
    FilterPaeth<Bpp>(row, above, trial, n);
    consider(Paeth);
    dest[0] = bestType;
    std::memcpy(dest + 1, best, n);
}

} // namespace

void FilterRow(std::size_t pixelBytes, const Byte *row, const Byte *above, std::size_t n, Byte *trial, Byte *kept,
               Byte *dest)
{
    if (pixelBytes == 1)
        Filter<1>(row, above, n, trial, kept, dest);
    else
        Filter<3>(row, above, n, trial, kept, dest);
}

bool GrayRow(const Byte *__restrict rgb, std::size_t width, Byte *__restrict gray)
{
    Byte differs = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const Byte r = rgb[3 * i];
        gray[i] = r;
        differs |= Byte((r ^ rgb[3 * i + 1]) | (r ^ rgb[3 * i + 2]));
    }
    return differs == 0;
}

void WidenFilteredGrayRows(Byte *data, std::size_t rows, std::size_t width)
{
    // From the last byte back: every byte lands at or after where it was read, past any byte
    // not yet read.
    for (std::size_t y = rows; y-- > 0;) {
        const Byte *from = data + y * (width + 1);
        Byte *to = data + y * (3 * width + 1);
        for (std::size_t i = width; i-- > 0;) {
            const Byte v = from[1 + i];
            to[1 + 3 * i] = v;
            to[2 + 3 * i] = v;
            to[3 + 3 * i] = v;
        }
        to[0] = from[0];
    }
}

} // namespace folivane::png
