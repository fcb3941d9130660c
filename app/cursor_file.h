#pragma once

#include <QCursor>
#include <QString>

namespace folivane {

// Loads a Windows cursor file (.cur) with its hot spot. Throws Failure when the file cannot be
// read or holds no cursor picture.
QCursor LoadCursorFile(const QString &path);

} // namespace folivane
