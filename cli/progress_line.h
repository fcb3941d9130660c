#pragma once

// The live progress line of the command line on a terminal: one line on standard error, redrawn
// in place a few times a second, that every other message of the run erases before it is
// printed (the next redraw brings the line back below it).

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <atomic>

namespace folivane {

struct ProgressFigures {
    qint64 pages = 0;     // pages done, in every document so far, finished or not
    qint64 documents = 0; // documents done
    qint64 total = -1;    // documents in the run; -1 while unknown (a list read as it is needed)
    double seconds = 0;   // since the run started
};

// The line's text, at most `width` characters: documents done of total, pages, pages per
// second, elapsed time and, once known, the estimated time left.
QString ProgressText(const ProgressFigures &figures, int width);

class ProgressLine {
public:
    // Live only when wanted and standard error is a terminal.
    explicit ProgressLine(bool wanted);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    bool live() const { return m_live; }
    void setTotal(qint64 total) { m_total = total; }
    // From any thread, as each page is done.
    void pageDone() { m_pages.fetch_add(1, std::memory_order_relaxed); }
    void documentDone() { ++m_documents; }
    // Takes the line away for good (before the summary).
    void finish();

    // Erases a shown line before another message is printed; called by every print of the run.
    static void EraseBeforeMessage();

private:
    void draw();

    bool m_live = false;
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::atomic<qint64> m_pages{0};
    qint64 m_documents = 0;
    qint64 m_total = -1;
};

} // namespace folivane
