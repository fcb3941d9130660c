// How long the window's event loop goes unserved while documents convert: a timer asks every
// 5 ms, and the longest gap between its answers is the worst stall a user would feel.
//
//   event_loop_stall [--no-look-ahead] DOCUMENT...
//
// Runs the page export on the interface thread exactly as the window's run does (offscreen),
// the next document loaded ahead by a second worker (unless --no-look-ahead).

#include "common/failure.h"
#include "run/page_export.h"
#include "word/word.h"
#include "support/fake_run_host.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList documents = app.arguments().mid(1);
    const bool lookAhead = !documents.removeOne(QStringLiteral("--no-look-ahead"));
    if (documents.isEmpty()) {
        std::fputs("usage: event_loop_stall DOCUMENT...  (word-processor documents to convert)\n", stderr);
        return 2;
    }
    QTemporaryDir out;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0, ticks = 0;
    std::vector<qint64> gaps;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gaps.push_back(now - last);
        worst = std::max(worst, now - last);
        last = now;
        ++ticks;
    });
    timer.start();
    int pages = 0;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        folivane::testing::FakeRunHost host;
        host.folder = out.path();
        last = clock.elapsed();
        if (lookAhead && i + 1 < documents.size())
            folivane::word::ExpectNextDocument(documents.at(i + 1));
        pages += folivane::SaveDocAsPNG(host, documents.at(i)).pagesWritten;
    }
    folivane::word::ShutdownEngines();
    std::sort(gaps.begin(), gaps.end());
    const auto at = [&](double q) { return gaps.empty() ? 0 : gaps[static_cast<std::size_t>(q * (gaps.size() - 1))]; };
    std::printf("%d documents, %d pages in %.1f s; event loop served %lld times: gap median %lld ms, 99%% %lld ms, worst %lld ms\n",
                static_cast<int>(documents.size()), pages, clock.elapsed() / 1000.0, ticks, at(0.5), at(0.99), worst);
    return 0;
}
