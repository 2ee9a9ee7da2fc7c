#!/usr/bin/env python3
"""Generator of the envelope binding-energy table (binary/lambda_table.h) and of the bin-bound
samples the tests check it with (tests/binary/lambda_bounds.inc).

The table holds, for each metallicity branch and zero-age-mass bin, the fitted range, the pair
beyond it and the caps (lam_cells), and the radius pieces of each cell (lam_pieces). The
tabulated coefficient rows, formulas, fixed pairs and windows are copied as they stand. The
remaining fits (marked supplied) are derived here from those tabulated values alone:

  1. A surface of log10 lambda_b and log10 lambda_g over (branch, mass bin, radius) is made for
     each type class (gap and giant branch, core helium burning, AGB). Every tabulated value
     that a star of the class gets is held fixed: the coefficient rows (floored and capped as
     lamf evaluates them), the formulas, the fixed pairs of the windows, and the pair beyond the
     fitted range where stars of the class reach it. The rest of the surface is the harmonic
     (discrete Laplace) interpolation between them, in mass bin, in log radius and between the
     two branches, so it changes smoothly with zero-age mass and carries the radius shape of the
     tabulated rows into the bins that have none. For the AGB class the radius is scaled by the
     end of each bin's fitted range, which its stars reach everywhere. The envelope-fraction
     rows (not functions of the radius) are not used.
  2. The bins of 35 Msun and above have one fit for every type. Their target is the geometric
     blend of the 18-35 Msun values of the same branch and the low-metallicity row of 75 Msun
     and above: 2/3 and 1/3 for 35-75 Msun, 1/3 and 2/3 for 75 Msun and above at high
     metallicity, half and half for 35-75 Msun at low metallicity. Their surface values serve
     as fixed values of step 1.
  3. Each supplied fit is a polynomial of degree 5 at most: least squares in the relative error
     (QR), with the radii of the stars that use it (TRACK) weighted fully and the others little,
     pinned with heavy weights to the tabulated value wherever a star leaves the fit for one: a
     window bound, the bound of the tabulated piece next to it, and the end of the fitted range
     for the classes whose stars reach it (REACH). Where the polynomial leaves the band between
     the floor and the caps it gets pins just inside, which weigh more each round it still does.
  4. Checks (a failure stops the generator): every supplied fit within floor and caps over its
     radii (35 Msun and above: up to R35END, below the caps and under the floor beyond), every
     join within 10 %. The bin-bound samples give, at radii where both bins hold stars of the
     type, the jump across the bound and the jump allowed there: 2, or the ratio of the
     tabulated values there when larger (the values pinning the fits, interpolated in log
     radius). The samples above that are reported, not hidden.

REACH and TRACK come from single-star tracks of this program at Z = 0.02 and 0.001 (zero-age
masses across each bin, radii of types 2 to 6 along each track).

Python 3 standard library only. Run from anywhere: python3 tools/gen_lambda.py
The build never runs it; a rerun writes the same bytes. Takes about 15 s.
"""

import math
import os
import sys

FLOOR = 0.05
INF = float("inf")
REND = 3500.0  # largest radius of a giant of 35 Msun or more in the tracks (3300 Rsun), rounded up

# Type masks as in lambda.cpp: bits 1 << K.
T23, T4, T5, T56 = (1 << 2) | (1 << 3), 1 << 4, 1 << 5, (1 << 5) | (1 << 6)
T2356, TALL = T23 | T56, T23 | T4 | T56
CLASS_TYPES = {0: T23, 1: T4, 2: T56}
FORMS = ["LF_ORD", "LF_LOG", "LF_ENV", "LF_ENV25", "LF_EXP", "LF_FIXED"]
ORD, LOG, ENV, ENV25, EXP, FIXED = range(6)

# ---------------------------------------------------------------------------------------------
# Cells: fitted range, pair beyond it, caps (lambda_b, lambda_g) per class. Index branch*16+bin,
# branch 0 low (ZZ <= 0.0105), 1 high.
def caps3(b, g):
    return ([b, b, b], [g, g, g])


CELLS = {}
LOWC = [
    (160, 0.05, 0.05, caps3(2, 1.5)), (350, 2.868539, 0.389991, caps3(4, 2)),
    (400, 398.126442, 0.64856, caps3(600, 2)), (410, 91.579093, 1.032432, caps3(600, 2)),
    (320, 7.618019, 1.257919, caps3(10, 3)), (330, 2.390575, 0.772091, caps3(4, 1.5)),
    (360, 1.878174, 0.646353, caps3(2.5, 1)), (400, 1.517662, 0.553169, caps3(2, 1)),
    (440, 1.136394, 0.478963, caps3(1.6, 1)), (500, 1.0683, 0.424706, caps3(1.6, 1)),
    (600, 0.537155, 0.211105, caps3(1.6, 1)), (650, 0.3, 0.160696, caps3(1.6, 1)),
    (750, 0.5, 0.204092, caps3(1.5, 1)), (900, 0.2, 0.107914, caps3(1.5, 1)),
    (INF, 0, 0, caps3(20, 3)), (INF, 0, 0, caps3(4, 2)),
]
HIGHC = [
    (200, 0.05, 0.05, caps3(2.5, 1.5)), (340, 3.58997, 0.514132, caps3(4, 2)),
    (400, 116.935557, 0.848808, ([2.5, 2.5, 500], [1.5, 1.5, 10])),
    (410, 52.980056, 1.109736, ([2.5, 2.5, 1000], [1.5, 1.5, 8])),
    (430, 109.593522, 1.324248, caps3(1000, 8)), (440, 16.279603, 1.352166, caps3(25.5, 5)),
    (420, 5.133959, 1.004036, caps3(9, 3)), (490, 4.342985, 0.934659, ([7, 1, 7], [3, 0.5, 3])),
    (530, 2.441672, 0.70231, caps3(4, 2)), (600, 1.842314, 0.593854, ([1, 3, 3], [0.6, 1.5, 1.5])),
    (850, 0.39247, 0.17666, caps3(1.5, 1)), (1000, 0.4142, 0.189008, caps3(1.5, 1)),
    (1050, 0.2, 0.1, caps3(1.5, 1)), (1200, 0.05, 0.05, caps3(1.5, 1)),
    (INF, 0, 0, caps3(1, 0.5)), (INF, 0, 0, caps3(1, 0.5)),
]
for br, rows in ((0, LOWC), (1, HIGHC)):
    for bn, (rmax, bb, gb, (cb, cg)) in enumerate(rows):
        CELLS[(br, bn)] = dict(Rmax=rmax, bb=bb, gb=gb, capb=cb, capg=cg)

