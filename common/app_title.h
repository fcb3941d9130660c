#pragma once

#include <QString>

namespace folivane {

// Title of every message and input box that names none of its own.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

} // namespace folivane
