#!/usr/bin/env python3
"""The layers of the code folders, checked on every #include "...".

The layer table is the marked table of the top README.md (between the lines
"<!-- layers -->" and "<!-- /layers -->"): one row a folder, its last cell the layer; the
layers rank in the order they first appear, the top row's layer highest. Every code folder of
the build (VESMAR_CODE_FOLDERS of the top CMakeLists.txt) has a row. The check reads
every #include "..." of the .h and .cpp files of the table's folders and fails, naming file
and line, on

  up    an include of a folder of a higher layer, or of a folder outside the table;
  page  an include of a page header (a class derived from QDialog, QMainWindow or the page
        base TFormCustomChild) of another folder of the same layer: a page reaches another
        folder's page through a hook that the shell fills at start;
  loop  an include on a loop between folders: between the top folders, and between the
        subfolders of one folder (the files at a folder's top are a subfolder of their own,
        "."). The cycle is named with one include of each of its steps;
  may   an include of another folder that the "May include:" paragraph of the including
        folder's README.md does not name: each path in backticks there whose first part is a
        folder of the table (`slips/`, `scores/model`, `goods/VesmarItemsDm.h`) is one that
        the folder may include, but for those after "never" or "nothing of" up to the end of
        their clause (";" or "."). A README without that paragraph fails too.

The file of known violations (scripts/layers-known.txt) lists what is still to be mended, one
a line with the reason after a "#":

  up    <file> -> <included header>      # reason
  page  <file> -> <included header>      # reason
  loop  <folder> -> <folder>             # reason (one step of a cycle: an edge between
                                         #  two folders that lie on one loop)

The check accepts what is listed and fails on any violation not listed and on a listed one
that is gone, so the list only shrinks.

  scripts/check-layers.py [--root DIR] [--known FILE] [--counts]

--counts prints the sideways includes, the page includes and the loops with their lists
(for a closing note) and does not check.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CLASS = re.compile(r'^\s*(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{', re.M)
PAGE_ROOTS = ('QDialog', 'QMainWindow', 'TFormCustomChild')
SOURCE_ENDINGS = ('.h', '.hpp', '.cpp', '.c', '.inc')
TABLE_BEGIN = '<!-- layers -->'
TABLE_END = '<!-- /layers -->'


class Failure(Exception):
    pass


def read_layer_table(root):
    """[(folder, layer)] from the marked table of README.md, top row first."""
    path = os.path.join(root, 'README.md')
    try:
        lines = open(path, encoding='utf-8').read().splitlines()
    except OSError as e:
        raise Failure(f'README.md: cannot be read ({e.strerror})')
    try:
        begin = lines.index(TABLE_BEGIN)
        end = lines.index(TABLE_END, begin)
    except ValueError:
        raise Failure(f'README.md: the layer table is not marked ("{TABLE_BEGIN}" ... "{TABLE_END}")')
    rows = []
    for number, line in enumerate(lines[begin + 1:end], begin + 2):
        if not line.startswith('|') or re.match(r'^\|\s*-', line):
            continue
        cells = [c.strip() for c in line.strip().strip('|').split('|')]
        m = re.fullmatch(r'`([\w.-]+)/`', cells[0])
        if not m:
            if cells[0] == 'folder':
                continue
            raise Failure(f'README.md:{number}: a row of the layer table names no folder ("`name/`")')
        if len(cells) < 3 or not cells[-1]:
            raise Failure(f'README.md:{number}: the row of {m.group(1)}/ names no layer')
        rows.append((m.group(1), cells[-1]))
    if not rows:
        raise Failure('README.md: the layer table has no rows')
    return rows


def code_folders(root):
    """The folders that VESMAR_CODE_FOLDERS of the top CMakeLists.txt names (none without one)."""
    try:
        text = open(os.path.join(root, 'CMakeLists.txt'), encoding='utf-8').read()
    except OSError:
        return []
    m = re.search(r'set\(\s*VESMAR_CODE_FOLDERS\s+([^)]*)\)', text)
    return m.group(1).split() if m else []


def source_files(root, folder):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, '/')


def unit_of(path):
    """The subfolder a file belongs to within its top folder ("." for the top's own files)."""
    parts = path.split('/')
    return parts[1] if len(parts) > 2 else '.'


class Tree:
    def __init__(self, root):
        self.root = root
        self.rows = read_layer_table(root)
        self.layer = {}
        ranks = []
        for folder, layer in self.rows:
            if layer not in ranks:
                ranks.append(layer)
            self.layer[folder] = layer
        for folder in code_folders(root):
            if folder not in self.layer:
                raise Failure(f'CMakeLists.txt: the code folder {folder}/ has no row in the layer table of README.md')
        # Higher layers get higher numbers.
        self.rank = {folder: len(ranks) - ranks.index(layer) for folder, layer in self.rows}
        self.includes = []  # (file, line, target), target resolved from the top of the tree
        self.files = []
        for folder, _ in self.rows:
            for path in source_files(root, folder):
                self.files.append(path)
                self._read_includes(path)
        self.pages = self._page_headers()
        self.grants = {folder: self._read_grants(folder) for folder, _ in self.rows
                       if os.path.isdir(os.path.join(root, folder))}

    def _read_grants(self, folder):
        """The paths that the "May include:" paragraph of a folder's README names."""
        path = os.path.join(self.root, folder, 'README.md')
        try:
            lines = open(path, encoding='utf-8').read().splitlines()
        except OSError:
            raise Failure(f'{folder}/README.md: missing (it says what {folder}/ may include)')
        for start, line in enumerate(lines):
            if line.startswith('May include:'):
                break
        else:
            raise Failure(f'{folder}/README.md: has no paragraph "May include: ..."')
        text = []
        for line in lines[start:]:
            if not line.strip():
                break
            text.append(line)
        grants = []
        refused = False  # after "never" or "nothing of", up to the end of the clause
        for m in re.finditer(r'`([^`]+)`|\b(never|nothing of)\b|(;|\.(?=\s|$))', ' '.join(text)):
            if m.group(2):
                refused = True
                continue
            if m.group(3):
                refused = False
                continue
            name = m.group(1).strip()
            if refused:
                continue
            first = name.split('/')[0]
            if '/' not in name or first == folder or first not in self.layer:
                continue
            if name.endswith('/') or os.path.isdir(os.path.join(self.root, name)):
                grants.append(name.rstrip('/') + '/')
            else:
                grants.append(name)
        return grants

    def _read_includes(self, path):
        with open(os.path.join(self.root, path), encoding='utf-8', errors='replace') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(path), name)).replace(os.sep, '/')
                if os.path.isfile(os.path.join(self.root, name)):
                    target = os.path.normpath(name).replace(os.sep, '/')
                elif os.path.isfile(os.path.join(self.root, beside)):
                    target = beside
                else:
                    continue  # a generated header (the build's own folder)
                self.includes.append((path, number, target))

    def _page_headers(self):
        bases, declared = {}, {}
        for path in self.files:
            if not path.endswith(('.h', '.hpp')):
                continue
            text = open(os.path.join(self.root, path), encoding='utf-8', errors='replace').read()
            for m in CLASS.finditer(text):
                names = [re.sub(r'<.*', '', b.split()[-1]).split('::')[-1]
                         for b in m.group(2).split(',') if b.strip()]
                bases[m.group(1)] = names
                declared.setdefault(path, []).append(m.group(1))

        memo = {}

        def is_page(name, seen=()):
            if name in PAGE_ROOTS:
                return True
            if name in memo:
                return memo[name]
            if name in seen or name not in bases:
                return False
            memo[name] = any(is_page(b, seen + (name,)) for b in bases[name])
            return memo[name]

        return {path for path, names in declared.items() if any(is_page(n) for n in names)}

    def top(self, path):
        return path.split('/')[0]


