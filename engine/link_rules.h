#pragma once

// Which pictures that a document links to (instead of holding them) may be loaded: a document
// from elsewhere must not put local files into its pages. By default only a regular file in the
// document's own folder or below it, judged after `..` and symbolic links are resolved; with
// followLocal every local file; never anything that is not a local file (http, ftp, smb, ...).

#include <string>

namespace folivane::engine {

struct LinkVerdict {
    bool load = false;
    std::string file; // when load: the real path of the file to load
};

// url: the link as LibreOffice made it absolute; documentPath: the document's absolute path.
LinkVerdict JudgeLink(const std::string &url, const std::string &documentPath, bool followLocal);

} // namespace folivane::engine