# Smallest radius of a giant (types 2 to 6) of 35 Msun or more in the tracks, rounded down: the
# fits of these bins are made and kept within floor and caps from there to REND.
R35 = {(1, 14): 20.0, (1, 15): 40.0, (0, 14): 15.0}
# They lie within floor and caps up to R35END, past the ends of the 18-35 Msun fitted ranges (1200
# and 900 Rsun); beyond it they stay below the caps and fall under the floor, which lamf then
# gives (the 18-35 Msun pair beyond the range at high metallicity, the 75 Msun row floored).
R35END = 1500.0
# Weight of the radii below 150 Rsun, where these fits fall steeply like the rows beside them.
STEEP35 = 8.0

# Lower bounds of the zero-age-mass bins 1 to 15.
MBIN = [1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 11, 13, 15, 18, 35, 75]

# Classes whose stars reach the end of the fitted range (radius above it in the tracks).
REACH = {(br, bn): {2} for br in (0, 1) for bn in range(14)}
REACH[(1, 13)] = {0, 1, 2}
REACH[(0, 13)] = {1, 2}

# Radii (Rsun) of the stars of each class in the tracks, per (branch, bin): the range in which
# neighbouring bins are compared.
TRACK = {
    (0, 0): [(2, 107), (2, 108), (16, 255)],
    (0, 1): [(2, 76), (11, 76), (20, 466)],
    (0, 2): [(3, 44), (16, 51), (25, 704)],
    (0, 3): [(3, 66), (20, 82), (57, 954)],
    (0, 4): [(4, 93), (24, 119), (89, 1197)],
    (0, 5): [(4, 126), (27, 161), (128, 1331)],
    (0, 6): [(5, 164), (29, 208), (172, 439)],
    (0, 7): [(6, 207), (30, 252), (220, 578)],
    (0, 8): [(6, 252), (31, 295), (263, 705)],
    (0, 9): [(6, 281), (31, 354), (306, 860)],
    (0, 10): [(7, 111), (32, 439), (365, 963)],
    (0, 11): [(8, 32), (32, 524), (451, 966)],
    (0, 12): [(9, 33), (32, 651), (537, 949)],
    (0, 13): [(10, 103), (34, 1418), (664, 1752)],
    (0, 14): [(16, 1507), (106, 3228), (1430, 1767)],
    (0, 15): [(26, 3923), (1284, 5083), (5064, 12240)],
    (1, 0): [(2, 186), (10, 186), (7, 290)],
    (1, 1): [(3, 149), (9, 150), (6, 501)],
    (1, 2): [(4, 57), (12, 57), (25, 714)],
    (1, 3): [(5, 90), (24, 91), (42, 943)],
    (1, 4): [(6, 133), (46, 133), (71, 1151)],
    (1, 5): [(6, 181), (59, 182), (110, 1346)],
    (1, 6): [(7, 234), (57, 235), (20, 1503)],
    (1, 7): [(8, 290), (54, 290), (20, 1532)],
    (1, 8): [(8, 345), (50, 346), (278, 641)],
    (1, 9): [(9, 432), (48, 434), (340, 878)],
    (1, 10): [(10, 553), (48, 555), (442, 1138)],
    (1, 11): [(11, 562), (54, 766), (574, 1406)],
    (1, 12): [(12, 166), (88, 1033), (785, 1481)],
    (1, 13): [(14, 1372), (175, 1934), (1052, 1472)],
    (1, 14): [(25, 2150), (914, 2796), None],
    (1, 15): [(47, 2562), (1177, 3264), None],
}

# ---------------------------------------------------------------------------------------------
# Pieces, searched in this order within a cell (windows first). (branch, bin, types, form,
# window, rlo, rhi, b, g); b = g = None marks a supplied fit.
NEG = -INF
P = []


def piece(br, bn, types, form, win, rlo, rhi, b=None, g=None):
    P.append(dict(br=br, bn=bn, types=types, form=form, win=win, rlo=rlo, rhi=rhi, b=b, g=g,
                  supplied=b is None))


# low branch
piece(0, 0, T23, EXP, 0, 12, 160, [1.8, 80], [1, 45])
piece(0, 0, T2356, ORD, 0, NEG, 160)
piece(0, 0, T4, ORD, 0, NEG, 160)
LOW_WIN4 = {1: (6, 50, 0.8, 0.35), 2: (36, 53, 1, 1), 3: (19, 85, 0.255, 0.115),
            4: (85, 120, 0.4, 0.1), 5: (115, 165, 0.2, 0.1), 6: (150, 210, 0.2, 0.1),
            7: (190, 260, 0.2, 0.1), 8: (180, 300, 0.15, 0.08), 10: (200, 410, 0.08, 0.05),
            11: (250, 490, 0.06, 0.05), 12: (200, 570, 0.1, 0.05), 13: (230, 755, 0.1, 0.05)}
LOW_WIN5 = {10: [(FIXED, 390, 460, [0.08], [0.05])],
            11: [(FIXED, 480, 540, [0.06], [0.05]), (ORD, 540, 650, [-0.88, 0.0018], [-0.43, 0.00091])],
            12: [(FIXED, 560, 650, [0.1], [0.05]), (ORD, 650, 750, [-2.5, 0.004], [-0.93, 0.0015])],
            13: [(FIXED, 725, 850, [0.1], [0.05]), (ORD, 850, 900, [-1.6, 0.002], [-0.8, 0.001])]}
