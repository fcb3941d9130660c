#pragma once

#include <string>

namespace folivane::engine {

// True when the file is a binary Word document (Word 6 to 2003: a compound file with a
// "WordDocument" stream) whose header says it is encrypted, i.e. password-protected.
//
// LibreOffice 7.4 crashes when such a file is loaded through LibreOfficeKit without a password,
// so the worker recognises it first and refuses it with a clear description.
bool IsEncryptedWordBinary(const std::string &path);

} // namespace folivane::engine
