/*
 * Splits a file or standard input into separator-ended records, keeping unread bytes in one buffer
 * whose consumed front is dropped before each refill. next first hands out any whole record
 * already buffered. Otherwise it reads at most 16 chunks of 64 KiB, polling first so it never
 * blocks. The list ends on end of file, a read error or an over-long record.
 */
#include "cli/record_reader.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
// Reads per call: a list that never ends (/dev/zero with -0) still hands the run back its
// events, signals among them.
constexpr int kChunksPerCall = 16;
}

RecordReader::~RecordReader()
{
    // Standard input is never closed; a file opened here is, even one that open rejected as a
    // folder.
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

bool RecordReader::open(const QString &file, bool nullSeparated, QString *why)
{
    m_separator = nullSeparated ? '\0' : '\n';
    if (file == QStringLiteral("-")) {
        m_fd = STDIN_FILENO;
        m_ownFd = false;
        return true;
    }
    m_fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_ownFd = true;
    struct stat st {};
    // Opening a folder read-only can succeed, so only fstat tells it apart from a list.
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (why)
            *why = QStringLiteral("it is a folder, not a list of names (give the folder itself as an argument)");
        return false;
    }
    return true;
}

bool RecordReader::tooLong(qsizetype length)
{
    // No name of a file is this long: the file is no list, and holding on to it would take all memory.
    if (length <= PATH_MAX)
        return false;
    m_error = QStringLiteral("a name in it is longer than PATH_MAX (%1 bytes), the longest a path can be; it is "
                             "not a list of file names")
                  .arg(PATH_MAX);
    m_end = true;
    m_buffer.clear();
    m_start = 0;
    return true;
}

bool RecordReader::take(QByteArray &record)
{
    for (;;) {
        const qsizetype at = m_buffer.indexOf(m_separator, m_start);
        // An over-long record clears the buffer and sets m_end, so next then finds an empty buffer
        // at the end and answers End.
        if (at < 0 || tooLong(at - m_start))
            return false;
        record = m_buffer.mid(m_start, at - m_start);
        m_start = at + 1;
        // "a\r\n\r\nb" gives a, then skips the lone CR that became an empty record, then gives b.
        if (m_separator == '\n' && record.endsWith('\r'))
            record.chop(1);
        if (!record.isEmpty())
            return true;
    }
}

RecordReader::Result RecordReader::next(QByteArray &record)
{
    for (int reads = 0;; ++reads) {
        if (take(record))
            return Result::Record;
        // What is left is an unfinished record: keep it at the front of the buffer.
        m_buffer.remove(0, m_start);
        m_start = 0;
        // Even before its separator arrives, more than PATH_MAX buffered bytes already make the
        // record too long.
        if (!m_end && tooLong(m_buffer.size()))
            return Result::End;
        // At the end, the bytes after the last separator form a last record; a list ending in its
        // separator leaves none.
        if (m_end || m_fd < 0) {
            record = m_buffer;
            m_buffer.clear();
            if (m_separator == '\n' && record.endsWith('\r'))
                record.chop(1);
            return record.isEmpty() ? Result::End : Result::Record;
        }
        if (reads == kChunksPerCall)
            return Result::Later;
        pollfd pfd{m_fd, POLLIN, 0};
        // A zero timeout only asks: a pipe with no data yet answers Later rather than waiting.
        const int ready = ::poll(&pfd, 1, 0);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return Result::Later;
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + kChunk);
        const ssize_t got = ::read(m_fd, m_buffer.data() + old, static_cast<size_t>(kChunk));
        // Shrinks the buffer to the bytes actually read, none on error.
        m_buffer.resize(old + std::max<qsizetype>(got, 0));
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            return Result::Later;
        if (got < 0)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        if (got <= 0)
            m_end = true;
    }
}

} // namespace folivane
