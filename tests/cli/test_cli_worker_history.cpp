// A document's pages do not depend on what its worker converted before: a document converted
// after another one in the same worker (one job, a list) is the same picture as converted alone
// by a fresh worker. The documents are our own, in tests/data.
#include "cli_batch_support.h"

#include <QColor>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane::testing::batch;

namespace {

const QString kFirst = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/tracked_changes_first.fodt");
const QString kSecond = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/tracked_changes_second.fodt");
const QString kLink = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/link_to_first.fodt");

// The commonest colour of a picture that is not a shade of gray (0 when there is none): the
// colour text is drawn in, rather than the blends of its edges.
QRgb MainColour(const QImage &image)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(row[x]) != qGreen(row[x]) || qGreen(row[x]) != qBlue(row[x]))
                ++count[row[x] & 0xffffff];
    }
    QRgb best = 0;
    for (auto i = count.cbegin(); i != count.cend(); ++i)
        if (!best || i.value() > count.value(best))
            best = i.key();
    return best;
}

QImage Page(const QString &folder, const QString &name)
{
    QImage image(QDir(folder).filePath(name));
    if (image.isNull())
        qFatal("no page %s in %s", qPrintable(name), qPrintable(folder));
    return image.convertToFormat(QImage::Format_RGB32);
}

// The page of `document` converted alone in a fresh worker, and converted after `before` in the
// same worker (--jobs 1, one list).
struct AloneAndAfter {
    QImage alone;
    QImage after;
    QString aloneFolder;
    QString afterFolder;
};

AloneAndAfter ConvertAloneAndAfter(const QTemporaryDir &dir, const QString &render, const QString &before, const QString &document)
{
    AloneAndAfter out;
    const QString alone = out.aloneFolder = dir.filePath(QStringLiteral("alone"));
    out.afterFolder = dir.filePath(QStringLiteral("after"));
    const QString page = QFileInfo(document).completeBaseName() + QStringLiteral("_1.png");
    const QStringList common{QStringLiteral("--render"), render, QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out")};
    const Run first = Cli(common + QStringList{alone, document});
    const Run second = Cli(common + QStringList{out.afterFolder, before, document});
    if (first.status != 0 || second.status != 0)
        qWarning("%s%s", qPrintable(first.err), qPrintable(second.err));
    else {
        out.alone = Page(alone, page);
        out.after = Page(out.afterFolder, page);
    }
    return out;
}

} // namespace

class TestCliWorkerHistory : public QObject {
    Q_OBJECT

private slots:
    // LibreOffice numbers the authors of tracked changes in the order its process meets them and
    // colours each by its number: the second document's author must not come second. Both routes
    // load the document through LibreOffice's one list.
    void trackedChangesKeepTheirColoursAfterAnotherDocument_data()
    {
        QTest::addColumn<QString>("render");
        QTest::newRow("print") << QStringLiteral("print");
        QTest::newRow("tiles") << QStringLiteral("tiles");
    }
    void trackedChangesKeepTheirColoursAfterAnotherDocument()
    {
        QFETCH(QString, render);
        QTemporaryDir dir;
        const AloneAndAfter pages = ConvertAloneAndAfter(dir, render, kFirst, kSecond);
        QVERIFY(!pages.alone.isNull() && !pages.after.isNull());
        QCOMPARE(Pngs(pages.aloneFolder), QStringList{QStringLiteral("tracked_changes_second_1.png")});
        QCOMPARE(Pngs(pages.afterFolder), (QStringList{QStringLiteral("tracked_changes_first_1.png"), QStringLiteral("tracked_changes_second_1.png")}));
        const QImage &fresh = pages.alone;
        const QImage &used = pages.after;
        // The insertion is drawn in an author's colour: a page without one would prove nothing.
        QVERIFY(MainColour(fresh) != 0);
        QCOMPARE(QColor(MainColour(used)).name(), QColor(MainColour(fresh)).name());
        QVERIFY(used == fresh);
        // Every document starts the list afresh: each one's only author takes the same colour.
        QCOMPARE(QColor(MainColour(Page(pages.afterFolder, QStringLiteral("tracked_changes_first_1.png")))).name(), QColor(MainColour(fresh)).name());
    }

    // A document opened in a view (the tiles route opens each one so) is remembered as visited,
    // and a link to it in the next document was drawn in the visited links' colour.
    void linksStayUnvisitedAfterTheDocumentTheyLinkTo_data() { trackedChangesKeepTheirColoursAfterAnotherDocument_data(); }
    void linksStayUnvisitedAfterTheDocumentTheyLinkTo()
    {
        QFETCH(QString, render);
        QTemporaryDir dir;
        const AloneAndAfter pages = ConvertAloneAndAfter(dir, render, kFirst, kLink);
        QVERIFY(!pages.alone.isNull() && !pages.after.isNull());
        const QImage &fresh = pages.alone;
        const QImage &used = pages.after;
        QVERIFY(MainColour(fresh) != 0);
        QCOMPARE(QColor(MainColour(used)).name(), QColor(MainColour(fresh)).name());
        QVERIFY(used == fresh);
    }
};

QTEST_GUILESS_MAIN(TestCliWorkerHistory)
#include "test_cli_worker_history.moc"
