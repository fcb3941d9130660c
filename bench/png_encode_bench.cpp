// PNG encoding of real page pictures: libpng with zlib (the encoder the program used before)
// against the program's libdeflate encoder, both at level 6 with automatic row filters and no
// interlacing. Prints time per page and total bytes of each, and checks that the new files
// decode to the same pixels.
//
//   png_encode_bench DIR [--repeat N]
//
// DIR holds page images made by the program, for instance:
//   build/bin/folivane-cli --out /tmp/pages ../shared/corpus/*.docx
// Each *.png there is decoded once and re-encoded both ways, N times (default 3, fastest kept).

#include "png/png_encoder.h"

#include <QColorSpace>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <time.h>

using namespace folivane;

namespace {

// Prints the message, then longjmps back to the setjmp in EncodeWithLibpng, which frees the write
// struct and returns false.
void OnLibpngError(png_structp png, png_const_charp message)
{
    std::fprintf(stderr, "libpng: %s\n", message);
    png_longjmp(png, 1);
}

// Warnings are ignored, so they neither print nor fail an encoding.
void OnLibpngWarning(png_structp, png_const_charp) {}

// The encoder the program had before: libpng's defaults (every filter tried per row) at zlib
// level 6. Free of C++ objects with destructors because libpng reports errors by longjmp.
bool EncodeWithLibpng(FILE *out, const QImage &rgb)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnLibpngError, OnLibpngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If creating either struct fails, info is null. Destroying with a possibly null png and no
    // info is done before any setjmp exists.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(rgb.width()), png_uint_32(rgb.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each RGB888 scan line starts with width × 3 bytes of R, G, B, which matches the 8-bit RGB
    // rows declared in the header. Padding at the end of a line is never read.
    for (int y = 0; y < rgb.height(); ++y)
        png_write_row(png, rgb.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Both encoders write into memory through the same stream, which keeps its buffer between
// runs, so neither pays for growing its output.
ssize_t AppendToBuffer(void *buffer, const char *data, std::size_t n)
{
    // Returning n tells stdio that every byte was taken, so no write error is ever reported from
    // here.
    static_cast<QByteArray *>(buffer)->append(data, qsizetype(n));
    return ssize_t(n);
}

// CPU time of the calling thread only, in milliseconds, so other threads do not count.
double ThreadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Encoded {
    QByteArray bytes;
    // Starting at the largest double lets the first run's time replace it through std::min.
    double cpuMs = std::numeric_limits<double>::max();  // fastest run
    double wallMs = std::numeric_limits<double>::max(); // fastest run
};

// After the runs, result.bytes holds the last run's output and the times are the fastest. Any
// failed run returns false at once, leaving earlier minima in place.
template <typename Encoder>
bool Measure(const QImage &image, int repeat, Encoder encode, Encoded &result)
{
    for (int run = 0; run < repeat; ++run) {
        // Resizing to 0 keeps the buffer's capacity, so later runs do not pay for growing it.
        result.bytes.resize(0);
        cookie_io_functions_t calls{nullptr, AppendToBuffer, nullptr, nullptr};
        FILE *out = ::fopencookie(&result.bytes, "w", calls);
        if (!out)
            return false;
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = ThreadCpuMs();
        const bool ok = encode(out, image);
        // The flush is inside the timed span, so bytes still held in stdio's buffer are counted as
        // part of the encoding.
        const bool flushed = std::fflush(out) == 0;
        const double cpu = ThreadCpuMs() - cpuStart;
        const double elapsed = double(wall.nsecsElapsed()) / 1e6;
        std::fclose(out);
        if (!ok || !flushed)
            return false;
        result.cpuMs = std::min(result.cpuMs, cpu);
        result.wallMs = std::min(result.wallMs, elapsed);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Re-encodes page images with libpng/zlib and with libdeflate; prints ms/page and bytes of each.\n"
        "DIR must hold PNG page images made by the program, e.g. folivane-cli --out DIR DOCUMENTS."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folder of page images (*.png)."));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("Encodings per page and encoder (fastest kept)."),
                                          QStringLiteral("N"), QStringLiteral("3"));
    parser.addOption(repeatOption);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    // A missing or invalid value gives 0, clamped to one run.
    const int repeat = std::max(1, parser.value(repeatOption).toInt());
    if (args.size() != 1) {
        std::fprintf(stderr, "Needs one folder of page images: make them with\n"
                             "  folivane-cli --out DIR DOCUMENTS...\n"
                             "then run: png_encode_bench DIR\n");
        return 2;
    }
    const QDir dir(args.first());
    // Pages are taken in name order, so output and failures come in the same order each run.
    const QStringList names = dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (!dir.exists() || names.isEmpty()) {
        std::fprintf(stderr, "No page images (*.png) in %s: make them with\n  folivane-cli --out %s DOCUMENTS...\n",
                     qPrintable(dir.path()), qPrintable(dir.path()));
        return 2;
    }

    int pages = 0, differing = 0, larger = 0;
    double oldCpu = 0, newCpu = 0, oldWall = 0, newWall = 0;
    qint64 oldBytes = 0, newBytes = 0, rawBytes = 0;
    double worstGrowth = 0;
    Encoded before, after;
    for (const QString &name : names) {
        QImage page = QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB888);
        page.setColorSpace(QColorSpace()); // only the pixels are compared
        // A file that fails to load gives a null image, and converting it stays null, so this
        // check catches it.
        if (page.isNull()) {
            std::fprintf(stderr, "Cannot read %s as a picture\n", qPrintable(dir.filePath(name)));
            return 1;
        }
        // Reset for each page because Measure only keeps minima and would otherwise carry the
        // previous page's times.
        before.cpuMs = after.cpuMs = before.wallMs = after.wallMs = std::numeric_limits<double>::max();
        const bool oldOk = Measure(page, repeat, EncodeWithLibpng, before);
        // Adapts EncodePng, which returns an empty string on success, to the bool Measure expects.
        const bool newOk = Measure(page, repeat, [](FILE *out, const QImage &image) {
            const QString problem = EncodePng(out, image);
            if (!problem.isEmpty())
                std::fprintf(stderr, "libdeflate encoder: %s\n", qPrintable(problem));
            return problem.isEmpty();
        }, after);
        if (!oldOk || !newOk) {
            std::fprintf(stderr, "Encoding %s failed\n", qPrintable(name));
            return 1;
        }
        // Only the new encoder's output is decoded and checked. Its colour space is cleared like
        // the page's, so the comparison sees pixels alone.
        QImage decoded = QImage::fromData(after.bytes, "PNG").convertToFormat(QImage::Format_RGB888);
        decoded.setColorSpace(QColorSpace());
        if (decoded != page) {
            std::fprintf(stderr, "%s: the new file decodes to different pixels\n", qPrintable(name));
            ++differing;
        }
        if (after.bytes.size() > before.bytes.size()) {
            ++larger;
            // For 1,000 bytes before and 1,030 after this is 0.03, printed as +3.00%.
            worstGrowth = std::max(worstGrowth, double(after.bytes.size()) / double(before.bytes.size()) - 1);
        }
        ++pages;
        oldCpu += before.cpuMs;
        newCpu += after.cpuMs;
        oldWall += before.wallMs;
        newWall += after.wallMs;
        oldBytes += before.bytes.size();
        newBytes += after.bytes.size();
        // An A4 page at 300 dpi, 2480 × 3508, adds 26,099,520 bytes.
        rawBytes += qint64(page.width()) * page.height() * 3;
    }

    std::printf("%d page(s) from %s, %.1f MB of pixels; per page the fastest of %d run(s), one thread\n", pages,
                qPrintable(dir.path()), double(rawBytes) / 1e6, repeat);
    std::printf("%-24s %12s %13s %14s\n", "encoder", "CPU ms/page", "wall ms/page", "total bytes");
    std::printf("%-24s %12.2f %13.2f %14lld\n", "libpng + zlib, level 6", oldCpu / pages, oldWall / pages,
                static_cast<long long>(oldBytes));
    std::printf("%-24s %12.2f %13.2f %14lld\n", "libdeflate, level 6", newCpu / pages, newWall / pages,
                static_cast<long long>(newBytes));
    // Old CPU time over new: 200 ms against 50 ms prints 4.00x.
    std::printf("CPU time %.2fx faster, size %+.2f%%; pages larger than before: %d", oldCpu / newCpu,
                100.0 * (double(newBytes) / double(oldBytes) - 1), larger);
    if (larger > 0)
        std::printf(" (at most %+.2f%%)", 100.0 * worstGrowth);
    std::printf("; pages with different pixels: %d\n", differing);
    // Only differing pixels fail the run; larger files are reported but still exit 0.
    return differing == 0 ? 0 : 1;
}
