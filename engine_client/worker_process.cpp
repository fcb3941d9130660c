#include "engine_client/worker_process.h"

#include "common/events.h"
#include "common/failure.h"
#include "common/paths.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char **environ;

namespace folivane::word::detail {
namespace {

std::atomic<bool> g_abandoned{false}; // the user stopped the run: nothing is waited for

using Clock = std::chrono::steady_clock;

// A worker that closed its end has ended or is about to: this long is granted to it to be reaped
// with its own exit status before it is killed.
constexpr auto kExitGrace = std::chrono::milliseconds(500);
// Starting LibreOffice is not a step of a document: on a busy machine it takes longer than a short
// request limit, so it gets at least this long.
constexpr int kStartSeconds = 60;
// The limit is on silence: a worker that keeps saying it is working may go on. One step that goes
// on past this many limits is taken as a worker that works without end, and stopped all the same.
constexpr int kLongestStepInLimits = 10;

QString WorkerExecutable(const EngineOptions &options)
{
    if (!options.workerExecutable.isEmpty())
        return options.workerExecutable;
    return ProgramFolder() + QStringLiteral("/folivane-engine");
}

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

// Our environment with TMPDIR set to the worker's own folder: LibreOffice leaves its temporary
// folders there, and they go with the folder when the worker ends, however it ends.
std::vector<std::string> WorkerEnvironment(const QString &tempFolder)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            env.emplace_back(*e);
    env.push_back("TMPDIR=" + QFile::encodeName(tempFolder).toStdString());
    return env;
}

// The real folder of a document, as the worker names the folder it may read.
QString FolderOf(const QString &documentPath)
{
    if (documentPath.isEmpty())
        return {};
    return QFileInfo(QFileInfo(documentPath).absolutePath()).canonicalFilePath();
}

engine::Status StatusOf(const std::string &frame)
{
    return static_cast<engine::Status>(static_cast<unsigned char>(frame.size() > 4 ? frame[4] : 0xFF));
}

} // namespace

std::shared_ptr<Worker> Worker::Launch(const EngineOptions &options)
{
    const QString exe = WorkerExecutable(options);
    if (!QFileInfo(exe).isExecutable())
        throw Failure(QStringLiteral("The document engine (%1) is missing; reinstall Folivane.").arg(exe));
    const QString program = options.officeProgramFolder;
    if (!QFileInfo(program).isDir())
        throw Failure(QStringLiteral("LibreOffice is not installed (no folder %1). Install LibreOffice Writer "
                                     "(Debian package libreoffice-writer).")
                          .arg(program));

    RemoveLeftEngineFolders();
    std::shared_ptr<Worker> worker(new Worker());
    if (QString why; !worker->m_tempFolder.make(&why))
        throw Failure(QStringLiteral("The document engine could not be started: no temporary folder (%1).").arg(why));

    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        worker->kill();
        throw Failure(QStringLiteral("The document engine could not be started (%1).").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    const int ours = sv[0];
    const int theirs = Lift(sv[1]);

    const std::string exePath = QFile::encodeName(exe).toStdString();
    const std::string programPath = QFile::encodeName(program).toStdString();
    const std::string profiles = QFile::encodeName(options.effectiveProfilesFolder()).toStdString();
    std::vector<char *> argv{const_cast<char *>(exePath.c_str()), const_cast<char *>("--program"),
                             const_cast<char *>(programPath.c_str()), const_cast<char *>("--profiles"),
                             const_cast<char *>(profiles.c_str()), const_cast<char *>("--render"),
                             const_cast<char *>(engine::RenderModeName(options.renderMode)), nullptr};
    if (options.followLinks)
        argv.insert(argv.end() - 1, const_cast<char *>("--follow-links"));
    const std::string memory = std::to_string(options.maxMemoryMegabytes);
    if (options.maxMemoryMegabytes > 0)
        argv.insert(argv.end() - 1, {const_cast<char *>("--max-memory"), const_cast<char *>(memory.c_str())});
    std::vector<std::string> env = WorkerEnvironment(worker->m_tempFolder.path());
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, theirs, engine::kRequestFd);
    posix_spawn_file_actions_adddup2(&actions, theirs, engine::kResponseFd);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!options.workerStderr)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: Ctrl-C or a closed terminal reach the program, which ends its workers
    // in order, and not the workers behind its back while a document is being converted.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, exePath.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    worker->m_socket = ours;
    if (rc != 0) {
        worker->kill();
        throw Failure(QStringLiteral("The document engine could not be started (%1).").arg(QString::fromLocal8Bit(std::strerror(rc))));
    }
    worker->m_pid = pid;
    worker->m_timeoutSeconds = std::clamp(options.requestTimeoutSeconds, 1, kLongestTimeoutSeconds);
    worker->m_renderMode = options.renderMode;
    worker->m_followLinks = options.followLinks;
    worker->m_maxMemoryMegabytes = options.maxMemoryMegabytes;
    worker->m_maxTimeSeconds = options.maxTimeSeconds;
    return worker;
}

