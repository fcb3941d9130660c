#pragma once

// The kernel's file-system sandbox (Landlock) for this process: once restricted, no thread made
// afterwards, nor any program it runs, can open a file outside the folders granted here, whatever
// path, link or URL leads there.

#include <string>
#include <vector>

namespace folivane::engine {

struct FileAccess {
    std::vector<std::string> run;       // read and execute (the system, LibreOffice, the engine itself)
    std::vector<std::string> read;      // read only
    std::vector<std::string> readWrite; // read, write, create and remove
};

// The Landlock version this kernel speaks; 0 where it has none (too old, or turned off).
int LandlockAbi();

// Restricts this process to the access given, for good, with the newest rules the kernel knows
// (also: no TCP, no abstract Unix socket outside this process, where the kernel can refuse them).
// Must run before any other thread exists: threads made earlier keep their access. A path that
// does not exist is left out. Returns an empty string when in force, else why not.
std::string RestrictFiles(const FileAccess &access);

} // namespace folivane::engine
