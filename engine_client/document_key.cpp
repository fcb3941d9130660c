/*
 * Records what a path named when it was looked at (absolute path, device, inode, size and
 * modification time in nanoseconds) and compares two records, so a path rewritten or replaced in
 * between counts as another document.
 */
#include "engine_client/document_key.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace folivane::word {

DocumentKey DocumentKey::Of(const QString &path)
{
    DocumentKey key;
    key.path = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    struct stat st {};
    // An empty path or a failed stat leaves exists false and size and modifiedNs at -1.
    if (key.path.isEmpty() || ::stat(QFile::encodeName(key.path).constData(), &st) != 0)
        return key;
    key.device = st.st_dev;
    key.inode = st.st_ino;
    key.size = st.st_size;
    // Seconds and nanoseconds joined in one count: 2 s and 500 ns give 2000000500.
    key.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    key.exists = true;
    return key;
}

bool DocumentKey::sameDocument(const DocumentKey &other) const
{
    if (path.isEmpty() || path != other.path || exists != other.exists)
        return false;
    // A path with no file then and now: its open fails alike on any worker.
    return !exists || (device == other.device && inode == other.inode && size == other.size &&
                       modifiedNs == other.modifiedNs);
}

} // namespace folivane::word
