#include "convert/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace folivane {

namespace {

using Byte = std::uint8_t;

constexpr int kCompressionLevel = 6;
constexpr std::size_t kPixelBytes = 3;
// Splitting the data costs 12 bytes a MiB and spares readers one huge chunk.
constexpr std::size_t kMaxIdatBytes = std::size_t(1) << 20;

enum FilterType : Byte { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Buffers a thread keeps from one page to the next: a fresh buffer costs a page fault for each
// 4 KiB written, a good part of a page's encoding time. Larger ones are given back after each
// picture, so a run at a high resolution does not hold that much per thread.
constexpr std::size_t kKeptBufferLimit = std::size_t(16) << 20;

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
    void trim()
    {
        if (m_size > kKeptBufferLimit) {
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

struct Workspace {
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    ScratchBuffer rows;     // a row of zeros and two trial rows
    ScratchBuffer filtered; // the filtered picture, deflate's input
    ScratchBuffer packed;   // deflate's output

    libdeflate_compressor *deflater()
    {
        if (!compressor)
            compressor.reset(libdeflate_alloc_compressor(kCompressionLevel));
        return compressor.get();
    }
    void trim()
    {
        rows.trim();
        filtered.trim();
        packed.trim();
    }
};

// The size of a filtered byte read as a signed number. Rows whose filtered bytes are small
// deflate best, so each row takes the filter with the smallest sum. (Kept in bytes, -128 weighs
// 128, so the sums vectorise.)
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
// start; the first row's "above" is a row of zeros.
void FilterSub(const Byte *__restrict row, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < kPixelBytes; ++i)
        out[i] = row[i];
    for (std::size_t i = kPixelBytes; i < n; ++i)
        out[i] = Byte(row[i] - row[i - kPixelBytes]);
}

void FilterUp(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Byte(row[i] - above[i]);
}

void FilterAverage(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < kPixelBytes; ++i)
        out[i] = Byte(row[i] - (above[i] >> 1));
    for (std::size_t i = kPixelBytes; i < n; ++i)
        out[i] = Byte(row[i] - ((unsigned(row[i - kPixelBytes]) + above[i]) >> 1));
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

void FilterPaeth(const Byte *__restrict row, const Byte *__restrict above, Byte *__restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < kPixelBytes; ++i)
        out[i] = Byte(row[i] - above[i]); // left and upper-left are 0: the predictor is above
    for (std::size_t i = kPixelBytes; i < n; ++i)
        out[i] = Byte(row[i] - PaethPredictor(row[i - kPixelBytes], above[i], above[i - kPixelBytes]));
}

// Writes the filter type and the filtered row to `dest`. `trial` and `kept` are scratch rows.
// Ties go to the filter tried first.
void FilterRow(const Byte *row, const Byte *above, std::size_t n, Byte *trial, Byte *kept, Byte *dest)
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
    FilterSub(row, trial, n);
    consider(Sub);
    FilterUp(row, above, trial, n);
    consider(Up);
    FilterAverage(row, above, trial, n);
    consider(Average);
    FilterPaeth(row, above, trial, n);
    consider(Paeth);
    dest[0] = bestType;
    std::memcpy(dest + 1, best, n);
}

void PutBigEndian(Byte *at, std::uint32_t value)
{
    at[0] = Byte(value >> 24);
    at[1] = Byte(value >> 16);
    at[2] = Byte(value >> 8);
    at[3] = Byte(value);
}

// Writes to a stream and keeps the first failure's reason.
class ChunkWriter {
public:
    explicit ChunkWriter(FILE *out) : m_out(out) {}

    void write(const void *data, std::size_t n)
    {
        if (m_problem.isEmpty() && n > 0 && std::fwrite(data, 1, n, m_out) != n)
            m_problem = QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    }

    void chunk(const char (&type)[5], const Byte *data, std::size_t n)
    {
        Byte head[8];
        PutBigEndian(head, std::uint32_t(n));
        std::memcpy(head + 4, type, 4);
        std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        if (n > 0) // given no buffer, libdeflate_crc32 starts afresh
            crc = libdeflate_crc32(crc, data, n);
        Byte tail[4];
        PutBigEndian(tail, crc);
        write(head, sizeof head);
        write(data, n);
        write(tail, sizeof tail);
    }

    const QString &problem() const { return m_problem; }

private:
    FILE *m_out;
    QString m_problem;
};

QString Encode(Workspace &work, FILE *out, const QImage &rgb888)
{
    if (rgb888.format() != QImage::Format_RGB888 || rgb888.width() < 1 || rgb888.height() < 1)
        return QStringLiteral("the picture is not an 8-bit RGB image");
    const std::size_t width = std::size_t(rgb888.width());
    const std::size_t height = std::size_t(rgb888.height());
    const std::size_t rowBytes = width * kPixelBytes;
    const std::size_t filteredBytes = height * (rowBytes + 1);

    const QString outOfMemory = QStringLiteral("out of memory");
    libdeflate_compressor *compressor = work.deflater();
    Byte *rows = work.rows.reserve(3 * rowBytes);
    Byte *filtered = work.filtered.reserve(filteredBytes);
    if (!compressor || !rows || !filtered)
        return outOfMemory;
    Byte *zeros = rows;
    std::memset(zeros, 0, rowBytes);
    for (std::size_t y = 0; y < height; ++y) {
        const Byte *above = y == 0 ? zeros : rgb888.constScanLine(int(y - 1));
        FilterRow(rgb888.constScanLine(int(y)), above, rowBytes, rows + rowBytes, rows + 2 * rowBytes,
                  filtered + y * (rowBytes + 1));
    }

    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, filteredBytes);
    Byte *packed = work.packed.reserve(bound);
    if (!packed)
        return outOfMemory;
    const std::size_t packedBytes = libdeflate_zlib_compress(compressor, filtered, filteredBytes, packed, bound);
    if (packedBytes == 0)
        return QStringLiteral("compression failed");

    ChunkWriter writer(out);
    static const Byte signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    writer.write(signature, sizeof signature);

    Byte header[13];
    PutBigEndian(header, std::uint32_t(width));
    PutBigEndian(header + 4, std::uint32_t(height));
    header[8] = 8;   // bits per sample
    header[9] = 2;   // RGB
    header[10] = 0;  // deflate
    header[11] = 0;  // adaptive filtering, one filter type per row
    header[12] = 0;  // not interlaced
    writer.chunk("IHDR", header, sizeof header);

    for (std::size_t at = 0; at < packedBytes; at += kMaxIdatBytes)
        writer.chunk("IDAT", packed + at, std::min(kMaxIdatBytes, packedBytes - at));
    writer.chunk("IEND", nullptr, 0);
    return writer.problem();
}

} // namespace

QString EncodePng(FILE *out, const QImage &rgb888)
{
    thread_local Workspace work;
    const QString problem = Encode(work, out, rgb888);
    work.trim();
    return problem;
}

} // namespace folivane
