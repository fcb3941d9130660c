#include "common/failure.h"
#include "png/png_writer.h"

#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <chrono>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace folivane;

// Every change of the file-creation mask lingers a moment before the caller goes on, so that code
// which reads the mask by setting it and setting it back is seen racing with other threads.
extern "C" mode_t umask(mode_t mask)
{
    const auto previous = static_cast<mode_t>(::syscall(SYS_umask, mask));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return previous;
}

// Counts what is flushed to disk: page files still under their temporary name, and folders.
std::atomic<int> g_syncedTemporaryPages{0};
std::atomic<int> g_syncedFolders{0};

namespace {
bool NamedTemporary(int fd)
{
    char target[4096];
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target - 1);
    return n > 0 && QByteArray(target, static_cast<int>(n)).contains("/.fv-");
}
} // namespace

extern "C" int fdatasync(int fd)
{
    if (NamedTemporary(fd))
        ++g_syncedTemporaryPages;
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        ++g_syncedFolders;
    else if (NamedTemporary(fd))
        ++g_syncedTemporaryPages;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

QImage Page(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 7)
            image.setPixelColor(x, y, QColor((x * 3) % 256, (y * 5) % 256, (x + y) % 256));
    return image;
}

QStringList Leftovers(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The process's file-creation mask as the kernel shows it; reading it this way changes nothing.
int ShownUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Umask:"))
            return line.mid(6).trimmed().toInt(nullptr, 8);
    return -1;
}

