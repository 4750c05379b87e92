#!/usr/bin/env bash
# Takes pictures of the splash, of the main window with its first page and of both reservation
# books (reserve_a.png by staff, reserve_b.png by groups) under a virtual
# X server, into <build>/screenshots/. Builds first when needed.
# The program grabs its own windows when VESMAR_SCREENSHOT_DIR is set, then ends.
# The installation is a front-desk PC, so the first page is the reception page; a first
# start makes the data folder, scripts/seed_demo_day.py fills it with one shop day, and the
# second start takes the pictures.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESMAR_BUILD_DIR:-$top/build}"
program="$build/app/Vesmar_J"
if [ ! -x "$program" ]; then
  "$top/scripts/setup.sh"
fi
if ! command -v xvfb-run > /dev/null; then
  echo "screenshots.sh: xvfb-run is missing; scripts/setup.sh installs it (package xvfb)." >&2
  exit 1
fi

shots="$build/screenshots"
work="$build/screenshots-data"
rm -rf "$work"
mkdir -p "$shots" "$work/Database" "$work/Logs"
printf '%s\r\n' \
  "[Database]" \
  "DatabaseDir=$work/Database" \
  "LockFileDir=$work/Database/Locks" \
  "TempDir=$work/Temp" \
  "LabelDir=$work/Labels" \
  "LogDir=$work/Logs" \
  "PhotoDir=$work/Photo" \
  "[General]" \
  "CompanyName=デモサロン" \
  | iconv -f UTF-8 -t CP932 > "$work/Vesmar_J.ini"

pictures="splash.png main.png reserve_a.png reserve_b.png"
for f in $pictures; do rm -f "$shots/$f"; done
# A private lock/socket folder, so that a Vesmar_J running on this PC does not count.
mkdir -p "$work/tmp"
run_program() {
  TMPDIR="$work/tmp" VESMAR_SCREENSHOT_DIR="$1" VESMAR_REMOTE_SESSION=0 \
    timeout 300 xvfb-run -a -s "-screen 0 1280x800x24" "$program" "/INI=$work/Vesmar_J.ini"
}
run_program "$work/first"
if [ ! -s "$work/Database/Vesmar.sqlite" ]; then
  echo "screenshots.sh: the first start made no data folder ($work/Database)" >&2
  exit 1
fi
python3 "$top/scripts/seed_demo_day.py" "$work/Database/Vesmar.sqlite"
run_program "$shots"
for f in $pictures; do
  if [ ! -s "$shots/$f" ]; then
    echo "screenshots.sh: $shots/$f was not written" >&2
    exit 1
  fi
done
echo "screenshots.sh: $(for f in $pictures; do printf '%s ' "$shots/$f"; done)"
