#!/usr/bin/env bash
# Builds Vesmar_J and starts it on a demo data folder (build/demo).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
build="${VESMAR_BUILD_DIR:-$top/build}"
if [ ! -x "$build/app/Vesmar_J" ]; then
  echo "Vesmar_J is not built yet: the main window and its start-up sequence are still to come."
  echo "The libraries and their tests are built; run scripts/test.sh to run the tests."
  exit 1
fi
demo="$build/demo"
mkdir -p "$demo"
exec "$build/app/Vesmar_J" "/INI=$demo/Vesmar_J.ini" "$@"
