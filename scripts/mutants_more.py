#!/usr/bin/env python3
"""The shared mutation tool (../shared/tools/mutants.py) with the kinds of mistake it does not
make by itself, and two options for whole-unit sweeps. Everything else is the shared tool's:
run it with the same arguments (see its --help).

Added kinds (name them in --kinds, e.g. --kinds rounding,relational,sql,width,size,sqlpart,helper):
  width    a text that is matched or compared (beside == or !=, a case label, an argument of
           startsWith, contains, indexOf, replace, split, a regular expression ...) gets its first character of the other
           width: half-width ASCII <-> full-width (U+FF01-FF5E, the ideographic space),
           half-width katakana <-> full-width katakana
  size     a count given to left/mid/chop/truncate/... or to the Cp932 byte helpers, or a number
           compared with size()/length()/count()/Cp932Length: n -> n+1 and n -> n-1
  sqlpart  a comparison inside a string piece that holds no SQL keyword, the pieces a statement
           is built from at run time (" >= ", "Price < "): < <-> <=, > <-> >=, = <-> <>
  helper   a rounding done by one of our helpers: RoundCurrencyToYen <-> RoundCurrencyToYenHalfAway,
           RoundHalfAway -> std::llrint, the rounding type given to RoundAmount, RoundTimeToStep
           and RoundPriceFraction shifted to the next type; definitions and declarations are left

The relational kind no longer flips the sign test of an absolute value (x < 0 ? -x : x), whose
two forms are always equal.

Added options:
  --target a,b   several ninja targets (give the test command with --run)
  --pick FILE    try only the mutants FILE lists: a JSON list of {"line": N, "mutated": "..."}
                 (as in a --json report), e.g. the survivors of an earlier run

The shared tool is found in shared/tools/ of a folder above this script (../shared beside
the checkout), or where VESMAR_MUTANTS points.
"""
import importlib.util, json, os, re, sys, unicodedata
from pathlib import Path


def load_shared():
    here = Path(__file__).resolve()
    tried = [os.environ.get('VESMAR_MUTANTS', '')] + [p / 'shared/tools/mutants.py' for p in here.parents]
    for p in tried:
        if p and Path(p).is_file():
            spec = importlib.util.spec_from_file_location('mutants', p)
            mod = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(mod)
            return mod
    sys.exit('mutants_more.py: the shared mutants.py is not found; set VESMAR_MUTANTS')


M = load_shared()

# --- width -----------------------------------------------------------------------------------
MATCH_CALLS = {'startsWith', 'endsWith', 'contains', 'indexOf', 'lastIndexOf', 'replace', 'split', 'remove',
               'count', 'compare', 'section', 'QRegularExpression', 'match', 'find', 'rfind', 'strchr',
               'strstr', 'Pos', 'StringReplace', 'AnsiPos', 'SameText', 'AnsiSameText', 'trimmed'}


def matched(m, a, b):
    """Whether the literal at m[a:b] is compared or matched: beside == or !=, a case label, or
    an argument of a call that searches or compares."""
    ls, le = m.rfind('\n', 0, a) + 1, m.find('\n', b)
    before, after = m[ls:a].rstrip(), m[b:le if le >= 0 else len(m)].lstrip()
    if re.search(r'(==|!=|\bcase)$', before) or re.match(r'(==|!=)', after):
        return True
    depth = 0
    for i in range(len(before) - 1, -1, -1):
        ch = before[i]
        if ch == ')':
            depth += 1
        elif ch == '(':
            if depth == 0:
                name = re.search(r'(\w+)\s*$', before[:i])
                return bool(name) and name.group(1) in MATCH_CALLS
            depth -= 1
    return False


HALF_KANA = {chr(c): unicodedata.normalize('NFKC', chr(c)) for c in range(0xFF66, 0xFF9E)}
FULL_KANA = {v: k for k, v in HALF_KANA.items() if len(v) == 1}


