/*
 * Reads a whole ordinary file into memory in one pass, opening it non-blocking and refusing
 * anything but a regular file; each failure goes through Fail with a sentence for the user.
 */
#include "engine/document_bytes.h"

#include "engine/failed.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace folivane::engine {

std::string ReadDocumentBytes(const std::string &path)
{
    const auto failed = [](int error) { Fail(std::string("The document could not be read (") + std::strerror(error) + ")."); };
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        failed(errno);
    // The guard closes the descriptor on every exit, including the throws from Fail.
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } closing{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        failed(errno);
    if (!S_ISREG(st.st_mode))
        Fail("The path names no ordinary file.");
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        // A file longer than fstat reported grows the buffer 64 KiB at a time until read returns
        // 0.
        if (done == bytes.size())
            bytes.resize(bytes.size() + 65536); // the file grew while it was read
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed(errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // The size is trimmed to the bytes actually read, which also covers a file that shrank.
    bytes.resize(done);
    return bytes;
}

} // namespace folivane::engine
