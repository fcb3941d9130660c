#pragma once

#include "png/png_bytes.h"

#include <QImage>
#include <QString>

#include <cstdio>

namespace folivane {

// Writes an 8-bit RGB picture (QImage::Format_RGB888) to `out` as a PNG (see png::Encoder).
// Returns an empty text on success, else why it failed ("out of memory", the write error, ...);
// the filter and deflate times go to `times` when given.
QString EncodePng(FILE *out, const QImage &rgb888, png::EncodeTimes *times = nullptr);

} // namespace folivane