for bn in range(1, 14):
    rmax = CELLS[(0, bn)]["Rmax"]
    if bn == 1:
        piece(0, 1, T23, FIXED, 1, 22, 87, [1.95], [0.85])
    if bn == 9:
        piece(0, 9, T23, EXP, 0, NEG, rmax, [1.75, 35], [0.9, 35])
    else:
        piece(0, bn, T23, ORD, 0, NEG, rmax)
    if bn in LOW_WIN4:
        lo, hi, vb, vg = LOW_WIN4[bn]
        piece(0, bn, T4, FIXED, 1, lo, hi, [vb], [vg])
    piece(0, bn, T4, ORD, 0, NEG, rmax)
    for form, lo, hi, vb, vg in LOW_WIN5.get(bn, []):
        piece(0, bn, T5, form, 1, lo, hi, vb, vg)
    piece(0, bn, T56, LOG if bn in (2, 3) else ORD, 0, NEG, rmax)
piece(0, 14, TALL, ORD, 0, NEG, INF)
piece(0, 15, TALL, ORD, 0, NEG, INF,
      [1.25332, -0.02065, 0.00013107, -3.67006e-7, 4.58792e-10, -2.09069e-13],
      [0.81716, -0.01436, 9.31143e-5, -2.6539e-7, 3.30773e-10, -1.51207e-13])
# high branch
piece(1, 0, T23, ENV, 0, NEG, 2.7, [8.35897, -18.89048, 10.47651, 0.99352],
      [17.58328, -34.84355, 10.70536, 8.49042])
piece(1, 0, T23, ORD, 0, NEG, 200, [2.33, -0.00918], [1.12, -0.00459])
piece(1, 0, T4, ENV, 0, NEG, 200, [46.00978, -298.64993, 727.40936, -607.66797],
      [63.61259, -399.89494, 959.62055, -795.20699])
piece(1, 0, T56, ORD, 0, NEG, 200, [0.1, -0.000357], [0.1, -0.000357])
piece(1, 1, T23, ORD, 0, NEG, 340, [2.05363, -0.00685, -0.000342739, 3.93987e-6, -1.18237e-8],
      [1.07658, -0.01041, -4.90553e-5, 1.13528e-6, -3.91609e-9])
piece(1, 1, T4, FIXED, 1, 8.5, 60, [3], [1.2])
piece(1, 1, T4, ORD, 0, NEG, 340, [34.41826, -6.65259, 0.43823, -0.00953],
      [13.66058, -2.48031, 0.15275, -0.00303])
piece(1, 1, T56, ORD, 0, NEG, 340, [0.88954, 0.0098, -3.1411e-5, 7.66979e-8],
      [0.48271, 0.00584, -6.22051e-5, 2.41531e-7, -3.1872e-10])
piece(1, 2, T23, ORD, 0, NEG, 400)
piece(1, 2, T4, ORD, 0, NEG, 400)
piece(1, 2, T56, LOG, 0, NEG, 400, [-0.04669, 0.00764, -4.32726e-5, 9.31942e-8],
      [0.44889, 0.01102, -6.46629e-5, 5.66857e-9, 7.21818e-10, -1.2201e-12])
for bn in range(3, 10):
    rmax = CELLS[(1, bn)]["Rmax"]
    piece(1, bn, T23, ORD, 0, NEG, rmax)
    piece(1, bn, T4, ORD, 0, NEG, rmax)
    piece(1, bn, T56, LOG if bn in (3, 4) else ORD, 0, NEG, rmax)
piece(1, 10, TALL, ORD, 0, NEG, 350, [1.28593, -0.02209, 0.000179764, -6.21556e-7, 7.59444e-10],
      [0.68544, -0.01394, 0.000120845, -4.29071e-7, 5.29169e-10])
piece(1, 10, TALL, ORD, 0, NEG, 600)
piece(1, 10, TALL, ORD, 0, NEG, 850)
piece(1, 11, T23, FIXED, 1, 190, 600, [0.15], [0.15])
piece(1, 11, T23, ORD, 0, NEG, 1000)
piece(1, 11, T4, ORD, 1, 69, 126, [0.5, -0.000877], [0.18])
piece(1, 11, T4, ORD, 0, NEG, 1000)
piece(1, 11, T56, ORD, 0, NEG, 1000)
piece(1, 12, T23, FIXED, 1, 120, 170, [0.2], [0.2])
piece(1, 12, T23, ORD, 0, NEG, 1050)
piece(1, 12, T4, ORD, 0, NEG, 1050)
piece(1, 12, T56, ORD, 0, NEG, 1050)
piece(1, 13, T23, EXP, 0, NEG, 1200, [1.2, 90], [0.55, 160])
piece(1, 13, T4, ORD, 0, NEG, 1200)
piece(1, 13, T56, ENV25, 0, NEG, 1200, [-260484.85724, 4267590.0, -23301600.0, 42410200.0],
      [-480055.67991, 7874840.0, -43054600.0, 78469900.0])
piece(1, 14, TALL, ORD, 0, NEG, INF)
piece(1, 15, TALL, ORD, 0, NEG, INF)


# ---------------------------------------------------------------------------------------------
# Evaluation as lamf does it (types 2 to 6).
def poly(c, x):
    s, p = c[0], 1.0
    for ci in c[1:]:
        p *= x
        s += ci * p
    return s


def find_piece(br, bn, K, R):
    last = None
    for p in P:
        if p["br"] != br or p["bn"] != bn or not (p["types"] >> K) & 1:
            continue
        if not p["win"]:
            last = p
        inside = (p["rlo"] < R < p["rhi"]) if p["win"] else (p["rlo"] < R <= p["rhi"])
        if inside:
            return p
    return last


def clamp(v, cap):
    return FLOOR if v < FLOOR else (cap if v > cap else v)


def eval_piece(p, br, bn, K, R, raw=False):
    """(lambda_b, lambda_g) of piece p; None for a supplied piece not yet made, or a form that
    does not depend on the radius."""
    if p["b"] is None:
        return None
    cls = 0 if K <= 3 else (1 if K == 4 else 2)
    cell = CELLS[(br, bn)]
    f = p["form"]
    if f in (ENV, ENV25):
        return None
    if f == FIXED:
        return (p["b"][0], p["g"][0])
    if f == EXP:
        lb, lg = p["b"][0] * math.exp(-R / p["b"][1]), p["g"][0] * math.exp(-R / p["g"][1])
    elif f == LOG:
        lb, lg = 10.0 ** poly(p["b"], R), poly(p["g"], R)
    else:
        lb, lg = poly(p["b"], R), poly(p["g"], R)
    if raw:
        return (lb, lg)
    return (clamp(lb, cell["capb"][cls]), clamp(lg, cell["capg"][cls]))