def other_width(ch):
    o = ord(ch)
    if 0x21 <= o <= 0x7E:
        return chr(o + 0xFEE0)
    if 0xFF01 <= o <= 0xFF5E:
        return chr(o - 0xFEE0)
    if ch == ' ':
        return '\u3000'
    if ch == '\u3000':
        return ' '
    return HALF_KANA.get(ch) if ch in HALF_KANA and len(HALF_KANA[ch]) == 1 else FULL_KANA.get(ch)


ESCAPE = re.compile(r'\\(?:x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)', re.S)


def width_mutants(text, m, line_of):
    for x in re.finditer(M.STR + '+', m):
        if not matched(m, x.start(), x.end()):
            continue
        lit = text[x.start():x.end()]
        q = re.match(r'(?:u8|u|U|L)?(["\'])', lit)
        if not q or lit.startswith('R"', q.start()):
            continue
        k = q.end()
        while k < len(lit) - 1:
            if lit[k] == '\\':  # an escape sequence stays whole
                k += len(ESCAPE.match(lit, k).group(0))
                continue
            repl = other_width(lit[k])
            if repl:
                # a one-character literal '0' becomes a string of the other width
                if q.group(1) == "'" and ord(repl) > 0xFF:
                    pre = lit[:q.start()] or 'u'
                    yield x.start(), x.end(), pre + "'" + repl + "'"
                else:
                    yield x.start() + k, x.start() + k + 1, repl
                break
            k += 1


# --- size ------------------------------------------------------------------------------------
SIZE_CALL = re.compile(r'(?:\.|->|\b)(left|right|mid|chop|chopped|truncate|leftJustified|rightJustified|'
                       r'first|last|sliced|substr|LeftStr|RightStr|MidStr|Copy|Cp932\w*)\s*\(')
SIZE_READ = re.compile(r'(?:\.|->)(size|length|count)\(\)|\bCp932Length\w*\(')


def closing(m, i):
    depth = 1
    while i < len(m) and depth:
        depth += {'(': 1, ')': -1}.get(m[i], 0)
        i += 1
    return i


def size_mutants(m):
    seen = set()
    for x in SIZE_CALL.finditer(m):
        end = closing(m, x.end())
        for y in M.INTEGER.finditer(m, x.end(), end):
            seen.add(y.start(1))
            yield y.start(1), y.end(1), y.group(1)
    for x in M.SPACED.finditer(m):
        if x.group(1) not in ('<', '<=', '>', '>=', '==', '!='):
            continue
        ls, le = m.rfind('\n', 0, x.start()) + 1, m.find('\n', x.end())
        line = m[ls:le if le >= 0 else len(m)]
        if not SIZE_READ.search(line):
            continue
        after = M.INTEGER.match(m, x.end() + 1)
        before = re.search(r"(?<![\w.'])(\d+)[uUlL]*$", m[ls:x.start() - 1])
        for y in filter(None, (after, before)):
            pos = y.start(1) if y is after else ls + y.start(1)
            if pos not in seen:
                seen.add(pos)
                yield pos, pos + len(y.group(1)), y.group(1)


# --- sqlpart ---------------------------------------------------------------------------------
PIECE_OP = re.compile(r'(?:(?<=\s)|(?<=^))(<=|>=|<>|<|>|=)(?=\s|$)')
PIECE_SWAP = {'<': '<=', '<=': '<', '>': '>=', '>=': '>', '=': '<>', '<>': '='}


def sqlpart_mutants(text, m):
    for x in re.finditer(M.STR + '+', m):
        lit = text[x.start():x.end()]
        q = re.match(r'(?:u8|u|U|L)?"', lit)
        if not q or M.SQL_WORDS.search(lit) or re.search(r'[^\x00-\x7f]|<\w|\\n', lit):
            continue
        body = lit[q.end():-1]
        for y in PIECE_OP.finditer(body):
            a = x.start() + q.end() + y.start(1)
            yield a, a + len(y.group(1)), PIECE_SWAP[y.group(1)]


# --- helper ----------------------------------------------------------------------------------
HELPER = re.compile(r'(?<![\w.>:])(RoundCurrencyToYenHalfAway|RoundCurrencyToYen|RoundHalfAway|'
                    r'RoundAmount|RoundTimeToStep|RoundPriceFraction)\(')
