#!/usr/bin/env python3
"""Sweeps whole units with mutants_more.py, one unit after another, one JSON per unit.

  sweep.py --build BUILD_NU --out DIR [--kinds K] [--shard I/N] [--list FILE] [--timeout S]
           [--pass2] [UNIT...]

BUILD_NU is a non-unity build (see DEVELOPERS.md). For each unit (a .cpp outside tests/ and
bench/) the tool runs the test sets that reach the unit's header in the fewest include steps
(the unit's own test program first, at most eight sets), each with its ctest filter and
environment. --pass2 tries a survivor again against the whole test program of the unit's top
folder. A unit already in DIR is skipped, so a stopped sweep goes on where it was; shards
(--shard I/N) share one DIR. Results: DIR/<unit path with / as __>.json; sweep_table.py
turns them into the table of tests/SWEEP.md.
"""
import argparse, json, os, re, subprocess, sys, time
from pathlib import Path

ROOT = Path(subprocess.run(['git', 'rev-parse', '--show-toplevel'], capture_output=True,
                           text=True).stdout.strip())
TOOL = Path(os.environ.get('VESMAR_SWEEP_TOOL', Path(__file__).resolve().parent / 'mutants_more.py'))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def ctest_sets(build):
    out = subprocess.run(['ctest', '--test-dir', build, '-N', '-V'], capture_output=True, text=True).stdout
    sets, pending, env = {}, None, []
    for line in out.splitlines():
        m = re.match(r'^\s*\d+: Test command: \S+ "([^"]+)"(?: "--gtest_filter=([^"]*)")?', line)
        if m:
            pending, env = (os.path.basename(m.group(1)), m.group(2) or ''), []
            continue
        m = re.match(r'^\s*\d+:\s+([A-Z_][A-Z0-9_]*)=(.*)$', line)
        if m and pending and m.group(1) not in ('QT_QPA_PLATFORM', 'VESMAR_TEST_TMP', 'VESMAR_SOURCE_DIR'):
            env.append(f'{m.group(1)}={m.group(2)}')
            continue
        m = re.match(r'^\s*Test\s+#\d+: (\S+)', line)
        if m and pending:
            sets[m.group(1)] = (pending[0], pending[1], tuple(env))
    return sets


def set_sources():
    """set name -> test source files (paths relative to ROOT)."""
    result = {}
    for cm in ROOT.glob('tests/**/CMakeLists.txt'):
        text = cm.read_text()
        for m in re.finditer(r'vesmar_add_test\s*\((.*?)\)', text, re.S):
            body = m.group(1)
            name = re.search(r'NAME\s+(\S+)', body)
            src = re.search(r'SOURCES\s+(.*?)(?:\b(?:DEPENDS|PROGRAM|LABELS|ENV\w*)\b|$)', body, re.S)
            if name and src:
                files = [str((cm.parent / f).relative_to(ROOT)) for f in src.group(1).split()
                         if f.endswith(('.cpp', '.h'))]
                result[name.group(1)] = files
    return result


def includes_of(path, seen):
    """Headers a test file includes, following the test folder's own headers."""
    if path in seen:
        return set()
    seen.add(path)
    p = ROOT / path
    if not p.is_file():
        return set()
    found = set()
    for inc in INCLUDE.findall(p.read_text(errors='replace')):
        found.add(inc)
        local = (p.parent / inc)
        if local.is_file() and str(local.relative_to(ROOT)).startswith('tests/'):
            found |= includes_of(str(local.relative_to(ROOT)), seen)
        elif (ROOT / 'tests' / inc).is_file():
            found |= includes_of('tests/' + inc, seen)
    return found


def resolve(inc, frm):
    """The repo path of an #include "inc" written in file frm, or None."""
    for base in (os.path.dirname(frm), '', 'tests'):
        cand = os.path.normpath(os.path.join(base, inc))
        if (ROOT / cand).is_file():
            return cand
    return None


GRAPH = {}


def direct(path):
    if path not in GRAPH:
        p = ROOT / path
        text = p.read_text(errors='replace') if p.is_file() else ''
        GRAPH[path] = [r for r in (resolve(i, path) for i in INCLUDE.findall(text)) if r]
    return GRAPH[path]


def distances(files):
    """Each header reachable from files by includes, with the fewest steps."""
    dist, frontier = {}, list(files)
    for f in files:
        dist[f] = 0
    while frontier:
        nxt = []
        for f in frontier:
            for h in direct(f):
                if h not in dist:
                    dist[h] = dist[f] + 1
                    nxt.append(h)
        frontier = nxt
    return dist


def unit_header(unit):
    """The header of what the unit defines: its own, or for a part of a larger class (a
    VesmarMasterDmStaff.cpp of VesmarMasterDm.h) the included header whose name is the
    longest start of the unit's name; else its first include."""
    own = unit[:-4] + '.h'
    if (ROOT / own).is_file():
        return own
    incs = direct(unit)
    stem = os.path.basename(unit)[:-4]
    parts = [h for h in incs if stem.startswith(os.path.basename(h)[:-2])]
    if parts:
        return max(parts, key=lambda h: len(os.path.basename(h)))
    return incs[0] if incs else own


