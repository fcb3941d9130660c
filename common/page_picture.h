#pragma once

// A page's picture as the engine gave it: its pixels, or the bytes of a finished PNG file when
// the engine drew and encoded the page itself (the pixels then never leave the engine).

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace folivane {

class PagePicture {
public:
    PagePicture() = default;
    PagePicture(QImage pixels) : m_pixels(std::move(pixels)) {} // NOLINT: a picture of pixels is a page picture
    static PagePicture Encoded(QByteArray png, QSize size)
    {
        PagePicture picture;
        picture.m_png = std::move(png);
        picture.m_size = size;
        return picture;
    }

    bool isNull() const { return m_png.isEmpty() ? m_pixels.isNull() : m_size.isEmpty(); }
    QSize size() const { return m_png.isEmpty() ? m_pixels.size() : m_size; }
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // The PNG file's bytes; empty for a picture of pixels.
    const QByteArray &png() const { return m_png; }
    // The pixels, read back from the PNG for an encoded picture (tests, a picture of several pages).
    QImage image() const
    {
        return m_png.isEmpty() ? m_pixels : QImage::fromData(m_png, "PNG").convertToFormat(QImage::Format_RGB888);
    }
    operator QImage() const { return image(); } // NOLINT: where pixels are wanted, they are read

private:
    QImage m_pixels;
    QByteArray m_png;
    QSize m_size;
};

} // namespace folivane
