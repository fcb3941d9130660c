#include "png/png_writer.h"
#include "png/png_encoder.h"

#include "common/events.h"
#include "common/failure.h"
#include "common/stage_times.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane {

namespace {

QMutex g_unfinishedMutex;
QSet<QByteArray> g_unfinished;

// Keeps the name of a temporary page file known while it exists. The file is created and its
// name recorded in one step under the lock, which an ending program never gives back: no page
// file can appear unseen between the clean-up and the end.
class UnfinishedPage {
public:
    explicit UnfinishedPage(QByteArray &nameTemplate) : m_name(nameTemplate)
    {
        QMutexLocker lock(&g_unfinishedMutex);
        m_fd = ::mkostemp(nameTemplate.data(), O_CLOEXEC); // never inherited by a worker started meanwhile
        m_errno = errno;
        m_name = nameTemplate;
        if (m_fd >= 0)
            g_unfinished.insert(m_name);
    }
    int fd() const { return m_fd; }
    int error() const { return m_errno; }
    ~UnfinishedPage()
    {
        QMutexLocker lock(&g_unfinishedMutex);
        g_unfinished.remove(m_name);
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_errno = 0;
};

// The mode of a new file under the process's file-creation mask. The mask is read from the
// kernel's status file, which leaves it alone: reading it with umask() means setting it for a
// moment, and any file another thread creates meanwhile gets the wrong permissions.
unsigned NewFileMode()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            bool ok = false;
            const unsigned mask = line.startsWith("Umask:") ? line.mid(6).trimmed().toUInt(&ok, 8) : 0;
            if (ok)
                return 0666 & ~mask;
        }
    }
    // Older kernels do not show it: read it once, on the first caller's thread.
    static const mode_t once = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return mask;
    }();
    return 0666 & ~once;
}

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Encodes a picture of pixels into `out`; an encoded picture is written as it is.
QString WriteFile(FILE *out, const PagePicture &picture)
{
    if (!picture.png().isEmpty()) {
        const QByteArray &bytes = picture.png();
        if (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out) != std::size_t(bytes.size()))
            return ErrnoText(errno ? errno : EIO);
        return {};
    }
    const QImage pixels = picture.image();
    const QImage rgb = pixels.format() == QImage::Format_RGB888 ? pixels : pixels.convertToFormat(QImage::Format_RGB888);
    png::EncodeTimes times;
    QString problem = EncodePng(out, rgb, &times);
    AddStageSeconds(Stage::Filter, times.filter);
    AddStageSeconds(Stage::Deflate, times.deflate);
    return problem;
}

// fileMode: the permissions a new file gets, worked out on the caller's thread.
void WritePng(const PagePicture &picture, const QString &finalPath, unsigned fileMode)
{
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        throw Failure(QStringLiteral("There is no page picture to save as %1.").arg(finalPath));

    // A short name in the same folder: it fits wherever the final name fits, and the rename
    // below stays within one file system.
    QByteArray tempName = QFile::encodeName(QFileInfo(finalPath).absolutePath() + QStringLiteral("/.fv-XXXXXX"));
    const UnfinishedPage unfinished(tempName);
    const int fd = unfinished.fd();
    if (fd < 0) {
        const int err = unfinished.error();
        throw Failure(QStringLiteral("Cannot write %1: %2.").arg(finalPath, ErrnoText(err)), err);
    }
    // mkstemp makes owner-only files; a page image gets the permissions of any new file.
    ::fchmod(fd, static_cast<mode_t>(fileMode));

    FILE *out = ::fdopen(fd, "wb");
    if (!out) {
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        throw Failure(QStringLiteral("Cannot write %1: %2.").arg(finalPath, ErrnoText(err)), err);
    }
    QString problem = WriteFile(out, picture);
    errno = 0;
    if (std::fflush(out) != 0 && problem.isEmpty())
        problem = ErrnoText(errno);
    // On disk before it takes the final name: after a power cut that name holds the old page or the new.
    if (problem.isEmpty() && ::fdatasync(fd) != 0)
        problem = ErrnoText(errno);
    if (std::ferror(out) && problem.isEmpty())
        problem = ErrnoText(errno ? errno : EIO);
    if (std::fclose(out) != 0 && problem.isEmpty())
        problem = ErrnoText(errno);
    if (problem.isEmpty() && ::rename(tempName.constData(), QFile::encodeName(finalPath).constData()) != 0)
        problem = ErrnoText(errno);
    if (!problem.isEmpty()) {
        ::unlink(tempName.constData());
        throw Failure(QStringLiteral("Cannot write %1: %2.").arg(finalPath, problem));
    }
}

} // namespace