def lam(br, bn, K, R):
    cell = CELLS[(br, bn)]
    if R > cell["Rmax"]:
        return (cell["bb"], cell["gb"])
    return eval_piece(find_piece(br, bn, K, R), br, bn, K, R)


CLASS_K = {0: (2, 3), 1: (4,), 2: (5, 6)}


def data(br, bn, cls, R):
    """The tabulated value a star of the class gets at R, or None (supplied or not informative).
    For the AGB class the type-5 windows count."""
    cell = CELLS[(br, bn)]
    if R > cell["Rmax"]:
        return (cell["bb"], cell["gb"]) if cls in REACH.get((br, bn), set()) else None
    K = CLASS_K[cls][0]
    p = find_piece(br, bn, K, R)
    return eval_piece(p, br, bn, K, R)


# ---------------------------------------------------------------------------------------------
# 35 Msun and above: blend of the 18-35 Msun values and the low-metallicity row of 75 and above.
ROW75 = [p for p in P if p["br"] == 0 and p["bn"] == 15][0]


def data18(br, R):
    """Tabulated 18-35 Msun values at R of the branch, geometric mean over the classes that have
    one there."""
    vals = [data(br, 13, c, R) for c in (0, 1, 2)]
    if br == 0:  # the type-5 windows of the AGB class and the type-4 window
        vals = [lam(0, 13, 5, R) if (725 < R < 900 or R > 900) else None,
                data(0, 13, 1, R) if (230 < R < 755 or R > 900) else None]
    vals = [v for v in vals if v is not None]
    if not vals:
        return None
    return tuple(math.exp(sum(math.log(v[i]) for v in vals) / len(vals)) for i in (0, 1))


def target35(br, bn, R):
    cell = CELLS[(br, bn)]
    w75 = {(1, 14): 1 / 3, (1, 15): 2 / 3, (0, 14): 0.5}[(br, bn)]
    t = eval_piece(ROW75, br, bn, 2, R, raw=True)
    t = (clamp(t[0], cell["capb"][0]), clamp(t[1], cell["capg"][0]))
    d = data18(br, R)
    if d is None:
        return t
    d = (clamp(d[0], cell["capb"][0]), clamp(d[1], cell["capg"][0]))
    return tuple(math.exp(w75 * math.log(t[i]) + (1 - w75) * math.log(d[i])) for i in (0, 1))


# ---------------------------------------------------------------------------------------------
# Harmonic surface per class: nodes (branch, bin, s), s = log10(R / Rtop) on a fixed grid.
SGRID = [round(-2.6 + 0.1 * j, 10) for j in range(32)]  # -2.6 ... 0.5
W_R, W_Z = 1.0, 0.35  # weights of the radius and branch neighbours (a mass bin step is 1)


def rtop(br, bn, cls):
    """Radius scale of the surface's grid: the end of the fitted range for the AGB class, whose
    stars reach it in every bin, so that the tops line up; 1000 Rsun for the other classes."""
    if cls < 2:
        return 1000.0
    r = CELLS[(br, bn)]["Rmax"]
    return r if r < INF else CELLS[(br, 13)]["Rmax"]


def surface(cls, fit35):
    """log10 (lambda_b, lambda_g) at every active node; fit35(br, bn, R) gives the 35+ values."""
    fixed, val, active = {}, {}, set()
    for br in (0, 1):
        for bn in range(16):
            for j, s in enumerate(SGRID):
                R = rtop(br, bn, cls) * 10 ** s
                if bn >= 14:
                    if R > REND:
                        continue
                    d = fit35(br, bn, R)
                else:
                    if R > CELLS[(br, bn)]["Rmax"] and cls not in REACH[(br, bn)]:
                        continue
                    if br == 1 and bn == 0 and cls < 2 and R <= 2.7:
                        d = None
                    else:
                        d = data(br, bn, cls, R)
                    if d is None and br == 1 and bn == 13 and cls == 2:
                        continue  # the 18-35 Msun AGB row sits at its floor or caps: not used
                    if d is None and bn == 0 and br == 1:
                        continue
                node = (br, bn, j)
                active.add(node)
                if d is not None:
                    fixed[node] = (math.log10(d[0]), math.log10(d[1]))
    # start from the mean of the fixed values
    m = [sum(v[i] for v in fixed.values()) / len(fixed) for i in (0, 1)]
    for n in active:
        val[n] = list(fixed[n]) if n in fixed else list(m)
    nbrs = {}
    for n in active:
        br, bn, j = n
        lst = []
        for (d, w) in (((br, bn - 1, j), 1.0), ((br, bn + 1, j), 1.0), ((br, bn, j - 1), W_R),
                       ((br, bn, j + 1), W_R), ((1 - br, bn, j), W_Z)):
            if d in active:
                lst.append((d, w))
        nbrs[n] = lst
    free = sorted(n for n in active if n not in fixed)
    omega = 1.8
    for _ in range(1500):
        for n in free:
            lst = nbrs[n]
            if not lst:
                continue
            wsum = sum(w for _, w in lst)
            for i in (0, 1):
                avg = sum(val[d][i] * w for d, w in lst) / wsum
                val[n][i] += omega * (avg - val[n][i])
    return val


def surf_at(val, br, bn, R, cls):
    """Linear interpolation of the surface in s at radius R of the bin."""
    s = math.log10(max(R, 1e-6) / rtop(br, bn, cls))
    pts = [(SGRID[j], val[(br, bn, j)]) for j in range(len(SGRID)) if (br, bn, j) in val]
    if s <= pts[0][0]:
        return pts[0][1]
    for (s0, v0), (s1, v1) in zip(pts, pts[1:]):
        if s <= s1:
            t = (s - s0) / (s1 - s0)
            return [v0[i] + t * (v1[i] - v0[i]) for i in (0, 1)]
    return pts[-1][1]


# ---------------------------------------------------------------------------------------------
# Weighted least squares of degree <= 5 in u = R / scale.
def solve(A, y):
    n = len(y)
    M = [row[:] + [y[i]] for i, row in enumerate(A)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(M[r][c]))
        M[c], M[piv] = M[piv], M[c]
        for r in range(n):
            if r != c and M[r][c] != 0.0:
                f = M[r][c] / M[c][c]
                for k in range(c, n + 1):
                    M[r][k] -= f * M[c][k]
    return [M[i][n] / M[i][i] for i in range(n)]


