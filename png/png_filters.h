#pragma once

#include <cstddef>
#include <cstdint>

namespace folivane::png {

using Byte = std::uint8_t;

// Filters one row of `n` bytes whose pixels are `pixelBytes` wide (1: gray, 3: RGB) against the
// row above (the first row's "above" is a row of zeros) and writes the filter type and the
// filtered bytes to `dest` (n + 1 bytes). Each row takes the filter whose filtered bytes, read
// as signed numbers, have the smallest sum of sizes; ties go to None, Sub, Up, Average, Paeth in
// that order. `trial` and `kept` are scratch rows of n bytes.
void FilterRow(std::size_t pixelBytes, const Byte *row, const Byte *above, std::size_t n, Byte *trial, Byte *kept,
               Byte *dest);

// Copies a row's first channel to `gray` (width bytes); true when every pixel of the RGB row
// has equal channels, so that the gray byte is the whole pixel.
bool GrayRow(const Byte *rgb, std::size_t width, Byte *gray);

// Turns `rows` gray rows, filtered by FilterRow with one byte a pixel and stored one after
// another from `data`, into the rows FilterRow makes of the same pixels as RGB: each filtered
// byte three times. An RGB filter of a gray row is the gray filter on each channel with three
// times the weight, so it is the same choice and the same bytes. In place; `data` must hold
// rows * (3 * width + 1) bytes.
void WidenFilteredGrayRows(Byte *data, std::size_t rows, std::size_t width);

} // namespace folivane::png
