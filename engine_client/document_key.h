#pragma once

#include <QString>

#include <sys/types.h>

namespace folivane::word {

// Which file a path named when it was looked at: the same path holding another file (replaced,
// rewritten) is another document.
struct DocumentKey {
    QString path; // absolute
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = -1;
    bool exists = false;

    static DocumentKey Of(const QString &path);
    // The same path holding the same file (or no file, both times).
    bool sameDocument(const DocumentKey &other) const;
};

} // namespace folivane::word
