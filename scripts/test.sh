#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest.
#
#   scripts/test.sh                                  build/, Release
#   VESMAR_SANITIZE=address,undefined scripts/test.sh
#                                                    build-sanitize/: every library, program
#                                                    and test under AddressSanitizer and
#                                                    UndefinedBehaviorSanitizer
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${VESMAR_SANITIZE:-}" ]; then
  export VESMAR_BUILD_DIR="${VESMAR_BUILD_DIR:-$top/build-sanitize}"
fi
"$top/scripts/setup.sh"
build="${VESMAR_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
# Core dumps on: a test program that dies prints its backtrace (scripts/ctest-launch.sh).
ulimit -c unlimited 2>/dev/null || true
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
