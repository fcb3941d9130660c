#pragma once

// LibreOffice's exception texts made fit for the person converting: they end in the source file
// and line that raised them ("at /build/.../filtercache.cxx:397"), which tell that person nothing.

#include <string>

namespace folivane::engine {

// The message without its source locations and the blanks around them; empty when nothing else
// was said.
std::string WithoutSourceLocations(const std::string &message);

// "What failed (reason)." or, when LibreOffice gave no reason but its source location, "What failed."
std::string Explained(const std::string &what, const std::string &message);

} // namespace folivane::engine
