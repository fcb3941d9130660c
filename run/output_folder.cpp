/*
 * Tests whether a folder can take new files by creating one, and clears stale hidden page files
 * and probes a killed run left in a folder this run holds.
 */
#include "run/output_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace folivane {

QString OutputFolderProblem(const QString &folder)
{
    // A file without a name where the file system offers one: nothing to leave behind.
    const int unnamed = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        ::close(unnamed);
        return QString();
    }
    // Only errors meaning O_TMPFILE is unsupported fall back to a named probe; others, such as
    // EACCES or EROFS, are the answer.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return QString::fromLocal8Bit(std::strerror(errno));
    QByteArray name = QFile::encodeName(folder) + "/.fv-probe-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.constData());
    return QString();
}

void RemoveLeftPageFiles(const QString &folder)
{
    static const QRegularExpression ours(QStringLiteral("^\\.fv-(probe-)?[A-Za-z0-9]{6}$"));
    const QDateTime minuteAgo = QDateTime::currentDateTime().addSecs(-60);
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList({QStringLiteral(".fv-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        // Skips symlinks, names other than .fv- or .fv-probe- with six alphanumerics, files
        // changed within the last minute, and files another user owns.
        if (entry.isSymLink() || !ours.match(entry.fileName()).hasMatch() || entry.lastModified() > minuteAgo
            || entry.ownerId() != ::geteuid())
            continue;
        QFile::remove(entry.filePath());
    }
}

} // namespace folivane
