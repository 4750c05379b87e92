#!/usr/bin/env bash
# Measures a cold build the way CI meets it: a clean clone of the committed HEAD, no compiler
# cache, the build pinned to N cores. Prints configure, build and test times in seconds and
# keeps Ninja's log (per-step times) in the work folder.
#
#   scripts/buildtime.sh            2 cores, tests run
#   scripts/buildtime.sh 4          4 cores
#   scripts/buildtime.sh 2 --no-test
#   VESMAR_BUILDTIME_DIR=dir scripts/buildtime.sh   keep the clone and build in dir
#   VESMAR_BUILDTIME_REF=commit scripts/buildtime.sh another commit than HEAD
#   VESMAR_BUILDTIME_CPUS=2-3 scripts/buildtime.sh   pin to these cores (default: the last N)
#
# The packages must be installed already (scripts/setup.sh --no-build).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cores="${1:-2}"
run_tests=1
[ "${2:-}" = "--no-test" ] && run_tests=0

work="${VESMAR_BUILDTIME_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/vesmar-buildtime.XXXXXX")}"
rm -rf "$work/src" "$work/build"
mkdir -p "$work"
git clone -q "$top" "$work/src"
git -C "$work/src" checkout -q "${VESMAR_BUILDTIME_REF:-$(git -C "$top" rev-parse HEAD)}"

last=$(nproc)
last=$((last - 1))
first=$((last - cores + 1))
((first < 0)) && first=0
pin=(taskset -c "${VESMAR_BUILDTIME_CPUS:-$first-$last}")
command -v taskset > /dev/null || pin=()

export CCACHE_DISABLE=1
now() { date +%s.%N; }
t0=$(now)
"${pin[@]}" cmake -S "$work/src" -B "$work/build" -G Ninja \
  -DCMAKE_BUILD_TYPE="${VESMAR_BUILD_TYPE:-Release}" -DVESMAR_CCACHE=OFF > "$work/configure.log"
t1=$(now)
"${pin[@]}" cmake --build "$work/build" -j "$cores" > "$work/build.log"
t2=$(now)
t3=$t2
if ((run_tests)); then
  QT_QPA_PLATFORM=offscreen "${pin[@]}" ctest --test-dir "$work/build" -j "$cores" > "$work/test.log" || {
    tail -n 30 "$work/test.log"
    echo "buildtime: tests failed" >&2
  }
  t3=$(now)
fi
steps=$(grep -c -v '^#' "$work/build/.ninja_log" || true)
printf 'cores %s  configure %.0f s  build %.0f s  test %.0f s  (%s build steps)\n' \
  "$cores" "$(echo "$t1 - $t0" | bc)" "$(echo "$t2 - $t1" | bc)" "$(echo "$t3 - $t2" | bc)" "$steps"
du -sh "$work/build" | sed 's/^/build folder /'
echo "logs and .ninja_log in $work"
