/*
 * Checks a document path in stages, cheapest first: it must exist and be an ordinary, readable,
 * non-empty file that is not password-protected. When a UNO bridge is given, LibreOffice must also
 * detect it as a text document. Each refusal throws through Fail with the sentence the user sees.
 */
#include "engine/document_check.h"

#include "engine/failed.h"
#include "engine/file_url.h"
#include "engine/uno_bridge.h"
#include "engine/word_binary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace folivane::engine {

namespace {

bool HasTextExtension(const std::string &path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // The extension is lowered first, so "Notes.TXT" gives ".txt" and matches.
    for (auto &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".txt" || ext == ".text";
}

void CheckFile(const std::string &path)
{
    struct stat st {};
    if (path.empty())
        Fail("No file name was given.");
    if (::stat(path.c_str(), &st) != 0) {
        // A missing file or a missing folder on its path both read as "does not exist"; any other
        // error quotes its errno text.
        if (errno == ENOENT || errno == ENOTDIR)
            Fail("The file does not exist.");
        Fail(std::string("The file cannot be reached (") + std::strerror(errno) + ").");
    }
    if (S_ISDIR(st.st_mode))
        Fail("The path names a folder, not a document.");
    // Before it is opened: opening a pipe waits for a writer, a device may do anything.
    if (!S_ISREG(st.st_mode))
        Fail("The path does not name a document but a pipe, device or socket: it is not an ordinary file.");
    // Opened only to test read permission and closed at once; O_NONBLOCK matches the open done
    // when the bytes are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        Fail(std::string("The file cannot be read (") + std::strerror(errno) + ").");
    ::close(fd);
    // The size is checked after readability, so an unreadable empty file reports the read error.
    if (st.st_size == 0)
        Fail("The file is empty (0 bytes), so it is not a document.");
}

void CheckType(const std::string &path, UnoBridge &bridge)
{
    // Detection works on a file URL made from the path.
    const DetectedType type = bridge.detectType(FileUrl(path));
    if (!type.recognized)
        Fail("The file is not a document that LibreOffice recognizes; it may be damaged or of another kind.");
    // A recognized file with no document service is named by its display name, falling back to the
    // type name when that is empty.
    if (type.documentService.empty())
        Fail("LibreOffice cannot open this file as a text document: it is not a word-processor document "
             "(LibreOffice recognizes it as " + (type.uiName.empty() ? type.typeName : type.uiName) + ").");
    // Any other document service, such as a spreadsheet, is refused with the same naming.
    if (type.documentService != "com.sun.star.text.TextDocument")
        Fail("The file is not a word-processor document (LibreOffice recognizes it as " +
             (type.uiName.empty() ? type.typeName : type.uiName) + ").");
    // A plain-text detection is accepted only for .txt or .text names; a file named .doc that
    // detects as plain text is refused.
    if (type.plainText && !HasTextExtension(path))
        Fail("The file is not a word-processor document that LibreOffice can read: it would only open as plain "
             "text, although its name says otherwise; it may be damaged or of another kind.");
}

} // namespace

void CheckDocumentFile(const std::string &path, UnoBridge *bridge)
{
    CheckFile(path);
    // Password protection is checked before type detection; a null bridge leaves the type to the
    // load.
    if (IsPasswordProtectedCompoundFile(path))
        Fail("The document is password-protected.");
    if (bridge)
        CheckType(path, *bridge);
}

} // namespace folivane::engine
