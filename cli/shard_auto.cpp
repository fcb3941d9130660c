/*
 * Works out this copy's shard from a scheduler's environment, either a Slurm job array or a
 * Kubernetes Indexed Job. ShardFromScheduler reads variables only through the lookup it is given.
 * It picks one scheduler by which task index is set, and refuses when both or neither are.
 * ShardFromEnvironment hands it the process environment. Each path returns a 1-based index and a
 * count, or nullopt with a message in *why.
 */
#include "cli/shard_auto.h"

#include <QtGlobal>

namespace folivane {

namespace {

// A whole number >= least, or nullopt.
std::optional<qint64> Number(const QString &text, qint64 least)
{
    bool ok = false;
    // Surrounding spaces are allowed; an empty or non-numeric text fails, as does any value below
    // least.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= least ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<Shard> Fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return std::nullopt;
}

std::optional<Shard> FromSlurm(const std::function<QString(const char *)> &variable, QString *why)
{
    const QString id = variable("SLURM_ARRAY_TASK_ID");
    const QString min = variable("SLURM_ARRAY_TASK_MIN");
    const QString count = variable("SLURM_ARRAY_TASK_COUNT");
    const QString max = variable("SLURM_ARRAY_TASK_MAX");
    const QString stepText = variable("SLURM_ARRAY_TASK_STEP");
    const auto task = Number(id, 0), first = Number(min, 0), tasks = Number(count, 1);
    if (!task || !first || !tasks)
        return Fail(why, QStringLiteral("a Slurm array task needs whole numbers in SLURM_ARRAY_TASK_ID, SLURM_ARRAY_TASK_MIN "
                                        "and SLURM_ARRAY_TASK_COUNT (found \"%1\", \"%2\", \"%3\")")
                             .arg(id, min, count));
    // A missing step means 1; a missing max is computed from min, count and step, so the range
    // check below holds by construction for it.
    const auto step = stepText.isEmpty() ? std::optional<qint64>(1) : Number(stepText, 1);
    // With min 1, max 9, count 3 and step 1, the expected max is 3, not 9, so the array is
    // refused.
    const auto last = max.isEmpty() ? std::optional<qint64>(*first + (*tasks - 1) * step.value_or(1)) : Number(max, 0);
    // Only an evenly spaced array (1-16, 0-30:2) numbers its tasks 1..N; a list such as 1,5,9 does not.
    if (!step || !last || *last != *first + (*tasks - 1) * *step || *task < *first || *task > *last
        || (*task - *first) % *step != 0 || *tasks > 999999999)
        return Fail(why, QStringLiteral("the Slurm array is not an evenly spaced range such as --array=1-16 (task %1, "
                                        "from %2 to %3, %4 tasks, step %5); give --shard K/N instead")
                             .arg(id, min, max.isEmpty() ? QStringLiteral("?") : max, count,
                                  stepText.isEmpty() ? QStringLiteral("1") : stepText));
    // The variables describe the array as submitted: a task run again on its own (sbatch
    // --array=5) is an array of one, which says nothing of the batch's number of parts.
    if (*tasks == 1)
        return Fail(why, QStringLiteral("this Slurm array has one task (task %1), as a task run again on its own "
                                        "(sbatch --array=%1) has, so the number of parts is not known; give --shard K/N "
                                        "instead, N being the number of tasks of the whole batch")
                             .arg(id));
    Shard shard;
    // --array=0-30:2 gives min 0, step 2 and count 16; task 10 becomes (10 - 0) / 2 + 1 = 6 of 16.
    shard.index = static_cast<int>((*task - *first) / *step + 1);
    // The cap of 999999999 tasks checked above keeps this cast within int.
    shard.count = static_cast<int>(*tasks);
    return shard;
}

std::optional<Shard> FromKubernetes(const std::function<QString(const char *)> &variable, QString *why)
{
    const QString index = variable("JOB_COMPLETION_INDEX");
    const QString completions = variable(kKubernetesCountVariable);
    // Kubernetes gives only the index, so the count must come from a variable that the job's own
    // file sets.
    if (completions.isEmpty())
        return Fail(why, QStringLiteral("a Kubernetes Indexed Job gives JOB_COMPLETION_INDEX (%1) but not the number of "
                                        "indexes: set %2 to the job's completions in its file (docs/kubernetes-indexed-job.yaml)")
                             .arg(index, QLatin1String(kKubernetesCountVariable)));
    const auto at = Number(index, 0), total = Number(completions, 1);
    if (!at || !total || *at >= *total || *total > 999999999)
        return Fail(why, QStringLiteral("JOB_COMPLETION_INDEX \"%1\" is not a whole number from 0 to %2 - 1 (%2: \"%3\")")
                             .arg(index, QLatin1String(kKubernetesCountVariable), completions));
    Shard shard;
    // The index is 0-based: with 4 completions, indexes 0 to 3 pass, and index 3 becomes shard
    // 4/4.
    shard.index = static_cast<int>(*at + 1);
    shard.count = static_cast<int>(*total);
    return shard;
}

} // namespace

std::optional<Shard> ShardFromScheduler(const std::function<QString(const char *)> &variable, QString *why)
{
    // An empty value counts as unset, as qEnvironmentVariable gives an empty string for both.
    const bool slurm = !variable("SLURM_ARRAY_TASK_ID").isEmpty();
    if (slurm && !variable("JOB_COMPLETION_INDEX").isEmpty())
        return Fail(why, QStringLiteral("SLURM_ARRAY_TASK_ID (a Slurm job array) and JOB_COMPLETION_INDEX (a Kubernetes "
                                        "Indexed Job) are both set, so which scheduler's part this copy is cannot be told; "
                                        "give --shard K/N instead"));
    if (slurm)
        return FromSlurm(variable, why);
    if (!variable("JOB_COMPLETION_INDEX").isEmpty())
        return FromKubernetes(variable, why);
    // A plain Slurm job without an array gets its own message before the general one.
    if (!variable("SLURM_JOB_ID").isEmpty())
        return Fail(why, QStringLiteral("this Slurm job is not a job array (sbatch --array=1-N): SLURM_ARRAY_TASK_ID is not set"));
    return Fail(why, QStringLiteral("no scheduler's task index found: neither SLURM_ARRAY_TASK_ID (a Slurm job array) nor "
                                    "JOB_COMPLETION_INDEX (a Kubernetes Indexed Job) is set; give K/N instead"));
}

std::optional<Shard> ShardFromEnvironment(QString *why)
{
    return ShardFromScheduler([](const char *name) { return qEnvironmentVariable(name); }, why);
}

} // namespace folivane
