#pragma once

#include <QString>

#include <optional>

namespace folivane {

// One of N parts of a batch, for running N copies of the command line on N cores or machines.
// A document belongs to exactly one shard, chosen by a hash of its output name alone (the name of
// its images without _N.png), so that documents whose images would take the same names meet in
// one copy, and membership does not change when other documents are added or the list reordered,
// nor when each copy writes into a folder of its own.
struct Shard {
    int index = 1; // K, from 1
    int count = 1; // N

    // "K/N" with 1 <= K <= N; nullopt, with the reason in *why, for anything else.
    static std::optional<Shard> Parse(const QString &text, QString *why = nullptr);
    // FNV-1a (64-bit) of the path's bytes as the file system names it.
    static quint64 PathHash(const QString &absolutePath);

    // What a document's shard is the hash of: its output stem without the output folder, which
    // may differ from copy to copy; beside its document, the stem is where the document is.
    static QString Key(const QString &stem, bool besideSource);

    bool holds(const QString &absolutePath) const { return PathHash(absolutePath) % static_cast<quint64>(count) == static_cast<quint64>(index - 1); }
};

} // namespace folivane