def lsq(points, deg, scale):
    """points: (R, y, w); weighted least squares by Householder QR of the rows sqrt(w) u^i,
    u = R / scale; returns the coefficients in R."""
    n = deg + 1
    rows = []
    rhs = []
    for R, v, w in points:
        u = R / scale
        sw = math.sqrt(w)
        rows.append([sw * u ** i for i in range(n)])
        rhs.append(sw * v)
    m = len(rows)
    for k in range(n):
        norm = math.sqrt(sum(rows[i][k] ** 2 for i in range(k, m)))
        if norm == 0.0:
            continue
        alpha = -norm if rows[k][k] > 0 else norm
        vk = [0.0] * m
        vk[k] = rows[k][k] - alpha
        for i in range(k + 1, m):
            vk[i] = rows[i][k]
        vnorm2 = sum(vk[i] ** 2 for i in range(k, m))
        if vnorm2 == 0.0:
            continue
        for j in range(k, n):
            d = sum(vk[i] * rows[i][j] for i in range(k, m)) * 2.0 / vnorm2
            for i in range(k, m):
                rows[i][j] -= d * vk[i]
        d = sum(vk[i] * rhs[i] for i in range(k, m)) * 2.0 / vnorm2
        for i in range(k, m):
            rhs[i] -= d * vk[i]
    a = [0.0] * n
    for k in range(n - 1, -1, -1):
        a[k] = (rhs[k] - sum(rows[k][j] * a[j] for j in range(k + 1, n))) / rows[k][k]
    return [a[i] / scale ** i for i in range(n)] + [0.0] * (6 - n)


def fit_quantity(target, anchors, lo, hi, r0, r1, log_form, where=None, tail=None, steep=1.0, deg=5):
    """Coefficients (of log10 of the value in the logarithmic form) of the fit over r0 < R <= r1:
    relative least squares to target(R), pinned to the anchors (R, value), inside [lo, hi]."""
    tf = (lambda v: math.log10(v)) if log_form else (lambda v: v)
    wt = (lambda v: 1.0) if log_form else (lambda v: 1.0 / (v * v))
    blo, bhi = tf(lo), tf(hi)
    if r0 == 0.0:
        grid = [r1 * 10 ** (-2.5 + 0.0125 * k) for k in range(201)]  # even weight per decade
        check = [r1 * k / 4000 for k in range(4001)] + [r1 * 10 ** (-4 + 0.01 * k) for k in range(400)]
    else:
        grid = [r0 * (r1 / r0) ** (k / 200) for k in range(201)]
        check = [r0 + (r1 - r0) * k / 4000 for k in range(4001)] + grid
    grid = sorted(set(grid))
    pts = []
    for R in grid:
        t = target(R)
        # kept off the floor so that the polynomial's ripple stays above it
        v = tf(min(max(t, lo * 1.5), hi * 0.9))
        # the radii of the stars that use the fit count, the others only a little
        inside = where is None or any(a <= R <= b for a, b in where)
        pts.append((R, v, wt(v) * (1.0 if inside else 0.02) * (steep if R < 150.0 else 1.0)))
    n = len(pts)
    if tail is not None:
        # beyond r1 up to tail: led down to the floor, where lamf holds it; only the caps bind
        for k in range(1, 41):
            R = r1 * (tail / r1) ** (k / 40)
            pts.append((R, tf(lo), 0.5 * wt(lo)))
        check_hi = [r1 * (1e5 / r1) ** (k / 400) for k in range(401)]
    else:
        check_hi = []
    for R, a in anchors:
        a = tf(min(max(a, lo * 1.03), hi * 0.97))  # a join at the floor or a cap: just inside
        pts.append((R, a, 1e5 * n * wt(a)))
    # Band: a point where the fit leaves it gets a pin just inside; pins still crossed weigh
    # twice as much at the next round.
    pins = {}
    c = None
    for _ in range(400):
        c = lsq(pts + [(R, v, w) for R, (v, w) in sorted(pins.items())], deg, r1)
        worst = None
        for R in check:
            v = poly(c, R)
            if v < blo or v > bhi:
                dist = (blo - v) if v < blo else (v - bhi)
                if worst is None or dist > worst[0]:
                    worst = (dist, R, v < blo)
        for R in check_hi:
            v = poly(c, R)
            if v > bhi and (worst is None or v - bhi > worst[0]):
                worst = (v - bhi, R, False)
        if worst is None:
            return c
        for R in list(pins):
            v = poly(c, R)
            if (v < blo or v > bhi) and pins[R][1] < 1e4 * n * wt(pins[R][0]):
                pins[R] = (pins[R][0], pins[R][1] * 2.0)
        _, R, below = worst
        if R not in pins:
            v = tf(lo * 1.1) if below else tf(hi * 0.92)
            pins[R] = (v, 2.0 * n * wt(v))
    return c


# ---------------------------------------------------------------------------------------------
def between_windows(q, R):
    """R is the bound of window q and of another window of the same types beside it: a star
    meets the fit there at that one radius only."""
    for o in P:
        if o is not q and o["win"] and o["br"] == q["br"] and o["bn"] == q["bn"] and \
                o["types"] == q["types"] and R in (o["rlo"], o["rhi"]):
            return o
    return None


