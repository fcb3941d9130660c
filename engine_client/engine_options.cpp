/*
 * Builds the engine options from the environment and keeps one copy for the whole process behind a
 * mutex. CurrentEngineOptions fills that copy from FromEnvironment on first use, unless
 * SetEngineOptions stored one first. ForRun starts from that copy and lays a run's render route,
 * link following, time limit and memory limit over it.
 */
#include "engine_client/engine_options.h"

#include <QDir>

#include <algorithm>
#include <mutex>
#include <optional>

namespace folivane::word {

namespace {
std::mutex g_mutex;
std::optional<EngineOptions> g_options;

QString Environment(const char *name) { return QString::fromLocal8Bit(qgetenv(name)); }
} // namespace

EngineOptions EngineOptions::FromEnvironment()
{
    EngineOptions o;
    if (const QString office = Environment("FOLIVANE_OFFICE_PATH"); !office.isEmpty())
        o.officeProgramFolder = office;
    o.workerExecutable = Environment("FOLIVANE_ENGINE");
    o.profilesFolder = Environment("FOLIVANE_ENGINE_PROFILES");
    o.workerStderr = !qEnvironmentVariableIsEmpty("FOLIVANE_ENGINE_STDERR");
    o.maxMemoryMegabytes = DefaultMaxMemoryMegabytes(1);
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("FOLIVANE_ENGINE_TIMEOUT", &ok);
    // An unset, unparsable, zero or negative value keeps the default timeout; a larger one is
    // capped at kLongestTimeoutSeconds.
    if (ok && seconds > 0)
        o.requestTimeoutSeconds = std::min(seconds, kLongestTimeoutSeconds); // "no limit" given as a huge number

    return o;
}

EngineOptions EngineOptions::ForRun(const ConversionOptions &run)
{
    EngineOptions o = CurrentEngineOptions();
    o.renderMode = run.render;
    o.followLinks = run.followLinks;
    o.maxTimeSeconds = run.maxTimeSeconds;
    // A run without a memory limit of its own (0 or below) takes DefaultMaxMemoryMegabytes(1), as
    // FromEnvironment does.
    o.maxMemoryMegabytes = run.maxMemoryMegabytes > 0 ? run.maxMemoryMegabytes : DefaultMaxMemoryMegabytes(1);
    if (run.timeoutSeconds > 0)
        o.requestTimeoutSeconds = std::min(run.timeoutSeconds, kLongestTimeoutSeconds);
    return o;
}

QString EngineOptions::effectiveProfilesFolder() const
{
    if (!profilesFolder.isEmpty())
        return profilesFolder;
    // Worked out once per process, so a later change of XDG_CACHE_HOME is not seen.
    static const QString standard = [] {
        QString cache = Environment("XDG_CACHE_HOME");
        if (cache.isEmpty())
            cache = QDir::homePath() + QStringLiteral("/.cache");
        return QDir::cleanPath(cache + QStringLiteral("/folivane/engine"));
    }();
    return standard;
}

void SetEngineOptions(const EngineOptions &options)
{
    std::lock_guard lock(g_mutex);
    g_options = options;
}

EngineOptions CurrentEngineOptions()
{
    std::lock_guard lock(g_mutex);
    // The environment is read under the lock, so two first callers cannot both fill it.
    if (!g_options)
        g_options = EngineOptions::FromEnvironment();
    return *g_options;
}

} // namespace folivane::word
