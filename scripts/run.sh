#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo salon under the build tree on the first run
# (2 shops, 12 staff, 2,000 customers, 90 days of slips and today's in-shop slips, made by
# bench/gen's vesmar_gendata through the program's own data modules), and starts Vesmar_J on
# it; later runs reuse it. Extra arguments go to the program ("-Salary", "-OffLine" ...).
#
#   scripts/run.sh                 build and start (the demo PC: front desk, master
#                                  administration and salary; Vesmar_J.ini)
#   scripts/run.sh --register      the same salon on a PC with the goods register (レジ) as well
#                                  (Vesmar_J_Register.ini beside it)
#   VESMAR_BUILD_DIR=dir scripts/run.sh   another build tree
#
# Vesmar_J needs a display. Without one it says how to run it under a virtual X server.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"
ini_name="Vesmar_J.ini"
if [ "${1:-}" = "--register" ]; then
  ini_name="Vesmar_J_Register.ini"
  shift
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Start it under a virtual X server, for example:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x800x24' $0 $*" >&2
  echo "(scripts/screenshots.sh takes pictures of the windows that way.)" >&2
  exit 2
fi

"$top/scripts/setup.sh"
program="$build/app/Vesmar_J"
if [ ! -x "$program" ]; then
  echo "run.sh: $program was not built (see the build output above)." >&2
  exit 1
fi

# The demo installation: Vesmar_J.ini and every folder of it lie in build/demo-salon. The
# marker file is written once the generator has finished, so a run that was stopped while the
# folder was being made starts it again from nothing.
demo="$build/demo-salon"
ini="$demo/$ini_name"
if [ ! -f "$demo/.generated" ]; then
  gendata="$build/bench/gen/vesmar_gendata"
  if [ ! -x "$gendata" ]; then
    echo "run.sh: $gendata was not built (see the build output above)." >&2
    exit 1
  fi
  rm -rf "$demo"
  echo "run.sh: making the demo salon in $demo (first run only)"
  QT_QPA_PLATFORM=offscreen "$gendata" --small "$demo"
  touch "$demo/.generated"
fi
if [ ! -f "$ini" ]; then
  echo "run.sh: $ini is missing (a demo salon made before it existed); delete $demo to make it afresh." >&2
  exit 1
fi
echo "run.sh: starting $program on $demo"
exec "$program" "/INI=$ini" "$@"