NAME_SWAP = {'RoundCurrencyToYen': 'RoundCurrencyToYenHalfAway', 'RoundCurrencyToYenHalfAway': 'RoundCurrencyToYen',
             'RoundHalfAway': 'std::llrint'}
TYPE_ARG = {'RoundAmount': 0, 'RoundTimeToStep': 0, 'RoundPriceFraction': 1}  # which argument is the type


def declared(m, start):
    """Whether the name at start is being declared or defined (a type before it, nothing else)."""
    ls = m.rfind('\n', 0, start) + 1
    before = m[ls:start].strip()
    return bool(before) and bool(re.fullmatch(r'(?:static |inline |constexpr )*[\w:<>]+[\s*&]*', before)) \
        and before not in ('return', 'else', 'co_return', 'throw')


def helper_mutants(text, m):
    for x in HELPER.finditer(m):
        name = x.group(1)
        if declared(m, x.start()):
            continue
        if name in NAME_SWAP:
            yield x.start(1), x.end(1), NAME_SWAP[name]
            continue
        end, args, depth, s = closing(m, x.end()), [], 0, x.end()
        for i in range(x.end(), end - 1):
            depth += {'(': 1, ')': -1}.get(m[i], 0)
            if m[i] == ',' and depth == 0:
                args.append((s, i))
                s = i + 1
        args.append((s, end - 1))
        k = TYPE_ARG[name]
        if k < len(args):
            a, b = args[k]
            arg = text[a:b].strip()
            a += len(text[a:b]) - len(text[a:b].lstrip())
            yield a, a + len(arg), f'(({arg}) + 1) % 3'


# --- the candidates, with the added kinds ------------------------------------------------------
ABS = re.compile(r'(\w+)\s*<=?\s*0\s*\?\s*-\s*\(?\1\)?\s*:\s*\1\b')
_candidates = M.candidates


def candidates(text, first, last):
    import bisect
    m = M.mask(text)
    starts = [0] + [k + 1 for k, ch in enumerate(text) if ch == '\n']
    found = []
    absolutes = [(y.start(), y.end()) for y in ABS.finditer(m)]
    for c in _candidates(text, first, last):
        kind, s, e, repl = c
        if kind == 'relational' and any(a <= s < b for a, b in absolutes):
            continue
        found.append(c)

    def add(kind, a, b, repl):
        if first <= bisect.bisect_right(starts, a) <= last:
            found.append((kind, a, b, repl))
    for a, b, repl in width_mutants(text, m, None):
        add('width', a, b, repl)
    for a, b, n in size_mutants(m):
        add('size', a, b, str(int(n) + 1))
        if int(n) > 0:
            add('size', a, b, str(int(n) - 1))
    for a, b, repl in sqlpart_mutants(text, m):
        add('sqlpart', a, b, repl)
    for a, b, repl in helper_mutants(text, m):
        add('helper', a, b, repl)
    return found


M.candidates = candidates

# --- several targets, and --pick -------------------------------------------------------------
_init = M.Sweep.__init__


def init(self, a, *rest):
    _init(self, a, *rest)
    if a.target and ',' in a.target:
        if not a.run:
            M.die('several targets need the test command in --run')
        self.ninja = self.ninja[:-1] + a.target.split(',')


M.Sweep.__init__ = init


def take_pick(argv):
    if '--pick' not in argv:
        return argv, None
    i = argv.index('--pick')
    if i + 1 >= len(argv):
        sys.exit('mutants_more.py: --pick needs a file')
    wanted = {(int(r['line']), r['mutated']) for r in json.loads(Path(argv[i + 1]).read_text())}
    return argv[:i] + argv[i + 2:], wanted


sys.argv, picked = take_pick(sys.argv)
if picked is not None:
    _choose = M.choose
    M.choose = lambda cands, most, seed: [c for c in _choose(cands, 0, seed)
                                          if (c['line'], c['mutated']) in picked]

if __name__ == '__main__':
    sys.exit(M.main())
