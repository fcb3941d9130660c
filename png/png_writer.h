#pragma once

#include "common/page_picture.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>

namespace folivane {

// Encodes a page picture as a PNG (8-bit gray or RGB, see EncodePng), or takes the one the engine
// encoded, and puts it under its final name only once complete: a crash, a kill or a full disk never leaves a truncated PNG
// there. Throws Failure with the reason when it cannot.
void WritePngAtomically(const PagePicture &picture, const QString &finalPath);

// Removes the temporary files of pages still being written; for an immediate program end.
// Afterwards no page file is started any more: writers wait until the program has ended.
void RemoveUnfinishedPages();

// How many pictures all page writers of the process together may have queued or encoding, on
// `threads` encoder threads: one encoding and one waiting per thread, however many documents
// are converted at once (--jobs), so pages do not pile up in memory.
int PicturesWaitingAtMost(int threads);

// Writes pages on worker threads so encoding overlaps the rendering of the next page. Every
// writer of the process shares one pool of encoder threads, one per core, and the bound above.
class PageWriter {
public:
    struct Failed {
        QString path;
        QString description;
    };

    PageWriter();
    ~PageWriter();
    PageWriter(const PageWriter &) = delete;
    PageWriter &operator=(const PageWriter &) = delete;

    // Takes a place among the pictures the process may hold, waiting (keeping the window alive)
    // while all are taken: before a page is drawn, so that pages asked for count too.
    void reserve();
    // Gives the place back when no picture came for it.
    void dropReservation();
    // Queues a page in the place reserved, or in one it waits for.
    void submit(PagePicture picture, const QString &finalPath);
    // Waits for every queued page and puts their folders' new entries on disk. Returns the page
    // that could not be written, if any: after the first failure no page is written any more.
    QList<Failed> finish();
    // A page could not be written: the pages after it will not be either.
    bool failed() const { return m_stopped.load(); }
    int written() const;
    // The pages on disk, in the order queued.
    QStringList writtenFiles() const;
    // Pictures queued or encoding, of every writer of the process.
    static int picturesWaiting();

private:
    void waitForPending(bool keepWindowAlive);

    unsigned m_fileMode; // read here, on the caller's thread, before any page is written
    std::atomic<bool> m_stopped{false};
    mutable QMutex m_mutex;
    QWaitCondition m_done;
    int m_pending = 0;
    bool m_reserved = false; // on the caller's thread only
    int m_written = 0;
    qint64 m_sequence = 0;
    QList<std::pair<qint64, Failed>> m_failed;
    QList<std::pair<qint64, QString>> m_writtenFiles;
};

} // namespace folivane