def anchors_of(p):
    """Joins of supplied piece p: (R, (b, g), types that pass there, what)."""
    br, bn = p["br"], p["bn"]
    cell = CELLS[(br, bn)]
    out = []
    for q in P:
        if q is p or q["br"] != br or q["bn"] != bn or q["supplied"] or not (q["types"] & p["types"]):
            continue
        if q["win"]:
            for R in (q["rlo"], q["rhi"]):
                K = [k for k in range(2, 7) if (q["types"] >> k) & 1][0]
                v = eval_piece(q, br, bn, K, R)
                if between_windows(q, R) is not None:
                    continue  # the fit holds this one radius alone between two windows
                # a window bound where another window starts: the value of the window beside
                out.append((R, v, q["types"] & p["types"], "window"))
    # a piece searched before p that ends where p starts, or starts inside p's range
    lo = piece_lo(p)
    for q in P:
        if q is p:
            break
        if q["br"] != br or q["bn"] != bn or q["win"] or not (q["types"] & p["types"]) or q["b"] is None:
            continue
        K = [k for k in range(2, 7) if (q["types"] >> k) & 1 and (p["types"] >> k) & 1][0]
        if q["rhi"] == lo and lo > 0:
            v = eval_piece(q, br, bn, K, lo)
            if v is not None:
                out.append((lo, v, q["types"] & p["types"], "piece"))
        if q["rlo"] > lo:
            v = eval_piece(q, br, bn, K, q["rlo"])
            if v is not None:
                out.append((q["rlo"], v, q["types"] & p["types"], "piece"))
    if cell["Rmax"] < INF and p["rhi"] == cell["Rmax"]:
        reach = REACH[(br, bn)]
        for cls in (0, 1, 2):
            if cls in reach and CLASS_TYPES[cls] & p["types"]:
                out.append((cell["Rmax"], (cell["bb"], cell["gb"]), CLASS_TYPES[cls], "top"))
    return out


def piece_lo(p):
    """Start of the radii that use p: the end of the piece before it in the cell."""
    lo = 0.0
    for q in P:
        if q is p:
            break
        if q["br"] == p["br"] and q["bn"] == p["bn"] and not q["win"] and q["types"] & p["types"] \
                and q["rlo"] == NEG and q["rhi"] < p["rhi"]:
            lo = max(lo, q["rhi"])
    return lo


def classes_of(p):
    return [c for c in (0, 1, 2) if CLASS_TYPES[c] & p["types"]]


def make_fits():
    # 35 Msun and above first: their targets come from the tabulated values only
    for p in P:
        if p["supplied"] and p["bn"] >= 14:
            br, bn = p["br"], p["bn"]
            cell = CELLS[(br, bn)]
            cb, cg = cell["capb"][0], cell["capg"][0]
            r0 = R35[(br, bn)]
            where = [t for t in TRACK[(br, bn)] if t is not None]
            p["b"] = fit_quantity(lambda R: target35(br, bn, R)[0], [], FLOOR, cb, r0, R35END, False, where, REND, STEEP35)
            p["g"] = fit_quantity(lambda R: target35(br, bn, R)[1], [], FLOOR, cg, r0, R35END, False, where, REND, STEEP35)
            p["lo_used"] = r0

    def fit35(br, bn, R):
        p = find_piece(br, bn, 2, R)
        return eval_piece(p, br, bn, 2, R)

    surf = {cls: surface(cls, fit35) for cls in (0, 1, 2)}
    for p in P:
        if not p["supplied"] or p["bn"] >= 14:
            continue
        br, bn = p["br"], p["bn"]
        cell = CELLS[(br, bn)]
        cls_list = classes_of(p)
        lo = piece_lo(p)
        hi = p["rhi"]

        def target(R, i, cls_list=cls_list, br=br, bn=bn, lo=lo, hi=hi):
            if R > hi:
                return None
            cl = cls_list
            if br == 0 and bn == 0 and p["types"] == T2356 and R > 12:
                cl = [2]
            # a fit shared by classes follows the classes whose stars have that radius
            there = [c for c in cl if TRACK[(br, bn)][c] and TRACK[(br, bn)][c][0] <= R <= TRACK[(br, bn)][c][1]]
            cl = there or cl
            vs = [surf_at(surf[c], br, bn, R, c)[i] for c in cl]
            return 10 ** (sum(vs) / len(vs))

        anch = anchors_of(p)
        caps_b = min(cell["capb"][c] for c in cls_list)
        caps_g = min(cell["capg"][c] for c in cls_list)
        ab = [(R, v[0]) for R, v, _, _ in anch]
        ag = [(R, v[1]) for R, v, _, _ in anch]
        where = [TRACK[(br, bn)][c] for c in cls_list if TRACK[(br, bn)][c] is not None]
        p["b"] = fit_quantity(lambda R: target(R, 0), ab, FLOOR, caps_b, lo, hi, p["form"] == LOG, where)
        p["g"] = fit_quantity(lambda R: target(R, 1), ag, FLOOR, caps_g, lo, hi, False, where)
        p["lo_used"] = lo


# ---------------------------------------------------------------------------------------------
def fmt(x):
    if x == 0.0:
        return "0"
    r = repr(float(x))
    return r


