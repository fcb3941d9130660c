/*
 * Records a file's size, UTC modification time and, on request, its SHA-256, and checks a file
 * against such a record, hashing it only when the size matches but the time differs.
 */
#include "cli/document_identity.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace folivane {

DocumentIdentity IdentifyDocument(const QString &path, bool withDigest)
{
    DocumentIdentity identity;
    const QFileInfo info(path);
    // A missing path or a folder keeps size at -1, which SameDocument rejects.
    if (!info.isFile())
        return identity;
    identity.size = info.size();
    identity.modified = info.lastModified().toUTC().toString(Qt::ISODateWithMs);
    if (withDigest) {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // If the file cannot be opened or read, sha256 stays empty.
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            identity.sha256 = QString::fromLatin1(hash.result().toHex());
    }
    return identity;
}

bool SameDocument(const QString &path, const DocumentIdentity &recorded)
{
    const DocumentIdentity now = IdentifyDocument(path, false);
    if (now.size < 0 || now.size != recorded.size)
        return false;
    if (now.modified == recorded.modified)
        return true;
    return !recorded.sha256.isEmpty() && IdentifyDocument(path, true).sha256 == recorded.sha256;
}

} // namespace folivane
