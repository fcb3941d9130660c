#pragma once

#include <string>

namespace folivane::engine {

// Takes the first profile slot under base that no other worker holds; the lock lasts as long as
// this process. Returns the profile folder. Throws Failed when none is free.
std::string TakeProfileSlot(const std::string &base);

// Writes our settings into the profile, replacing what an earlier worker left there. programDir
// is LibreOffice's program folder: its version is recorded as the profile's last one.
void WriteProfileSettings(const std::string &profile, const std::string &programDir);

// The version that the LibreOffice installation of programDir records for itself ("7.4"), from
// its registry beside that folder; empty when it cannot be read.
std::string InstalledOfficeVersion(const std::string &programDir);

} // namespace folivane::engine
