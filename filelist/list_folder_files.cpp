#include "filelist/list_folder_files.h"

#include <QFile>

#include <algorithm>
#include <memory>

#include <dirent.h>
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

struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};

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

QStringList ListFolderFiles(const QString &folder, const QString &pattern)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QByteArray native = QFile::encodeName(folder);
    std::unique_ptr<DIR, DirCloser> dir(::opendir(native.constData()));
    if (!dir)
        return names;
    const int fd = ::dirfd(dir.get());
    names.reserve(100);
    while (const dirent *entry = ::readdir(dir.get())) {
        if (entry->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        // A name that is not valid in the file name encoding cannot be named again as a path.
        if (name.contains(QChar::ReplacementCharacter) && QFile::encodeName(name) != entry->d_name)
            continue;
        if (!MatchesWildcard(name, pattern))
            continue;
        // Same test as FileCanBeOpened, relative to the open folder to spare the path lookup.
        struct stat st;
        if (::fstatat(fd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode))
            names.append(name);
    }
    // The directory's own order is hash order on most file systems; the user expects the
    // alphabetical order a file manager shows.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

} // namespace folivane
