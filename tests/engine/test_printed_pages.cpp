// The engine's pages against LibreOffice's own print of the same document (its PDF export,
// rasterised by pdftoppm): nothing the print shows is missing, the page count is the print's,
// and auto draws every document from its printed pages.
#include "common/failure.h"
#include "engine_checks.h"
#include "word/clipboard.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "support/corpus.h"
#include "support/corpus_reference.h"
#include "support/page_difference.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using namespace folivane::word;
using folivane::engine::RenderMode;
using folivane::testing::ComparePages;
using folivane::testing::CutAllPages;
using folivane::testing::CutAllPagesAt;
using folivane::testing::RunWithin;
using folivane::testing::PageDifference;

namespace {

const QString kData = QStringLiteral(FOLIVANE_TEST_DATA_DIR);

// Above what two rasterisers of one PDF differ by (pdftoppm and pdftocairo, measured by
// rasterisersDifferLessThanTheThreshold), below what a shifted line or a missing word costs.
constexpr double kDifferingShareLimit = 0.03;

// LibreOffice's own PDF export of a document, with a profile of its own.
QString PrintWithLibreOffice(const QString &document, const QString &folder, QString *why)
{
    why->clear();
    RunWithin(QStringLiteral("soffice"),
              {QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/profile"), QStringLiteral("--headless"),
                QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
               folder, document},
              240, why);
    const QString pdf = folder + u'/' + QFileInfo(document).completeBaseName() + QStringLiteral(".pdf");
    if (why->isEmpty() && !QFileInfo::exists(pdf))
        *why = QStringLiteral("LibreOffice made no PDF of ") + document;
    return pdf;
}

// Every page of a PDF at dpi, by pdftoppm (Poppler's own rasteriser) or pdftocairo.
QList<QImage> Rasterise(const QString &pdf, int dpi, const QString &tool, QString *why)
{
    QTemporaryDir dir;
    why->clear();
    RunWithin(tool, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), pdf, dir.path() + QStringLiteral("/p")}, 300, why);
    QList<QImage> pages;
    if (!why->isEmpty())
        return pages;
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p-*.png")});
    // p-1.png ... p-10.png: in page order, not name order.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return a.mid(2).chopped(4).toInt() < b.mid(2).chopped(4).toInt();
    });
    for (const QString &f : files)
        pages.push_back(QImage(dir.path() + u'/' + f));
    return pages;
}

void UseRenderMode(RenderMode mode)
{
    EngineOptions options = CurrentEngineOptions();
    options.renderMode = mode;
    SetEngineOptions(options);
}

struct Worst {
    PageDifference difference;
    int page = 0;
    int lostCells = 0;
    int lostPage = 0;
};

// Every page of ours against the same page of the reference.
Worst CompareAll(const QList<QImage> &ours, const QList<QImage> &reference)
{
    Worst worst;
    for (int i = 0; i < std::min(ours.size(), reference.size()); ++i) {
        const PageDifference d = ComparePages(ours[i], reference[i]);
        if (d.differingShare > worst.difference.differingShare || worst.page == 0) {
            worst.difference = d;
            worst.page = i + 1;
        }
        if (d.lostCells > worst.lostCells) {
            worst.lostCells = d.lostCells;
            worst.lostPage = i + 1;
        }
    }
    return worst;
}

} // namespace

class TestPrintedPages : public QObject {
    Q_OBJECT

    QTemporaryDir m_work;
    QHash<QString, QList<QImage>> m_printed; // "document@dpi" -> LibreOffice's print, rasterised

    // LibreOffice's print of a document at dpi, made once per test run.
    QList<QImage> printed(const QString &document, int dpi)
    {
        const QString key = document + u'@' + QString::number(dpi);
        if (!m_printed.contains(key)) {
            const QString folder = m_work.path() + QStringLiteral("/print-%1").arg(m_printed.size());
            QDir().mkpath(folder);
            QString why;
            const QString pdf = PrintWithLibreOffice(document, folder, &why);
            if (!why.isEmpty())
                throw Failure(why);
            const QList<QImage> pages = Rasterise(pdf, dpi, QStringLiteral("pdftoppm"), &why);
            if (!why.isEmpty())
                throw Failure(why);
            m_printed.insert(key, pages);
        }
        return m_printed.value(key);
    }

    QList<QImage> ours(RenderMode mode, int dpi, const QString &document, int *pageCount = nullptr)
    {
        UseRenderMode(mode);
        return CutAllPagesAt(dpi, document, pageCount);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        EngineOptions options;
        options.requestTimeoutSeconds = 120;
        SetEngineOptions(options);
    }

    void cleanupTestCase()
    {
        ShutdownEngines();
        QCOMPARE(word::testing::LiveEngineCount(), 0);
    }

