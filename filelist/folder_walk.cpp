#include "filelist/folder_walk.h"

#include "common/error_report.h"
#include "common/events.h"
#include "common/failure.h"
#include "common/native_names.h"
#include "common/paths.h"
#include "filelist/file_attributes.h"
#include "filelist/folder_reading.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <algorithm>
#include <unordered_set>

#include <fcntl.h>
#include <sys/stat.h>

namespace folivane {

namespace {

const QString kWalkTag = QStringLiteral("in OrvelTitle2021/08/31.AddFolder.GetSubDirectories2016 ");

// Error numbers the walk treats as "this folder cannot be listed, leave it out".
constexpr int kPermissionDenied = 70;
constexpr int kPathNotFound = 76;

// Hidden, system and directory, with or without the reparse point: folders never walked.
bool IsProtected(int attributes)
{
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

struct SubFolder {
    QByteArray native;
    QString name; // empty when no text names it
    FolderId id;
};

// A folder's direct subfolders (links to folders included), in SortNames order, those without
// a text name last. Throws Failure with the walk's error number when the folder cannot be read.
QList<SubFolder> SubFolders(const QByteArray &folder)
{
    const FolderHandle dir = OpenFolder(folder);
    if (!dir) {
        const int err = errno;
        const int code = (err == EACCES || err == EPERM) ? kPermissionDenied
            : (err == ENOENT || err == ENOTDIR)         ? kPathNotFound
                                                        : 75;
        throw Failure(QString::fromLocal8Bit(std::strerror(err)), code);
    }
    const int dirFd = ::dirfd(dir.get());
    QList<SubFolder> found;
    while (const dirent *entry = ::readdir(dir.get())) {
        const char *name = entry->d_name;
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode))
            continue;
        SubFolder sub{QByteArray(name), QString(), {st.st_dev, st.st_ino}};
        if (HasTextName(sub.native))
            sub.name = QFile::decodeName(sub.native);
        found.append(sub);
    }
    std::sort(found.begin(), found.end(), [](const SubFolder &a, const SubFolder &b) {
        if (a.name.isEmpty() != b.name.isEmpty())
            return b.name.isEmpty();
        return a.name.isEmpty() ? a.native < b.native : NameBefore(a.name, b.name);
    });
    return found;
}

} // namespace

void GetSubDirectories2016(QStringList &folders, bool recurse, Prompt &prompt, QList<QByteArray> *unnamed)
{
    Procedure proc(prompt, kWalkTag);
    SeenFolders seen;
    for (const QString &folder : std::as_const(folders)) {
        struct stat st;
        if (::stat(QFile::encodeName(folder).constData(), &st) == 0)
            seen.insert({st.st_dev, st.st_ino});
    }

    // One queue, level after level: the given folders, then each folder found, each looked at
    // once, so the work grows with the number of folders and not with the depth.
    QStringList queue = folders;
    const qsizetype given = folders.size();
    QStringList kept;
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const QString folder = queue[i];
        const bool isGiven = i < given;
        // The given folders stay in the set whatever they are; a folder found on the way stays
        // only when it is a folder the walk may enter.
        const auto skip = [&] {
            if (isGiven)
                kept.append(folder);
        };
        FileFacts facts;
        if (!proc.test(108, [&] {
                facts = ExamineFile(folder);
                return facts.exists && (facts.attributes & AttrDirectory);
            })) {
            skip();
            continue;
        }
        const QByteArray native = QFile::encodeName(folder);
        if (proc.test(110, [&] { return native.size() >= PATH_MAX; })) {
            skip();
            continue;
        }
        proc.step(114, [] { ProcessPendingEvents(); });
        if (proc.test(116, [&] { return !IsRootFolder(folder) && IsProtected(facts.attributes); })) {
            skip();
            continue;
        }
        if (!recurse && !isGiven) {
            proc.step(158, [&] { kept.append(folder); });
            continue;
        }

        // Listing the subfolders: a folder that is gone or closed to us is left out quietly,
        // with its own files.
        QList<SubFolder> subFolders;
        try {
            subFolders = SubFolders(native);
        } catch (const std::exception &e) {
            const auto *failure = dynamic_cast<const Failure *>(&e);
            const int code = failure ? failure->code() : 0;
            if (code != kPermissionDenied && code != kPathNotFound)
                kept.append(folder);
            continue;
        }
        proc.step(160, [&] { kept.append(folder); });
        for (const SubFolder &sub : std::as_const(subFolders)) {
            proc.step(120, [] { ProcessPendingEvents(); });
            if (sub.name.isEmpty()) {
                // No text names it, so nothing below it can be opened: the caller reports it.
                if (unnamed && seen.insert(sub.id).second)
                    unnamed->append(QFile::encodeName(NormalizeSlashes(folder)) + sub.native + '/');
                continue;
            }
            // Links are followed, but no folder is entered twice, so link loops end.
            if (!seen.insert(sub.id).second)
                continue;
            proc.step(134, [&] { queue.append(folder + sub.name + kSeparator); });
        }
    }
    folders = kept;
}

} // namespace folivane
