// The benchmark's stage times: a share a step reports of its own moves to its stage, and never
// more than the step was timed for.
#include "common/stage_times.h"

#include <QHash>
#include <QRegularExpression>
#include <QTest>


#include <time.h>

#include <chrono>

using namespace folivane;

namespace {

// "stage CPU (...): load 0.10 s, ..." as stage -> seconds.
QHash<QString, double> CpuSeconds()
{
    const QString cpuLine = StageTimesSummary().section(u'\n', 1);
    QHash<QString, double> seconds;
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("(\\w+) (-?[0-9.]+) s")).globalMatch(cpuLine.section(u':', 1)))
        seconds.insert(m.captured(1), m.captured(2).toDouble());
    return seconds;
}

// Uses this much of the processor, however long a busy machine makes that take.
void Spin(std::chrono::milliseconds cpu)
{
    const auto used = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto until = used() + cpu;
    volatile unsigned long sink = 0;
    while (used() < until)
        sink = sink + 1;
}

} // namespace

class TestStageTimes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("FOLIVANE_STAGE_TIMES", "1");
        QVERIFY(StageTimesWanted());
    }

    // A step timed as drawing that says 30 ms of it were the export: the export gets them.
    // A step that says more than it took (a reply the worker had sent ahead): the export gets
    // what the step took, and its own stage keeps nothing rather than going below zero.
    void movedShareStaysWithinTheStep()
    {
        {
            StageTimer timer(Stage::Draw);
            Spin(std::chrono::milliseconds(80));
            timer.moveOut(Stage::Export, 0.03);
        }
        QHash<QString, double> s = CpuSeconds();
        QVERIFY2(s[QStringLiteral("export")] >= 0.025 && s[QStringLiteral("export")] <= 0.035, qPrintable(StageTimesSummary()));
        QVERIFY2(s[QStringLiteral("draw")] >= 0.03, qPrintable(StageTimesSummary()));

        {
            StageTimer timer(Stage::Layout);
            timer.moveOut(Stage::Export, 5.0);
        }
        s = CpuSeconds();
        QVERIFY2(s[QStringLiteral("layout")] == 0, qPrintable(StageTimesSummary()));
        QVERIFY2(s[QStringLiteral("export")] < 0.5, qPrintable(StageTimesSummary()));
        for (auto at = s.cbegin(); at != s.cend(); ++at)
            QVERIFY2(at.value() >= 0, qPrintable(StageTimesSummary()));
    }
};

QTEST_GUILESS_MAIN(TestStageTimes)
#include "test_stage_times.moc"
