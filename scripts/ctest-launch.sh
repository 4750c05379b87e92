#!/usr/bin/env bash
# Runs one test program for ctest (the command of every test set) with core dumps on. When
# the program dies of a signal, the backtrace of each of its threads is printed from its
# core file with gdb, so that a crash in CI says where it happened; the program's exit
# status is passed on unchanged.
#
#   scripts/ctest-launch.sh <test program> [arguments...]
set -u
ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)" 2>/dev/null || true
program="$1"
# Each test program gets a temporary folder of its own, removed when it ends. The tests'
# salons commit to SQLite thousands of times; on a disk every commit waits for its sync,
# so the folder goes onto a memory file system where one is there with room to spare
# (VESMAR_TEST_TMPDIR names another parent; an empty one keeps TMPDIR as it is).
parent="${VESMAR_TEST_TMPDIR-}"
if [ -z "${VESMAR_TEST_TMPDIR+set}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] &&
  [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -gt 2097152 ] 2>/dev/null; then
  parent=/dev/shm
fi
own=""
if [ -n "$parent" ] && own="$(mktemp -d "$parent/vesmar-test.XXXXXX" 2>/dev/null)"; then
  # Like /tmp, others may pass through it: the test's mail server reads its password file
  # as its own user.
  chmod 711 "$own"
  export TMPDIR="$own"
else
  own=""
fi
"$@" &
pid=$!
# ctest ends a test that runs too long with SIGTERM or SIGKILL: the program goes with it.
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
wait "$pid"
status=$?
# A trapped signal ends the first wait early: wait for the program itself.
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done
if [ "$status" -gt 128 ]; then
  echo "ctest-launch: $program died of signal $((status - 128))" >&2
  core=""
  for c in "core.$pid" core; do
    if [ -f "$c" ]; then
      core="$c"
      break
    fi
  done
  if [ -n "$core" ] && command -v gdb >/dev/null 2>&1; then
    gdb -batch -nx -ex "set pagination off" -ex "thread apply all bt 40" "$program" "$core" 2>&1 |
      grep -v '^\[New LWP' >&2
    rm -f "$core"
  elif [ -z "$core" ]; then
    echo "ctest-launch: no core file here ($(pwd); kernel.core_pattern is" \
      "\"$(cat /proc/sys/kernel/core_pattern 2>/dev/null)\", core limit $(ulimit -c))" >&2
  else
    echo "ctest-launch: gdb is missing (scripts/setup.sh installs it); core kept in $(pwd)/$core" >&2
  fi
fi
[ -n "$own" ] && rm -rf "$own"
exit "$status"
