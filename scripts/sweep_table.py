#!/usr/bin/env python3
"""Prints the sweep table (markdown) and the survivors of each unit from the sweep's JSON.

  sweep_table.py DIR... [--judged FILE] [--survivors]

Of a unit swept in several DIRs, the latest sweep counts; a survivor that a later
<unit>.recheck*.json tried again and killed counts as killed.

--judged: a text file of judged survivors, one per line: `unit:line: mutated text # why`
(equivalent) — a survivor listed there counts as equivalent.
"""
import argparse, sys
from pathlib import Path

import sweep_merge


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('dirs', nargs='+')
    ap.add_argument('--judged')
    ap.add_argument('--survivors', action='store_true')
    a = ap.parse_args()
    judged = {}
    if a.judged and Path(a.judged).exists():
        for line in Path(a.judged).read_text().splitlines():
            if line.strip() and not line.startswith('#'):
                key, _, why = line.partition(' # ')
                judged[key.strip()] = why.strip()
    rows = []
    for r in sweep_merge.results(a.dirs):  # rechecks count their kills
        surv = [m for m in r['mutants'] if m['verdict'] == 'survived']
        eq = [m for m in surv if f"{r['unit']}:{m['line']}: {m['mutated']}" in judged]
        rows.append((r['unit'], len(r['mutants']), sum(m['verdict'] == 'killed' for m in r['mutants']), len(eq),
                     len(surv) - len(eq), r['counts']['no build'], r['date'], r['commit'][:8]))
        if a.survivors:
            for m in surv:
                key = f"{r['unit']}:{m['line']}: {m['mutated']}"
                if key not in judged:
                    print(f"{key}    [{m['kind']}] was: {m['original']}", file=sys.stderr)
    print('| unit | tried | killed | equivalent | unjudged | no build | date | commit |')
    print('|---|---:|---:|---:|---:|---:|---|---|')
    for row in rows:
        print('| ' + ' | '.join(str(x) for x in row) + ' |')
    t = [sum(r[i] for r in rows) for i in range(1, 6)]
    print(f'| {len(rows)} units | {t[0]} | {t[1]} | {t[2]} | {t[3]} | {t[4]} | | |')


if __name__ == '__main__':
    main()
