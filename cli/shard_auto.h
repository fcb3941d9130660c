#pragma once

#include "cli/shard.h"

#include <QString>

#include <functional>
#include <optional>

namespace folivane {

// The variable a Kubernetes Indexed Job's file sets to its `completions`: Kubernetes gives each
// pod its JOB_COMPLETION_INDEX but not the number of indexes.
inline constexpr char kKubernetesCountVariable[] = "JOB_COMPLETIONS";

// The shard a scheduler's array task is: a Slurm job array (SLURM_ARRAY_TASK_ID, _MIN, _COUNT,
// and _STEP when the array has one) or a Kubernetes Indexed Job (JOB_COMPLETION_INDEX, from 0,
// and JOB_COMPLETIONS). Nullopt, with the reason in *why, when neither is there or their values
// do not make a shard, when the Slurm array has one task (its number of parts is not known), or
// when both schedulers' indexes are set. `variable` reads the environment; empty means unset.
std::optional<Shard> ShardFromScheduler(const std::function<QString(const char *)> &variable, QString *why);

// The same, from this process's environment.
std::optional<Shard> ShardFromEnvironment(QString *why);

} // namespace folivane
