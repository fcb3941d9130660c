// Pages drawn and encoded by the engine worker itself are the pixels it draws: for both ways of
// drawing, every page of a document of several pages, read back from the PNG the worker made,
// equals the page it sends as pixels, also when the next pages are drawn ahead on other threads.
#include "engine_checks.h"
#include "engine_client/worker_pool.h"
#include "support/fixture_documents.h"
#include "support/same_pixels.h"

#include <QImage>
#include <QTest>

using namespace folivane;
using namespace folivane::word;

class TestEncodedPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { folivane::testing::StartEngineWithTestHooks(); }
    void cleanupTestCase() { folivane::testing::EndEnginesLeavingNone(); }

    void encodedPagesAreTheDrawnPixels_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("dpi");
        QTest::newRow("printed pages") << QStringLiteral("print") << QStringLiteral("many-pages.odt") << 60;
        QTest::newRow("printed pages, mixed sizes") << QStringLiteral("print") << QStringLiteral("mixed-page-sizes.odt") << 50;
        QTest::newRow("tiles") << QStringLiteral("tiles") << QStringLiteral("report.odt") << 40;
    }
    void encodedPagesAreTheDrawnPixels()
    {
        QFETCH(QString, mode);
        QFETCH(QString, document);
        QFETCH(int, dpi);
        const auto pool = WorkerPool::Create([mode] {
            EngineOptions options = CurrentEngineOptions();
            options.renderMode = *engine::ParseRenderMode(mode.toStdString());
            return options;
        });
        std::unique_ptr<WordEngine> engine = pool->startEngine();
        engine->open(folivane::testing::FixtureDocument(document));
        const int pages = engine->pageCount();
        QVERIFY(pages > 1);
        // Encoded pages first, so that the pages after each are drawn ahead while it is.
        std::vector<PagePicture> encoded;
        for (int page = 1; page <= pages; ++page)
            encoded.push_back(engine->drawPage(page, dpi));
        for (int page = 1; page <= pages; ++page) {
            const PagePicture &picture = encoded[std::size_t(page - 1)];
            QVERIFY(!picture.png().isEmpty());
            const QImage pixels = engine->printPage(page, dpi);
            QCOMPARE(picture.size(), pixels.size());
            QVERIFY2(folivane::testing::SamePixels(picture.image(), pixels), qPrintable(QStringLiteral("page %1 differs").arg(page)));
            // The file states the resolution, as a page encoded here does.
            QCOMPARE(picture.image().dotsPerMeterX(), pixels.dotsPerMeterX());
        }
        engine->close();
        engine->release();
        pool->shutdown();
    }
};

QTEST_MAIN(TestEncodedPages)
#include "test_encoded_pages.moc"