def find_loops(edges):
    """The strongly connected parts of a graph given as {(a, b): [include, ...]} (Tarjan)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, parts = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1:
                parts.append(sorted(part))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return sorted(parts)


def shortest_cycle(edges, a, b, part):
    """A cycle through the step a -> b inside one loop: a -> b, then the shortest way back to a."""
    members = set(part)
    previous = {b: None}
    queue = [b]
    while queue:
        v = queue.pop(0)
        if v == a:
            break
        for (x, y) in sorted(edges):
            if x == v and y in members and y not in previous:
                previous[y] = v
                queue.append(y)
    way = [a]
    v = a
    while v != b:
        v = previous[v]
        way.append(v)
    way.reverse()  # b ... a
    return [a] + way


class Check:
    def __init__(self, tree):
        self.tree = tree
        self.violations = []  # (key, message)
        self.edges = {}       # top-folder steps: (a, b) -> [(file, line, target)]
        self.sub_edges = {}   # per top folder: {(a, b): [...]} between its subfolders
        self.sideways = []
        self.page_includes = []
        self.unnamed = []  # includes that the folder's README does not allow
        t = tree
        for path, number, target in t.includes:
            a, b = t.top(path), t.top(target)
            where = f'{path}:{number}'
            if a == b:
                ua, ub = unit_of(path), unit_of(target)
                if ua != ub:
                    self.sub_edges.setdefault(a, {}).setdefault((f'{a}/{ua}', f'{a}/{ub}'), []).append(
                        (path, number, target))
                continue
            self.edges.setdefault((a, b), []).append((path, number, target))
            if not any(target == g or (g.endswith('/') and target.startswith(g)) for g in t.grants.get(a, ())):
                self.unnamed.append(f'{where}: includes {target}, which the "May include" line of '
                                    f'{a}/README.md does not name')
            if b not in t.rank:
                self.violations.append((f'up {path} -> {target}',
                                        f'{where}: includes {target}, outside the folders of the layer table'))
                continue
            if t.rank[b] > t.rank[a]:
                self.violations.append((f'up {path} -> {target}',
                                        f'{where}: includes {target}: {b}/ ({t.layer[b]}) lies above '
                                        f'{a}/ ({t.layer[a]})'))
            elif t.rank[b] == t.rank[a]:
                self.sideways.append((path, number, target))
                if target in t.pages:
                    self.page_includes.append((path, number, target))
                    self.violations.append((f'page {path} -> {target}',
                                            f'{where}: includes the page {target} of {b}/: reach it '
                                            f'through a hook that the shell fills at start'))
        self.loops = []  # (edges, part)
        for edges in [self.edges] + [self.sub_edges[k] for k in sorted(self.sub_edges)]:
            for part in find_loops(edges):
                self.loops.append((edges, part))
                for (x, y) in sorted(edges):
                    if x in part and y in part:
                        cycle = shortest_cycle(edges, x, y, part)
                        steps = []
                        for s, e in zip(cycle, cycle[1:]):
                            path, number, target = edges[(s, e)][0]
                            steps.append(f'{path}:{number} includes {target}')
                        path, number, target = edges[(x, y)][0]
                        self.violations.append((
                            f'loop {x} -> {y}',
                            f'{path}:{number}: includes {target}, a step of the loop '
                            f'{" -> ".join(cycle)} ({"; ".join(steps)})'))


def read_known(path):
    known = {}
    if not os.path.exists(path):
        return known
    for number, line in enumerate(open(path, encoding='utf-8'), 1):
        text = line.split('#', 1)[0].strip()
        if not text:
            continue
        words = text.split()
        if len(words) != 4 or words[0] not in ('up', 'page', 'loop') or words[2] != '->':
            raise Failure(f'{os.path.basename(path)}:{number}: not "up|page|loop <from> -> <to>  # reason"')
        if '#' not in line or not line.split('#', 1)[1].strip():
            raise Failure(f'{os.path.basename(path)}:{number}: gives no reason after "#"')
        known[f'{words[0]} {words[1]} -> {words[3]}'] = number
    return known


def counts(check):
    t = check.tree
    sideways = check.sideways
    print(f'sideways includes between folders of one layer: {len(sideways)}')
    per = {}
    for path, _, target in sideways:
        key = (t.top(path), t.top(target))
        per[key] = per.get(key, 0) + 1
    for (a, b), n in sorted(per.items(), key=lambda kv: (-kv[1], kv[0])):
        print(f'  {n:4}  {a} -> {b}')
    pages = sorted({i[2] for i in check.page_includes})
    print(f'page includes from another folder: {len(check.page_includes)} includes of {len(pages)} page headers')
    for path, number, target in check.page_includes:
        print(f'  {path}:{number} -> {target}')
    ups = [v for v in check.violations if v[0].startswith('up ')]
    print(f'upward includes: {len(ups)}')
    for _, message in ups:
        print(f'  {message}')
    top_loops = [(e, p) for e, p in check.loops if e is check.edges]
    sub_loops = [(e, p) for e, p in check.loops if e is not check.edges]
    for title, loops in (('top folders', top_loops), ('subfolders', sub_loops)):
        pairs = sorted({tuple(sorted((a, b))) for e, p in loops for (a, b) in e
                        if a in p and b in p and (b, a) in e})
        steps = sum(1 for e, p in loops for (a, b) in e if a in p and b in p)
        print(f'loops between {title}: {len(loops)} tangles, {steps} steps on a loop, '
              f'{len(pairs)} pairs that include each other both ways')
        for e, p in loops:
            print(f'  tangle of {len(p)}: {", ".join(p)}')
            for (a, b) in sorted(e):
                if a in p and b in p:
                    path, number, target = e[(a, b)][0]
                    print(f'    step {a} -> {b}: {len(e[(a, b)])} includes, first {path}:{number} -> {target}')
        for a, b in pairs:
            print(f'    {a} <-> {b}: {len(e_get(loops, a, b))} / {len(e_get(loops, b, a))} includes')


def e_get(loops, a, b):
    for e, _ in loops:
        if (a, b) in e:
            return e[(a, b)]
    return []


def main(argv):
    parser = argparse.ArgumentParser(description='Checks the includes against the layer table of README.md.')
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument('--root', default=os.path.dirname(here), help='the top of the source tree')
    parser.add_argument('--known', help='the file of known violations (default: scripts/layers-known.txt of the root)')
    parser.add_argument('--counts', action='store_true', help='print the counts and lists, do not check')
    args = parser.parse_args(argv)
    known_path = args.known or os.path.join(args.root, 'scripts', 'layers-known.txt')
    try:
        check = Check(Tree(args.root))
        if args.counts:
            counts(check)
            return 0
        known = read_known(known_path)
    except Failure as e:
        print(f'check-layers: {e}', file=sys.stderr)
        return 2
    found = {}
    for key, message in check.violations:
        found.setdefault(key, message)
    new = [found[k] for k in sorted(found) if k not in known] + check.unnamed
    gone = [(known[k], k) for k in known if k not in found]
    for message in new:
        print(message, file=sys.stderr)
    name = os.path.relpath(known_path, args.root)
    for number, key in sorted(gone):
        print(f'{name}:{number}: "{key}" is no longer there: take it off the list', file=sys.stderr)
    if new or gone:
        print(f'check-layers: {len(new)} include(s) against the layer table, {len(gone)} listed one(s) gone',
              file=sys.stderr)
        return 1
    print(f'check-layers: {len(check.tree.includes)} includes of {len(check.tree.files)} files keep the layers'
          f' ({len(known)} known exceptions listed)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
