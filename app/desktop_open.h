#pragma once

#include <QString>
#include <QUrl>

namespace folivane {

// Hands a folder, file or web address to the desktop's opener program (xdg-open) and tells
// whether the desktop took it: false when the opener is missing or reports that it has no way
// to open it (no file manager, no browser). An opener still running after waitMs has started
// a program and waits for it, which counts as opened; it is left running.
bool OpenWithDesktop(const QUrl &url, const QString &opener = QStringLiteral("xdg-open"), int waitMs = 3000);

} // namespace folivane
