#pragma once

#include <string>

namespace folivane::engine {

// file:// URL of an absolute path, every byte outside the unreserved set percent-encoded.
std::string FileUrl(const std::string &path);

} // namespace folivane::engine