    // Auto draws every document from its print, whatever it holds; a forced mode is kept.
    void renderPathFollowsTheMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        const int automatic = int(RenderMode::Auto);
        QTest::newRow("auto, vertical") << automatic << QStringLiteral("vertical_cjk.fodt") << QStringLiteral("print");
        QTest::newRow("auto, text only") << automatic << QStringLiteral("negative_indents.fodt") << QStringLiteral("print");
        QTest::newRow("auto, picture") << automatic << QStringLiteral("../fixtures/documents/picture.docx") << QStringLiteral("print");
        QTest::newRow("print, text only") << int(RenderMode::Print) << QStringLiteral("negative_indents.fodt") << QStringLiteral("print");
        QTest::newRow("tiles, vertical") << int(RenderMode::Tiles) << QStringLiteral("vertical_cjk.fodt") << QStringLiteral("tiles");
    }
    void renderPathFollowsTheMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, file);
        QFETCH(QString, path);
        UseRenderMode(RenderMode(mode));
        auto app = CreateApplication();
        app->Documents().Open(kData + u'/' + file);
        const QString chosen = word::testing::RenderPathOf(*app);
        app->quit();
        UseRenderMode(RenderMode::Auto);
        QVERIFY2(chosen.startsWith(path), qPrintable(chosen));
    }

    // Vertical Japanese at 10.5, 48, 52 and 130 pt, on vertical pages, in a table cell and in a
    // frame: every glyph the print shows has ink in our picture. Tiles lose the large glyphs,
    // whole pages of body text and vertical cells; that is reported, not asserted.
    void verticalTextHasInkWhereThePrintHas_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("dpi");
        for (const char *file : {"vertical_cjk.fodt", "vertical_cell.fodt", "vertical_frame.fodt"})
            for (int dpi : {96, 200})
                for (RenderMode mode : {RenderMode::Auto, RenderMode::Print, RenderMode::Tiles})
                    QTest::addRow("%s, %s, %d dpi", file, engine::RenderModeName(mode), dpi) << QString::fromLatin1(file) << int(mode) << dpi;
    }
    void verticalTextHasInkWhereThePrintHas()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(int, dpi);
        const QString document = kData + u'/' + file;
        const QList<QImage> reference = printed(document, dpi);
        int pages = 0;
        const QList<QImage> pictures = ours(RenderMode(mode), dpi, document, &pages);
        QCOMPARE(pages, reference.size());
        QCOMPARE(pictures.size(), reference.size());
        for (int i = 0; i < pictures.size(); ++i) {
            QVERIFY(std::abs(pictures[i].width() - reference[i].width()) <= 1);
            QVERIFY(std::abs(pictures[i].height() - reference[i].height()) <= 1);
            const PageDifference d = ComparePages(pictures[i], reference[i]);
            qInfo("page %d: %d cells of the print without ink in ours, %.2f%% of cells differ", i + 1, d.lostCells,
                  100 * d.differingShare);
            if (RenderMode(mode) == RenderMode::Tiles)
                continue; // a LibreOfficeKit fault: reported above, not ours to assert
            QCOMPARE(d.lostCells, 0);
            QVERIFY2(d.differingShare < kDifferingShareLimit, qPrintable(QString::number(d.differingShare)));
        }
    }

    // Documents whose on-screen layout paginates differently from their print: the engine's
    // page count and pages are the print's. (What tiles make of them is reported.)
    void pageCountIsThePrints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("vertical") << QStringLiteral("vertical_cjk.fodt");
        QTest::newRow("paragraph split at the foot of a page") << QStringLiteral("pagination_on_load.fodt");
    }
    void pageCountIsThePrints()
    {
        QFETCH(QString, file);
        const QString document = kData + u'/' + file;
        const QList<QImage> reference = printed(document, 96);
        int pages = 0;
        const QList<QImage> pictures = ours(RenderMode::Auto, 96, document, &pages);
        QCOMPARE(pages, reference.size());
        const Worst worst = CompareAll(pictures, reference);
        QCOMPARE(worst.lostCells, 0);
        QVERIFY(worst.difference.differingShare < kDifferingShareLimit);

        int tilePages = 0;
        const Worst tiles = CompareAll(ours(RenderMode::Tiles, 96, document, &tilePages), reference);
        qInfo("tiles: %d pages against the print's %d; %d cells of the print without ink (page %d)", tilePages,
              int(reference.size()), tiles.lostCells, tiles.lostPage);
        UseRenderMode(RenderMode::Auto);
    }

    // LibreOffice lays endnotes out on a page of their own after the body, in every format that
    // has them: that page is counted, printed and drawn as the print shows it.
    void endnotePagesArePrinted_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("odt") << QStringLiteral("odt:writer8");
        QTest::newRow("docx") << QStringLiteral("docx:MS Word 2007 XML");
        QTest::newRow("rtf") << QStringLiteral("rtf:Rich Text Format");
    }
    void endnotePagesArePrinted()
    {
        QFETCH(QString, format);
        const QString folder = m_work.path() + QStringLiteral("/endnote-") + format.section(u':', 0, 0);
        QDir().mkpath(folder);
        QString why;
        QVERIFY2(RunWithin(QStringLiteral("soffice"),
                           {QStringLiteral("-env:UserInstallation=file://") + m_work.path() + QStringLiteral("/convert-profile"),
                            QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
                            QStringLiteral("--outdir"), folder, kData + QStringLiteral("/endnote.fodt")},
                           180, &why),
                 qPrintable(why));
        const QString document = folder + QStringLiteral("/endnote.") + format.section(u':', 0, 0);
        const QList<QImage> reference = printed(document, 96);
        QCOMPARE(reference.size(), 2); // the body's page and the endnote's
        int pages = 0;
        const QList<QImage> pictures = ours(RenderMode::Auto, 96, document, &pages);
        QCOMPARE(pages, reference.size());
        QCOMPARE(pictures.size(), reference.size());
        const PageDifference last = ComparePages(pictures.back(), reference.back());
        QCOMPARE(last.lostCells, 0);
        QVERIFY2(last.differingShare < kDifferingShareLimit, qPrintable(QString::number(last.differingShare)));
    }

    // The corpus, every page, as the program draws it by default, against this machine's print of
    // it. (Forced tiles lose content on some documents.)
    void corpusPictures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        const auto reference = folivane::testing::ReferencePages();
        if (reference.isEmpty())
            QSKIP("the corpus or its reference print is missing");
        for (const auto &entry : folivane::testing::CorpusEntries()) {
            if (entry.badInput || !reference.contains(entry.file))
                continue;
            QTest::newRow(qPrintable(entry.file)) << entry.file << int(RenderMode::Auto);
        }
    }
    void corpusPictures()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QString why;
        const QList<QImage> reference =
            Rasterise(folivane::testing::ReferencePdf(file), 96, QStringLiteral("pdftoppm"), &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        int pages = 0;
        const QList<QImage> pictures = ours(RenderMode(mode), 96, folivane::testing::CorpusFile(file), &pages);
        QCOMPARE(pages, reference.size());
        const Worst worst = CompareAll(pictures, reference);
        qInfo("%s, %s: worst page %d with %.2f%% of cells differing; most lost cells %d (page %d)", qPrintable(file),
              engine::RenderModeName(RenderMode(mode)), worst.page, 100 * worst.difference.differingShare, worst.lostCells,
              worst.lostPage);
        QCOMPARE(worst.lostCells, 0);
        QVERIFY2(worst.difference.differingShare < kDifferingShareLimit,
                 qPrintable(QStringLiteral("page %1: %2").arg(worst.page).arg(worst.difference.differingShare)));
    }

    // The threshold sits above the noise between two rasterisers of the same PDF.
    void rasterisersDifferLessThanTheThreshold_data()
    {
        QTest::addColumn<QString>("pdf");
        const auto reference = folivane::testing::ReferencePages();
        for (const auto &entry : folivane::testing::CorpusEntries())
            if (reference.contains(entry.file))
                QTest::newRow(qPrintable(entry.file)) << folivane::testing::ReferencePdf(entry.file);
        QTest::newRow("vertical_cjk.fodt") << QString(); // printed here, so that the corpus is not needed
    }
    void rasterisersDifferLessThanTheThreshold()
    {
        QFETCH(QString, pdf);
        if (pdf.isEmpty()) {
            const QString folder = m_work.path() + QStringLiteral("/noise");
            QDir().mkpath(folder);
            QString why;
            pdf = PrintWithLibreOffice(kData + QStringLiteral("/vertical_cjk.fodt"), folder, &why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        QString why;
        const QList<QImage> splash = Rasterise(pdf, 96, QStringLiteral("pdftoppm"), &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const QList<QImage> cairo = Rasterise(pdf, 96, QStringLiteral("pdftocairo"), &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QCOMPARE(cairo.size(), splash.size());
        const Worst worst = CompareAll(cairo, splash);
        qInfo("pdftocairo against pdftoppm: worst page %d with %.2f%% of cells differing; most lost cells %d (page %d)", worst.page,
              100 * worst.difference.differingShare, worst.lostCells, worst.lostPage);
        QVERIFY(worst.difference.differingShare < kDifferingShareLimit);
    }
};

QTEST_GUILESS_MAIN(TestPrintedPages)
#include "test_printed_pages.moc"
