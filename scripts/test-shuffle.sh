#!/usr/bin/env bash
# Runs every test program whole, each in one process with its tests in a random order
# (--gtest_shuffle), so that a test that leans on what another left behind (settings,
# data modules, dialogs, files) shows. ctest runs each test set on its own suites only and
# never finds such faults.
#
#   scripts/test-shuffle.sh                 every program of build/tests, a new seed each
#   scripts/test-shuffle.sh -s 1234         a given seed (to repeat a failing order)
#   scripts/test-shuffle.sh -r 3            three rounds, each with its own seeds
#   scripts/test-shuffle.sh tests_slips ... only these programs
#   VESMAR_BUILD_DIR=dir scripts/test-shuffle.sh    another build tree
#
# The programs must be built (scripts/test.sh or ninja -C build). Each run's output goes to
# build/test-shuffle/<program>.<seed>.log; a failed run prints its seed and failed tests.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"
seed=""
rounds=1
while getopts "s:r:" opt; do
  case "$opt" in
    s) seed="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    *) echo "usage: $0 [-s seed] [-r rounds] [tests_<folder> ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

programs=()
if [ "$#" -gt 0 ]; then
  for name in "$@"; do programs+=("$build/tests/$name"); done
else
  for program in "$build"/tests/tests_*; do
    [ -x "$program" ] && [ -f "$program" ] && programs+=("$program")
  done
fi
if [ "${#programs[@]}" -eq 0 ]; then
  echo "test-shuffle.sh: no test programs in $build/tests (build them first)." >&2
  exit 1
fi

# As ctest runs them: headless, temporary folders under the build tree, the fixtures found.
export QT_QPA_PLATFORM=offscreen
export VESMAR_TEST_TMP="$build/test-tmp"
export VESMAR_SOURCE_DIR="$top"
logs="$build/test-shuffle"
mkdir -p "$logs" "$VESMAR_TEST_TMP"

failed=0
for round in $(seq 1 "$rounds"); do
  for program in "${programs[@]}"; do
    name="$(basename "$program")"
    # gtest takes seeds from 1 to 99999; 0 would mean "from the clock" and not be printed.
    run_seed="${seed:-$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))}"
    log="$logs/$name.$run_seed.log"
    started=$(date +%s)
    if "$program" --gtest_shuffle "--gtest_random_seed=$run_seed" >"$log" 2>&1; then
      echo "ok      $name (seed $run_seed, $(( $(date +%s) - started )) s)"
    else
      failed=1
      echo "FAILED  $name (seed $run_seed): $log"
      grep -E '^\[  FAILED  \] [A-Za-z_0-9]+\.[A-Za-z_0-9]+' "$log" | sort -u | sed 's/^/        /' || true
    fi
  done
  [ "$rounds" -gt 1 ] && echo "round $round of $rounds done"
done
exit "$failed"
