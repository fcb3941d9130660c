/*
 * Starts document-engine processes, talks to each over a Unix socket pair in length-prefixed
 * frames, and keeps a pool of idle workers. Worker::Start spawns the process and waits for its
 * ready frame; request sends one frame, and readAnswer collects the reply while interface events
 * keep being processed. AcquireWorker and ReleaseWorker move workers in and out of the idle list.
 * g_poolMutex guards both lists: the idle one, and the one of every worker started, which
 * KillAllWorkers and LiveWorkerCount walk. A worker that fails, dies or times out is killed and
 * marked dead, so later requests on it throw.
 */
#include "convert/engine_client.h"

#include "common/events.h"
#include "common/failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

extern char **environ;

namespace folivane::word::detail {
namespace {

std::mutex g_poolMutex;
std::vector<std::shared_ptr<Worker>> g_idle;     // warm, waiting for the next document
// Weak pointers, so this list never keeps a worker alive; LiveWorkerCount drops the entries that
// have expired.
std::vector<std::weak_ptr<Worker>> g_all;        // every worker started, for the shutdown

// Order of precedence: the options, then FOLIVANE_ENGINE, then folivane-engine in the folder of
// the running executable, resolved through /proc/self/exe.
QString WorkerExecutable(const EngineOptions &options)
{
    if (!options.workerExecutable.isEmpty())
        return options.workerExecutable;
    const QByteArray env = qgetenv("FOLIVANE_ENGINE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/folivane-engine");
}

QString OfficeProgramFolder(const EngineOptions &options)
{
    if (!options.officeProgramFolder.isEmpty())
        return options.officeProgramFolder;
    const QByteArray env = qgetenv("FOLIVANE_OFFICE_PATH");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral("/usr/lib/libreoffice/program");
}

// Turns a waitpid status into words for the failure message, e.g. "it was ended by signal 9,
// Killed" or "it ended with exit code 1".
std::string Describe(int status)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char *name = ::strsignal(sig);
        return "it was ended by signal " + std::to_string(sig) + (name ? std::string(", ") + name : std::string());
    }
    if (WIFEXITED(status))
        return "it ended with exit code " + std::to_string(WEXITSTATUS(status));
    return "it ended";
}

// Moves a descriptor to 10 or above, close-on-exec, so that the child's dup2 onto 3 never meets it.
int Lift(int fd)
{
    const int lifted = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return lifted;
}

} // namespace

// FOLIVANE_ENGINE_PROFILES wins; otherwise XDG_CACHE_HOME, or ~/.cache when it is unset, with
// folivane/engine appended; cleanPath removes doubled or trailing slashes.
std::string ProfilesFolder()
{
    const QByteArray env = qgetenv("FOLIVANE_ENGINE_PROFILES");
    if (!env.isEmpty())
        return env.toStdString();
    QString cache = QString::fromLocal8Bit(qgetenv("XDG_CACHE_HOME"));
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache + QStringLiteral("/folivane/engine")).toStdString();
}

