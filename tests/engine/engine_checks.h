#pragma once
// Checks shared by the engine tests on our own documents and on the optional corpus.

#include "common/failure.h"
#include "word/clipboard.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cmath>
#include <functional>

namespace folivane::testing {

inline QByteArray Sha(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

inline QString FailureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Failure &f) {
        return f.description();
    }
    return {};
}

// Opens the document and takes it apart page by page, as the page export does.
inline QList<QImage> CutAllPages(word::Application &app, const QString &path, int *pageCount = nullptr)
{
    using namespace folivane::word;
    app.Documents().Open(path);
    app.ActiveDocument().Repaginate();
    if (pageCount)
        *pageCount = app.ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
    const std::vector<QImage> pictures = CutEveryPagePicture(app);
    app.ActiveDocument().Close(wdDoNotSaveChanges);
    return QList<QImage>(pictures.begin(), pictures.end());
}

// The same, by an application of its own that draws at `dpi`.
inline QList<QImage> CutAllPagesAt(int dpi, const QString &path, int *pageCount = nullptr)
{
    ConversionOptions options;
    options.dpi = dpi;
    auto app = word::CreateApplication({}, options);
    const QList<QImage> pictures = CutAllPages(*app, path, pageCount);
    app->quit();
    return pictures;
}

// The document taken apart page by page: the printed page count, a picture of every page (the
// first of firstPagePoints' size at 96 dpi, to the pixel, when it is given), and the file on disk
// untouched.
inline void CheckEveryPageCut(const QString &path, int printedPages, QSizeF firstPagePoints = {})
{
    const QByteArray before = Sha(path);
    auto app = word::CreateApplication();
    int pages = 0;
    const QList<QImage> pictures = CutAllPages(*app, path, &pages);
    app->quit();
    QCOMPARE(Sha(path), before);
    QCOMPARE(pages, printedPages);
    QCOMPARE(pictures.size(), std::max(1, pages));
    for (const QImage &p : pictures) {
        QVERIFY(!p.isNull());
        QCOMPARE(p.format(), QImage::Format_RGB888);
        QVERIFY(p.width() > 300 && p.height() > 300);
    }
    if (firstPagePoints.isValid()) {
        const QSizeF expected = firstPagePoints * 96.0 / 72.0;
        const QSize first = pictures.front().size();
        QVERIFY2(std::abs(first.width() - expected.width()) <= 1 && std::abs(first.height() - expected.height()) <= 1,
                 qPrintable(QStringLiteral("first page %1x%2 pixels, LibreOffice's print %3x%4 points")
                                .arg(first.width()).arg(first.height()).arg(firstPagePoints.width()).arg(firstPagePoints.height())));
    }
}

// Mean absolute difference per channel (0..255) and the share of pixels that differ by more
// than 96 in some channel.
struct Difference {
    double mean = 255;
    double share = 1;
};

// Two renderers place a page's content up to a pixel or two apart and smooth glyph edges
// differently (hinting, anti-aliasing), so pages are compared in grey, as averages of 4 x 4
// pixel cells, at the best offset of up to one cell: what counts is where ink lies on the page.
inline Difference Compare(const QImage &a, const QImage &b)
{
    constexpr int kCell = 4;
    auto cells = [](const QImage &image) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        QImage out(grey.width() / kCell, grey.height() / kCell, QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y) {
            uchar *o = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                int sum = 0;
                for (int j = 0; j < kCell; ++j) {
                    const uchar *row = grey.constScanLine(kCell * y + j) + kCell * x;
                    for (int i = 0; i < kCell; ++i)
                        sum += row[i];
                }
                o[x] = static_cast<uchar>((sum + kCell * kCell / 2) / (kCell * kCell));
            }
        }
        return out;
    };
    const QImage p = cells(a);
    const QImage q = cells(b);
    const int w = std::min(p.width(), q.width()) - 2;
    const int h = std::min(p.height(), q.height()) - 2;
    Difference best;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            double sum = 0;
            qint64 far = 0;
            for (int y = 1; y < h; ++y) {
                const uchar *pr = p.constScanLine(y);
                const uchar *qr = q.constScanLine(y + dy);
                for (int x = 1; x < w; ++x) {
                    const int d = std::abs(pr[x] - qr[x + dx]);
                    sum += d;
                    far += d > 96;
                }
            }
            const double n = double(w - 1) * (h - 1);
            if (sum / n < best.mean)
                best = {sum / n, far / n};
        }
    }
    return best;
}

