/*
 * Confines the process's own file access with Landlock; on newer kernels it also blocks TCP bind
 * and connect, and scopes abstract Unix sockets. RestrictFiles reads the kernel's ABI version and
 * builds a ruleset that handles every file right that version knows. It adds one path-beneath rule
 * for each path in the run, read and readWrite lists, then sets no_new_privs and restricts itself.
 * Each failure comes back as a sentence; an empty string means the restriction is in force.
 */
#include "engine/landlock.h"

#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace folivane::engine {
namespace {

// Debian 12's kernel headers stop at the second version; the rights of later ones are fixed
// numbers of the kernel's interface.
constexpr std::uint64_t kTruncate = 1ULL << 14;         // version 3
constexpr std::uint64_t kBindTcp = 1ULL << 0;           // version 4
constexpr std::uint64_t kConnectTcp = 1ULL << 1;        // version 4
constexpr std::uint64_t kScopeAbstractUnix = 1ULL << 0; // version 6

// The ruleset's attributes as the newest kernel reads them; an older one is given its own prefix.
struct RulesetAttributes {
    // The field order follows the kernel's struct, so a size that ends after handledFs or after
    // handledNet gives an older kernel exactly the prefix it knows.
    std::uint64_t handledFs = 0;
    std::uint64_t handledNet = 0;
    std::uint64_t scoped = 0;
};

constexpr std::uint64_t kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr std::uint64_t kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;
constexpr std::uint64_t kExecute = LANDLOCK_ACCESS_FS_EXECUTE;
// These are all the write and create rights of the first version; since they are handled, only
// paths granted them can be changed.
constexpr std::uint64_t kWriteAll = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                                    LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                    LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                                    LANDLOCK_ACCESS_FS_MAKE_SYM;

std::uint64_t HandledFs(int abi)
{
    // Each handled right is denied wherever no rule grants it, and a right newer than the kernel's
    // version would make it refuse the ruleset.
    std::uint64_t handled = kReadFile | kReadDir | kExecute | kWriteAll;
    if (abi >= 2)
        handled |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3)
        handled |= kTruncate;
    return handled;
}

// The descriptor is closed on every return path; a failed open's -1 is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Grants access beneath path (or to the file itself); a missing path is no error.
std::string Grant(int ruleset, const std::string &path, std::uint64_t access, std::uint64_t handled)
{
    // O_PATH needs no read permission and is enough to serve as a rule's parent_fd.
    const Descriptor fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == EACCES ? std::string() : path + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return path + ": " + std::strerror(errno);
    // The kernel takes only a file's own rights for a file.
    if (!S_ISDIR(st.st_mode))
        access &= kReadFile | kExecute | LANDLOCK_ACCESS_FS_WRITE_FILE | kTruncate;
    landlock_path_beneath_attr rule{};
    // Masking with handled drops rights the kernel lacks, for example truncate below version 3.
    rule.allowed_access = access & handled;
    rule.parent_fd = fd.get();
    if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        return path + ": " + std::strerror(errno);
    return {};
}

} // namespace

int LandlockAbi()
{
    // With null attributes and the version flag, the call returns the ABI version, or -1 where
    // Landlock is absent or disabled; both -1 and 0 become 0.
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

std::string RestrictFiles(const FileAccess &access)
{
    const int abi = LandlockAbi();
    if (abi < 1)
        return "this kernel has no Landlock";
    RulesetAttributes attributes;
    attributes.handledFs = HandledFs(abi);
    // The size grows field by field: 8 bytes on versions 1 to 3, 16 on versions 4 and 5, and 24
    // from version 6.
    std::size_t size = sizeof attributes.handledFs;
    if (abi >= 4) {
        attributes.handledNet = kBindTcp | kConnectTcp; // and no rule grants any
        size += sizeof attributes.handledNet;
    }
    if (abi >= 6) {
        attributes.scoped = kScopeAbstractUnix;
        size += sizeof attributes.scoped;
    }
    const Descriptor ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0)));
    if (ruleset.get() < 0)
        return std::string("Landlock refused the rules (") + std::strerror(errno) + ")";
    const std::uint64_t handled = attributes.handledFs;
    const std::uint64_t readRights = kReadFile | kReadDir;
    std::string problem;
    // Once one grant fails, the remaining paths are skipped, and restriction is never applied with
    // a partial rule set.
    for (const std::string &path : access.run)
        if (problem.empty())
            problem = Grant(ruleset.get(), path, readRights | kExecute, handled);
    for (const std::string &path : access.read)
        if (problem.empty())
            problem = Grant(ruleset.get(), path, readRights, handled);
    for (const std::string &path : access.readWrite)
        if (problem.empty())
            problem = Grant(ruleset.get(), path, handled & ~kExecute, handled);
    if (!problem.empty())
        return "Landlock refused a rule for " + problem;
    // A process without CAP_SYS_ADMIN needs no_new_privs before restrict_self, and the flag is
    // inherited by every child.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("no_new_privs could not be set (") + std::strerror(errno) + ")";
    // The restriction binds the calling thread and anything it creates afterwards; threads started
    // earlier keep their old access.
    if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        return std::string("Landlock could not restrict the engine (") + std::strerror(errno) + ")";
    return {};
}

} // namespace folivane::engine
