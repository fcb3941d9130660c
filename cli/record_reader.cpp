#include "cli/record_reader.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace folivane {

namespace {
constexpr qsizetype kChunk = 64 * 1024;
}

RecordReader::~RecordReader()
{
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
    return true;
}

bool RecordReader::take(QByteArray &record)
{
    for (;;) {
        const qsizetype at = m_buffer.indexOf(m_separator, m_start);
        if (at < 0)
            return false;
        record = m_buffer.mid(m_start, at - m_start);
        m_start = at + 1;
        if (m_separator == '\n' && record.endsWith('\r'))
            record.chop(1);
        if (!record.isEmpty())
            return true;
    }
}

RecordReader::Result RecordReader::next(QByteArray &record)
{
    for (;;) {
        if (take(record))
            return Result::Record;
        // What is left is an unfinished record: keep it at the front of the buffer.
        m_buffer.remove(0, m_start);
        m_start = 0;
        if (m_end || m_fd < 0) {
            record = m_buffer;
            m_buffer.clear();
            if (m_separator == '\n' && record.endsWith('\r'))
                record.chop(1);
            return record.isEmpty() ? Result::End : Result::Record;
        }
        pollfd pfd{m_fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 0);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return Result::Later;
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + kChunk);
        const ssize_t got = ::read(m_fd, m_buffer.data() + old, static_cast<size_t>(kChunk));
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
