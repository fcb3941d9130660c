#pragma once

#include <QString>

namespace folivane {

// Message texts break lines the old way ("\r\n", and "\r" alone); labels and terminals want "\n".
QString WithNewlines(const QString &text);

} // namespace folivane
