/*
 * Decides whether a linked picture may be loaded. The URL must be a file URL, which is
 * percent-decoded, resolved with realpath so that `..` and symbolic links count as where they
 * lead, and must name a regular file. Unless followLocal is set, that file must also lie in the
 * document's resolved folder or below it. Every refusal is the default verdict, with load false.
 */
#include "engine/link_rules.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace folivane::engine {
namespace {

std::optional<std::string> Decoded(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A % needs two hex digits after it: "a%4" or "a%G1" is refused rather than passed on
        // half-decoded.
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) || !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    // A decoded %00 would cut the path short once it reaches the C call, so it is refused.
    if (out.find('\0') != std::string::npos)
        return std::nullopt;
    return out;
}

// The local path of a file URL (file:///p or file://localhost/p); nothing for any other URL.
std::optional<std::string> LocalPath(const std::string &url)
{
    std::string lower;
    for (char c : url.substr(0, 17))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string rest;
    if (lower.rfind("file:///", 0) == 0)
        rest = url.substr(7);
    else if (lower.rfind("file://localhost/", 0) == 0)
        rest = url.substr(16);
    else
        return std::nullopt;
    // Query and fragment are cut before decoding, so an encoded %3F stays part of the file name.
    const std::size_t cut = rest.find_first_of("?#");
    return Decoded(rest.substr(0, cut));
}

std::optional<std::string> RealPath(const std::string &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

} // namespace

LinkVerdict JudgeLink(const std::string &url, const std::string &documentPath, bool followLocal)
{
    const std::optional<std::string> path = LocalPath(url);
    if (!path)
        return {};
    const std::optional<std::string> file = RealPath(*path);
    struct stat st {};
    // Only a regular file: a pipe or a device would hang the load or never end.
    if (!file || ::stat(file->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (followLocal)
        return {true, *file};
    const std::optional<std::string> folder = RealPath(fs::path(documentPath).parent_path().string());
    if (!folder)
        return {};
    // The trailing slash keeps /home/u/docs2/x.png from matching the folder /home/u/docs; at the
    // root the folder is already "/".
    const std::string prefix = *folder == "/" ? *folder : *folder + "/";
    if (file->rfind(prefix, 0) != 0)
        return {};
    return {true, *file};
}

} // namespace folivane::engine
