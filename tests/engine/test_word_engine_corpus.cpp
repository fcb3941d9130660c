// The document engine over the optional corpus of real documents: page counts and pictures against
// LibreOffice's own PDF export of them on this machine, and the corpus' broken files.
#include "word/word.h"
#include "engine_checks.h"
#include "support/corpus.h"
#include "support/corpus_reference.h"

#include <QImage>
#include <QTest>

using namespace folivane::word;
using folivane::testing::CorpusFile;
using folivane::testing::CutAllPages;
using folivane::testing::FailureOf;
using folivane::testing::Sha;

class TestWordEngineCorpus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        EngineOptions options;
        options.requestTimeoutSeconds = 60;
        SetEngineOptions(options);
    }

    void cleanupTestCase() { ShutdownEngines(); }

    void corpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("printedPages");
        QTest::addColumn<QSizeF>("firstPagePoints");
        const auto reference = folivane::testing::ReferencePages();
        const auto sizes = folivane::testing::ReferenceFirstPageSizes();
        QVERIFY2(!reference.isEmpty(), "the corpus reference was not made");
        for (const auto &entry : folivane::testing::CorpusEntries())
            if (!entry.badInput && reference.contains(entry.file))
                QTest::newRow(qPrintable(entry.file)) << entry.file << reference.value(entry.file) << sizes.value(entry.file);
    }

    // Every convertible document: as many pages as LibreOffice's own PDF export of it has on this
    // machine, one picture per page at 96 dpi, the first of its first page's size (the paper of a
    // document that states none is the system's), the file on disk untouched.
    void corpus()
    {
        QFETCH(QString, file);
        QFETCH(int, printedPages);
        QFETCH(QSizeF, firstPagePoints);
        QVERIFY2(firstPagePoints.isValid() && !firstPagePoints.isEmpty(), "LibreOffice's print has no first page size");
        const QString path = CorpusFile(file);
        folivane::testing::CheckEveryPageCut(path, printedPages, firstPagePoints);
    }

    // Pages of documents Word made, as they print.
    void renderingMatchesThePrintedPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("landscape letter, tables, header") << QStringLiteral("poi__60329.docx");
        QTest::newRow("A5, Chinese") << QStringLiteral("oxsdk__A5.docx");
        QTest::newRow("footnotes") << QStringLiteral("mammoth__footnotes.docx");
    }
    void renderingMatchesThePrintedPage()
    {
        QFETCH(QString, file);
        folivane::testing::Difference d;
        folivane::testing::CompareFirstPageWithPrint(CorpusFile(file), &d);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(folivane::testing::LooksAlike(d),
                 qPrintable(QStringLiteral("mean difference %1, share far apart %2").arg(d.mean).arg(d.share)));
    }

    // Broken files of kinds our own bad inputs do not have.
    void badInputsFailTheOpen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("theme package named .docx") << QStringLiteral("poi__stress025.docx") << QStringLiteral("not a word-processor document");
        QTest::newRow("encrypted .docx") << QStringLiteral("msoffcrypto__example_password.docx") << QStringLiteral("password-protected");
        QTest::newRow("encrypted .doc, RC4 CryptoAPI") << QStringLiteral("msoffcrypto__rc4cryptoapi_password.doc") << QStringLiteral("password-protected");
    }
    void badInputsFailTheOpen()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        auto app = CreateApplication();
        const QString why = FailureOf([&] { app->Documents().Open(CorpusFile(file)); });
        QVERIFY2(why.contains(expected), qPrintable(why));
        app->quit();
    }
};

FOLIVANE_CORPUS_TEST_MAIN(TestWordEngineCorpus)
#include "test_word_engine_corpus.moc"
