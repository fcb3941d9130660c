/*
 * Strips LibreOffice's appended source locations from exception texts and puts what remains, as
 * the reason, after the name of the action that failed.
 */
#include "engine/office_message.h"

#include <regex>

namespace folivane::engine {

std::string WithoutSourceLocations(const std::string &message)
{
    // " at <path>.cxx:397", as LibreOffice appends it to every exception it raises.
    static const std::regex location(R"(\s*\bat\s+\S+\.(?:cxx|hxx|cpp|hpp|cc|c|h):\d+)");
    std::string text = std::regex_replace(message, location, "");
    // Removing " at x.cxx:397" can leave only blanks; then the result is empty and Explained gives
    // "What failed." alone.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Explained(const std::string &what, const std::string &message)
{
    const std::string reason = WithoutSourceLocations(message);
    return reason.empty() ? what + "." : what + " (" + reason + ").";
}

} // namespace folivane::engine
