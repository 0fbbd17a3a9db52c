#!/usr/bin/env bash
# Runs bench_build_job's "little" mode (4 GiB in 256 files, caches dropped, over an existing
# image) in a memory cgroup of 1 GiB, page cache included, as on a small machine. Root only.
#   bench/little-memory.sh <build-dir> [runs] [output-directory] [genisoimage|xorriso]
# The cgroup is made below this shell's own (cgroup v2, or v1's memory hierarchy where that is
# what the system mounts: systemd-run needs systemd as PID 1) and removed at the end.
set -euo pipefail

build_dir=${1:?usage: bench/little-memory.sh <build-dir> [runs] [output-directory] [builder]}
runs=${2:-3}
output=${3:-${TMPDIR:-/tmp}}
builder=${4:-genisoimage}
limit=$((1 << 30))
bench=$(realpath "$build_dir/bench/bench_build_job")

if [[ -f /sys/fs/cgroup/cgroup.controllers ]]; then
    parent=/sys/fs/cgroup$(awk -F: '$1 == "0" { print $3 }' /proc/self/cgroup)
    group=$parent/tavrenix-bench-$$
    mkdir "$group"
    echo "$limit" >"$group/memory.max"
else
    parent=/sys/fs/cgroup/memory$(awk -F: '$2 == "memory" { print $3 }' /proc/self/cgroup)
    group=$parent/tavrenix-bench-$$
    mkdir "$group"
    echo "$limit" >"$group/memory.limit_in_bytes"
fi
# Back to the parent before the removal: a cgroup with a process in it cannot go.
trap 'echo $$ >"$parent/cgroup.procs"; rmdir "$group"' EXIT
echo $$ >"$group/cgroup.procs"
echo "in $group, at most $limit bytes"
"$bench" --builder "$builder" "$runs" "$output" little