void Worker::awaitReady()
{
    if (m_ready)
        return;
    const std::string frame = readFrame("starting", std::max(kStartSeconds, m_timeoutSeconds));
    const engine::Reply ready = engine::ParseReply(std::string_view(frame).substr(4));
    if (ready.status != engine::Status::Ready) {
        kill();
        throw Failure(QString::fromStdString(ready.status == engine::Status::Failed
                                                 ? ready.description
                                                 : std::string("The document engine did not start as expected.")));
    }
    engine::Reader body(ready.body);
    m_version = body.text();
    const std::string unconfined = body.more() ? body.text() : std::string();
    m_ready = true;
    // Said once per program: every worker of this machine is alike.
    static std::once_flag warned;
    if (!unconfined.empty())
        std::call_once(warned, [&] {
            std::fprintf(stderr, "Warning: the document engine cannot be confined on this machine (%s): documents are kept "
                                 "from other files and the network by LibreOffice's own settings only.\n",
                         unconfined.c_str());
        });
}

bool Worker::serves(const QString &documentPath) const { return m_followLinks || !m_folder || *m_folder == FolderOf(documentPath); }

void Worker::bindTo(const QString &documentPath)
{
    if (!m_folder)
        m_folder = FolderOf(documentPath);
}

Worker::~Worker()
{
    kill();
    if (m_socket >= 0)
        ::close(m_socket);
}

pid_t Worker::pid() const
{
    std::lock_guard lock(m_process);
    return m_pid;
}

bool Worker::alive()
{
    {
        std::lock_guard lock(m_process);
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_pid = -1; // reaped here: never signalled again
    }
    kill();
    return false;
}

void Worker::kill()
{
    std::lock_guard lock(m_process);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
    m_tempFolder.remove();
    m_dead = true;
}

