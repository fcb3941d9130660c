#pragma once

// The window's progress bar and caption for a run's events, in the window's words.

#include "common/paths.h"

#include <QString>

#include <algorithm>

namespace folivane {

// The bar's value in percent when `done` of `count` pages of a document are done and the
// document owns the stretch from `fromPercent` to `toPercent` of the bar.
inline double PagesPercent(double fromPercent, double toPercent, int done, int count)
{
    if (count <= 0)
        return fromPercent;
    const double share = static_cast<double>(std::clamp(done, 0, count)) / count;
    return fromPercent + (toPercent - fromPercent) * share;
}

// Each document of a run owns an equal stretch of the bar and fills it page by page, so the bar
// shows 100 only when the last page of the last document is done. A document exported on its
// own owns the whole bar.
class RunProgress {
public:
    static inline const QString kRestCaption = QStringLiteral("Progress Bar");
    // Opening a large document can take the engine a minute with no page to count.
    static inline const QString kOpeningNote = QStringLiteral(" (opening the document...)");

    void documentStarted(const QString &path, int position, int count)
    {
        m_from = 100.0 * (position - 1) / count;
        m_to = 100.0 * position / count;
        m_percent = m_from;
        m_opening = true;
        m_caption = QStringLiteral("Processing: ") + FileNameOf(path) + kOpeningNote;
    }
    void pageDone(const QString &path, int done, int count)
    {
        m_caption = QStringLiteral("Processing: ") + FileNameOf(path) + QStringLiteral(" (Page ") + QString::number(done)
                    + QStringLiteral(" of ") + QString::number(count) + QStringLiteral(")");
        m_percent = PagesPercent(m_from, m_to, done, count);
        m_opening = false;
    }
    void runEnded()
    {
        m_from = 0;
        m_to = 100;
        m_percent = 0;
        m_opening = false;
        m_caption = kRestCaption;
    }

    double percent() const { return m_percent; }
    const QString &caption() const { return m_caption; }
    // A document has started and none of its pages is done yet.
    bool opening() const { return m_opening; }

private:
    double m_from = 0;
    double m_to = 100;
    double m_percent = 0;
    bool m_opening = false;
    QString m_caption = kRestCaption;
};

} // namespace folivane
