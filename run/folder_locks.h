#pragma once

#include <QMutex>
#include <QString>

#include <map>
#include <utility>

namespace folivane {

// The folders a run writes page images into, held against other runs (of this program, in any
// process) until the run ends: two runs into one folder would overwrite each other's pages
// while both reported them as theirs. A held folder is locked with flock(2) on the folder
// itself, so nothing is created in it and a killed run holds nothing; once held, what a killed
// run left being written there is removed. Safe from several threads.
class FolderLocks {
public:
    // Shards of one batch (--shard K/N) write side by side into one folder, their page names
    // apart by the shard rule: they share the folder, which a run that is not a shard (the
    // window's, or the command line's without --shard) may then not write into, nor they while
    // such a run does.
    enum class Mode { Alone, Shard };

    explicit FolderLocks(Mode mode = Mode::Alone) : m_mode(mode) {}
    ~FolderLocks();
    FolderLocks(const FolderLocks &) = delete;
    FolderLocks &operator=(const FolderLocks &) = delete;

    // Empty when this run holds folder (or cannot tell, where the file system has no locks);
    // else why it may not write there, as the end of a sentence.
    QString hold(const QString &folder);

private:
    Mode m_mode;
    QMutex m_mutex;
    std::map<std::pair<unsigned long, unsigned long>, int> m_held; // device and inode: one folder, however spelt
};

} // namespace folivane
