#!/usr/bin/env python3
"""Enters units swept whole into tests/SWEEP.md and tests/sweep-survivors.txt.

  sweep_merge.py DIR... [--table tests/SWEEP.md] [--survivors tests/sweep-survivors.txt]
                 [--judged tests/sweep-judged.txt] [--dry-run]

Each DIR holds sweep.py's results (one <unit>.json per unit swept whole). A survivor that a
later case kills is tried again with mutants_more.py --pick ... --json DIR/<unit>.recheck*.json:
a mutant killed there counts as killed. Rows of the units found in DIR replace the table's
rows of the same units (the rest of the table stays as it is); the totals row is counted
again from all rows; the unit's lines in the survivors file are replaced by its unjudged
survivors. Run it again after merging main: it gives the same table from the same results.
"""
import argparse, json, re, sys
from pathlib import Path

ROW = re.compile(r'^\| (\S+\.cpp) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \| (\d+) \| ([^|]*) \| ([^|]*) \|\s*$')
TOTAL = re.compile(r'^\| \d+ units \|')


def judged_keys(path):
    judged = set()
    if path and Path(path).exists():
        for line in Path(path).read_text().splitlines():
            if line.strip() and not line.startswith('#'):
                judged.add(line.partition(' # ')[0].strip())
    return judged


def results(dirs):
    latest, rechecks = {}, {}
    for d in dirs:
        for f in Path(d).glob('*.json'):
            if '.recheck' in f.name:
                rechecks.setdefault(f.name.split('.recheck')[0], []).append(f)
                continue
            if f.name.endswith(('.pass1.json', '.pass2.json', '.pick.json')):
                continue
            if f.name not in latest or f.stat().st_mtime > latest[f.name].stat().st_mtime:
                latest[f.name] = f
    out = []
    for name, f in sorted(latest.items()):
        r = json.loads(f.read_text())
        killed_later = set()
        for rf in rechecks.get(name[:-5], []):
            for m in json.loads(rf.read_text()).get('mutants', []):
                if m['verdict'] == 'killed':
                    killed_later.add((m['line'], m['mutated']))
        for m in r['mutants']:
            if m['verdict'] == 'survived' and (m['line'], m['mutated']) in killed_later:
                m['verdict'] = 'killed'
        out.append(r)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('dirs', nargs='+')
    ap.add_argument('--table', default='tests/SWEEP.md')
    ap.add_argument('--survivors', default='tests/sweep-survivors.txt')
    ap.add_argument('--judged', default='tests/sweep-judged.txt')
    ap.add_argument('--dry-run', action='store_true')
    a = ap.parse_args()
    judged = judged_keys(a.judged)
    new_rows, new_surv = {}, {}
    for r in results(a.dirs):
        unit = r['unit']
        surv = [m for m in r['mutants'] if m['verdict'] == 'survived']
        keys = [(f"{unit}:{m['line']}: {m['mutated']}", m) for m in surv]
        eq = [k for k, _ in keys if k in judged]
        killed = sum(m['verdict'] == 'killed' for m in r['mutants'])
        nobuild = sum(m['verdict'] == 'no build' for m in r['mutants'])
        new_rows[unit] = (unit, len(r['mutants']), killed, len(eq), len(surv) - len(eq), nobuild,
                          r['date'], r['commit'][:8])
        new_surv[unit] = [f"{k}    [{m['kind']}] was: {m['original']}" for k, m in keys if k not in judged]

    lines = Path(a.table).read_text().splitlines()
    head, rows, tail, seen_rows = [], {}, [], False
    for line in lines:
        m = ROW.match(line)
        if m:
            seen_rows = True
            g = m.groups()
            rows[g[0]] = (g[0], *map(int, g[1:6]), g[6].strip(), g[7].strip())
        elif TOTAL.match(line):
            continue
        elif not seen_rows:
            head.append(line)
        else:
            tail.append(line)
    rows.update(new_rows)
    body = ['| ' + ' | '.join(str(x) for x in rows[u]) + ' |' for u in sorted(rows)]
    t = [sum(rows[u][i] for u in rows) for i in range(1, 6)]
    total = f'| {len(rows)} units | {t[0]} | {t[1]} | {t[2]} | {t[3]} | {t[4]} | | |'
    table = '\n'.join(head + body + [total] + tail) + '\n'

    slines = Path(a.survivors).read_text().splitlines()
    keep = [l for l in slines if l.startswith('#') or l.split(':', 1)[0] not in new_surv]
    comments = [l for l in keep if l.startswith('#')]
    entries = [l for l in keep if not l.startswith('#') and l.strip()]
    for unit in new_surv:
        entries += new_surv[unit]
    entries.sort(key=lambda l: (l.split(':', 1)[0], int(l.split(':')[1]) if l.split(':')[1].isdigit() else 0, l))
    survivors = '\n'.join(comments + entries) + '\n'
    print(f'{len(new_rows)} units entered; table {len(rows)} units, {t[0]} tried, {t[1]} killed, '
          f'{t[2]} equivalent, {t[3]} unjudged, {t[4]} no build', file=sys.stderr)
    if a.dry_run:
        sys.stdout.write(table)
        return
    Path(a.table).write_text(table)
    Path(a.survivors).write_text(survivors)


if __name__ == '__main__':
    main()
