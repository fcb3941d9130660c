#!/bin/bash
# A Slurm job array converting one list of documents in 16 parts, one task per part:
#     sbatch docs/slurm-array.sbatch /data/list.txt /data/png /data/reports
# Every task needs Folivane and sees the documents and the reports under the same paths (a shared
# file system); the images may go to a folder of each task's own. Task K converts part K of 16,
# the number of parts stated here rather than read from the array: a task run again on its own
#     sbatch --array=5 docs/slurm-array.sbatch /data/list.txt /data/png /data/reports
# sees an array of one task and must still convert part 5 of 16. Another number of parts goes
# with an --array of as many tasks from 1, as the fourth argument:
#     sbatch --array=1-32 docs/slurm-array.sbatch /data/list.txt /data/png /data/reports 32
#SBATCH --job-name=folivane
#SBATCH --array=1-16
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=1G
set -euo pipefail
list="$1" out="$2" reports="$3" parts="${4:-16}"
mkdir -p "$reports"
report="$reports/report-$SLURM_ARRAY_TASK_ID.jsonl"
# A task run again (requeued, or after a failure) goes on where it stopped.
resume=()
[ -s "$report" ] && resume=(--resume "$report")
exec folivane-cli --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$SLURM_ARRAY_TASK_ID/$parts" --from "$list" --out "$out" \
    "${resume[@]}" --report "$report"
# When every task is done:
#     folivane-cli --summarize /data/reports/report-*.jsonl
