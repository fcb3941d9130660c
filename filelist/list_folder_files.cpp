#include "filelist/list_folder_files.h"

#include "common/native_names.h"
#include "filelist/folder_reading.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace folivane {

namespace {

bool SameLetter(QChar a, QChar b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Classic two-pointer glob match with backtracking to the last "*"; linear for typical patterns.
bool Match(QStringView name, QStringView pattern)
{
    qsizetype n = 0, p = 0;
    qsizetype starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchesWildcard(QStringView name, QStringView pattern)
{
    if (Match(name, pattern))
        return true;
    // "name.*" also finds "name" itself, which is how "*.*" comes to mean every file.
    if (pattern.endsWith(u".*") && !name.contains(u'.'))
        return Match(name, pattern.chopped(2));
    return false;
}

bool FileCanBeOpened(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Opening without read or write access only needs the file to be reachable; stat answers
    // the same question without a descriptor.
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    return ::stat(native.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList ListFolderFiles(const QString &folder, const QString &pattern, QList<QByteArray> *unnamed)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const FolderHandle dir = OpenFolder(QFile::encodeName(folder));
    if (!dir)
        return names;
    const QStringList patterns = pattern.split(u';');
    const auto matches = [&patterns](const QString &name) {
        return std::any_of(patterns.begin(), patterns.end(), [&name](const QString &p) { return MatchesWildcard(name, p); });
    };
    const int fd = ::dirfd(dir.get());
    names.reserve(100);
    while (const dirent *entry = ::readdir(dir.get())) {
        if (entry->d_type == DT_DIR)
            continue;
        const QByteArray native(entry->d_name);
        const QString name = QFile::decodeName(native);
        if (!matches(name))
            continue;
        // Same test as FileCanBeOpened, relative to the open folder to spare the path lookup.
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        // The text of a name that is not valid in the file-name encoding names another file.
        if (HasTextName(native))
            names.append(name);
        else if (unnamed)
            unnamed->append(native);
    }
    SortNames(names);
    return names;
}

} // namespace folivane
