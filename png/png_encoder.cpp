/*
 * Wraps png::Encoder for a QImage in RGB888 format and writes the finished PNG bytes to an open
 * FILE in one write. Encoding fills a per-thread string, and any failure text is returned as a
 * QString.
 */
#include "png/png_encoder.h"
#include "png/png_bytes.h"

#include <cerrno>
#include <cstring>

namespace folivane {

namespace {

// Pixels per metre, as the picture records its resolution; 0 when it records none.
std::uint32_t PerMetre(int dotsPerMetre) { return dotsPerMetre > 0 ? std::uint32_t(dotsPerMetre) : 0; }

} // namespace

QString EncodePng(FILE *out, const QImage &rgb888, png::EncodeTimes *times)
{
    if (rgb888.format() != QImage::Format_RGB888 || rgb888.width() < 1 || rgb888.height() < 1)
        return QStringLiteral("the picture is not an 8-bit RGB image");
    // One encoder and one output string are kept per thread and reused across pictures. After each
    // picture, trim() gives back encoder buffers larger than its default.
    thread_local png::Encoder encoder;
    thread_local std::string file;
    file.clear();
    png::RgbRows rows;
    rows.first = rgb888.constBits();
    rows.stride = std::size_t(rgb888.bytesPerLine());
    rows.width = std::size_t(rgb888.width());
    rows.height = std::size_t(rgb888.height());
    rows.perMetreX = PerMetre(rgb888.dotsPerMeterX());
    rows.perMetreY = PerMetre(rgb888.dotsPerMeterY());
    const std::string problem = encoder.append(rows, file);
    encoder.trim();
    if (times)
        *times = encoder.times();
    if (!problem.empty())
        return QString::fromStdString(problem);
    // When the failed write leaves errno at 0, EIO is reported instead.
    if (std::fwrite(file.data(), 1, file.size(), out) != file.size())
        return QString::fromLocal8Bit(std::strerror(errno ? errno : EIO));
    // The output string keeps its memory between pictures unless its capacity has grown past 16
    // MiB.
    if (file.capacity() > (std::size_t(16) << 20))
        std::string().swap(file);
    return {};
}

} // namespace folivane
