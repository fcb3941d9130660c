#pragma once

#include <string>

namespace folivane::engine {

// True when the file is an OLE compound file that only a password opens: a binary Word document
// (Word 6 to 2003, a "WordDocument" stream) whose header says it is encrypted, or an encrypted
// Office Open XML package (streams "EncryptionInfo" and "EncryptedPackage"), as a .docx with a
// password to open is stored.
//
// Asked before LibreOffice is: it crashes when such a .doc is loaded through LibreOfficeKit
// without a password, and its type detection takes such a .docx for plain text.
bool IsPasswordProtectedCompoundFile(const std::string &path);

} // namespace folivane::engine