void Worker::died(const std::string &what)
{
    std::string how = "it ended";
    bool overMemory = false;
    {
        std::lock_guard lock(m_process);
        if (m_pid > 0) {
            // It closed its end or broke the conversation: granted a moment to be reaped with its
            // own status, then it is killed, never waited for.
            const auto until = Clock::now() + kExitGrace;
            int status = 0;
            pid_t r = 0;
            while ((r = ::waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (r == m_pid) {
                how = Describe(status);
                m_pid = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == engine::kExitOverMemory)
                    overMemory = true;
            } else {
                how = "it broke off the conversation and was stopped";
            }
        }
    }
    kill();
    if (overMemory)
        throw Failure(QStringLiteral("The document needed more memory than the engine's limit of %1 MB (--max-memory) and was "
                                     "stopped. The next document gets a new engine.")
                          .arg(m_maxMemoryMegabytes));
    throw Failure(QString::fromStdString("The document engine stopped unexpectedly while " + what + " (" + how +
                                         "). The next document gets a new engine."));
}

std::string Worker::request(const engine::Writer &message)
{
    if (m_dead)
        throw ConsequentFailure(QStringLiteral("The document engine has stopped; this document cannot be worked on any more."));
    if (m_busy)
        throw Failure(QStringLiteral("The document engine is still busy with another request."));
    m_busy = true;
    struct Unbusy {
        bool &b;
        ~Unbusy() { b = false; }
    } unbusy{m_busy};
    awaitReady();

    // The worker answers in order: replies to what was sent ahead come first. A reply that is not
    // this request's leaves the worker as that request left it, which every request sent ahead
    // allows (the page count of an open document), and is set aside.
    while (!m_ahead.empty()) {
        const bool answersThis = m_ahead.front() == message.data();
        m_ahead.pop_front();
        std::string reply = readFrame("working on a request", m_timeoutSeconds);
        if (answersThis)
            return checked(std::move(reply));
        try {
            checked(std::move(reply));
        } catch (const Failure &) {
            // A failure of a request nobody waits for: the one that follows reports its own.
        }
    }
    transmit(message.data());
    return checked(readFrame("working on a request", m_timeoutSeconds));
}

void Worker::transmit(const std::string &message)
{
    if (g_abandoned.load())
        throw Stopped();
    // A document's time runs from the request that opens it, sent ahead or not.
    if (!message.empty() && static_cast<engine::Op>(message.front()) == engine::Op::Open && m_maxTimeSeconds > 0)
        m_documentDeadline = Clock::now() + std::chrono::seconds(m_maxTimeSeconds);
    const std::string frame = engine::EncodeFrame(message);
    const char *p = frame.data();
    std::size_t left = frame.size();
    while (left > 0) {
        const ssize_t w = ::send(m_socket, p, left, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            died("receiving a request");
        p += w;
        left -= static_cast<std::size_t>(w);
    }
}

std::string Worker::checked(std::string reply)
{
    const engine::Reply parsed = engine::ParseReply(std::string_view(reply).substr(4));
    if (parsed.status == engine::Status::Failed) {
        if (parsed.retire)
            m_retire = true;
        throw Failure(QString::fromStdString(parsed.description));
    }
    return reply;
}

void Worker::sendAhead(const std::string &message)
{
    if (m_dead)
        return;
    try {
        transmit(message);
        m_ahead.push_back(message);
    } catch (const Failure &) {
        // Ended: the document is opened by a worker of its own when its turn comes.
    }
}

void AbandonWork(bool abandon) { g_abandoned = abandon; }

std::string Worker::readFrame(const char *what, int silenceSeconds)
{
    const auto limit = std::chrono::seconds(silenceSeconds);
    auto heard = Clock::now();                              // the worker last said something
    auto longest = heard + limit * kLongestStepInLimits;    // however much it says
    engine::FrameCollector collector;
    for (;;) {
        // What has arrived is read before any limit is judged.
        pollfd pfd{m_socket, POLLIN, 0};
        const int r = ::poll(&pfd, 1, 25);
        if (r < 0 && errno != EINTR)
            died(what);
        if (r > 0) {
            // Straight into the frame's storage: a page's pixels are not copied on the way in.
            const ssize_t got = ::recv(m_socket, collector.space(), collector.wanted(), 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (got <= 0)
                died(what);
            heard = Clock::now();
            switch (collector.received(static_cast<std::size_t>(got))) {
            case engine::FrameCollector::State::Complete: {
                std::string frame = collector.take();
                if (StatusOf(frame) != engine::Status::Working)
                    return frame;
                collector = engine::FrameCollector();
                break;
            }
            case engine::FrameCollector::State::BadLength: died(what);
            case engine::FrameCollector::State::Incomplete: break;
            }
            continue;
        }
        // Time the program spends in its own event handling (a dialog's loop, say) is not the
        // worker's silence.
        const auto away = Clock::now();
        ProcessPendingEvents();
        const auto back = Clock::now();
        // The user stopped the run: whatever the worker is doing (opening a long document, say) is
        // not waited for.
        if (g_abandoned.load()) {
            kill();
            throw Stopped();
        }
        heard += back - away;
        longest += back - away;
        if (m_documentDeadline)
            *m_documentDeadline += back - away;
        if (m_documentDeadline && back >= *m_documentDeadline) {
            kill();
            throw Failure(QStringLiteral("Converting the document took longer than its time limit of %1 seconds (--max-time), "
                                         "and it was stopped. The next document gets a new engine.")
                              .arg(m_maxTimeSeconds));
        }
        if (back - heard >= limit || back >= longest) {
            kill();
            if (back - heard >= limit)
                throw Failure(QStringLiteral("The document engine stopped responding (no answer within %1 seconds) "
                                             "and was stopped. The next document gets a new engine.")
                                  .arg(silenceSeconds));
            throw Failure(QStringLiteral("The document engine worked on one step for more than %1 seconds "
                                         "and was stopped. The next document gets a new engine.")
                              .arg(static_cast<qint64>(silenceSeconds) * kLongestStepInLimits));
        }
    }
}

} // namespace folivane::word::detail
