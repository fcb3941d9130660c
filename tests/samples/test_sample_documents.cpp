#include <QDir>
#include <QFile>
#include <QTest>

// The Samples folder beside the executables holds exactly the documents whose page counts are
// recorded, so a conversion of every sample can be checked against them.
class TestSampleDocuments : public QObject {
    Q_OBJECT
private slots:
    void samplesMatchTheirRecord()
    {
        QFile tsv(QStringLiteral(FOLIVANE_SAMPLES_SOURCE_DIR "/pages.tsv"));
        QVERIFY(tsv.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(tsv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("name\tpages"));
        QStringList recorded;
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 2);
            bool ok = false;
            QVERIFY2(fields[1].toInt(&ok) >= 1 && ok, qPrintable(line));
            recorded << fields[0];
        }
        const QStringList present = QDir(QStringLiteral(FOLIVANE_BIN_DIR "/Samples")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(present, recorded);
        QVERIFY(recorded.size() >= 4 && recorded.size() <= 6);
        for (const char *suffix : {".docx", ".odt", ".doc", ".rtf"})
            QVERIFY2(!recorded.filter(QString::fromLatin1(suffix)).isEmpty(), suffix);
    }
};

QTEST_GUILESS_MAIN(TestSampleDocuments)
#include "test_sample_documents.moc"