void WritePngAtomically(const PagePicture &picture, const QString &finalPath)
{
    WritePng(picture, finalPath, NewFileMode());
}

void RemoveUnfinishedPages()
{
    g_unfinishedMutex.lock(); // kept until the program ends, so no writer starts another file
    for (const QByteArray &name : std::as_const(g_unfinished))
        ::unlink(name.constData());
}

namespace {

QThreadPool &EncoderThreads()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool; // left to the program's end: writers of static objects may still use it
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

// Pictures queued or encoding, of every writer: each is a whole page's pixels.
QMutex g_gateMutex;
QWaitCondition g_gateOpen;
std::atomic<int> g_waiting{0};

void PictureLeft()
{
    {
        const QMutexLocker gate(&g_gateMutex);
        --g_waiting;
    }
    g_gateOpen.wakeAll();
}

// The folders' entries of the new names on disk too, once per folder and document.
void SyncFolders(const QList<std::pair<qint64, QString>> &files)
{
    QSet<QString> folders;
    for (const auto &file : files)
        folders.insert(QFileInfo(file.second).absolutePath());
    for (const QString &folder : std::as_const(folders)) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
}

} // namespace

int PicturesWaitingAtMost(int threads)
{
    return 2 * std::max(1, threads);
}

PageWriter::PageWriter() : m_fileMode(NewFileMode()) {}

PageWriter::~PageWriter()
{
    dropReservation();
    waitForPending(false); // the queued pages refer to this writer
}

void PageWriter::waitForPending(bool keepWindowAlive)
{
    QMutexLocker lock(&m_mutex);
    while (m_pending > 0) {
        m_done.wait(&m_mutex, 20);
        if (keepWindowAlive) {
            lock.unlock();
            ProcessPendingEvents();
            lock.relock();
        }
    }
}

void PageWriter::reserve()
{
    if (m_reserved)
        return;
    const int limit = PicturesWaitingAtMost(EncoderThreads().maxThreadCount());
    const StageTimer waiting(Stage::Wait);
    QMutexLocker gate(&g_gateMutex);
    while (g_waiting.load() >= limit) {
        g_gateOpen.wait(&g_gateMutex, 20);
        gate.unlock();
        ProcessPendingEvents();
        gate.relock();
    }
    ++g_waiting;
    m_reserved = true;
}

void PageWriter::dropReservation()
{
    if (std::exchange(m_reserved, false))
        PictureLeft();
}

void PageWriter::submit(PagePicture picture, const QString &finalPath)
{
    reserve();
    m_reserved = false; // the picture holds the place now, until it is written
    QMutexLocker lock(&m_mutex);
    ++m_pending;
    const qint64 sequence = m_sequence++;
    lock.unlock();

    EncoderThreads().start([this, picture = std::move(picture), finalPath, sequence] {
        QString problem;
        // One cause, one failure: after the first page that could not be written, no other is tried.
        if (m_stopped.load()) {
            PictureLeft();
            QMutexLocker done(&m_mutex);
            --m_pending;
            m_done.wakeAll();
            return;
        }
        try {
            const StageTimer encoding(Stage::Encode);
            WritePng(picture, finalPath, m_fileMode);
        } catch (const Failure &f) {
            problem = f.description();
        } catch (const std::exception &e) {
            problem = QString::fromUtf8(e.what());
        }
        PictureLeft();
        QMutexLocker done(&m_mutex);
        --m_pending;
        if (problem.isEmpty()) {
            ++m_written;
            m_writtenFiles.push_back({sequence, finalPath});
        } else {
            // Pages encoded side by side can fail out of order: the one reported is the first page.
            m_stopped = true;
            if (m_failed.empty())
                m_failed.push_back({sequence, {finalPath, problem}});
            else if (sequence < m_failed.front().first)
                m_failed.front() = {sequence, {finalPath, problem}};
        }
        m_done.wakeAll();
    });
}

QList<PageWriter::Failed> PageWriter::finish()
{
    {
        const StageTimer waiting(Stage::Wait);
        waitForPending(true);
    }
    QMutexLocker lock(&m_mutex);
    SyncFolders(m_writtenFiles);
    std::sort(m_failed.begin(), m_failed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Failed> out;
    for (auto &entry : m_failed)
        out.push_back(entry.second);
    m_failed.clear();
    return out;
}

int PageWriter::picturesWaiting()
{
    return g_waiting.load();
}

int PageWriter::written() const
{
    QMutexLocker lock(&m_mutex);
    return m_written;
}

QStringList PageWriter::writtenFiles() const
{
    QMutexLocker lock(&m_mutex);
    auto files = m_writtenFiles;
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    for (const auto &entry : files)
        out.push_back(entry.second);
    return out;
}

} // namespace folivane
