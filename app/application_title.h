#pragma once

#include <QString>

namespace folivane {

// The title of the program's message boxes, made from the product name: its last word goes, and
// further words while it is longer than 40 characters. A one-word name is kept as it is.
QString TitleFromProductName(const QString &productName);

} // namespace folivane
