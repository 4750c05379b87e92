#!/usr/bin/env python3
# Computes the months of the Japanese old calendar as JDOLDCAL lines ("StartDay,Month",
# Month 100 + n for the leap n-th month) from new moons and principal solar terms in Japan
# time (UTC+9), by the rules of the modern old calendar: a month begins on the day of the
# new moon; it takes its number from the principal term it holds (330 deg -> 1, 0 -> 2 ...
# 300 -> 12); in a year of 13 months between two winter-solstice months the first month
# without a principal term is the leap month. It refuses a span those rules leave open
# (as around 2033).
#
#   python3 MakeOldCalendar.py 1989/6/1 2032/12/31 > months.txt
#
# Needs Debian's python3-ephem (not used by the build or the tests). Its output for
# 1989-2010 equals the original table line by line; JuliusOldCalendar.cpp holds the result.
import ephem, math, sys
OFF = 2415020.0
def jdn_jst(d):  # ephem date -> JDN of the JST civil day
    return math.floor(float(d) + OFF + 0.5 + 9.0/24.0)
def sunlon(d):
    s = ephem.Sun(d)
    e = ephem.Ecliptic(ephem.Equatorial(s.g_ra, s.g_dec, epoch=d), epoch=d)
    return math.degrees(float(e.lon)) % 360.0
def term_time(start, target):
    # first instant after start where sun longitude crosses target (deg)
    d = float(start)
    def diff(x):
        return ((sunlon(x) - target + 180.0) % 360.0) - 180.0
    step = 1.0
    while diff(d) >= 0: d += step
    while diff(d) < 0: d += step
    lo, hi = d - step, d
    for _ in range(60):
        mid = (lo + hi) / 2
        if diff(mid) < 0: lo = mid
        else: hi = mid
    return ephem.Date(hi)
start = ephem.Date(sys.argv[1]); end = ephem.Date(sys.argv[2])
# new moons
moons = []
d = ephem.previous_new_moon(start)
while float(d) < float(end) + 400:
    moons.append(jdn_jst(d)); d = ephem.next_new_moon(d + 1)
# principal terms (multiples of 30 deg)
terms = []
d = ephem.Date(float(start) - 400)
L = (math.floor(sunlon(d) / 30.0) + 1) * 30 % 360
while float(d) < float(end) + 400:
    t = term_time(d, L); terms.append((jdn_jst(t), L)); d = ephem.Date(float(t) + 20); L = (L + 30) % 360
months = []
for i in range(len(moons) - 1):
    a, b = moons[i], moons[i + 1]
    zs = [l for (j, l) in terms if a <= j < b]
    months.append([a, zs])
# number months; 13-month spans between winter-solstice months get a leap month
out = []
win = [i for i, m in enumerate(months) if 270 in m[1]]
for k in range(len(win) - 1):
    if months[win[k+1]][0] > jdn_jst(end): break
    i0, i1 = win[k], win[k + 1]
    n = i1 - i0
    leapdone = False
    for i in range(i0, i1):
        zs = months[i][1]
        if len(zs) > 1: raise SystemExit("two principal terms in month %d" % months[i][0])
        if zs:
            num = ((zs[0] // 30) + 1) % 12 + 1
        else:
            if n != 13 or leapdone: raise SystemExit("month without principal term %d in %d-month span" % (months[i][0], n))
            num = 100 + prev; leapdone = True
        prev = num if num < 100 else num - 100
        out.append((months[i][0], num))
for s, m in out:
    print("%d,%d" % (s, m))