// Runs a program to its end under `timeout`, which stops its whole process group (soffice's
// soffice.bin too) at the limit; false, with the reason in *why, otherwise.
inline bool RunWithin(const QString &program, const QStringList &arguments, int seconds, QString *why)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("timeout"),
                  QStringList{QStringLiteral("--kill-after=10"), QString::number(seconds), program} + arguments);
    const bool ended = process.waitForFinished((seconds + 30) * 1000);
    if (!ended || process.exitCode() == 124 || process.exitCode() == 137) {
        *why = QStringLiteral("%1 did not finish within %2 s and was stopped").arg(program).arg(seconds);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *why = QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

// Our first page of the document against pdftoppm of LibreOffice's own PDF export of it, in *d.
// Pages look alike when LooksAlike(*d).
inline void CompareFirstPageWithPrint(const QString &path, Difference *d)
{
    using namespace folivane::word;
    QTemporaryDir dir;
    QString why;
    QVERIFY2(RunWithin(QStringLiteral("soffice"),
                       {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"), QStringLiteral("--outdir"), dir.path(), path},
                       180, &why),
             qPrintable(why));
    const QString pdf = dir.path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
    QVERIFY2(QFile::exists(pdf), "LibreOffice's own PDF export failed");
    QVERIFY2(RunWithin(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                        QStringLiteral("1"), QStringLiteral("-png"), pdf, dir.path() + QStringLiteral("/printed")},
                       60, &why),
             qPrintable(why));
    const QStringList printed = QDir(dir.path()).entryList({QStringLiteral("printed*.png")});
    QCOMPARE(printed.size(), 1);
    const QImage reference(dir.path() + u'/' + printed.front());

    auto app = CreateApplication();
    app->Documents().Open(path);
    app->ActiveDocument().Repaginate();
    const int pages = app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
    if (pages > 1) {
        app->Selection().GoTo(wdGoToPage, wdGoToNext, 2);
        app->Selection().MoveUp(wdLine, 200, wdExtend);
    } else {
        app->Selection().EndKey(wdStory, wdExtend);
    }
    app->Selection().Cut();
    const QImage ours = GetClipboardPicture(*app, 0);
    app->quit();

    QVERIFY(std::abs(ours.width() - reference.width()) <= 1 && std::abs(ours.height() - reference.height()) <= 1);
    *d = Compare(ours, reference);
    qInfo("%s: mean difference %.2f, %.2f%% of pixels far apart", qPrintable(QFileInfo(path).fileName()), d->mean, d->share * 100);
}

inline bool LooksAlike(const Difference &d) { return d.mean < 6.0 && d.share < 0.005; }

// Worker processes whose parent is this test.
inline int ChildEngines()
{
    int n = 0;
    const QString me = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const auto close = line.lastIndexOf(u')');
        if (!line.contains(QStringLiteral("(folivane-engine)")) || close < 0)
            continue;
        const QStringList fields = line.mid(close + 2).split(u' ');
        if (fields.size() > 1 && fields[1] == me && fields[0] != QStringLiteral("Z"))
            ++n;
    }
    return n;
}

// The real engine with its test requests and a limit that a busy machine keeps.
inline void StartEngineWithTestHooks()
{
    qputenv("FOLIVANE_ENGINE_TEST_HOOKS", "1");
    word::EngineOptions options;
    options.requestTimeoutSeconds = 60;
    word::SetEngineOptions(options);
}

// Every worker ended and reaped.
inline void EndEnginesLeavingNone()
{
    word::ShutdownEngines();
    QCOMPARE(word::testing::LiveEngineCount(), 0);
    QTRY_COMPARE(ChildEngines(), 0);
}

} // namespace folivane::testing
