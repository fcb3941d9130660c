/*
 * Builds a file URL by copying letters, digits and / - _ . ~ unchanged and percent-encoding every
 * other byte.
 */
#include "engine/file_url.h"

#include <cctype>

namespace folivane::engine {

std::string FileUrl(const std::string &path)
{
    static const char *hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // The high nibble comes first, in uppercase hex: a space, 0x20, becomes %20.
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

} // namespace folivane::engine
