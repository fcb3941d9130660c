#pragma once

// Whether two pictures have the same size and pixels, whatever else they record (the colour
// space and resolution a PNG file states, their storage format).

#include <QImage>

#include <cstring>

namespace folivane::testing {

inline bool SamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < x.height(); ++row)
        if (std::memcmp(x.constScanLine(row), y.constScanLine(row), std::size_t(x.width()) * 3) != 0)
            return false;
    return true;
}

} // namespace folivane::testing
