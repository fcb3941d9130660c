#!/bin/bash
# A Slurm job array converting one list of documents in 16 parts, one task per part:
#     sbatch docs/slurm-array.sbatch /data/list.txt /data/png /data/reports
# Every task needs Folivane and sees the documents, the output and the reports under the same
# paths (a shared file system). --shard auto takes this task's part from SLURM_ARRAY_TASK_ID,
# SLURM_ARRAY_TASK_MIN and SLURM_ARRAY_TASK_COUNT, so --array may be changed alone.
#SBATCH --job-name=folivane
#SBATCH --array=1-16
#SBATCH --cpus-per-task=4
#SBATCH --mem-per-cpu=1G
set -euo pipefail
list="$1" out="$2" reports="$3"
mkdir -p "$reports"
report="$reports/report-$SLURM_ARRAY_TASK_ID.jsonl"
# A task run again (requeued, or after a failure) goes on where it stopped.
resume=()
[ -s "$report" ] && resume=(--resume "$report")
exec folivane-cli --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard auto --from "$list" --out "$out" \
    "${resume[@]}" --report "$report"
# When every task is done:
#     folivane-cli --summarize /data/reports/report-*.jsonl
