#!/usr/bin/env bash
# Installs what is missing, builds, makes a demo data folder of its own under the build tree
# and starts Vesmar_J on it. Extra arguments go to the program ("-Salary", "-OffLine" ...).
#
#   scripts/run.sh                 build and start
#   VESMAR_BUILD_DIR=dir scripts/run.sh   another build tree
#
# Vesmar_J needs a display. Without one it says how to run it under a virtual X server.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"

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

# The demo installation: every folder of the INI points into build/demo.
demo="$build/demo"
mkdir -p "$demo/Database" "$demo/Logs"
ini="$demo/Vesmar_J.ini"
if [ ! -f "$ini" ]; then
  printf '%s\r\n' \
    "[Database]" \
    "DatabaseDir=$demo/Database" \
    "LockFileDir=$demo/Database/Locks" \
    "TempDir=$demo/Temp" \
    "LabelDir=$demo/Labels" \
    "LogDir=$demo/Logs" \
    "PhotoDir=$demo/Photo" \
    "[General]" \
    "CompanyName=デモサロン" \
    | iconv -f UTF-8 -t CP932 > "$ini"
fi
echo "run.sh: starting $program on $demo"
exec "$program" "/INI=$ini" "$@"
