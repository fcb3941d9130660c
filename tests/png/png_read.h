#pragma once

// Reads a PNG held in memory with libpng, which checks every chunk's CRC and the zlib stream's
// checksum, and gives what the tests compare: the header, the pixels as 8-bit RGB (a gray file's
// widened by libpng), the resolution and the colour space chunks.

#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QStringList>

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace pngtest {

struct PngRead {
    QStringList messages; // every error and warning libpng gave
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = -1, interlace = 0;
    QImage pixels;
    bool hasResolution = false;
    png_uint_32 perUnitX = 0, perUnitY = 0;
    int unit = -1;
    bool hasSrgb = false;
    int srgbIntent = -1;
};

struct Source {
    const QByteArray *bytes;
    qsizetype at = 0;
};

inline void ReadFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (source->at + qsizetype(n) > source->bytes->size())
        png_error(png, "read past the end of the file");
    std::memcpy(out, source->bytes->constData() + source->at, n);
    source->at += qsizetype(n);
}

inline void OnError(png_structp png, png_const_charp message)
{
    static_cast<QStringList *>(png_get_error_ptr(png))->push_back(QStringLiteral("error: ") + QLatin1String(message));
    png_longjmp(png, 1);
}

inline void OnWarning(png_structp png, png_const_charp message)
{
    static_cast<QStringList *>(png_get_error_ptr(png))->push_back(QStringLiteral("warning: ") + QLatin1String(message));
}

inline PngRead ReadWithLibpng(const QByteArray &bytes)
{
    PngRead result;
    Source source{&bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &result.messages, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, &endInfo);
        result.pixels = QImage();
        return result;
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_info(png, info);
    png_get_IHDR(png, info, &result.width, &result.height, &result.bitDepth, &result.colourType, &result.interlace,
                 nullptr, nullptr);
    result.hasResolution = png_get_pHYs(png, info, &result.perUnitX, &result.perUnitY, &result.unit) != 0;
    result.hasSrgb = png_get_sRGB(png, info, &result.srgbIntent) != 0;
    const bool plain = result.bitDepth == 8 && result.interlace == PNG_INTERLACE_NONE;
    if (plain && (result.colourType == PNG_COLOR_TYPE_RGB || result.colourType == PNG_COLOR_TYPE_GRAY)) {
        if (result.colourType == PNG_COLOR_TYPE_GRAY)
            png_set_gray_to_rgb(png);
        png_read_update_info(png, info);
        result.pixels = QImage(int(result.width), int(result.height), QImage::Format_RGB888);
        for (png_uint_32 y = 0; y < result.height; ++y)
            png_read_row(png, result.pixels.scanLine(int(y)), nullptr);
        png_read_end(png, endInfo);
    }
    png_destroy_read_struct(&png, &info, &endInfo);
    return result;
}

// A PNG read by Qt's reader as 8-bit RGB, without the colour space the file states (QImage's
// comparison counts it), or a null picture.
inline QImage ReadWithQt(const QByteArray &png)
{
    QImage image;
    if (!image.loadFromData(png, "PNG"))
        return image;
    image = image.convertToFormat(QImage::Format_RGB888);
    image.setColorSpace(QColorSpace());
    return image;
}

// True when every pixel's three channels are equal.
inline bool IsGray(const QImage &rgb888)
{
    for (int y = 0; y < rgb888.height(); ++y) {
        const uchar *row = rgb888.constScanLine(y);
        for (int x = 0; x < rgb888.width(); ++x)
            if (row[3 * x] != row[3 * x + 1] || row[3 * x] != row[3 * x + 2])
                return false;
    }
    return true;
}

} // namespace pngtest