def emit(path):
    lines = []
    lines.append("// Envelope binding-energy table: fitted range, pair beyond it and caps of each cell, and the")
    lines.append("// radius pieces of each cell (coefficient rows, formulas, fixed pairs, windows). Written by")
    lines.append("// tools/gen_lambda.py from the tabulated rows; the pieces marked supplied are fits derived by")
    lines.append("// that generator from the tabulated values, not published fits. Do not edit by hand.")
    lines.append("#pragma once")
    lines.append("")
    lines.append("#include <limits>")
    lines.append("")
    lines.append("namespace lamtab {")
    lines.append("")
    lines.append("constexpr double INF = std::numeric_limits<double>::infinity();")
    lines.append("")
    lines.append("// Types a piece applies to, as bits 1 << K.")
    lines.append("constexpr int T23 = (1 << 2) | (1 << 3);")
    lines.append("constexpr int T4 = 1 << 4;")
    lines.append("constexpr int T5 = 1 << 5;")
    lines.append("constexpr int T56 = (1 << 5) | (1 << 6);")
    lines.append("constexpr int T2356 = T23 | T56;")
    lines.append("constexpr int TALL = T23 | T4 | T56;")
    lines.append("")
    lines.append("// How a piece is evaluated.")
    lines.append("enum lam_form : int {")
    lines.append("  LF_ORD,    // lambda_b, lambda_g polynomials in R")
    lines.append("  LF_LOG,    // lambda_b = 10^(polynomial in R), lambda_g polynomial in R")
    lines.append("  LF_ENV,    // both 1 / (polynomial in the envelope fraction (M - Mc) / M)")
    lines.append("  LF_ENV25,  // LF_ENV below a zero-age mass of 25 Msun, LF_ORD from 25 Msun on")
    lines.append("  LF_EXP,    // c * exp(-R / s) with (c, s) in the first two coefficients")
    lines.append("  LF_FIXED   // the pair (b[0], g[0]) as it stands: neither floored nor capped")
    lines.append("};")
    lines.append("")
    lines.append("struct lam_cell {")
    lines.append("  double Rmax;     // end of the fitted range (closed); infinite where every radius is fitted")
    lines.append("  double bb, gb;   // lambda_b, lambda_g beyond the fitted range, every type")
    lines.append("  double capb[3];  // caps of lambda_b for types 2-3, 4, 5-6")
    lines.append("  double capg[3];  // caps of lambda_g likewise")
    lines.append("};")
    lines.append("")
    lines.append("// One radius interval of a cell: rlo < R <= rhi, or the open window rlo < R < rhi (win 1).")
    lines.append("struct lam_piece {")
    lines.append("  int cell;      // branch * 16 + bin (branch 1 high metallicity, 0 low)")
    lines.append("  int types;     // bits 1 << K of the types it serves")
    lines.append("  int form;      // lam_form")
    lines.append("  int win;       // 1: open at both ends, searched before the fits it cuts into")
    lines.append("  int supplied;  // 1: a fit derived by the generator; 0: a tabulated row, formula or pair")
    lines.append("  double rlo, rhi;")
    lines.append("  double b[6];  // coefficients c0 to c5 of lambda_b")
    lines.append("  double g[6];  // coefficients c0 to c5 of lambda_g")
    lines.append("};")
    lines.append("")
    lines.append("// Index: branch * 16 + zero-age-mass bin.")
    lines.append("constexpr lam_cell lam_cells[32] = {")
    for br in (0, 1):
        for bn in range(16):
            c = CELLS[(br, bn)]
            rm = "INF" if c["Rmax"] == INF else fmt(c["Rmax"])
            lines.append("    {%s, %s, %s, {%s}, {%s}},  // %s bin %d" % (
                rm, fmt(c["bb"]), fmt(c["gb"]), ", ".join(fmt(x) for x in c["capb"]),
                ", ".join(fmt(x) for x in c["capg"]), "high" if br else "low", bn))
    lines.append("};")
    lines.append("")
    lines.append("// Pieces of each cell, searched in order (windows first); the first that holds the type and")
    lines.append("// the radius is used.")
    lines.append("constexpr lam_piece lam_pieces[] = {")
    names = {T23: "T23", T4: "T4", T5: "T5", T56: "T56", T2356: "T2356", TALL: "TALL"}

    def coeffs(c):
        c = list(c) + [0.0] * (6 - len(c))
        while len(c) > 1 and c[-1] == 0.0:
            c.pop()
        return ", ".join(fmt(x) for x in c)

    for p in P:
        lines.append("    {%d, %s, %s, %d, %d, %s, %s, {%s}, {%s}}," % (
            p["br"] * 16 + p["bn"], names[p["types"]], FORMS[p["form"]], p["win"], 1 if p["supplied"] else 0,
            "-INF" if p["rlo"] == NEG else fmt(p["rlo"]), "INF" if p["rhi"] == INF else fmt(p["rhi"]),
            coeffs(p["b"]), coeffs(p["g"])))
    lines.append("};")
    lines.append("")
    lines.append("constexpr int NPIECES = static_cast<int>(sizeof lam_pieces / sizeof lam_pieces[0]);")
    lines.append("")
    lines.append("}  // namespace lamtab")
    text = "\n".join(lines) + "\n"
    with open(path, "w") as f:
        f.write(text)


# ---------------------------------------------------------------------------------------------
def lam_full(br, bn, K, R):
    cell = CELLS[(br, bn)]
    if R > cell["Rmax"]:
        return (cell["bb"], cell["gb"])
    p = find_piece(br, bn, K, R)
    return eval_piece(p, br, bn, K, R)


def checks():
    bad = []
    # 1. floor and caps
    for p in P:
        if not p["supplied"]:
            continue
        br, bn = p["br"], p["bn"]
        cell = CELLS[(br, bn)]
        hi = p["rhi"] if p["rhi"] < INF else R35END
        lo = p["lo_used"]
        if p["rhi"] == INF:
            for k in range(0, 801):
                R = R35END * (1e6 / R35END) ** (k / 800)
                if poly(p["b"], R) > cell["capb"][0] or poly(p["g"], R) > cell["capg"][0]:
                    bad.append("tail above the cap: %s bin %d R %g" % ("high" if br else "low", bn, R))
                    break
            if poly(p["b"], 1e6) >= FLOOR or poly(p["g"], 1e6) >= FLOOR:
                bad.append("tail not under the floor: %s bin %d" % ("high" if br else "low", bn))
        for cls in classes_of(p):
            for k in range(0, 2001):
                R = lo + (hi - lo) * k / 2000
                vb, vg = poly(p["b"], R), poly(p["g"], R)
                if p["form"] == LOG:
                    vb = 10 ** vb
                if not (FLOOR <= vb <= cell["capb"][cls] and FLOOR <= vg <= cell["capg"][cls]):
                    bad.append("band: %s bin %d types %s R %g: %g %g" % ("high" if br else "low", bn,
                                                                         bin(p["types"]), R, vb, vg))
                    break
    # 2. joins
    worst_join = 0.0
    for p in P:
        if not p["supplied"]:
            continue
        br, bn = p["br"], p["bn"]
        for R, v, types, what in anchors_of(p):
            fb, fg = poly(p["b"], R), poly(p["g"], R)
            if p["form"] == LOG:
                fb = 10 ** fb
            for f, t in ((fb, v[0]), (fg, v[1])):
                r = abs(f / t - 1)
                if r > worst_join:
                    worst_join = r
                if r > 0.1:
                    bad.append("join: %s bin %d %s R %g: fit %g value %g" % (
                        "high" if br else "low", bn, what, R, f, t))
    return bad, worst_join


def reached(br, bn, K, R):
    cls = 0 if K <= 3 else (1 if K == 4 else 2)
    return R <= CELLS[(br, bn)]["Rmax"] or cls in REACH[(br, bn)]


