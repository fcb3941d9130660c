// Pictures a document links to instead of holding: only those in the document's folder or below
// are drawn (after .. and symbolic links are resolved), the others are named in the document's
// message and report and leave their frame empty; --follow-links draws every local one; a remote
// link is never fetched. Both ways of drawing pages, with the real engine.
#include "support/cli_helpers.h"
#include "support/link_fixtures.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using folivane::testing::AddRenderAndFollowRows;
using folivane::testing::Bytes;
using folivane::testing::LinkingDocument;
using folivane::testing::Listener;
using folivane::testing::Picture;
using folivane::testing::PixelsOf;
using folivane::testing::Write;

namespace {

// A distinctive colour per picture, so that a page shows which file was drawn.
const QColor kBeside(0, 200, 0);
const QColor kBelow(0, 0, 220);
const QColor kSecret(255, 0, 255);

struct Case {
    const char *name;
    QString href;        // as the document writes it
    QColor colour;       // the linked file's colour
    bool drawn;          // without --follow-links
    bool drawnFollowing; // with it
};

} // namespace

class TestCliLinks : public QObject {
    Q_OBJECT
private slots:
    void linkedPictures_data()
    {
        AddRenderAndFollowRows();
    }

    void linkedPictures()
    {
        QFETCH(QString, render);
        QFETCH(bool, follow);
        QTemporaryDir root;
        const QString docs = root.filePath(QStringLiteral("docs"));
        const QString outside = root.filePath(QStringLiteral("outside"));
        Picture(docs + QStringLiteral("/beside.png"), kBeside);
        Picture(docs + QStringLiteral("/pictures/below.png"), kBelow);
        Picture(outside + QStringLiteral("/secret.png"), kSecret);
        QVERIFY(QFile::link(outside, docs + QStringLiteral("/pictures/escape")));
        // A remote link must not even be asked for: anything that connects here is a fetch.
        const Listener server;
        const QString remote = QStringLiteral("http://127.0.0.1:%1/secret.png").arg(server.port());

        const QList<Case> cases = {
            {"beside", QStringLiteral("beside.png"), kBeside, true, true},
            {"below", QStringLiteral("pictures/below.png"), kBelow, true, true},
            {"absolute", QUrl::fromLocalFile(outside + QStringLiteral("/secret.png")).toString(), kSecret, false, true},
            {"dotdot", QStringLiteral("../outside/secret.png"), kSecret, false, true},
            {"symlink", QStringLiteral("pictures/escape/secret.png"), kSecret, false, true},
            {"remote", remote, kSecret, false, false},
        };
        QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--render"), render,
                              QStringLiteral("--out"), root.filePath(QStringLiteral("out")), QStringLiteral("--report"),
                              root.filePath(QStringLiteral("report.jsonl"))};
        if (follow)
            arguments << QStringLiteral("--follow-links");
        for (const Case &c : cases) {
            Write(docs + QStringLiteral("/%1.fodt").arg(QLatin1String(c.name)), LinkingDocument(c.href));
            arguments << docs + QStringLiteral("/%1.fodt").arg(QLatin1String(c.name));
        }

        const folivane::testing::CliResult run = folivane::testing::RunCli(arguments);
        const QString &err = run.err;
        // A picture left out is a warning, never a failure: every document converts.
        QVERIFY2(run.ok(), qPrintable(err));

        QHash<QString, QJsonObject> records;
        for (const QByteArray &line : Bytes(root.filePath(QStringLiteral("report.jsonl"))).split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject record = QJsonDocument::fromJson(line).object();
                records.insert(QFileInfo(record.value(QStringLiteral("path")).toString()).completeBaseName(), record);
            }
        for (const Case &c : cases) {
            const QString name = QLatin1String(c.name);
            const bool drawn = follow ? c.drawnFollowing : c.drawn;
            const QJsonObject record = records.value(name);
            QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
            const QImage page(root.filePath(QStringLiteral("out/%1_1.png").arg(name)));
            QVERIFY2(!page.isNull(), qPrintable(name));
            const int pixels = PixelsOf(page, c.colour);
            QVERIFY2(drawn ? pixels > 1000 : pixels == 0, qPrintable(QStringLiteral("%1: %2 pixels of its picture").arg(name).arg(pixels)));
            // What is not drawn is named, in the report and in the document's message.
            const QString warnings = QJsonDocument(record.value(QStringLiteral("warnings")).toArray()).toJson();
            const QString leaf = c.href.section(QLatin1Char('/'), -1);
            QVERIFY2(drawn ? warnings == QStringLiteral("[\n]\n") : warnings.contains(leaf), qPrintable(name + QStringLiteral(": ") + warnings));
            QVERIFY2(drawn || err.contains(QStringLiteral("%1.fodt: 1 linked picture(s) not loaded").arg(name)), qPrintable(err));
        }
        QVERIFY2(!server.connected(), "the remote picture was asked for");
    }

    // --resume skips a document only when this run would draw the same pixels: what the earlier
    // run's warning suggests (--follow-links), or another way of drawing, converts it again.
    void resumeComparesHowPagesAreDrawn_data()
    {
        QTest::addColumn<QStringList>("again"); // the options of the resumed run
        QTest::addColumn<bool>("converted");
        QTest::newRow("the same options") << QStringList{} << false;
        QTest::newRow("--follow-links") << QStringList{QStringLiteral("--follow-links")} << true;
        QTest::newRow("--render tiles") << QStringList{QStringLiteral("--render"), QStringLiteral("tiles")} << true;
    }
    void resumeComparesHowPagesAreDrawn()
    {
        QFETCH(QStringList, again);
        QFETCH(bool, converted);
        QTemporaryDir root;
        const QString outside = root.filePath(QStringLiteral("outside/secret.png"));
        Picture(outside, kSecret);
        const QString document = root.filePath(QStringLiteral("docs/linking.fodt"));
        Write(document, LinkingDocument(QUrl::fromLocalFile(outside).toString()));
        const QString report = root.filePath(QStringLiteral("report.jsonl"));
        const QStringList run{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), root.filePath(QStringLiteral("out")),
                              QStringLiteral("--report"), report, QStringLiteral("--resume"), report, document};
        Write(report, QByteArray());
        const folivane::testing::CliResult first = folivane::testing::RunCli(run);
        QVERIFY2(first.ok() && first.err.contains(QStringLiteral("--follow-links")), qPrintable(first.err));

        const folivane::testing::CliResult second = folivane::testing::RunCli(run + again);
        QVERIFY2(second.ok(), qPrintable(second.err));
        QVERIFY2(second.err.contains(QStringLiteral("Converted %1 of %1 document(s)").arg(converted ? 1 : 0)), qPrintable(second.err));
        QCOMPARE(Bytes(report).count('\n'), converted ? 2 : 1);
        if (again.contains(QStringLiteral("--follow-links")))
            QVERIFY(PixelsOf(QImage(root.filePath(QStringLiteral("out/linking_1.png"))), kSecret) > 1000);
    }
};

QTEST_GUILESS_MAIN(TestCliLinks)
#include "test_cli_links.moc"
