/*
 * Hashes a path's file-name bytes with MD5 and splits the 16-byte result into two 64-bit halves.
 */
#include "common/path_digest.h"

#include <QCryptographicHash>
#include <QFile>

#include <cstring>

namespace folivane {

PathDigest PathDigest::Of(const QString &path)
{
    const QByteArray md5 = QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Md5);
    PathDigest d;
    std::memcpy(&d.high, md5.constData(), 8);
    std::memcpy(&d.low, md5.constData() + 8, 8);
    return d;
}

} // namespace folivane
