#include "cli/stem_claims.h"

namespace folivane {

StemClaims::Verdict StemClaims::ask(const QString &stem, const QString &document, QString *earlier) const
{
    const auto it = m_claims.find(PathDigest::Of(stem));
    if (it == m_claims.end() || it->second.document == document)
        return Verdict::Free;
    if (earlier)
        *earlier = it->second.document;
    return it->second.wrote ? Verdict::Taken : Verdict::Wait;
}

void StemClaims::claim(const QString &stem, const QString &document)
{
    Claim &claim = m_claims[PathDigest::Of(stem)];
    claim.document = document;
    ++claim.converting;
}

void StemClaims::settle(const QString &stem, bool wrote)
{
    const auto it = m_claims.find(PathDigest::Of(stem));
    if (it == m_claims.end())
        return;
    Claim &claim = it->second;
    claim.converting = std::max(0, claim.converting - 1);
    claim.wrote = claim.wrote || wrote;
    if (claim.converting == 0 && !claim.wrote)
        m_claims.erase(it);
}

} // namespace folivane
