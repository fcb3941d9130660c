#pragma once

#include "cli/path_digest.h"

#include <QString>

#include <unordered_map>

namespace folivane {

// Which document of the run each output stem belongs to, decided in list order however many
// documents are converted at once: a stem belongs to the first document that wrote images under
// it, and a later document with the same stem waits until the earlier one's outcome is known.
// Stems and documents are given absolute and cleaned. Each stem in use costs its 16-byte digest
// and its document's path.
class StemClaims {
public:
    enum class Verdict { Free, Taken, Wait };

    // Taken: an earlier document (*earlier) wrote images under the stem. Wait: an earlier
    // document is being converted under it. A document may always convert again under its own stem.
    Verdict ask(const QString &stem, const QString &document, QString *earlier) const;
    // The document is converted under the stem from now on.
    void claim(const QString &stem, const QString &document);
    // Its conversion is done; when it wrote nothing, the stem is free again.
    void settle(const QString &stem, bool wrote);

private:
    struct Claim {
        QString document;
        int converting = 0;
        bool wrote = false;
    };
    std::unordered_map<PathDigest, Claim, PathDigest::Hash> m_claims;
};

} // namespace folivane
