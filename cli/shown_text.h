#pragma once

// Text for standard error, where a terminal acts on what it is sent: the control characters a
// file name may hold (an escape sequence, a newline) are shown as \xNN instead.

#include <QString>

namespace folivane {

// Every control character but the newline and tab that lay out a message.
QString WithoutControls(const QString &text);

// A name or path on a line of its own: its newlines too, so that it cannot pass for another line.
QString ShownName(const QString &name);

} // namespace folivane
