#!/usr/bin/env bash
# Runs the recorded field days (tests/e2e/days) on the working tree and prints every difference
# from the committed transcripts, whole, as a unified diff per day. Exit status 0 when every day
# gives its transcript, 1 when any differs, 2 when the days could not be built or run.
#
#   scripts/compare-days.sh [BUILD_DIR]        (default: build)
#
# Each day runs twice, in two processes side by side (a day that differs from itself is not
# deterministic and is reported so). The days wait mostly on the serial lines' pace, not on the
# processor: side by side the two runs take about the time of one. To take the new transcripts
# after an intended change:
#   VORNA_UPDATE_GOLDEN=1 build/bin/test_e2e --gtest_filter='*Day*'
# and read their `git diff` as part of the change.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DVORNA_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
fi
cmake --build "$BUILD" -j "$(nproc)" --target test_e2e Tilvex >/dev/null || {
  echo "compare-days: the build failed" >&2
  exit 2
}

OUT=$(mktemp -d /tmp/vorna-days-XXXXXX)
trap 'rm -rf "$OUT"' EXIT
FILTER='*/NmeaWalkDay.*:GreisSurveyDay.*:ConstructionsDay.*:CardAndProjectDay.*'

status=0
for run in 1 2; do
  mkdir -p "$OUT/$run"
  VORNA_TEST=1 VORNA_DAYS_OUT="$OUT/$run" "$BUILD/bin/test_e2e" --gtest_filter="$FILTER" \
    --gtest_brief=1 >"$OUT/run$run.log" 2>&1 &
done
wait
for run in 1 2; do
  if [ -z "$(ls -A "$OUT/$run")" ]; then
    echo "compare-days: no day ran (see the log below)" >&2
    cat "$OUT/run$run.log" >&2
    exit 2
  fi
done

for day in "$OUT"/1/*.txt; do
  name=$(basename "$day")
  golden="tests/e2e/days/$name"
  if ! cmp -s "$day" "$OUT/2/$name"; then
    echo "=== $name: two runs differ (not deterministic)"
    diff -u "$day" "$OUT/2/$name" --label "run 1" --label "run 2"
    status=1
  fi
  if [ ! -f "$golden" ]; then
    echo "=== $name: no committed transcript"
    status=1
  elif ! cmp -s "$golden" "$day"; then
    echo "=== $name"
    diff -u "$golden" "$day" --label "$golden (committed)" --label "$name (this tree)"
    status=1
  fi
done
for golden in tests/e2e/days/*.txt; do
  [ -f "$OUT/1/$(basename "$golden")" ] || { echo "=== $(basename "$golden"): the day did not run"; status=1; }
done
[ $status -eq 0 ] && echo "compare-days: every day gives its committed transcript"
exit $status
