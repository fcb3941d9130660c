/*
 * Keeps, for each output stem's digest, the document holding it, how many of its conversions are
 * in hand and whether any wrote images. Each conversion is bracketed by claim and settle, and ask
 * judges a later document from what they left.
 */
#include "run/run_stems.h"

#include "common/paths.h"

#include <QDir>

#include <algorithm>

namespace folivane {

namespace {

// One spelling per file: "out//a", "out/./a" and a relative "a" taken in "out" are the same.
QString Key(const QString &path) { return QDir::cleanPath(AbsolutePath(path)); }

} // namespace

PathDigest RunStems::Of(const QString &stem) { return PathDigest::Of(Key(stem)); }

RunStems::Verdict RunStems::ask(const QString &stem, const QString &document, QString *earlier) const
{
    const auto it = m_claims.find(Of(stem));
    // A document asking about a stem it holds itself is always free, so it may convert again.
    if (it == m_claims.end() || it->second.document == Key(document))
        return Verdict::Free;
    if (earlier)
        *earlier = it->second.document;
    // Once anything was written the stem stays refused; before that, a later document waits for
    // the conversions in hand.
    return it->second.wrote ? Verdict::Taken : Verdict::Wait;
}

void RunStems::claim(const QString &stem, const QString &document)
{
    Claim &claim = m_claims[Of(stem)];
    claim.document = Key(document);
    ++claim.converting;
}

void RunStems::settle(const QString &stem, bool wrote)
{
    const auto it = m_claims.find(Of(stem));
    if (it == m_claims.end())
        return;
    Claim &claim = it->second;
    claim.converting = std::max(0, claim.converting - 1);
    claim.wrote = claim.wrote || wrote;
    // A stem whose conversions all ended without writing is forgotten, so the next document in the
    // list may take it; a settle for an unknown stem is ignored.
    if (claim.converting == 0 && !claim.wrote)
        m_claims.erase(it);
}

QString RunStems::earlierDocument(const QString &stem, const QString &document) const
{
    QString earlier;
    return ask(stem, document, &earlier) == Verdict::Taken ? earlier : QString();
}

void RunStems::recordWritten(const QString &stem, const QString &document)
{
    // A one-at-a-time run claims and settles at once, leaving the stem marked as written.
    claim(stem, document);
    settle(stem, true);
}

} // namespace folivane
