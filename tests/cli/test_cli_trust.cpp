// What a batch may rely on: an output folder that cannot be written stops the run at once, shards
// keep documents with one output name together, a resume skips only what it would write again,
// the report never replaces the run's own input, arguments never vanish unnamed, and pages of an
// older, longer version are named.
#include "support/fixture_documents.h"
#include "support/cli_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using folivane::testing::FixtureDocument;
using folivane::testing::Bytes;
using folivane::testing::Place;

namespace {

struct Run {
    int status = -1;
    QString err;
};

Run Cli(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), QStringList{QStringLiteral("--jobs"), QStringLiteral("1")} + arguments);
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

QList<QJsonObject> Report(const QString &path)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : Bytes(path).split('\n'))
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QStringList Pngs(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files);
    names.sort();
    return names;
}

quint64 Fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

const QString kFourPages = FixtureDocument(QStringLiteral("report.odt"));
const QString kOnePage = FixtureDocument(QStringLiteral("letter.docx"));

} // namespace

class TestCliTrust : public QObject {
    Q_OBJECT
private slots:
    // Nobody can create files in /proc: one message for the run, not one per document or page.
    void unwritableOutputFolderEndsTheRun()
    {
        const Run run = Cli({QStringLiteral("--out"), QStringLiteral("/proc"), kFourPages, kOnePage, kFourPages});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err.count(QStringLiteral("/proc")), 1);
        QVERIFY2(run.err.contains(QStringLiteral("cannot be written")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("Application Error")), qPrintable(run.err));
    }

    // a.docx and a.odt would write a_1.png into one folder: whatever their paths, one shard gets
    // both and refuses the later one.
    void shardsKeepOneOutputNameTogether()
    {
        QTemporaryDir dir;
        QString stem;
        for (int i = 0; i < 64 && stem.isEmpty(); ++i) {
            const QString candidate = dir.filePath(QStringLiteral("in/a%1").arg(i));
            if (Fnv1a64(QFile::encodeName(candidate + QStringLiteral(".docx"))) % 2
                != Fnv1a64(QFile::encodeName(candidate + QStringLiteral(".odt"))) % 2)
                stem = candidate;
        }
        QVERIFY(!stem.isEmpty());
        const QString docx = Place(kOnePage, stem + QStringLiteral(".docx"));
        const QString odt = Place(kFourPages, stem + QStringLiteral(".odt"));
        const QString out = dir.filePath(QStringLiteral("out"));
        int ok = 0, refused = 0;
        for (const QString &shard : {QStringLiteral("1/2"), QStringLiteral("2/2")}) {
            const Run run = Cli({QStringLiteral("--shard"), shard, QStringLiteral("--out"), out, docx, odt});
            ok += static_cast<int>(run.err.count(QStringLiteral(": 1 page(s)")) + run.err.count(QStringLiteral(": 4 page(s)")));
            refused += static_cast<int>(run.err.count(QStringLiteral("would take the names")));
        }
        QCOMPARE(ok, 1);
        QCOMPARE(refused, 1);
    }

    // A record counts as done only for the same pages, output folder and document.
    void resumeSkipsOnlyWhatItWouldWriteAgain()
    {
        QTemporaryDir dir;
        const QString doc = Place(kFourPages, dir.filePath(QStringLiteral("in/r.odt")));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString report = dir.filePath(QStringLiteral("r.jsonl"));
        const auto resume = [&](const QStringList &more, const QString &folder) {
            return Cli(more + QStringList{QStringLiteral("--out"), folder, QStringLiteral("--resume"), report,
                                          QStringLiteral("--report"), report, doc});
        };
        QFile(report).open(QIODevice::WriteOnly);
        QCOMPARE(resume({QStringLiteral("--pages"), QStringLiteral("1")}, out).status, 0);
        QCOMPARE(Pngs(out), QStringList{QStringLiteral("r_1.png")});

        QVERIFY(!resume({}, out).err.contains(QStringLiteral("Skipped"))); // all pages now
        QCOMPARE(Pngs(out).size(), 4);
        const QString other = dir.filePath(QStringLiteral("other"));
        QVERIFY(!resume({}, other).err.contains(QStringLiteral("Skipped"))); // another folder
        QCOMPARE(Pngs(other).size(), 4);
        QVERIFY(resume({}, out).err.contains(QStringLiteral("Skipped 1 document(s)"))); // the same again
        QVERIFY(!resume({QStringLiteral("--dpi"), QStringLiteral("150")}, out).err.contains(QStringLiteral("Skipped")));
        QVERIFY(!resume({QStringLiteral("--width"), QStringLiteral("100")}, out).err.contains(QStringLiteral("Skipped"))); // fitted in a box

        Place(kOnePage, doc); // changed since: converted again
        QVERIFY(!resume({}, out).err.contains(QStringLiteral("Skipped")));
        // Touched but the same bytes: still done.
        QFile f(doc);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(resume({}, out).err.contains(QStringLiteral("Skipped 1 document(s)")));
    }

    // The report is written from the start: it may not be a file the run reads.
    void reportMayNotReplaceTheRunsInput_data()
    {
        QTest::addColumn<QString>("reportIs");
        QTest::newRow("the list") << QStringLiteral("list");
        QTest::newRow("a document") << QStringLiteral("document");
    }
    void reportMayNotReplaceTheRunsInput()
    {
        QFETCH(QString, reportIs);
        QTemporaryDir dir;
        const QString doc = Place(kOnePage, dir.filePath(QStringLiteral("one.docx")));
        const QString list = dir.filePath(QStringLiteral("list.txt"));
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QFile::encodeName(doc) + '\n') > 0);
        f.close();
        const QString target = reportIs == QStringLiteral("list") ? list : doc;
        const QByteArray before = Bytes(target);
        const Run run = Cli({QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), QStringLiteral("--from"), list,
                             QStringLiteral("--report"), target, doc});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("--report")), qPrintable(run.err));
        QCOMPARE(Bytes(target), before);
    }

    // Two runs given one report by mistake: the second is refused and the first's report kept.
    void reportOfARunStillGoingIsRefused()
    {
        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("r.jsonl"));
        QProcess first;
        first.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"),
                    {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), dir.filePath(QStringLiteral("a")),
                     QStringLiteral("--report"), report, kOnePage, FixtureDocument(QStringLiteral("many-pages.odt"))});
        QTRY_VERIFY_WITH_TIMEOUT(!Bytes(report).isEmpty() || first.state() == QProcess::NotRunning, 120000);
        const QByteArray written = Bytes(report);
        const Run second = Cli({QStringLiteral("--out"), dir.filePath(QStringLiteral("b")), QStringLiteral("--report"), report, kOnePage});
        const bool firstWasRunning = first.state() == QProcess::Running;
        QVERIFY(first.waitForFinished(600000));
        if (!firstWasRunning)
            QSKIP("the first run ended before the second started");
        QCOMPARE(second.status, 2);
        QVERIFY2(second.err.contains(QStringLiteral("another run")), qPrintable(second.err));
        QVERIFY(Bytes(report).startsWith(written));
        QCOMPARE(Report(report).size(), 2);
    }

    // An argument that gives no document is named, in one message, and the run is not "done".
    void argumentsThatGiveNoDocumentAreNamed()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty"));
        const QString named = dir.filePath(QStringLiteral("x.docx"));
        QVERIFY(QDir().mkpath(empty) && QDir().mkpath(named));
        QFile(named + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
        const Run run = Cli({QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), empty, named});
        QCOMPARE(run.status, 1);
        const QStringList lines = run.err.split(u'\n').filter(empty);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.front().contains(named), qPrintable(run.err));
    }

    // A shorter new version leaves the old version's last pages: they are named, kept, and
    // removed only when asked.
    void pagesOfAnOlderVersionAreNamed()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString report = dir.filePath(QStringLiteral("r.jsonl"));
        QCOMPARE(Cli({QStringLiteral("--out"), out, Place(kFourPages, dir.filePath(QStringLiteral("in/v.odt")))}).status, 0);
        const QString shorter = Place(kOnePage, dir.filePath(QStringLiteral("in/v.docx")));
        Run run = Cli({QStringLiteral("--out"), out, QStringLiteral("--report"), report, shorter});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(QStringLiteral("v_2.png")) && run.err.contains(QStringLiteral("v_4.png")), qPrintable(run.err));
        QCOMPARE(Pngs(out).size(), 4);
        QCOMPARE(Report(report).front().value(QStringLiteral("stale")).toVariant().toStringList(),
                 (QStringList{out + QStringLiteral("/v_2.png"), out + QStringLiteral("/v_3.png"), out + QStringLiteral("/v_4.png")}));
        run = Cli({QStringLiteral("--out"), out, QStringLiteral("--replace-stale"), shorter});
        QCOMPARE(run.status, 0);
        QCOMPARE(Pngs(out), QStringList{QStringLiteral("v_1.png")});
    }
};

QTEST_GUILESS_MAIN(TestCliTrust)
#include "test_cli_trust.moc"
