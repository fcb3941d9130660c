#pragma once

#include <string>

namespace folivane::engine {

// Takes the first profile slot under base that no other worker holds; the lock lasts as long as
// this process. Returns the profile folder. Throws Failed when none is free.
std::string TakeProfileSlot(const std::string &base);

// Writes our settings into the profile, replacing what an earlier worker left there.
void WriteProfileSettings(const std::string &profile);

} // namespace folivane::engine