def plan(unit, sets, sources, dists, most=8):
    """The test sets to run for a unit: those that reach its header in the fewest include
    steps, the unit's own folder's program first."""
    top = unit.split('/')[0]
    header = unit_header(unit)
    reach = [(dists[s][header], s) for s in sources if s in sets and header in dists[s]]
    whole = 'tests_' + top
    if not reach:
        return [], whole
    home = [(d, s) for d, s in reach if sets[s][0] == whole]
    best = min(d for d, _ in reach)
    pick = [x for x in home if x[0] <= best + 1] or [x for x in reach if x[0] == best]
    d0 = min(d for d, _ in pick)
    own = sorted((s for d, s in pick if d == d0), key=lambda s: (sets[s][0] != whole, s))
    return own[:most], whole


def run_tool(build, unit, target, run_cmd, out_json, kinds, timeout, pick=None):
    cmd = [sys.executable, str(TOOL), '--build', build, '--target', target, '--kinds', kinds,
           '--max', '0', '--timeout', str(timeout), '--json', out_json, '-j', '2', unit]
    if run_cmd:
        cmd += ['--run', run_cmd]
    if pick:
        cmd += ['--pick', pick]
    p = subprocess.run(cmd, cwd=ROOT, capture_output=True, text=True)
    return p.returncode, p.stdout[-4000:] + p.stderr[-2000:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('units', nargs='*')
    ap.add_argument('--build', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('--kinds', default='rounding,relational,sql,width,size,sqlpart,helper')
    ap.add_argument('--shard', default='0/1')
    ap.add_argument('--list')
    ap.add_argument('--timeout', type=float, default=240)
    ap.add_argument('--pass2', action='store_true', help='try survivors again against the whole program')
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    out = Path(a.out)
    out.mkdir(parents=True, exist_ok=True)
    units = a.units or Path(a.list).read_text().split()
    i, n = map(int, a.shard.split('/'))
    units = [u for k, u in enumerate(units) if k % n == i]
    sets = ctest_sets(build)
    sources = set_sources()
    dists = {s: distances(files) for s, files in sources.items()}
    for unit in units:
        key = unit.replace('/', '__')
        final = out / (key + '.json')
        if final.exists():
            continue
        own, whole = plan(unit, sets, sources, dists)
        programs = sorted({sets[s][0] for s in own})
        t0 = time.time()
        first = out / (key + '.pass1.json')
        if own:
            parts = []
            for s in own:  # one command per set: its own filter and environment
                prog_s, filt, env = sets[s]
                parts.append(' '.join(['env'] + list(env) + [f'{build}/tests/{prog_s}'] +
                                      ([f"--gtest_filter='{filt}'"] if filt else [])))
            prog = ','.join(programs)
            run_cmd = ' && '.join(parts)
            rc, log = run_tool(build, unit, prog, run_cmd, str(first), a.kinds, a.timeout)
        else:
            prog = whole
            if not (Path(build) / 'tests' / prog).exists():
                (out / (key + '.skip')).write_text(f'no test program {prog}\n')
                continue
            rc, log = run_tool(build, unit, prog, None, str(first), a.kinds, a.timeout)
        if not first.exists():
            (out / (key + '.error')).write_text(f'rc {rc}\n{log}')
            print(f'{unit}: error (rc {rc})', flush=True)
            continue
        r1 = json.loads(first.read_text())
        result = {'unit': unit, 'commit': subprocess.run(['git', 'rev-parse', 'HEAD'], cwd=ROOT,
                  capture_output=True, text=True).stdout.strip(), 'date': time.strftime('%Y-%m-%d'),
                  'pass1': {'program': prog, 'sets': own, 'counts': r1['counts']},
                  'mutants': r1['mutants']}
        surv = [m for m in r1['mutants'] if m['verdict'] == 'survived']
        if a.pass2 and surv and prog != whole and (Path(build) / 'tests' / whole).exists():
            second = out / (key + '.pass2.json')
            pick = out / (key + '.pick.json')
            pick.write_text(json.dumps([{'line': m['line'], 'mutated': m['mutated']} for m in surv],
                                       ensure_ascii=False))
            rc, log = run_tool(build, unit, whole, None, str(second), a.kinds, a.timeout, str(pick))
            if second.exists():
                r2 = json.loads(second.read_text())
                by = {(m['line'], m['original'], m['mutated']): m for m in r2['mutants']}
                for m in result['mutants']:
                    if m['verdict'] == 'survived':
                        m2 = by.get((m['line'], m['original'], m['mutated']))
                        if m2 and m2['verdict'] == 'killed':
                            m['verdict'], m['detail'] = 'killed', 'whole program: ' + (m2['detail'] or '')
                result['pass2'] = {'program': whole, 'tried': len(r2['mutants'])}
        counts = {v: sum(m['verdict'] == v for m in result['mutants']) for v in ('killed', 'survived', 'no build')}
        result['counts'] = counts
        result['seconds'] = round(time.time() - t0)
        final.write_text(json.dumps(result, ensure_ascii=False, indent=1))
        print(f'{unit}: {counts} in {result["seconds"]} s', flush=True)


if __name__ == '__main__':
    main()
