#pragma once

#include <QString>

namespace folivane::word::detail {

// A worker's temporary folder (its TMPDIR: LibreOffice's scratch files), held with flock(2) by
// the program that made it for as long as the worker lives, so that a later program can tell
// the folders of programs killed outright, which nothing of theirs removed.
class HeldTempFolder {
public:
    HeldTempFolder() = default;
    ~HeldTempFolder() { remove(); }
    HeldTempFolder(const HeldTempFolder &) = delete;
    HeldTempFolder &operator=(const HeldTempFolder &) = delete;

    // A new folder in the temporary folder; false, with the reason in *why, when none can be made.
    bool make(QString *why);
    // Removes it and lets it go.
    void remove();
    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_lock = -1;
};

// Removes the workers' folders that no living program holds, once a minute old. Once per program.
void RemoveLeftEngineFolders();

} // namespace folivane::word::detail
