/*
 * Parses a K/N shard, picks the text a document's shard is hashed from, and hashes a path with
 * 64-bit FNV-1a.
 */
#include "cli/shard.h"

#include "common/paths.h"

#include <QFile>
#include <QRegularExpression>

namespace folivane {

std::optional<Shard> Shard::Parse(const QString &text, QString *why)
{
    // At most nine digits keep both numbers within int; "2/4" passes, while "0/4" and "5/4" do
    // not.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    Shard shard;
    if (match.hasMatch()) {
        shard.index = match.captured(1).toInt();
        shard.count = match.captured(2).toInt();
    }
    if (!match.hasMatch() || shard.count < 1 || shard.index < 1 || shard.index > shard.count) {
        if (why)
            *why = QStringLiteral("\"%1\" is not K/N with whole numbers 1 <= K <= N (for example 2/4)").arg(text);
        return std::nullopt;
    }
    return shard;
}

QString Shard::Key(const QString &stem, bool besideSource) { return besideSource ? stem : FileNameOf(stem); }

quint64 Shard::PathHash(const QString &absolutePath)
{
    // FNV-1a's 64-bit offset basis and prime; each byte is XORed in, then the product wraps modulo
    // 2^64.
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : QFile::encodeName(absolutePath)) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace folivane