std::shared_ptr<Worker> Worker::Start(const EngineOptions &options)
{
    const QString exe = WorkerExecutable(options);
    if (!QFileInfo(exe).isExecutable())
        throw Failure(QStringLiteral("The document engine (%1) is missing; reinstall Folivane.").arg(exe));
    const QString program = OfficeProgramFolder(options);
    if (!QFileInfo(program).isDir())
        throw Failure(QStringLiteral("LibreOffice is not installed (no folder %1). Install LibreOffice Writer "
                                     "and LibreOfficeKit (packages libreoffice-writer-nogui and libreofficekit-dev).")
                          .arg(program));

    int sv[2];
    // Both ends are close-on-exec; the child receives its end only through the dup2 actions below,
    // because dup2's target does not inherit that flag.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        throw Failure(QStringLiteral("The document engine could not be started (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    const int ours = sv[0];
    const int theirs = Lift(sv[1]);

    const std::string exePath = exe.toStdString();
    const std::string programPath = program.toStdString();
    const std::string profiles = ProfilesFolder();
    // posix_spawn takes non-const strings; the std::strings they point into stay alive until after
    // the spawn.
    std::vector<char *> argv{const_cast<char *>(exePath.c_str()), const_cast<char *>("--program"),
                             const_cast<char *>(programPath.c_str()), const_cast<char *>("--profiles"),
                             const_cast<char *>(profiles.c_str()), const_cast<char *>("--render"),
                             const_cast<char *>(engine::RenderModeName(options.renderMode)), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // One socket serves both directions, so requests and responses share the child's end.
    posix_spawn_file_actions_adddup2(&actions, theirs, engine::kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, theirs, engine::kResponseFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The worker's stderr goes to /dev/null unless FOLIVANE_ENGINE_STDERR is set to a non-empty
    // value.
    if (qEnvironmentVariableIsEmpty("FOLIVANE_ENGINE_STDERR"))
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, exePath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    if (rc != 0) {
        ::close(ours);
        throw Failure(QStringLiteral("The document engine could not be started (%1).").arg(QString::fromLocal8Bit(std::strerror(rc))));
    }

    std::shared_ptr<Worker> worker(new Worker());
    worker->m_pid = pid;
    worker->m_socket = ours;
    // A timeout below one second is raised to one.
    worker->m_timeoutSeconds = std::max(1, options.requestTimeoutSeconds);
    worker->m_renderMode = options.renderMode;
    {
        // Registered before the handshake, so KillAllWorkers can also reach a worker that hangs
        // while it starts.
        std::lock_guard lock(g_poolMutex);
        g_all.push_back(worker);
    }
    // If the handshake throws, the only shared_ptr is dropped and the destructor's kill ends the
    // process.
    const std::string ready = worker->readAnswer("starting");
    (void)ready;
    return worker;
}

Worker::~Worker() { kill(); }

// SIGKILL and then a blocking reap, retried on EINTR; clearing m_pid keeps a reaped PID from ever
// being signalled. A second call only sets m_dead again.
void Worker::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
    m_dead = true;
}

void Worker::died(const std::string &what)
{
    // Reaps the process to learn how it ended; m_pid is cleared first, so the kill() below only
    // closes the socket and marks the worker dead.
    int status = 0;
    std::string how = "it ended";
    if (m_pid > 0) {
        pid_t r;
        while ((r = ::waitpid(m_pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (r == m_pid)
            how = Describe(status);
        m_pid = -1;
    }
    kill();
    throw Failure(QString::fromStdString("The document engine stopped unexpectedly while " + what + " (" + how +
                                         "). The next document gets a new engine."));
}

std::string Worker::request(const engine::Writer &message)
{
    if (m_dead)
        throw Failure(QStringLiteral("The document engine has stopped; this document cannot be worked on any more."));
    // readAnswer processes interface events while it waits, so a handler could start a second
    // request on the same worker; this flag refuses that, and Unbusy clears it on every exit,
    // thrown ones included.
    if (m_busy)
        throw Failure(QStringLiteral("The document engine is still busy with another request."));
    m_busy = true;
    struct Unbusy {
        bool &b;
        ~Unbusy() { b = false; }
    } unbusy{m_busy};

    const std::string &payload = message.data();
    const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
    // Frame: a 4-byte length in host byte order, then the payload.
    std::string frame(reinterpret_cast<const char *>(&n), sizeof n);
    frame += payload;
    const char *p = frame.data();
    std::size_t left = frame.size();
    while (left > 0) {
        // MSG_NOSIGNAL: a worker that has closed its end makes send fail with EPIPE instead of
        // raising SIGPIPE in this process.
        const ssize_t w = ::send(m_socket, p, left, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            died("receiving a request");
        p += w;
        left -= static_cast<std::size_t>(w);
    }
    return readAnswer("working on a request");
}

std::string Worker::readAnswer(const char *what)
{
    using Clock = std::chrono::steady_clock;
    // The deadline covers the whole reply, not each chunk.
    const auto deadline = Clock::now() + std::chrono::seconds(m_timeoutSeconds);
    std::string buffer;
    std::uint32_t expected = 0;
    bool haveLength = false;
    char chunk[65536];
    for (;;) {
        // First 4 bytes are wanted, then length + 4; e.g. a length of 10 needs 14 bytes in all.
        const std::size_t need = haveLength ? expected + 4 : 4;
        if (buffer.size() >= need) {
            if (!haveLength) {
                std::memcpy(&expected, buffer.data(), 4);
                // A zero length, or one above kMaxFrame, is treated as a broken conversation.
                if (expected > engine::kMaxFrame || expected == 0)
                    died(what);
                haveLength = true;
                buffer.reserve(expected + 4);
                continue;
            }
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            kill();
            throw Failure(QStringLiteral("The document engine stopped responding (no answer within %1 seconds) "
                                         "and was stopped. The next document gets a new engine.")
                              .arg(m_timeoutSeconds));
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        pollfd pfd{m_socket, POLLIN, 0};
        // Waits at most 25 ms at a time, so ProcessPendingEvents below runs at least that often
        // while a reply is slow.
        const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(remaining, 25)));
        if (r < 0 && errno != EINTR)
            died(what);
        if (r > 0) {
            // Never reads past this frame's end, so the bytes of a later frame stay in the socket.
            const ssize_t got = ::recv(m_socket, chunk, std::min(sizeof chunk, need - buffer.size()), 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                died(what);
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
        ProcessPendingEvents();
    }
    const std::string_view body(buffer.data() + 4, expected);
    engine::Reader reader(body);
    // The body's first byte is the status; on success the rest is returned without it.
    const engine::Status status = reader.status();
    if (status == engine::Status::Failed) {
        std::string description = reader.text();
        try {
            // An optional flag byte after the description; 1 makes the worker unusable, so it is
            // ended when it is released. When the byte is absent, the reader's exception is
            // ignored.
            if (reader.u8() == 1)
                m_retire = true;
        } catch (const std::exception &) {
        }
        // A failed start-up leaves no worker to hand back, so it is ended here.
        if (std::string_view(what) == "starting")
            kill();
        throw Failure(QString::fromStdString(description));
    }
    return std::string(body.substr(1));
}

std::shared_ptr<Worker> AcquireWorker()
{
    const EngineOptions options = CurrentEngineOptions();
    {
        std::lock_guard lock(g_poolMutex);
        // Takes the most recently released worker first. Workers dropped here without being
        // returned are ended by their destructor once nothing else holds them.
        while (!g_idle.empty()) {
            std::shared_ptr<Worker> w = std::move(g_idle.back());
            g_idle.pop_back();
            int status = 0;
            // A worker started for another way of drawing pages is not the one asked for.
            if (w->renderMode() != options.renderMode) {
                w->kill();
                continue;
            }
            // waitpid with WNOHANG returns 0 only while the child still runs.
            if (w->usable() && ::waitpid(w->pid(), &status, WNOHANG) == 0)
                return w;
            // Ended while it waited (it was killed from outside): replaced below.
        }
    }
    // Started outside the lock, so a slow start does not block other threads' use of the pool.
    return Worker::Start(options);
}

void ReleaseWorker(std::shared_ptr<Worker> worker)
{
    if (!worker)
        return;
    const EngineOptions options = CurrentEngineOptions();
    ++worker->documentsServed;
    // Counts this document first; e.g. with documentsPerWorker at 3, the third release ends the
    // worker.
    if (!worker->usable() || !options.keepWorkerWarm || worker->documentsServed >= options.documentsPerWorker) {
        worker->kill();
        return;
    }
    std::lock_guard lock(g_poolMutex);
    g_idle.push_back(std::move(worker));
}

void KillAllWorkers()
{
    // Strong references are collected under the lock and killed outside it, because each kill
    // waits to reap its process.
    std::vector<std::shared_ptr<Worker>> all;
    {
        std::lock_guard lock(g_poolMutex);
        g_idle.clear();
        for (auto &weak : g_all)
            if (auto w = weak.lock())
                all.push_back(std::move(w));
        g_all.clear();
    }
    for (auto &w : all)
        w->kill();
}

int LiveWorkerCount()
{
    std::lock_guard lock(g_poolMutex);
    int n = 0;
    for (auto it = g_all.begin(); it != g_all.end();) {
        auto w = it->lock();
        // A killed worker still referenced elsewhere has pid -1 and is no longer counted.
        if (!w || w->pid() <= 0) {
            it = g_all.erase(it);
            continue;
        }
        ++n;
        ++it;
    }
    return n;
}

} // namespace folivane::word::detail
