/*
 * Holds output folders against other runs by flock(2) on an open descriptor of each folder, kept
 * in a map keyed by device and inode until destruction closes them and so releases the locks.
 */
#include "run/folder_locks.h"

#include "run/output_folder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane {

FolderLocks::~FolderLocks()
{
    for (const auto &held : m_held)
        ::close(held.second);
}

QString FolderLocks::hold(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QString(); // whether it can be written is found out where it is written
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return QString();
    }
    const std::pair<unsigned long, unsigned long> id{st.st_dev, st.st_ino};
    const QMutexLocker lock(&m_mutex);
    if (m_held.count(id) > 0) {
        ::close(fd);
        return QString();
    }
    // Non-blocking, so a lock held elsewhere fails at once with EWOULDBLOCK; shards take it
    // shared, so they coexist with each other but not with an exclusive holder.
    if (::flock(fd, (m_mode == Mode::Shard ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) {
        m_held.emplace(id, fd);
        RemoveLeftPageFiles(folder);
        return QString();
    }
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return QStringLiteral("another Folivane run is writing page images into it; wait for that run to end, or choose "
                              "another folder");
    return QString();
}

} // namespace folivane
