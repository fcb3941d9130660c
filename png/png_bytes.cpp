#include "png/png_bytes.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <new>

namespace folivane::png {

namespace {

constexpr int kCompressionLevel = 6;
// Splitting the data costs 12 bytes a MiB and spares readers one huge chunk.
constexpr std::size_t kMaxIdatBytes = std::size_t(1) << 20;

// Buffers are kept from one page to the next: a fresh buffer costs a page fault for each 4 KiB
// written, a good part of a page's encoding time.
class ScratchBuffer {
public:
    // At least `bytes` of uninitialised memory, or null when there is not enough.
    Byte *reserve(std::size_t bytes)
    {
        if (bytes > m_size) {
            m_data.reset();
            m_size = 0;
            m_data.reset(new (std::nothrow) Byte[bytes]);
            if (m_data)
                m_size = bytes;
        }
        return m_data.get();
    }
    void trim(std::size_t keep)
    {
        if (m_size > keep) {
            m_data.reset();
            m_size = 0;
        }
    }

private:
    std::unique_ptr<Byte[]> m_data;
    std::size_t m_size = 0;
};

struct FreeCompressor {
    void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
};

double ThreadSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void PutBigEndian(Byte *at, std::uint32_t value)
{
    at[0] = Byte(value >> 24);
    at[1] = Byte(value >> 16);
    at[2] = Byte(value >> 8);
    at[3] = Byte(value);
}

void Chunk(std::string &out, const char (&type)[5], const Byte *data, std::size_t n)
{
    Byte head[8];
    PutBigEndian(head, std::uint32_t(n));
    std::memcpy(head + 4, type, 4);
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (n > 0) // given no buffer, libdeflate_crc32 starts afresh
        crc = libdeflate_crc32(crc, data, n);
    Byte tail[4];
    PutBigEndian(tail, crc);
    out.append(reinterpret_cast<const char *>(head), sizeof head);
    out.append(reinterpret_cast<const char *>(data), n);
    out.append(reinterpret_cast<const char *>(tail), sizeof tail);
}

const Byte *Row(const RgbRows &rows, std::size_t y) { return rows.first + y * rows.stride; }

// Filters the picture into `filtered`, as gray when every pixel is gray. The gray copy of each
// row is made and filtered as the row is read, so a gray page is read once; at the first
// coloured row the rows filtered so far are widened to RGB, which gives the bytes an RGB pass
// would have made, and the rest is filtered as RGB. Returns the bytes per pixel it chose.
std::size_t FilterPicture(const RgbRows &rgb, Byte *rows, Byte *filtered)
{
    const std::size_t width = rgb.width;
    const std::size_t height = rgb.height;
    const std::size_t rgbBytes = 3 * width;
    Byte *zeros = rows;
    Byte *trial = zeros + rgbBytes;
    Byte *kept = trial + rgbBytes;
    Byte *grayRows[2] = {kept + rgbBytes, kept + rgbBytes + width};
    std::memset(zeros, 0, rgbBytes);

    std::size_t y = 0;
    for (; y < height; ++y) {
        Byte *gray = grayRows[y % 2];
        if (!GrayRow(Row(rgb, y), width, gray))
            break;
        const Byte *above = y == 0 ? zeros : grayRows[(y + 1) % 2];
        FilterRow(1, gray, above, width, trial, kept, filtered + y * (width + 1));
    }
    if (y == height)
        return 1;
    WidenFilteredGrayRows(filtered, y, width);
    for (; y < height; ++y) {
        const Byte *above = y == 0 ? zeros : Row(rgb, y - 1);
        FilterRow(3, Row(rgb, y), above, rgbBytes, trial, kept, filtered + y * (rgbBytes + 1));
    }
    return 3;
}

} // namespace

struct Encoder::Work {
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    ScratchBuffer rows;     // a row of zeros, two trial rows and two gray rows
    ScratchBuffer filtered; // the filtered picture, deflate's input
    ScratchBuffer packed;   // deflate's output
};

Encoder::Encoder() : m_work(std::make_unique<Work>()) {}

Encoder::~Encoder() = default;

void Encoder::trim(std::size_t keep)
{
    m_work->rows.trim(keep);
    m_work->filtered.trim(keep);
    m_work->packed.trim(keep);
}

std::string Encoder::append(const RgbRows &rgb, std::string &out)
{
    m_times = {};
    if (!rgb.first || rgb.width < 1 || rgb.height < 1 || rgb.stride < 3 * rgb.width)
        return "the picture is not an 8-bit RGB image";
    const std::size_t width = rgb.width;
    const std::size_t height = rgb.height;
    const std::size_t rgbBytes = width * 3;

    Work &work = *m_work;
    if (!work.compressor)
        work.compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
    Byte *rows = work.rows.reserve(3 * rgbBytes + 2 * width);
    Byte *filtered = work.filtered.reserve(height * (rgbBytes + 1));
    if (!work.compressor || !rows || !filtered)
        return "out of memory";
    const double started = ThreadSeconds();
    const std::size_t pixelBytes = FilterPicture(rgb, rows, filtered);
    const double filteredAt = ThreadSeconds();
    const std::size_t filteredBytes = height * (width * pixelBytes + 1);

    const std::size_t bound = libdeflate_zlib_compress_bound(work.compressor.get(), filteredBytes);
    Byte *packed = work.packed.reserve(bound);
    if (!packed)
        return "out of memory";
    const std::size_t packedBytes = libdeflate_zlib_compress(work.compressor.get(), filtered, filteredBytes, packed, bound);
    m_times = {filteredAt - started, ThreadSeconds() - filteredAt};
    if (packedBytes == 0)
        return "compression failed";

    try {
        const std::size_t chunks = packedBytes / kMaxIdatBytes + 1;
        out.reserve(out.size() + packedBytes + 12 * chunks + 128);
        static const Byte signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        out.append(reinterpret_cast<const char *>(signature), sizeof signature);

        Byte header[13];
        PutBigEndian(header, std::uint32_t(width));
        PutBigEndian(header + 4, std::uint32_t(height));
        header[8] = 8;                       // bits per sample
        header[9] = pixelBytes == 1 ? 0 : 2; // gray or RGB
        header[10] = 0;                      // deflate
        header[11] = 0;                      // adaptive filtering, one filter type per row
        header[12] = 0;                      // not interlaced
        Chunk(out, "IHDR", header, sizeof header);

        // The pixels are sRGB values, as drawn; gAMA (1/2.2) is for readers that know no sRGB.
        static const Byte perceptual[1] = {0};
        Chunk(out, "sRGB", perceptual, sizeof perceptual);
        Byte gamma[4];
        PutBigEndian(gamma, 45455);
        Chunk(out, "gAMA", gamma, sizeof gamma);

        // The resolution, so that a page opens at its paper size.
        if (rgb.perMetreX > 0 && rgb.perMetreY > 0) {
            Byte physical[9];
            PutBigEndian(physical, rgb.perMetreX);
            PutBigEndian(physical + 4, rgb.perMetreY);
            physical[8] = 1; // the unit is the metre
            Chunk(out, "pHYs", physical, sizeof physical);
        }

        for (std::size_t at = 0; at < packedBytes; at += kMaxIdatBytes)
            Chunk(out, "IDAT", packed + at, std::min(kMaxIdatBytes, packedBytes - at));
        Chunk(out, "IEND", nullptr, 0);
    } catch (const std::bad_alloc &) {
        return "out of memory";
    }
    return {};
}

std::uint32_t PixelsPerMetre(double dpi) { return dpi > 0 ? std::uint32_t(std::lround(dpi / 0.0254)) : 0; }

} // namespace folivane::png