def ref_value(br, bn, K, R):
    """The tabulated value a star of type K gets at R in the bin, or else the tabulated values
    that pin the fit used there (for any type it serves), interpolated in log radius between the two that bracket R (the
    nearest beyond the last); None when the fit has none."""
    cls = 0 if K <= 3 else (1 if K == 4 else 2)
    cell = CELLS[(br, bn)]
    if R > cell["Rmax"]:
        return (cell["bb"], cell["gb"])
    p = find_piece(br, bn, K, R)
    if not p["supplied"]:
        return eval_piece(p, br, bn, K, R)
    # every join of the fit counts: a fit shared by types 5 and 6 is held by the type-5 windows
    pts = sorted((Ra, v) for Ra, v, types, _ in anchors_of(p))
    if not pts:
        return None
    if R <= pts[0][0]:
        return pts[0][1]
    if R >= pts[-1][0]:
        return pts[-1][1]
    for (r0, v0), (r1, v1) in zip(pts, pts[1:]):
        if r0 <= R <= r1:
            t = math.log(R / r0) / math.log(r1 / r0) if r1 > r0 else 0.0
            return tuple(math.exp(math.log(v0[i]) + t * (math.log(v1[i]) - math.log(v0[i]))) for i in (0, 1))
    return pts[-1][1]


def bound_samples(radii):
    """Points (branch, bin, type, R, values in both bins, tabulated values in both bins) at the
    radii given where two neighbouring bins both hold stars of the type (or the pair beyond
    reaches them) and a supplied fit stands on one side; rows in the envelope fraction are not
    functions of the radius and are left out."""
    for br in (0, 1):
        for bn in range(15):
            for K in (2, 3, 4, 5, 6):
                cls = 0 if K <= 3 else (1 if K == 4 else 2)
                for R in radii:
                    if not (reached(br, bn, K, R) and reached(br, bn + 1, K, R)):
                        continue
                    ta, tb = TRACK[(br, bn)][cls], TRACK[(br, bn + 1)][cls]
                    if ta is None or tb is None or not (max(ta[0], tb[0]) <= R <= min(ta[1], tb[1])):
                        continue
                    pa = find_piece(br, bn, K, R) if R <= CELLS[(br, bn)]["Rmax"] else None
                    pb = find_piece(br, bn + 1, K, R) if R <= CELLS[(br, bn + 1)]["Rmax"] else None
                    if not ((pa and pa["supplied"]) or (pb and pb["supplied"])):
                        continue
                    if (pa and pa["form"] in (ENV, ENV25)) or (pb and pb["form"] in (ENV, ENV25)):
                        continue
                    yield (br, bn, K, R, lam_full(br, bn, K, R), lam_full(br, bn + 1, K, R),
                           ref_value(br, bn, K, R), ref_value(br, bn + 1, K, R))


def jump_and_allowed(a, b, ra, rb, i):
    """The jump of quantity i across a bin bound, and the jump allowed there (2, or the
    tabulated values' own ratio when larger)."""
    r = max(a[i] / b[i], b[i] / a[i])
    allowed = 2.0
    if ra is not None and rb is not None:
        allowed = max(2.0, ra[i] / rb[i], rb[i] / ra[i])
    return r, allowed


def neighbour_ratios():
    """Per neighbouring bins and type: the largest ratio at the same radius where one of them is a
    supplied fit, the ratio allowed there (2, or the tabulated values' own ratio) and failures."""
    rows, fails = [], []
    worst = {}
    radii = [10 ** (3.55 * k / 700) for k in range(1, 701)]
    for br, bn, K, R, a, b, ra, rb in bound_samples(radii):
        w = worst.setdefault((br, bn, K), (1.0, 0, 0, 2.0))
        for i in (0, 1):
            r, allowed = jump_and_allowed(a, b, ra, rb, i)
            if r > allowed * 1.0001:
                fails.append("ratio %s bins %d/%d K %d R %.1f %s: %.3f (allowed %.3f)" % (
                    "high" if br else "low", bn, bn + 1, K, R, "bg"[i], r, allowed))
            if r / allowed > w[0] / w[3]:
                w = (r, R, i, allowed)
        worst[(br, bn, K)] = w
    for br in (0, 1):
        for bn in range(15):
            for K in (2, 3, 4, 5, 6):
                rows.append((br, bn, K, worst.get((br, bn, K), (1.0, 0, 0, 2.0))))
    return rows, fails


def emit_bounds(path):
    """Sample points of the bin bounds for the tests: where a supplied fit is on one side, both
    bins hold stars of the type at that radius (or the pair beyond reaches them): the jump, and
    the jump allowed there (2, or the tabulated values' own ratio when larger)."""
    lines = ["// Bin-bound samples of the lambda table, written by tools/gen_lambda.py: branch (1 high",
             "// metallicity), lower bound of the upper bin (Msun), type, radius (Rsun), then for lambda_b and",
             "// for lambda_g the jump across the bound and the jump allowed there.",
             "// Do not edit by hand."]
    n = 0
    radii = [float("%.4g" % (10 ** (3.55 * k / 24))) for k in range(25)]
    for br, bn, K, R, a, b, ra, rb in bound_samples(radii):
        row = []
        for i in (0, 1):
            row += list(jump_and_allowed(a, b, ra, rb, i))
        lines.append("{%d, %s, %d, %s, %.6f, %.6f, %.6f, %.6f}," % (
            (br, fmt(MBIN[bn]), K, fmt(R)) + tuple(row)))
        n += 1
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    return n


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "binary", "lambda_table.h")
    make_fits()
    bad, wj = checks()
    emit(out)
    nb = emit_bounds(os.path.join(here, "..", "tests", "binary", "lambda_bounds.inc"))
    print("%d bin-bound samples written" % nb)
    print("worst join: %.4f" % wj)
    rat, rfails = neighbour_ratios()
    rat.sort(key=lambda r: -r[3][0] / r[3][3])
    print("neighbouring bins on the fine radius grid: %d points above the allowed jump" % len(rfails))
    for br, bn, K, (r, R, i, al) in rat[:12]:
        print("  %s bins %d/%d K %d: %.3f at R %.1f (%s), allowed %.3f" % (
            "high" if br else "low", bn, bn + 1, K, r, R, "bg"[i], al))
    for b in bad:
        print("FAIL", b)
    if bad:
        sys.exit(1)


if __name__ == "__main__":
    main()
