#pragma once

#include <string>

namespace folivane::engine {

// The whole of an ordinary file, read once (never waiting on a pipe or device); throws Failed
// with the sentence the user sees.
std::string ReadDocumentBytes(const std::string &path);

} // namespace folivane::engine
