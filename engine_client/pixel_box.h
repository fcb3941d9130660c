#pragma once

// Pages fitted in a box of pixels (thumbnails): the rules, apart from the engine that draws.

#include <QImage>
#include <QSize>
#include <QSizeF>

#include <functional>

namespace folivane {

// A width and a height in pixels; 0 leaves that side free. Empty when both are free.
struct PixelBox {
    int width = 0;
    int height = 0;
    PixelBox() = default;
    PixelBox(int w, int h) : width(w), height(h) {}
    bool isEmpty() const { return width <= 0 && height <= 0; }
};

// The size a page of the given shape takes in the box: as large as fits, keeping its shape; a
// bounded side is met exactly unless the other bound is the tighter one.
QSize FitInBox(QSizeF page, const PixelBox &box);

// The resolution (pixels per inch) the picture's file records: the one it was drawn at, scaled.
void SetResolution(QImage &image, double dpi);

// The page drawn to fit the box: at the lowest whole resolution that gives it at least the
// box's size (first drawn at `firstDpi` when `lastPageInches` does not tell the page's size
// yet), then scaled down smoothly by less than a resolution step. lastPageInches is updated.
QImage DrawInBox(const std::function<QImage(int dpi)> &draw, const PixelBox &box, int firstDpi, QSizeF &lastPageInches);

} // namespace folivane
