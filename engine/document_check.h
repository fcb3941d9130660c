#pragma once

#include <string>

namespace folivane::engine {

class UnoBridge;

// Refuses, with the sentence the user sees (throws Failed), a path that is no readable,
// non-empty ordinary file, and a file that LibreOffice would not open as a word-processor
// document. bridge may be null (type detection is then left to the load).
void CheckDocumentFile(const std::string &path, UnoBridge *bridge);

} // namespace folivane::engine
