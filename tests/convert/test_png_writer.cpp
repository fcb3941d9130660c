/*
 * Qt Test cases for WritePngAtomically and PageWriter: the PNG header fields and exact pixels of a
 * written page, replacement of an existing file, failures that throw Failure with "Cannot write"
 * and leave no files behind, names at the 255-byte limit, and a batch of pages written with
 * failures reported in order. Page builds a deterministic test image, and Leftovers lists every
 * file in the folder, hidden ones too, so any stray file left next to the target would show up.
 */
#include "common/failure.h"
#include "convert/png_writer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace folivane;

namespace {

// White RGB888 with a coloured pixel column every 7 pixels; at x=7, y=2 the colour is (21, 10, 9).
// A lossless format lets the read-back image compare equal.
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
    // Hidden files are included so that a dot-named file left in the folder is not missed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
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
        // 33 bytes cover the 8-byte signature, the IHDR length and type, its 13 data bytes and
        // CRC. In them, offset 12 is the chunk type, 24 the bit depth, 25 the colour type and 28
        // the interlace method.
        const QByteArray head = f.read(33);
        QVERIFY(head.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(head.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(int(head[24]), 8);  // bit depth
        QCOMPARE(int(head[25]), 2);  // RGB
        QCOMPARE(int(head[28]), 0);  // not interlaced

        QImage back(path);
        QCOMPARE(back.size(), page.size());
        // Converting back to RGB888 compares pixels only, whatever format QImage chose when
        // loading.
        QCOMPARE(back.convertToFormat(QImage::Format_RGB888), page);
        QCOMPARE(Leftovers(dir.path()), QStringList{QStringLiteral("S_1.png")});
        QVERIFY(QFile::permissions(path) & QFile::ReadOther); // like any new file (umask 022)
    }

    void replacesAnOlderImage()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("S_1.png"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        // The old bytes are not a PNG, so loading a 10x10 image shows they were replaced.
        WritePngAtomically(Page(10, 10), path);
        QCOMPARE(QImage(path).size(), QSize(10, 10));
    }

    void unwritableTargetsFailAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("relative");
        // The three rows cover a missing parent folder, a parent that is a regular file, and a
        // target that is an existing folder.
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
        // Leftovers lists files only, so "plain" is in this snapshot and the "sub" folder is not.
        const QStringList before = Leftovers(dir.path());
        try {
            WritePngAtomically(Page(10, 10), dir.filePath(relative));
            // QFAIL is reached only if the write did not throw.
            QFAIL("writing should fail");
        } catch (const Failure &f) {
            QVERIFY2(f.description().contains(QStringLiteral("Cannot write")), qPrintable(f.description()));
        }
        QCOMPARE(Leftovers(dir.path()), before);
    }

    void readOnlyFolderFails()
    {
        // A root user bypasses folder permissions, so the write would succeed.
        if (::geteuid() == 0)
            QSKIP("root writes into read-only folders");
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(Failure, WritePngAtomically(Page(10, 10), dir.filePath(QStringLiteral("S_1.png"))));
        // Write permission is given back so QTemporaryDir can delete the folder afterwards.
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
        // 124 letters é at two UTF-8 bytes each, plus "d" and the 6-byte "_1.png", make 248 + 1 +
        // 6 = 255 bytes.
        QTest::newRow("255 bytes, two-byte letters") << QString(124, QChar(0xE9)) + QStringLiteral("d") + suffix << true;
        // 256 bytes is one past the 255-byte name limit the other rows reach, and the test expects
        // it to fail.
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
            // Reaching this line means the write succeeded, which is allowed only for rows marked
            // as fitting.
            QVERIFY2(fits, "a name longer than the file system allows was written");
            QCOMPARE(QImage(path).size(), QSize(10, 10));
            QCOMPARE(Leftovers(dir.path()), QStringList{name});
        } catch (const Failure &f) {
            QVERIFY2(!fits, qPrintable(f.description()));
            QVERIFY2(f.description().contains(QStringLiteral("Cannot write")), qPrintable(f.description()));
            // A failed write must leave no file of any name in the folder.
            QCOMPARE(Leftovers(dir.path()), QStringList());
        }
    }

    void pageWriterWritesAllAndReportsFailuresInOrder()
    {
        QTemporaryDir dir;
        PageWriter writer;
        for (int n = 1; n <= 12; ++n)
            writer.submit(Page(200, 150), dir.filePath(QStringLiteral("S_%1.png").arg(n)));
        // The last two pages go into a missing folder, so exactly these two must fail.
        writer.submit(Page(20, 20), dir.filePath(QStringLiteral("missing/S_13.png")));
        writer.submit(Page(20, 20), dir.filePath(QStringLiteral("missing/S_14.png")));
        // finish() returns the failed writes; the checks below expect them in the order they were
        // submitted, and written() counts the twelve successes.
        const auto failed = writer.finish();
        QCOMPARE(writer.written(), 12);
        QCOMPARE(failed.size(), 2);
        QVERIFY(failed[0].path.endsWith(QStringLiteral("S_13.png")));
        QVERIFY(failed[1].path.endsWith(QStringLiteral("S_14.png")));
        for (int n = 1; n <= 12; ++n)
            QVERIFY(!QImage(dir.filePath(QStringLiteral("S_%1.png").arg(n))).isNull());
    }
};

QTEST_GUILESS_MAIN(TestPngWriter)
#include "test_png_writer.moc"
