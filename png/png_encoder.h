#pragma once

#include <QImage>
#include <QString>

#include <cstdio>

namespace folivane {

// Writes an 8-bit RGB picture (QImage::Format_RGB888) to `out` as a PNG: 8-bit gray when every
// pixel is gray, else 8-bit RGB; deflate level 6, each row's filter chosen automatically, no
// interlacing; sRGB stated, and the picture's dots per metre as its resolution. Returns an
// empty text on success, else why it failed ("out of memory", the write error, ...).
QString EncodePng(FILE *out, const QImage &rgb888);

} // namespace folivane
