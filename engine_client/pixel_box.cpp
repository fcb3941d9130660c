#include "engine_client/pixel_box.h"

#include "common/resolution.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace folivane {

namespace {

// How much the page must grow (over 1) or shrink to fit the box.
double Scale(QSizeF page, const PixelBox &box)
{
    double scale = std::numeric_limits<double>::infinity();
    if (box.width > 0)
        scale = std::min(scale, box.width / page.width());
    if (box.height > 0)
        scale = std::min(scale, box.height / page.height());
    return scale;
}

// The lowest whole resolution the engine draws at that gives the page at least the box's size.
int DpiFor(QSizeF inches, const PixelBox &box)
{
    return std::clamp(static_cast<int>(std::ceil(Scale(inches, box) - 1e-6)), kLeastDrawDpi, kMostDrawDpi);
}

} // namespace

QSize FitInBox(QSizeF page, const PixelBox &box)
{
    if (box.isEmpty() || page.isEmpty())
        return page.toSize();
    const double scale = Scale(page, box);
    const auto side = [&](double length, int bound) {
        // The side that decides the scale is met exactly, whatever the rounding of the other.
        return std::max(1, bound > 0 && std::abs(length * scale - bound) < 0.5 ? bound : static_cast<int>(std::lround(length * scale)));
    };
    return QSize(side(page.width(), box.width), side(page.height(), box.height));
}

void SetResolution(QImage &image, double dpi)
{
    const int perMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(perMetre);
    image.setDotsPerMeterY(perMetre);
}

QImage DrawInBox(const std::function<QImage(int dpi)> &draw, const PixelBox &box, int firstDpi, QSizeF &lastPageInches)
{
    // Pages of one document are mostly of one size: the last page's tells the resolution to
    // draw the next at; the first page, or one of another size, is drawn once more. The page's
    // shape is kept from its most exact drawing, so that pages of one size fit to one size.
    int dpi = lastPageInches.isEmpty() ? firstDpi : DpiFor(lastPageInches, box);
    QImage drawn;
    for (int attempt = 0; attempt < 3; ++attempt) {
        drawn = draw(dpi);
        if (drawn.isNull())
            return drawn;
        const QSizeF expected = lastPageInches * dpi;
        if (lastPageInches.isEmpty() || std::abs(drawn.width() - expected.width()) > 1 || std::abs(drawn.height() - expected.height()) > 1)
            lastPageInches = QSizeF(drawn.width(), drawn.height()) / dpi;
        const int wanted = DpiFor(lastPageInches, box);
        if (wanted == dpi)
            break;
        dpi = wanted;
    }
    const QSize size = FitInBox(lastPageInches, box);
    if (size == drawn.size())
        return drawn;
    QImage fitted = drawn.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    SetResolution(fitted, size.width() / lastPageInches.width()); // so that it opens at its paper size
    return fitted;
}

} // namespace folivane
