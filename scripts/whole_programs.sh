#!/usr/bin/env bash
# Runs every test program of a build once whole and shuffled: all its cases in one process, in a
# random order (the end-to-end program in three such processes, below). ctest gives each case a process of its own, so a case that leaves state behind
# for the next (a global not given back by the harness's Stop) shows only here. A failure prints
# the program's output, with the seed GoogleTest chose; rerun it with --gtest_random_seed=N.
#
# Usage: whole_programs.sh BUILD_DIR [JOBS]
set -euo pipefail
BUILD=${1:?build folder}
JOBS=${2:-$(nproc)}

run_one() {  # run_one PROGRAM SHARD SHARDS
  local program=$1 shard=$2 shards=$3 out name
  local start=$SECONDS
  name=$(basename "$program")
  [ "$shards" -gt 1 ] && name="$name (part $((shard + 1)) of $shards)"
  if out=$(VORNA_TEST=1 GTEST_SHARD_INDEX=$shard GTEST_TOTAL_SHARDS=$shards timeout 1200 \
             "$program" --gtest_shuffle --gtest_brief=1 2>&1); then
    echo "whole: $name passed in $((SECONDS - start)) s"
  else
    printf '%s\n' "$out"
    echo "whole: $name FAILED run whole and shuffled"
    return 1
  fi
}
export -f run_one

# The biggest programs, the longest runs, first: they do not start last. The end-to-end program
# alone runs for minutes in one process (its receivers and days keep a line's real pace): it runs
# in three parts, each still many cases in one process, so it no longer sets the step's length.
ls -S "$BUILD"/bin/test_* | while read -r program; do
  if [ "$(basename "$program")" = test_e2e ]; then
    for shard in 0 1 2; do echo "$program $shard 3"; done
  else
    echo "$program 0 1"
  fi
done | xargs -P "$JOBS" -L1 bash -c 'run_one "$@"' _