mode_t ModeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class TestPngWriter : public QObject {
    Q_OBJECT
private slots:
    void writesExactPixelsAsRgbPng()
    {
        ::umask(022);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("S_1.png"));
        const QImage page = Page(120, 90);
        WritePngAtomically(page, path);

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(33);
        QVERIFY(head.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(head.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(head[24]), 8);  // bit depth
        QCOMPARE(int(head[25]), 2);  // RGB
        QCOMPARE(int(head[28]), 0);  // not interlaced

        QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
        back.setColorSpace(QColorSpace()); // the file states sRGB; the picture states none
        QCOMPARE(back.size(), page.size());
        QCOMPARE(back, page);
        QCOMPARE(Leftovers(dir.path()), QStringList{QStringLiteral("S_1.png")});
        QVERIFY(QFile::permissions(path) & QFile::ReadOther); // like any new file (umask 022)
    }

    // The writer is where a painted picture becomes RGB, whatever form it was painted in.
    void picturesOfAnyFormatAreWrittenAsTheirRgb_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB, 3 bytes") << int(QImage::Format_RGB888);
        QTest::newRow("RGB, 4 bytes") << int(QImage::Format_RGB32);
        QTest::newRow("opaque ARGB") << int(QImage::Format_ARGB32);
        QTest::newRow("BGR, 3 bytes") << int(QImage::Format_BGR888);
        QTest::newRow("gray") << int(QImage::Format_Grayscale8);
    }
    void picturesOfAnyFormatAreWrittenAsTheirRgb()
    {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("F_1.png"));
        const QImage painted = Page(64, 48).convertToFormat(QImage::Format(format));
        WritePngAtomically(painted, path);
        QImage back = QImage(path).convertToFormat(QImage::Format_RGB888);
        back.setColorSpace(QColorSpace());
        QCOMPARE(back, painted.convertToFormat(QImage::Format_RGB888));
    }

    void replacesAnOlderImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("S_1.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        WritePngAtomically(Page(10, 10), path);
        QCOMPARE(QImage(path).size(), QSize(10, 10));
    }

    void unwritableTargetsFailAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << QStringLiteral("missing/S_1.png");
        QTest::newRow("folder is a file") << QStringLiteral("plain/S_1.png");
        QTest::newRow("name is a folder") << QStringLiteral("sub");
    }
    void unwritableTargetsFailAndLeaveNothing()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QStringList before = Leftovers(dir.path());
        try {
            WritePngAtomically(Page(10, 10), dir.filePath(relative));
            QFAIL("writing should fail");
        } catch (const Failure &f) {
            QVERIFY2(f.description().contains(QStringLiteral("Cannot write")), qPrintable(f.description()));
        }
        QCOMPARE(Leftovers(dir.path()), before);
    }

    void readOnlyFolderFails()
    {
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(Failure, WritePngAtomically(Page(10, 10), dir.filePath(QStringLiteral("S_1.png"))));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(Leftovers(dir.path()).isEmpty());
    }

    // A name the file system accepts must work whatever its length; one byte more fails cleanly.
    void longFinalNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        const QString suffix = QStringLiteral("_1.png");
        QTest::newRow("249 bytes") << QString(249 - 6, u'a') + suffix << true;
        QTest::newRow("250 bytes") << QString(250 - 6, u'b') + suffix << true;
        QTest::newRow("255 bytes") << QString(255 - 6, u'c') + suffix << true;
        QTest::newRow("255 bytes, two-byte letters") << QString(124, QChar(0xE9)) + QStringLiteral("d") + suffix << true;
        QTest::newRow("256 bytes") << QString(256 - 6, u'e') + suffix << false;
    }
    void longFinalNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        try {
            WritePngAtomically(Page(10, 10), path);
            QVERIFY2(fits, "a name longer than the file system allows was written");
            QCOMPARE(QImage(path).size(), QSize(10, 10));
            QCOMPARE(Leftovers(dir.path()), QStringList{name});
        } catch (const Failure &f) {
            QVERIFY2(!fits, qPrintable(f.description()));
            QVERIFY2(f.description().contains(QStringLiteral("Cannot write")), qPrintable(f.description()));
            QCOMPARE(Leftovers(dir.path()), QStringList());
        }
    }

    // Page files are written on several threads while other threads create files of their own:
    // every page gets the permissions of a new file, and the process's mask never changes.
    void parallelWritesLeaveTheFileMaskAlone()
    {
        if (ShownUmask() < 0)
            QSKIP("the kernel does not show the file-creation mask");
        const mode_t previous = ::umask(027);
        QTemporaryDir dir;
        std::atomic<bool> stop = false;
        std::atomic<int> maskChanges = 0;
        std::atomic<int> otherFilesBadMode = 0;
        std::thread watcher([&] {
            const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
            while (!stop) {
                if (ShownUmask() != 027)
                    ++maskChanges;
                const int fd = ::open(other.constData(), O_CREAT | O_EXCL | O_WRONLY, 0666);
                struct stat st {};
                if (fd >= 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) != 0640)
                    ++otherFilesBadMode;
                ::close(fd);
                ::unlink(other.constData());
            }
        });
        const QImage tiny = Page(2, 2);
        const int pages = 2000;
        {
            PageWriter writer;
            for (int n = 1; n <= pages; ++n)
                writer.submit(tiny, dir.filePath(QStringLiteral("S_%1.png").arg(n)));
            QVERIFY(writer.finish().isEmpty());
            QCOMPARE(writer.written(), pages);
        }
        stop = true;
        watcher.join();
        const mode_t after = ::umask(previous);
        QCOMPARE(after, mode_t(027));
        QCOMPARE(maskChanges.load(), 0);
        QCOMPARE(otherFilesBadMode.load(), 0);
        for (int n = 1; n <= pages; ++n) {
            const QString path = dir.filePath(QStringLiteral("S_%1.png").arg(n));
            QVERIFY2(ModeOf(path) == 0640, qPrintable(QStringLiteral("%1: %2").arg(path).arg(ModeOf(path), 0, 8)));
        }
    }

    // A power cut leaves the old page or the new under the final name: the data is on disk before
    // the rename, and the folder's entries at the end of the document.
    void pagesReachTheDiskBeforeTheirNames()
    {
        QTemporaryDir dir;
        const int pagesBefore = g_syncedTemporaryPages.load();
        const int foldersBefore = g_syncedFolders.load();
        WritePngAtomically(Page(20, 20), dir.filePath(QStringLiteral("A_1.png")));
        QCOMPARE(g_syncedTemporaryPages.load(), pagesBefore + 1);
        PageWriter writer;
        for (int n = 1; n <= 3; ++n)
            writer.submit(Page(20, 20), dir.filePath(QStringLiteral("B_%1.png").arg(n)));
        QVERIFY(writer.finish().isEmpty());
        QCOMPARE(g_syncedTemporaryPages.load(), pagesBefore + 4);
        QCOMPARE(g_syncedFolders.load(), foldersBefore + 1);
    }

    // A page file open while its page is written is never inherited by a program started
    // meanwhile (an engine worker of another job): each descriptor is close-on-exec.
    void pageFilesAreNotInherited()
    {
        QTemporaryDir dir;
        int seen = 0;
        int inheritable = 0;
        {
            PageWriter writer;
            for (int n = 1; n <= 40; ++n)
                writer.submit(Page(1500, 1500), dir.filePath(QStringLiteral("P_%1.png").arg(n)));
            for (int round = 0; round < 2000 && seen < 20; ++round) {
                for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
                    if (!fd.symLinkTarget().contains(QStringLiteral("/.fv-")))
                        continue;
                    const int flags = ::fcntl(fd.fileName().toInt(), F_GETFD);
                    if (flags < 0)
                        continue; // closed meanwhile
                    ++seen;
                    inheritable += (flags & FD_CLOEXEC) == 0;
                }
            }
            QVERIFY(writer.finish().isEmpty());
        }
        QVERIFY2(seen > 0, "no page file was seen open");
        QCOMPARE(inheritable, 0);
    }

    // One cause, one failure: after the first page that cannot be written, no other is tried.
    void pageWriterWritesAllAndStopsAtTheFirstFailure()
    {
        QTemporaryDir dir;
        PageWriter writer;
        for (int n = 1; n <= 12; ++n)
            writer.submit(Page(200, 150), dir.filePath(QStringLiteral("S_%1.png").arg(n)));
        writer.submit(Page(20, 20), dir.filePath(QStringLiteral("missing/S_13.png")));
        writer.submit(Page(20, 20), dir.filePath(QStringLiteral("missing/S_14.png")));
        QTest::qWait(200);
        writer.submit(Page(20, 20), dir.filePath(QStringLiteral("S_15.png")));
        const auto failed = writer.finish();
        QCOMPARE(writer.written(), 12);
        QCOMPARE(failed.size(), 1);
        QVERIFY(failed[0].path.endsWith(QStringLiteral("S_13.png")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("S_15.png"))));
        for (int n = 1; n <= 12; ++n)
            QVERIFY(!QImage(dir.filePath(QStringLiteral("S_%1.png").arg(n))).isNull());
    }

    // However many documents are converted at once (--jobs far above the cores), the pictures
    // queued or encoding stay at two per encoder thread in all: each is a whole page's pixels,
    // about 100 MB at 600 dpi.
    void manyWritersHoldTwoPicturesPerThreadInAll()
    {
        QTemporaryDir dir;
        constexpr int kWriters = 16;
        constexpr int kPages = 4;
        const QImage page = Page(1200, 1600);
        std::atomic<bool> sampling{true};
        std::atomic<int> most{0};
        std::thread sampler([&] {
            while (sampling.load()) {
                most = std::max(most.load(), PageWriter::picturesWaiting());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<std::thread> jobs;
        for (int w = 0; w < kWriters; ++w)
            jobs.emplace_back([&, w] {
                PageWriter writer;
                for (int n = 1; n <= kPages; ++n)
                    writer.submit(page, dir.filePath(QStringLiteral("D%1_%2.png").arg(w).arg(n)));
                writer.finish();
            });
        for (auto &job : jobs)
            job.join();
        sampling = false;
        sampler.join();
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), kWriters * kPages);
        QCOMPARE(PageWriter::picturesWaiting(), 0);
        const int threads = std::max(1, QThread::idealThreadCount());
        QVERIFY2(most.load() >= 2 && most.load() <= 2 * threads, qPrintable(QString::number(most.load())));
    }

    // Documents converted at once, each with its own writer on its own thread, share the
    // encoder threads: every page is written, each writer counts its own.
    void writersOnManyThreadsShareTheEncoders()
    {
        QTemporaryDir dir;
        constexpr int kWriters = 8;
        constexpr int kPages = 40;
        std::vector<std::thread> jobs;
        std::atomic<int> wrong{0};
        for (int w = 0; w < kWriters; ++w)
            jobs.emplace_back([&, w] {
                PageWriter writer;
                for (int n = 1; n <= kPages; ++n)
                    writer.submit(Page(120, 90), dir.filePath(QStringLiteral("D%1_%2.png").arg(w).arg(n)));
                if (!writer.finish().isEmpty() || writer.written() != kPages)
                    ++wrong;
            });
        for (auto &job : jobs)
            job.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.png")}).size(), kWriters * kPages);
    }
};

QTEST_GUILESS_MAIN(TestPngWriter)
#include "test_png_writer.moc"
