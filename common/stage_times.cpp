#include "common/stage_times.h"

#include <QStringList>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <chrono>

namespace folivane {

namespace {

constexpr std::array kNames{"load", "paint", "selection", "encode", "wait"};
std::array<std::atomic<long long>, kNames.size()> g_nanoseconds{};

long long Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

bool StageTimesWanted()
{
    static const bool wanted = qEnvironmentVariable("FOLIVANE_STAGE_TIMES") == QLatin1String("1");
    return wanted;
}

StageTimer::StageTimer(Stage stage) : m_stage(stage)
{
    if (StageTimesWanted())
        m_started = Now();
}

StageTimer::~StageTimer()
{
    if (m_started >= 0)
        g_nanoseconds[static_cast<std::size_t>(m_stage)] += Now() - m_started;
}

QString StageTimesSummary()
{
    QStringList parts;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        parts << QStringLiteral("%1 %2 s").arg(QLatin1String(kNames[i])).arg(g_nanoseconds[i] / 1e9, 0, 'f', 2);
    return QStringLiteral("stages (summed over threads): ") + parts.join(QStringLiteral(", "));
}

} // namespace folivane
