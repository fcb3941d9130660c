#include "filelist/folder_walk.h"

#include "common/error_report.h"
#include "common/events.h"
#include "common/failure.h"
#include "common/paths.h"
#include "filelist/file_attributes.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace folivane {

namespace {

const QString kWalkTag = QStringLiteral("in OrvelTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// Error numbers the walk treats as "this folder cannot be listed, leave it out".
constexpr int kPermissionDenied = 70;
constexpr int kPathNotFound = 76;

// Hidden, system and directory, with or without the reparse point: folders never walked.
bool IsProtectedFolder(const QString &path)
{
    const int attributes = FileAttributes(path);
    return attributes == (AttrHidden | AttrSystem | AttrDirectory)
        || attributes == (AttrHidden | AttrSystem | AttrDirectory | AttrReparsePoint);
}

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId &) const = default;
};
struct FolderIdHash {
    size_t operator()(const FolderId &id) const noexcept
    {
        return std::hash<ino_t>()(id.inode) * 31 + std::hash<dev_t>()(id.device);
    }
};
using SeenFolders = std::unordered_set<FolderId, FolderIdHash>;

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

// The names of a folder's direct subfolders (links to folders included), in name order.
// Throws Failure with the walk's error number when the folder cannot be read.
QList<QByteArray> SubFolderNames(const QByteArray &folder, int &dirFd, std::unique_ptr<DIR, DirCloser> &dir)
{
    dir.reset(::opendir(folder.constData()));
    if (!dir) {
        const int err = errno;
        const int code = (err == EACCES || err == EPERM) ? kPermissionDenied
            : (err == ENOENT || err == ENOTDIR)         ? kPathNotFound
                                                        : 75;
        throw Failure(QString::fromLocal8Bit(std::strerror(err)), code);
    }
    dirFd = ::dirfd(dir.get());
    QList<QByteArray> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        if (entry->d_type != DT_DIR) {
            struct stat st;
            if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode))
                continue;
        }
        names.append(QByteArray(name));
    }
    std::sort(names.begin(), names.end(), [](const QByteArray &a, const QByteArray &b) {
        const int c = qstricmp(a.constData(), b.constData());
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// True the first time a folder is met; false when the walk has already taken it.
bool FirstVisit(SeenFolders &seen, int dirFd, const char *name)
{
    struct stat st;
    if (::fstatat(dirFd, name, &st, 0) != 0)
        return false;
    return seen.insert({st.st_dev, st.st_ino}).second;
}

void Walk(QStringList &folders, bool recurse, Prompt &prompt, SeenFolders &seen)
{
    Procedure proc(prompt, kWalkTag);
    QStringList found;

    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString folder = folders[i];
        if (!proc.test(108, [&] { return IsFolder(folder); }))
            continue;
        const QByteArray native = QFile::encodeName(folder);
        if (proc.test(110, [&] { return native.size() >= PATH_MAX; }))
            continue;
        proc.step(114, [] { ProcessPendingEvents(); });
        if (proc.test(116, [&] { return !IsRootFolder(folder) && IsProtectedFolder(folder); }))
            continue;

        // Listing the subfolders: a folder that is gone or closed to us is left out quietly.
        try {
            std::unique_ptr<DIR, DirCloser> dir;
            int dirFd = -1;
            const QList<QByteArray> names = SubFolderNames(native, dirFd, dir);
            for (const QByteArray &rawName : names) {
                ProcessPendingEvents();
                const QString name = QFile::decodeName(rawName);
                if (rawName.size() > NAME_MAX || HasUnsafeCharacters(name) || name.contains(u'?'))
                    continue;
                if (name == u"." || name == u"..")
                    continue;
                if (!FirstVisit(seen, dirFd, rawName.constData()))
                    continue;
                found.append(folder + name + kSeparator);
            }
        } catch (const std::exception &e) {
            const auto *failure = dynamic_cast<const Failure *>(&e);
            const int code = failure ? failure->code() : 0;
            if (code == kPermissionDenied || code == kPathNotFound) {
                const qsizetype at = folders.indexOf(folder);
                if (at >= 0) {
                    folders.removeAt(at);
                    if (at <= i)
                        --i;
                }
            }
        }
    }

    if (recurse && !found.isEmpty())
        proc.step(150, [&] { Walk(found, true, prompt, seen); });

    for (const QString &sub : std::as_const(found)) {
        if (!proc.test(154, [&] { return IsFolder(sub); }))
            continue;
        proc.step(156, [] { ProcessPendingEvents(); });
        if (proc.test(158, [&] { return IsRootFolder(sub) || !IsProtectedFolder(sub); }))
            proc.step(160, [&] { folders.append(sub); });
    }
}

} // namespace

bool HasUnsafeCharacters(const QString &name)
{
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 32 || (u >= 127 && u <= 159) || u == u'?' || c == QChar::ReplacementCharacter)
            return true;
    }
    return false;
}

void GetSubDirectories2016(QStringList &folders, bool recurse, Prompt &prompt)
{
    SeenFolders seen;
    for (const QString &folder : std::as_const(folders)) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
            seen.insert({st.st_dev, st.st_ino});
    }
    Walk(folders, recurse, prompt, seen);
}

} // namespace folivane
