#include "png/png_encoder.h"
#include "png/png_filters.h"

#include "common/stage_times.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace folivane {

namespace {

using png::Byte;

constexpr int kCompressionLevel = 6;
// Splitting the data costs 12 bytes a MiB and spares readers one huge chunk.
constexpr std::size_t kMaxIdatBytes = std::size_t(1) << 20;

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
    ScratchBuffer rows;     // a row of zeros, two trial rows and two gray rows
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

// Filters the picture into `filtered`, as gray when every pixel is gray. The gray copy of each
// row is made and filtered as the row is read, so a gray page is read once; at the first
// coloured row the rows filtered so far are widened to RGB, which gives the bytes an RGB pass
// would have made, and the rest is filtered as RGB. Returns the bytes per pixel it chose.
std::size_t FilterPicture(const QImage &rgb, Byte *rows, Byte *filtered)
{
    const std::size_t width = std::size_t(rgb.width());
    const std::size_t height = std::size_t(rgb.height());
    const std::size_t rgbBytes = 3 * width;
    Byte *zeros = rows;
    Byte *trial = zeros + rgbBytes;
    Byte *kept = trial + rgbBytes;
    Byte *grayRows[2] = {kept + rgbBytes, kept + rgbBytes + width};
    std::memset(zeros, 0, rgbBytes);

    std::size_t y = 0;
    for (; y < height; ++y) {
        Byte *gray = grayRows[y % 2];
        if (!png::GrayRow(rgb.constScanLine(int(y)), width, gray))
            break;
        const Byte *above = y == 0 ? zeros : grayRows[(y + 1) % 2];
        png::FilterRow(1, gray, above, width, trial, kept, filtered + y * (width + 1));
    }
    if (y == height)
        return 1;
    png::WidenFilteredGrayRows(filtered, y, width);
    for (; y < height; ++y) {
        const Byte *above = y == 0 ? zeros : rgb.constScanLine(int(y - 1));
        png::FilterRow(3, rgb.constScanLine(int(y)), above, rgbBytes, trial, kept, filtered + y * (rgbBytes + 1));
    }
    return 3;
}

// Pixels per metre, as the picture records its resolution; 0 when it records none.
std::uint32_t PerMetre(int dotsPerMetre) { return dotsPerMetre > 0 ? std::uint32_t(dotsPerMetre) : 0; }

QString Encode(Workspace &work, FILE *out, const QImage &rgb888)
{
    if (rgb888.format() != QImage::Format_RGB888 || rgb888.width() < 1 || rgb888.height() < 1)
        return QStringLiteral("the picture is not an 8-bit RGB image");
    const std::size_t width = std::size_t(rgb888.width());
    const std::size_t height = std::size_t(rgb888.height());
    const std::size_t rgbBytes = width * 3;

    const QString outOfMemory = QStringLiteral("out of memory");
    libdeflate_compressor *compressor = work.deflater();
    Byte *rows = work.rows.reserve(3 * rgbBytes + 2 * width);
    Byte *filtered = work.filtered.reserve(height * (rgbBytes + 1));
    if (!compressor || !rows || !filtered)
        return outOfMemory;
    std::size_t pixelBytes = 0;
    {
        const StageTimer filtering(Stage::Filter);
        pixelBytes = FilterPicture(rgb888, rows, filtered);
    }
    const std::size_t filteredBytes = height * (width * pixelBytes + 1);

    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, filteredBytes);
    Byte *packed = work.packed.reserve(bound);
    if (!packed)
        return outOfMemory;
    std::size_t packedBytes = 0;
    {
        const StageTimer deflating(Stage::Deflate);
        packedBytes = libdeflate_zlib_compress(compressor, filtered, filteredBytes, packed, bound);
    }
    if (packedBytes == 0)
        return QStringLiteral("compression failed");

    ChunkWriter writer(out);
    static const Byte signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    writer.write(signature, sizeof signature);

    Byte header[13];
    PutBigEndian(header, std::uint32_t(width));
    PutBigEndian(header + 4, std::uint32_t(height));
    header[8] = 8;                      // bits per sample
    header[9] = pixelBytes == 1 ? 0 : 2; // gray or RGB
    header[10] = 0;                     // deflate
    header[11] = 0;                     // adaptive filtering, one filter type per row
    header[12] = 0;                     // not interlaced
    writer.chunk("IHDR", header, sizeof header);

    // The pixels are sRGB values, as drawn; gAMA (1/2.2) is for readers that know no sRGB.
    static const Byte perceptual[1] = {0};
    writer.chunk("sRGB", perceptual, sizeof perceptual);
    Byte gamma[4];
    PutBigEndian(gamma, 45455);
    writer.chunk("gAMA", gamma, sizeof gamma);

    // The resolution, so that a page opens at its paper size.
    const std::uint32_t x = PerMetre(rgb888.dotsPerMeterX());
    const std::uint32_t y = PerMetre(rgb888.dotsPerMeterY());
    if (x > 0 && y > 0) {
        Byte physical[9];
        PutBigEndian(physical, x);
        PutBigEndian(physical + 4, y);
        physical[8] = 1; // the unit is the metre
        writer.chunk("pHYs", physical, sizeof physical);
    }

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
