#pragma once

#include "common/path_digest.h"

#include <QString>

#include <unordered_map>

namespace folivane {

// Whose images each output stem holds in one run, for the window and the command line alike. A
// stem belongs to the first document that wrote images under it, decided in list order however
// many documents are converted at once: a later document with the same stem is refused, or
// waits while an earlier one is still being converted under it. A document may always convert
// again under its own stem. Stems and documents are compared absolute and cleaned ("out//a",
// "out/./a" and a relative "a" taken in "out" are one stem). Each stem in use costs its 16-byte
// digest and its document's path, however many documents a run has.
class RunStems {
public:
    enum class Verdict { Free, Taken, Wait };

    // Taken: an earlier document (*earlier) wrote images under the stem. Wait: an earlier
    // document is being converted under it.
    Verdict ask(const QString &stem, const QString &document, QString *earlier) const;
    // The document is converted under the stem from now on.
    void claim(const QString &stem, const QString &document);
    // Its conversion is done; when it wrote nothing, the stem is free again.
    void settle(const QString &stem, bool wrote);

    // For a run of one document at a time: the other document that wrote images under this
    // stem, or the empty text; and the record that this document did.
    QString earlierDocument(const QString &stem, const QString &document) const;
    void recordWritten(const QString &stem, const QString &document);

private:
    struct Claim {
        QString document;
        int converting = 0;
        bool wrote = false;
    };
    static PathDigest Of(const QString &stem);
    std::unordered_map<PathDigest, Claim, PathDigest::Hash> m_claims;
};

} // namespace folivane
