/*
 * Makes a worker's private temporary folder with mkdtemp and holds an exclusive flock on an open
 * descriptor of it until it is removed. RemoveLeftEngineFolders sweeps the temporary folder once
 * per process. It removes folders with the same prefix that belong to this user and are over a
 * minute old, but only when their lock can be taken, so no living holder has it.
 */
#include "engine_client/temp_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace folivane::word::detail {

namespace {

const QString kPrefix = QStringLiteral("folivane-engine-");

int OpenFolder(const QString &path) { return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW); }

} // namespace

bool HeldTempFolder::make(QString *why)
{
    // A second make first drops the folder made before, so one object holds at most one folder.
    remove();
    QByteArray path = QFile::encodeName(QDir::tempPath() + u'/' + kPrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(path.data())) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_path = QFile::decodeName(path);
    m_lock = OpenFolder(m_path);
    if (m_lock >= 0)
        ::flock(m_lock, LOCK_EX | LOCK_NB); // where there are no locks, only its age protects it
    return true;
}

void HeldTempFolder::remove()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    m_path.clear();
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
}

void RemoveLeftEngineFolders()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // A minute: a folder just made may not be held yet.
        const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
        const QFileInfoList folders =
            QDir(QDir::tempPath()).entryInfoList({kPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &folder : folders) {
            // Links are skipped so that nothing outside the temporary folder is removed through
            // one; OpenFolder refuses them too.
            if (folder.isSymLink() || folder.ownerId() != ::geteuid() || folder.lastModified() > minuteAgo)
                continue;
            const int fd = OpenFolder(folder.filePath());
            if (fd < 0)
                continue;
            // The lock is free only when no open descriptor holds it, so a folder still held is
            // left alone.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                QDir(folder.filePath()).removeRecursively();
            ::close(fd);
        }
    });
}

} // namespace folivane::word::detail
