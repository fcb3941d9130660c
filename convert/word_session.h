#pragma once

// One application object's document session on one engine worker. Private to convert/.

#include "convert/worker_pool.h"
#include "convert/page_selection.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>

namespace folivane::word {

class Session {
public:
    Session(std::shared_ptr<WorkerPool> pool, int dpi);
    ~Session();

    // One request to the worker; throws Failure, or ConsequentFailure when the engine is gone.
    std::string call(const engine::Writer &message);
    // Throws ConsequentFailure when no document is open (its open failed and was reported).
    void requireDocument() const;

    void open(const QString &path);
    // Only these pages of the open document ("1-3,7,10-") will be drawn: the engine prints only them.
    void wantPages(const std::string &pages)
    {
        requireDocument();
        call(engine::Writer().op(engine::Op::WantPages).text(pages));
    }
    void close();
    // The page count, read from the engine when the layout may have changed.
    int pages();
    void layoutChanged() { m_pagesKnown = false; }

    // The selection, with the page count brought up to date first.
    PageSelection &selection();
    // The picture the last cut left; null when the selection moved since.
    const QImage &picture() const { return m_picture; }
    void clearPicture() { m_picture = QImage(); }
    // Paints the selected pages into the picture and takes them out of the selection's document.
    void cut();
    // Takes the selected pages out of the selection's document without painting them.
    void remove();

    // The worker goes back to the pool (or ends); later calls fail.
    void end();
    bool engineGone() const;
    qint64 enginePid() const;

private:
    QImage renderPage(int page);

    std::shared_ptr<WorkerPool> m_pool;
    std::shared_ptr<detail::Worker> m_worker;
    int m_dpi = 96;
    bool m_open = false;
    bool m_pagesKnown = false;
    PageSelection m_selection;
    QImage m_picture;
};

} // namespace folivane::word
