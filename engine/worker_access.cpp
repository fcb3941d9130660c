#include "engine/worker_access.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace folivane::engine {
namespace {

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

std::string Or(const std::string &value, const std::string &fallback) { return value.empty() ? fallback : value; }

} // namespace

FileAccess WorkerAccess(const WorkerPlaces &places)
{
    FileAccess a;
    // Libraries, LibreOffice, and the programs it runs (paperconf for the system's paper size).
    // Debian keeps LibreOffice's shared extensions under /var.
    a.run = {"/usr", "/lib", "/lib64", "/lib32", "/libx32", "/bin", "/sbin", "/var/spool/libreoffice", "/var/lib/libreoffice", places.engineDir,
             (fs::path(places.programDir) / "..").lexically_normal().string()};
    // The configuration LibreOffice, fontconfig and the C library read; not the rest of /etc.
    for (const char *etc : {"fonts", "libreoffice", "papersize", "paper.config", "ld.so.cache", "ld.so.preload", "ld.so.conf",
                            "ld.so.conf.d", "nsswitch.conf", "passwd", "group", "localtime", "timezone", "locale.alias",
                            "locale.conf", "default/locale", "mime.types", "gnutls", "dconf", "os-release"})
        a.read.push_back(std::string("/etc/") + etc);
    a.read.insert(a.read.end(), {"/var/cache/fontconfig", "/var/lib/dpkg/alternatives", "/dev/urandom", "/dev/random", "/dev/zero",
                                 "/sys/devices/system/cpu", "/proc/sys", "/proc/filesystems", "/proc/version", "/proc/meminfo",
                                 "/proc/cpuinfo", "/proc/stat"});
    // /proc/self names this process when the rule is made: its own entries only, not another's.
    a.read.push_back("/proc/" + std::to_string(::getpid()));
    // Locales of the user's own (LOCPATH): the paper of a document without one follows LC_PAPER.
    const std::string locales = Environment("LOCPATH");
    for (std::size_t at = 0; !locales.empty() && at <= locales.size();) {
        const std::size_t end = std::min(locales.find(':', at), locales.size());
        if (end > at)
            a.read.push_back(locales.substr(at, end - at));
        at = end + 1;
    }
    const std::string home = Environment("HOME");
    if (!home.empty()) {
        const std::string data = Or(Environment("XDG_DATA_HOME"), home + "/.local/share");
        const std::string config = Or(Environment("XDG_CONFIG_HOME"), home + "/.config");
        a.read.insert(a.read.end(), {home + "/.fonts", data + "/fonts", config + "/fontconfig"});
        a.readWrite.push_back(Or(Environment("XDG_CACHE_HOME"), home + "/.cache") + "/fontconfig");
    }
    a.readWrite.insert(a.readWrite.end(), {places.profile, places.tempDir, "/dev/null"});
    if (places.followLinks)
        a.read.push_back("/");
    else if (!places.documentFolder.empty())
        a.read.push_back(places.documentFolder);
    return a;
}

} // namespace folivane::engine
