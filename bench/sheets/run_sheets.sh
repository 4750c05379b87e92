#!/bin/sh
# The yearly chain sheets against their anchors: for each page and range length, the anchor's
# parameters written by the program, the anchor run in the sqlite3 shell, the page's figures
# compared with the anchor's cell by cell; only a page whose figures are equal gets its two
# commands printed for the whole-process timing (one pinned core, the two interleaved).
#
#   bench/sheets/run_sheets.sh BUILD SALON_COPY OUT [PAGE...] [-- MONTHS...]
#     BUILD       the build folder (holds bench/sheets/bench_sheets)
#     SALON_COPY  a copy of a generated salon (the program rewrites its Vesmar_J.ini paths)
#     OUT         a folder for the parameter, anchor and output files
#     PAGE        vandry umbrio grenna queno (all of them when none is given)
#     MONTHS      range lengths (1 12 36 when none are given)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1 salon=$2 out=$3
shift 3
pages="" months=""
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; months="$*"; break; fi
  pages="$pages $1"; shift
done
[ -n "$pages" ] || pages="vandry umbrio grenna queno"
[ -n "$months" ] || months="1 12 36"
program="$build/bench/sheets/bench_sheets"
db="$salon/Database/Vesmar.sqlite"
mkdir -p "$out"
status=0
for n in $months; do
  "$program" --large "$salon" --months "$n" --params > "$out/params_$n.sql"
  for page in $pages; do
    anchor="$out/anchor_${page}_$n.sql"
    cat "$out/params_$n.sql" "$here/anchors/$page.sql" > "$anchor"
    sqlite3 -readonly "$db" < "$anchor" > "$out/anchor_${page}_$n.txt"
    if verdict=$("$program" --large "$salon" --page "$page" --months "$n" --check "$out/anchor_${page}_$n.txt" 2>/dev/null); then
      echo "$page $n months: $verdict"
      echo "  program: $program --large $salon --page $page --months $n"
      echo "  anchor:  sh -c 'sqlite3 -readonly $db < $anchor > /dev/null'"
    else
      echo "$page $n months: $verdict" | head -20
      status=1
    fi
  done
done
exit $status
