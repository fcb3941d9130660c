#include "engine/no_network.h"

#include <seccomp.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace folivane::engine {

std::string RefuseNetwork()
{
    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> filter(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
    if (!filter)
        return "the system call filter could not be made";
    const auto refuse = [&](int syscall, int error, unsigned count, const scmp_arg_cmp *compare) {
        return seccomp_rule_add_array(filter.get(), SCMP_ACT_ERRNO(error), syscall, count, compare);
    };
    const scmp_arg_cmp notUnix = SCMP_A0(SCMP_CMP_NE, AF_UNIX);
    int rc = refuse(SCMP_SYS(socket), EAFNOSUPPORT, 1, &notUnix);
    if (rc == 0)
        rc = refuse(SCMP_SYS(io_uring_setup), ENOSYS, 0, nullptr);
    // Every thread, those LibreOffice may have made too.
    if (rc == 0)
        rc = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1);
    // Where the processor has it, a filter would otherwise also turn on the kernel's speculative
    // store bypass mitigation for the whole process, slowing LibreOffice's own work; the worker
    // ran without it before it was filtered, and the filter is not about that.
    if (rc == 0)
        rc = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_SSB, 1);
    if (rc == 0)
        rc = seccomp_load(filter.get());
    return rc == 0 ? std::string() : std::string("the system call filter was refused (") + std::strerror(-rc) + ")";
}

} // namespace folivane::engine
