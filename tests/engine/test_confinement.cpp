// A worker's confinement, in a child process of the test's own: files outside what it was granted
// cannot be opened whatever path leads there, no network socket can be made, and a process
// past its memory limit ends with the status that names it. Needs no LibreOffice.
#include "engine/landlock.h"
#include "engine/memory_watch.h"
#include "engine/no_network.h"
#include "engine/protocol.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

using namespace folivane::engine;

namespace {

// Runs body in a child and returns its exit status (-1: it did not exit by itself).
int InChild(const std::function<int()> &body)
{
    // The child leaves by _exit with body's result, so it skips inherited exit handlers and static
    // destructors, and any confinement body sets up stays in that child.
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, so no signal passes for success. Exit codes are cut to 0
    // to 255, and the bodies here return 0, a probe number, 100 or a small count.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Write(const QString &path)
{
    QFile f(path);
    // On failure QVERIFY returns from Write only; the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

bool CanRead(const QString &path)
{
    // Whether open succeeds is what the rules decide; nothing is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

bool CanCreate(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

} // namespace

class TestConfinement : public QObject {
    Q_OBJECT
private slots:
    void filesOutsideTheGrantedFoldersCannotBeOpened()
    {
        if (LandlockAbi() < 1)
            QSKIP("this kernel has no Landlock: the worker keeps LibreOffice's own link settings only");
        QTemporaryDir root;
        const QString docs = root.filePath(QStringLiteral("docs"));
        const QString work = root.filePath(QStringLiteral("work"));
        const QString secret = root.filePath(QStringLiteral("secret"));
        for (const QString &dir : {docs, work, secret})
            QVERIFY(QDir().mkpath(dir));
        Write(docs + QStringLiteral("/beside.png"));
        Write(secret + QStringLiteral("/secret.png"));
        // docs/escape leads to secret, so a path that starts in a granted folder ends outside it;
        // that read must still be refused.
        QVERIFY(QFile::link(secret, docs + QStringLiteral("/escape")));

        struct Probe {
            const char *what;
            std::function<bool()> attempt;
            bool allowed;
        };
        // The first probe whose result differs from allowed ends the child with its index plus
        // one. A failing third probe gives 3, which the check at the end maps back to its what.
        const std::vector<Probe> probes = {
            {"a file in the document's folder", [&] { return CanRead(docs + QStringLiteral("/beside.png")); }, true},
            {"a file outside", [&] { return CanRead(secret + QStringLiteral("/secret.png")); }, false},
            {"a file outside by ..", [&] { return CanRead(docs + QStringLiteral("/../secret/secret.png")); }, false},
            {"a file outside by a symbolic link", [&] { return CanRead(docs + QStringLiteral("/escape/secret.png")); }, false},
            {"a new file in the document's folder", [&] { return CanCreate(docs + QStringLiteral("/new.png")); }, false},
            {"a new file in the work folder", [&] { return CanCreate(work + QStringLiteral("/new.tmp")); }, true},
            {"the system's libraries", [] { return CanRead(QStringLiteral("/usr/lib/os-release")) || CanRead(QStringLiteral("/usr/lib")); }, true},
        };
        // secret gets no grant and docs may only be read, so creating new.png there must fail;
        // work may be read and written.
        FileAccess access;
        access.run = {"/usr"};
        access.read = {QFile::encodeName(docs).toStdString()};
        access.readWrite = {QFile::encodeName(work).toStdString()};
        const int status = InChild([&] {
            // 100, above any probe number, means the rules were not applied.
            if (!RestrictFiles(access).empty())
                return 100;
            for (std::size_t i = 0; i < probes.size(); ++i)
                if (probes[i].attempt() != probes[i].allowed)
                    return static_cast<int>(i) + 1;
            return 0;
        });
        QVERIFY2(status != 100, "Landlock refused the rules");
        QVERIFY2(status == 0, status > 0 ? probes[static_cast<std::size_t>(status - 1)].what : "the child did not end");
    }

    void noNetworkSocket()
    {
        const int status = InChild([] {
            if (!RefuseNetwork().empty())
                return 100;
            int failures = 0;
            // Each of these four families that still yields a socket adds one to the exit code,
            // which must be 0.
            for (const int family : {AF_INET, AF_INET6, AF_NETLINK, AF_PACKET}) {
                const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
                failures += fd >= 0;
            }
            // io_uring could open a socket without the socket call.
            failures += ::syscall(SYS_io_uring_setup, 1, nullptr) >= 0 || errno != ENOSYS;
            const int local = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); // the engine's own kind
            // The local kind must still open, so refusing every socket also fails the test.
            failures += local < 0;
            return failures;
        });
        QCOMPARE(status, 0);
    }

    void memoryPastTheLimitEndsTheProcess()
    {
        const int status = InChild([] {
            // 64 blocks of 8 MiB, each written so its pages are really used, go eight times past
            // the 64 MiB limit. The 5 ms pauses spread that growth over at least 320 ms.
            WatchMemory(64u * 1024 * 1024);
            std::vector<char *> blocks;
            for (int i = 0; i < 64; ++i) { // 512 MB, touched
                blocks.push_back(new char[8 * 1024 * 1024]);
                std::memset(blocks.back(), 1, 8 * 1024 * 1024);
                ::usleep(5000);
            }
            return 0;
        });
        // kExitOverMemory must come as an exit code, as InChild turns a death by signal into -1.
        QCOMPARE(status, kExitOverMemory);
        // Below its limit a process goes on.
        QCOMPARE(InChild([] {
                     WatchMemory(512u * 1024 * 1024);
                     ::usleep(100000);
                     return 0;
                 }),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestConfinement)
#include "test_confinement.moc"
