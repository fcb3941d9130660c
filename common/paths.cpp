/*
 * Path helpers for a POSIX system: existence and folder tests through stat on the encoded name,
 * text-only splitting and slash normalising, and file deletion. ForceDeleteFile uses lstat, so a
 * symbolic link is removed itself rather than its target. It reports each failure as a Failure
 * carrying the errno value as its code. DeleteFileQuietly tries QFile::remove first, falls back to
 * ForceDeleteFile and swallows whatever that throws.
 */
#include "common/paths.h"

#include "common/events.h"
#include "common/failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane {

namespace {

bool StatPath(const QString &path, struct stat &st)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0;
}

QString CollapseDoubles(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // Example: "a///b" keeps the first "/", skips the second, then keeps the third as a fresh
        // start, giving "a//b".
        if (text[i] == kSeparator && i + 1 < text.size() && text[i + 1] == kSeparator)
            ++i; // one pass: the pair becomes one, the next character starts afresh
    }
    return out;
}

} // namespace

bool FileExists(const QString &path)
{
    struct stat st;
    return StatPath(path, st);
}

bool IsFolder(const QString &path)
{
    struct stat st;
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

QString AbsolutePath(const QString &path)
{
    return path.isEmpty() ? path : QDir::current().absoluteFilePath(path);
}

QString ExpandHome(const QString &path)
{
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString FileNameOf(const QString &path)
{
    // lastIndexOf gives -1 when there is no "/", so the whole text is returned.
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

QString FolderOf(const QString &path)
{
    const qsizetype p = path.lastIndexOf(kSeparator);
    return p < 0 ? QString() : path.left(p + 1);
}

QString NormalizeSlashes(const QString &path)
{
    // A leading run is cut to one "/" before collapsing, so "///x" becomes "/x"; collapsing alone
    // would give "//x".
    if (path.isEmpty() || path.front() != kSeparator)
        return CollapseDoubles(path);
    qsizetype p = 1;
    while (p < path.size() && path[p] == kSeparator)
        ++p;
    return QString(kSeparator) + CollapseDoubles(QStringView(path).mid(p));
}

void ForceDeleteFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // lstat inspects a symbolic link itself, so the link, not its target, is checked and deleted.
    if (::lstat(native.constData(), &st) != 0)
        throw Failure(QStringLiteral("File not found: %1").arg(path), ENOENT);
    if (S_ISDIR(st.st_mode))
        throw Failure(QStringLiteral("Cannot delete %1: it is a folder.").arg(path), EISDIR);
    // Deleting needs write access to the folder, not the file; clear the read-only mark anyway
    // so that a file the user protected is treated as deletable, as intended.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR))
        ::chmod(native.constData(), st.st_mode | S_IWUSR);
    if (::unlink(native.constData()) != 0) {
        // errno is saved at once, before building the message can change it.
        const int err = errno;
        throw Failure(QStringLiteral("Cannot delete %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))), err);
    }
}

void DeleteFileQuietly(const QString &path)
{
    // Pending events get their turn first, even when the path is empty.
    ProcessPendingEvents();
    if (path.isEmpty())
        return;
    // QFile::remove handles the plain case; ForceDeleteFile is only the fallback, and any Failure
    // it throws is discarded.
    if (QFile::remove(path))
        return;
    try {
        ForceDeleteFile(path);
    } catch (...) {
    }
}

// section(..., 0, -2) drops everything after the last "/", leaving the folder without a trailing
// "/".
QString ProgramFolder()
{
    // The system's own record of the executable: the same with or without an application object.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(kSeparator, 0, -2);
}

} // namespace folivane
