/*
 * Builds the progress line's text from the figures and draws it on standard error from a timer,
 * four times a second. Each draw returns to the line's start and clears whatever a longer earlier
 * text left. A mutex and a flag, shared by every ProgressLine and by EraseBeforeMessage, keep a
 * redraw and an erase from interleaving, and let an erase write only when a line is actually
 * shown.
 */
#include "cli/progress_line.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <sys/ioctl.h>
#include <unistd.h>

namespace folivane {

namespace {

// Guards every write to standard error made here, and g_shown with it.
std::mutex g_mutex;
bool g_shown = false; // a line is on the terminal and the cursor stands at its end

QString Clock(double seconds)
{
    // Rounded to whole seconds: 3725.4 gives 3725, shown as 1:02:05; 59.6 gives 60, shown as 1:00.
    const qint64 s = static_cast<qint64>(seconds + 0.5);
    return s >= 3600 ? QStringLiteral("%1:%2:%3").arg(s / 3600).arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'))
                     : QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

int TerminalWidth()
{
    winsize size{};
    // Falls back to 80 columns when standard error is no terminal or reports zero columns.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void Write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

QString ProgressText(const ProgressFigures &f, int width)
{
    QStringList parts;
    parts << (f.total >= 0 ? QStringLiteral("%1/%2 documents").arg(f.documents).arg(f.total)
                           : QStringLiteral("%1 documents").arg(f.documents));
    parts << QStringLiteral("%1 pages").arg(f.pages);
    // With no time elapsed yet the rate is shown as 0.0 rather than divided by zero.
    parts << QStringLiteral("%1 pages/s").arg(f.seconds > 0 ? static_cast<double>(f.pages) / f.seconds : 0.0, 0, 'f', 1);
    parts << QStringLiteral("%1 elapsed").arg(Clock(f.seconds));
    // From the documents done so far; nothing tells the pages of those still to come.
    if (f.total >= 0 && f.documents > 0 && f.documents < f.total)
        parts << QStringLiteral("about %1 left").arg(Clock(f.seconds / static_cast<double>(f.documents) * static_cast<double>(f.total - f.documents)));
    // Never as wide as the terminal: a line that wraps cannot be redrawn in place.
    return parts.join(QStringLiteral(", ")).left(std::max(1, width - 1));
}

ProgressLine::ProgressLine(bool wanted) : m_live(wanted && ::isatty(STDERR_FILENO))
{
    if (!m_live)
        return;
    m_clock.start();
    QObject::connect(&m_timer, &QTimer::timeout, [this] { draw(); });
    m_timer.start(250);
}

ProgressLine::~ProgressLine() { finish(); }

void ProgressLine::draw()
{
    ProgressFigures figures;
    figures.pages = m_pages.load(std::memory_order_relaxed);
    figures.documents = m_documents;
    figures.total = m_total;
    figures.seconds = m_clock.nsecsElapsed() / 1e9;
    // The CR returns to the start of the line and ESC [K clears the rest of it, so a shorter text
    // leaves nothing of a longer one behind.
    const QByteArray line = "\r" + ProgressText(figures, TerminalWidth()).toLocal8Bit() + "\x1b[K";
    std::lock_guard lock(g_mutex);
    Write(line);
    g_shown = true;
}

void ProgressLine::finish()
{
    if (!m_live)
        return;
    m_timer.stop();
    // Cleared first, so a second call, such as the destructor's after an explicit finish, does
    // nothing.
    m_live = false;
    EraseBeforeMessage();
}

void ProgressLine::EraseBeforeMessage()
{
    std::lock_guard lock(g_mutex);
    if (!g_shown)
        return;
    Write("\r\x1b[K");
    g_shown = false;
}

} // namespace folivane
