#pragma once

// A PNG file's bytes made from rows of 8-bit RGB pixels, with nothing but the standard library
// and libdeflate: the engine worker, which links no Qt, encodes the pages it draws with it.

#include "png/png_filters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace folivane::png {

// Rows of R, G, B bytes, `stride` bytes apart (at least 3 * width).
struct RgbRows {
    const Byte *first = nullptr;
    std::size_t stride = 0;
    std::size_t width = 0;
    std::size_t height = 0;
    // The resolution the file states, across and down; none when either is 0.
    std::uint32_t perMetreX = 0;
    std::uint32_t perMetreY = 0;
};

// Thread CPU seconds of the last picture's two costly parts.
struct EncodeTimes {
    double filter = 0;
    double deflate = 0;
};

// Keeps its buffers and deflate state from one picture to the next: one per thread.
class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder &) = delete;
    Encoder &operator=(const Encoder &) = delete;

    // Appends the PNG file of the rows to `out`: 8-bit gray when every pixel is gray, else 8-bit
    // RGB; deflate level 6, each row's filter chosen automatically, no interlacing; sRGB stated,
    // and the resolution when given. Returns an empty text, else why it failed ("out of memory").
    std::string append(const RgbRows &rows, std::string &out);
    const EncodeTimes &times() const { return m_times; }
    // Gives back buffers larger than `keep` bytes each (a page at a high resolution): a thread
    // that encodes now and then keeps less than one that encodes page after page.
    void trim(std::size_t keep = kKeptByDefault);
    static constexpr std::size_t kKeptByDefault = std::size_t(16) << 20;

private:
    struct Work;
    std::unique_ptr<Work> m_work;
    EncodeTimes m_times;
};

// Pixels per metre of a resolution in dots per inch, as page files state it.
std::uint32_t PixelsPerMetre(double dpi);

} // namespace folivane::png
