#!/usr/bin/env python3
"""Generator of the photospheric-density coefficient table (fits/rhoph_table.h) and of the
model reference values the tests compare it with (tests/fits/rhoph_model.inc).

Two polynomial rows (z12, log g nodes 4.0 and 4.5) come from detailed model atmospheres and are
copied as they stand. Every other row is a least-squares fit to a simple grey photosphere:

  * hydrostatic equilibrium at Rosseland optical depth 2/3 with a constant opacity above it,
    P = 2 g / (3 kappa), at T = Teff;
  * an ideal gas of hydrogen (X = 0.7), helium and metals, with the electron density from the Saha
    equation for hydrogen (13.598 eV) and two groups of metal electron donors (the abundant
    Mg/Si/Fe group and the easily ionised Na/Al/Ca/K group) whose abundances scale with Z;
  * an opacity dominated by H-: bound-free (Saha equilibrium of H-, 0.754 eV) and free-free,
    plus Rayleigh scattering on neutral hydrogen and Thomson scattering on free electrons.

Four numbers of that model are not known well enough from first principles: the scale of the
H- opacity (a Rosseland-mean cross-section), the scale of the scattering floor, and the
effective ionisation potentials of the two donor groups. They are set by a least-squares match
(Nelder-Mead in log rho) of the model to the two given rows inside their windows. Each
remaining node's polynomial in x = log10 Teff (degree 9 at most) is then fitted to the model
by least squares, in exact rational arithmetic, over the windows in which that polynomial is
evaluated: its own block's window and the window of the block below, where it is the upper
partner. On narrow windows a lower degree is kept, because the monomial coefficients of a
degree-9 fit there are too large to survive double-precision evaluation (see fit_row).

The outside-window constants k_n carry no physics: they only keep the density of a star outside
every window within 0.1 % of 1 g cm^-3 (k_n = 2.5e-6 n^2, at most 7.6e-5 in size).

Python 3 standard library only. Run from anywhere: python3 tools/gen_rhoph.py
Takes a few minutes; the build never runs it.
"""

import math
import os
import sys
from fractions import Fraction

# ---------------------------------------------------------------------------------------------
# The fits: metallicity node, lowest and highest log g node, and the block windows, highest
# block first (the order in which the blocks are tried).
FITS = [
    ("z01", "1.3415e-07", 1.0, 5.0,
     "4.5: 3.49-3.89; 4: 3.477-3.89; 3.5: 3.447-3.9; 3: 3.447-3.875; 2.5: 3.447-3.875; "
     "2: 3.447-3.875; 1.5: 3.49-3.778; 1: 3.53-3.72"),
    ("z02", "1.341446e-06", 0.5, 5.5,
     "5: 3.5-3.58; 4.5: 3.447-3.89; 4: 3.43-3.89; 3.5: 3.43-3.9; 3: 3.43-3.875; "
     "2.5: 3.43-3.875; 2: 3.4-3.86; 1.5: 3.46-3.829; 1: 3.477-3.74; 0.5: 3.676-3.72"),
    ("z03", "1.34117e-05", 0.5, 5.5,
     "5: 3.544-3.59; 4.5: 3.518-3.889; 4: 3.518-3.9; 3.5: 3.4-3.9; 3: 3.4-3.875; "
     "2.5: 3.4-3.875; 2: 3.4-3.9; 1.5: 3.4-3.829; 1: 3.4-3.77; 0.5: 3.49-3.74"),
    ("z04", "4.23904e-05", 0.0, 5.5,
     "5: 3.447-3.59; 4.5: 3.431-3.89; 4: 3.431-3.9; 3.5: 3.4-3.875; 3: 3.4-3.875; "
     "2.5: 3.4-3.875; 2: 3.4-3.875; 1.5: 3.4-3.845; 1: 3.4-3.796; 0.5: 3.4-3.74; 0: 3.4-3.53"),
    ("z05", "0.0001338401", 0.0, 5.5,
     "5: 3.4-3.59; 4.5: 3.4-3.89; 4: 3.4-3.89; 3.5: 3.4-3.9; 3: 3.4-3.875; 2.5: 3.4-3.875; "
     "2: 3.4-3.875; 1.5: 3.4-3.845; 1: 3.462-3.778; 0.5: 3.462-3.72; 0: 3.415-3.6"),
    ("z06", "0.000421151", 0.0, 5.5,
     "5: 3.41-3.59; 4.5: 3.4-3.89; 4: 3.4-3.89; 3.5: 3.4-3.9; 3: 3.4-3.875; 2.5: 3.4-3.875; "
     "2: 3.4-3.89; 1.5: 3.45-3.845; 1: 3.45-3.81; 0.5: 3.4-3.74; 0: 3.4-3.72"),
    ("z07", "0.0013113", -0.5, 5.5,
     "5: 3.4-3.59; 4.5: 3.4-3.89; 4: 3.4-3.9; 3.5: 3.4-3.9; 3: 3.4-3.875; 2.5: 3.4-3.875; "
     "2: 3.4-3.875; 1.5: 3.4-3.86; 1: 3.4-3.81; 0.5: 3.4-3.74; 0: 3.4-3.7; -0.5: 3.4-3.53"),
    ("z08", "0.0023094", -0.5, 5.5,
     "5: 3.39-3.59; 4.5: 3.39-3.89; 4: 3.39-3.9; 3.5: 3.39-3.9; 3: 3.39-3.875; "
     "2.5: 3.39-3.875; 2: 3.39-3.875; 1.5: 3.39-3.845; 1: 3.39-3.813; 0.5: 3.39-3.72; "
     "0: 3.39-3.7; -0.5: 3.39-3.53"),
    ("z09", "0.00405", -0.5, 5.5,
     "5: 3.39-3.59; 4.5: 3.39-3.89; 4: 3.39-3.9; 3.5: 3.39-3.9; 3: 3.39-3.875; "
     "2.5: 3.39-3.875; 2: 3.39-3.875; 1.5: 3.39-3.845; 1: 3.39-3.813; 0.5: 3.39-3.72; "
     "0: 3.39-3.72; -0.5: 3.39-3.556"),
    ("z10", "0.0070598", -0.5, 5.5,
     "5: 3.39-3.59; 4.5: 3.39-3.89; 4: 3.39-3.9; 3.5: 3.39-3.9; 3: 3.39-3.875; "
     "2.5: 3.39-3.875; 2: 3.39-3.875; 1.5: 3.39-3.875; 1: 3.39-3.813; 0.5: 3.39-3.76; "
     "0: 3.39-3.7; -0.5: 3.39-3.59"),
    ("z11", "0.0122", -0.5, 5.5,
     "5: 3.39-3.6; 4.5: 3.39-3.9; 4: 3.39-3.9; 3.5: 3.39-3.9; 3: 3.39-3.9; 2.5: 3.39-3.9; "
     "2: 3.39-3.89; 1.5: 3.39-3.86; 1: 3.39-3.83; 0.5: 3.39-3.74; 0: 3.39-3.698; "
     "-0.5: 3.39-3.628"),
    ("z12", "0.020267", -0.5, 5.5,
     "5: 3.38-3.59; 4.5: 3.38-3.89; 4: 3.38-3.9; 3.5: 3.38-3.9; 3: 3.38-3.9; 2.5: 3.38-3.9; "
     "2: 3.38-3.9; 1.5: 3.38-3.875; 1: 3.38-3.83; 0.5: 3.38-3.76; 0: 3.38-3.7; "
     "-0.5: 3.38-3.65"),
    ("z13", "0.0322626", -0.5, 5.5,
     "5: 3.4-3.59; 4.5: 3.4-3.89; 4: 3.4-3.9; 3.5: 3.4-3.9; 3: 3.4-3.9; 2.5: 3.4-3.9; "
     "2: 3.4-3.89; 1.5: 3.4-3.86; 1: 3.4-3.83; 0.5: 3.4-3.78; 0: 3.4-3.7; -0.5: 3.518-3.65"),
    ("z14", "0.048359", -0.5, 5.5,
     "5: 3.4-3.59; 4.5: 3.4-3.889; 4: 3.4-3.9; 3.5: 3.4-3.9; 3: 3.4-3.9; 2.5: 3.4-3.9; "
     "2: 3.4-3.9; 1.5: 3.4-3.86; 1: 3.4-3.83; 0.5: 3.4-3.778; 0: 3.4-3.7; -0.5: 3.518-3.6"),
    ("z15", "0.067218", -0.5, 5.5,
     "5: 3.38-3.59; 4.5: 3.38-3.89; 4: 3.38-3.9; 3.5: 3.38-3.9; 3: 3.38-3.9; 2.5: 3.38-3.9; "
     "2: 3.38-3.89; 1.5: 3.38-3.845; 1: 3.38-3.83; 0.5: 3.38-3.78; 0: 3.38-3.7; "
     "-0.5: 3.38-3.6"),
]

# Metallicity brackets of the interpolation: lower node Z_k and the tabulated width W_k, for
# the pairs (z01, z02) ... (z14, z15). The widths are the rounded differences, used as they are.
ZPAIRS = [
    ("1.3415e-07", "1.207e-06"), ("1.341446e-06", "1.207e-05"), ("1.34117e-05", "2.8979e-05"),
    ("4.23904e-05", "9.145e-05"), ("0.0001338401", "0.000287311"),
    ("0.000421151", "0.000890149"), ("0.0013113", "0.0009981"), ("0.0023094", "0.0017406"),
    ("0.00405", "0.0030098"), ("0.0070598", "0.0051402"), ("0.0122", "0.008067"),
    ("0.020267", "0.0119956"), ("0.0322626", "0.0160964"), ("0.048359", "0.018859"),
]

# The two rows from detailed atmospheres (fit z12), c0 .. c9, kept digit for digit.
GIVEN = {
    ("z12", 4.0): ["-1865804518.13831", "3586791020.39791", "-2833217616.33473",
                   "1119133889.65081", "-179796095.669848", "-26217692.0530368",
                   "18325920.4711049", "-3710233.33206884", "358620.783730947",
                   "-14025.9113879676"],
    ("z12", 4.5): ["-519090551.8163", "972877215.342903", "-747347998.969125",
                   "285563818.313146", "-43258424.2308917", "-7082791.09442964",
                   "4498204.55202969", "-874207.308006581", "81484.9269378181",
                   "-3073.99559686238"],
}

NFIT_POINTS = 80   # sample points of one least-squares fit (midpoints of equal cells)
NREF_POINTS = 7    # model reference points per row written for the tests


def parse_blocks(text):
    blocks = []
    for part in text.split(";"):
        node, win = part.split(":")
        lo, hi = win.strip().split("-")
        blocks.append((float(node), lo.strip(), hi.strip()))
    return blocks


def poly(c, x):
    """c0 + c1 x + ... + c9 x^9 in that order, powers by repeated multiplication."""
    s = c[0]
    p = 1.0
    for k in range(1, 10):
        p *= x
        s += c[k] * p
    return s


# ---------------------------------------------------------------------------------------------
# The grey photosphere.
KB = 1.380649e-16        # erg/K
MH = 1.6735575e-24       # g, hydrogen atom
ME = 9.1093837015e-28    # g
HP = 6.62607015e-27      # erg s
EV = 1.602176634e-12     # erg
SIG_BF = 2.5e-17         # cm^2, H- bound-free cross-section (mean)
ALPHA_FF = 1.5e-26       # cm^4/dyn, H- free-free per H atom per unit electron pressure
SIG_RAY = 5.8e-24        # cm^2, Rayleigh scattering on H at 5000 A
SIG_T = 6.652e-25        # cm^2, Thomson


def bisect_log(f, lo, hi, n=60):
    """Root of an increasing f on [lo, hi] in ln space."""
    for _ in range(n):
        m = 0.5 * (lo + hi)
        if f(m) > 0.0:
            hi = m
        else:
            lo = m
    return 0.5 * (lo + hi)


def model_logrho(logg, x, Z, par):
    """log10 of the density (g cm^-3) at optical depth 2/3 of the grey photosphere."""
    s_hm, s_sc, chi1, chi2 = par
    T = 10.0 ** x
    g = 10.0 ** logg
    X = 0.7                              # hydrogen mass fraction, as in the transfer code
    Y = 1.0 - X - Z
    y_he = Y / (4.0 * X)                 # helium atoms per H nucleus
    zeta = Z / 0.02
    a1 = 1.0e-4 * zeta                   # Mg, Si, Fe donors per H nucleus
    a2 = 7.0e-6 * zeta                   # Na, Al, Ca, K donors per H nucleus
    a_met = (Z / X) / 16.0               # all metal atoms per H nucleus
    kt = KB * T
    lam = (2.0 * math.pi * ME * kt / HP ** 2) ** 1.5
    s1 = 2.0 * lam * math.exp(-chi1 * EV / kt)
    s2 = 2.0 * lam * math.exp(-chi2 * EV / kt)
    s_h = lam * math.exp(-13.598 * EV / kt)
    phi_hm = 0.25 / lam * math.exp(0.754 * EV / kt)   # n(H-) / (n(H) n_e)
    ray = SIG_RAY * (T / 5800.0) ** 4                 # at the Planck peak

    def state(n_h):
        def charge(m):
            ne = math.exp(m)
            return ne - n_h * (a1 * s1 / (s1 + ne) + a2 * s2 / (s2 + ne) + s_h / (s_h + ne))
        ne = math.exp(bisect_log(charge, -60.0, math.log(1.2 * n_h)))
        n_h0 = n_h * (1.0 - s_h / (s_h + ne))
        rho = n_h * MH / X
        kappa = (s_hm * (n_h0 * ne * phi_hm * SIG_BF + n_h0 * ALPHA_FF * ne * kt)
                 + s_sc * n_h0 * ray + ne * SIG_T) / rho
        p_gas = (n_h * (1.0 + y_he + a_met) + ne) * kt
        return rho, kappa, p_gas

    def excess(m):
        _, kappa, p_gas = state(math.exp(m))
        return p_gas - 2.0 * g / (3.0 * kappa)

    m = bisect_log(excess, math.log(1e-3), math.log(1e30))
    return math.log10(state(math.exp(m))[0])


def nelder_mead(f, x0, steps, iters):
    n = len(x0)
    simplex = [list(x0)] + [[x0[j] + (steps[j] if j == i else 0.0) for j in range(n)]
                            for i in range(n)]
    vals = [f(p) for p in simplex]
    for _ in range(iters):
        order = sorted(range(n + 1), key=lambda i: vals[i])
        simplex = [simplex[i] for i in order]
        vals = [vals[i] for i in order]
        c = [sum(simplex[i][j] for i in range(n)) / n for j in range(n)]
        r = [c[j] + (c[j] - simplex[-1][j]) for j in range(n)]
        fr = f(r)
        if fr < vals[0]:
            e = [c[j] + 2.0 * (c[j] - simplex[-1][j]) for j in range(n)]
            fe = f(e)
            simplex[-1], vals[-1] = (e, fe) if fe < fr else (r, fr)
        elif fr < vals[-2]:
            simplex[-1], vals[-1] = r, fr
        else:
            cc = [c[j] + 0.5 * (simplex[-1][j] - c[j]) for j in range(n)]
            fc = f(cc)
            if fc < vals[-1]:
                simplex[-1], vals[-1] = cc, fc
            else:
                for i in range(1, n + 1):
                    simplex[i] = [simplex[0][j] + 0.5 * (simplex[i][j] - simplex[0][j])
                                  for j in range(n)]
                    vals[i] = f(simplex[i])
    best = min(range(n + 1), key=lambda i: vals[i])
    return simplex[best], vals[best]


def normalise():
    """Model parameters that match the two given rows inside their windows."""
    z12 = [f for f in FITS if f[0] == "z12"][0]
    blocks = {b[0]: b for b in parse_blocks(z12[4])}
    pts = []
    for node in (4.0, 4.5):
        c = [float(v) for v in GIVEN[("z12", node)]]
        _, lo, hi = blocks[node]
        lo, hi = float(lo), float(hi)
        for i in range(1, 39):
            x = lo + (hi - lo) * i / 39.0
            pts.append((node, x, poly(c, x)))
    zz = float(z12[1])

    def cost(q):
        par = (10.0 ** q[0], 10.0 ** q[1], q[2], q[3])
        return sum((model_logrho(lg, x, zz, par) - y) ** 2 for lg, x, y in pts) / len(pts)

    q, rms2 = nelder_mead(cost, [-1.0, 0.0, 7.8, 5.8], [0.5, 0.5, 0.5, 0.5], 150)
    return (10.0 ** q[0], 10.0 ** q[1], q[2], q[3]), math.sqrt(rms2)


# ---------------------------------------------------------------------------------------------
# Least squares in exact arithmetic: the monomial basis in x is far too ill-conditioned for
# floating point, and the coefficients must be those of the raw basis.
def lsq_polys(xs, ys):
    """Least-squares polynomials of every degree 0 .. 9 (exact), as lists of Fractions."""
    xs = [Fraction(v) for v in xs]
    ys = [Fraction(v) for v in ys]
    pw = [[Fraction(1)] * len(xs)]
    for k in range(1, 19):
        pw.append([a * b for a, b in zip(pw[-1], xs)])
    s = [sum(col) for col in pw]
    b = [sum(p * y for p, y in zip(pw[i], ys)) for i in range(10)]
    out = []
    for d in range(10):
        n = d + 1
        a = [[s[i + j] for j in range(n)] + [b[i]] for i in range(n)]
        for i in range(n):
            for r in range(n):
                if r != i and a[r][i] != 0:
                    f = a[r][i] / a[i][i]
                    a[r] = [u - f * v for u, v in zip(a[r], a[i])]
        out.append([a[i][n] / a[i][i] for i in range(n)])
    return out


def fit_row(xs, ys):
    """Coefficients c0 .. c9 of the fit and its worst error as the program evaluates it.

    The degree-9 least-squares polynomial has monomial coefficients that grow as the window
    narrows; rounded to doubles and summed in double precision they can lose everything. So
    the least-squares fits of degree 0 to 9 are all rounded and evaluated exactly as the
    program does, and the lowest degree within 5 % of the best such error is kept (the
    coefficients above it are 0). On the wide windows this is degree 9 or 8.
    """
    best = None
    cands = []
    for d, c in enumerate(lsq_polys(xs, ys)):
        cf = [float(v) for v in c] + [0.0] * (9 - d)
        err = max(abs(poly(cf, float(x)) - y) for x, y in zip(xs, ys))
        cands.append((d, cf, err))
        if best is None or err < best:
            best = err
    for d, cf, err in cands:
        if err <= 1.05 * best:
            return cf, d, err
    raise AssertionError("unreachable")


def sample(lo, hi, n):
    """Midpoints of n equal cells of [lo, hi], exact decimals where lo and hi are."""
    lo, hi = Fraction(lo), Fraction(hi)
    return [lo + (hi - lo) * Fraction(2 * i + 1, 2 * n) for i in range(n)]


def build(par):
    rows = []   # per fit: list of node records
    for name, zs, n0, n1, btext in FITS:
        zz = float(zs)
        nnode = int(round((n1 - n0) / 0.5)) + 1
        blocks = {b[0]: (b[1], b[2]) for b in parse_blocks(btext)}
        nodes = [n0 + 0.5 * i for i in range(nnode)]
        assert sorted(blocks) == nodes[:-1], name
        fit_rows = []
        for i, n in enumerate(nodes):
            wins = []
            if n in blocks:
                wins.append(blocks[n])
            if i > 0:
                wins.append(blocks[nodes[i - 1]])
            lo = min((w[0] for w in wins), key=Fraction)
            hi = max((w[1] for w in wins), key=Fraction)
            xs_ref = [float(v) for v in sample(lo, hi, NREF_POINTS)]
            y_ref = [model_logrho(n, x, zz, par) for x in xs_ref]
            if (name, n) in GIVEN:
                coef = GIVEN[(name, n)]
                src = "given"
            else:
                xs = sample(lo, hi, NFIT_POINTS)
                ys = [model_logrho(n, float(x), zz, par) for x in xs]
                c, deg, worst = fit_row(xs, ys)
                coef = [repr(v) for v in c]
                src = "degree %d, fit within %.1e dex" % (deg, worst)
            win = blocks.get(n, ("0", "0"))
            fit_rows.append(dict(node=n, lo=win[0], hi=win[1], coef=coef, k=2.5e-6 * n * n,
                                 xref=xs_ref, yref=y_ref, src=src, flo=lo, fhi=hi))
            print("%s node %4.1f [%s, %s] %s" % (name, n, lo, hi, src), file=sys.stderr,
                  flush=True)
        rows.append((name, zs, n0, nnode, fit_rows))
    return rows


# ---------------------------------------------------------------------------------------------
def write_table(path, rows, par, rms):
    out = []
    w = out.append
    w("// Photospheric-density fits: for each of the 15 metallicity nodes, degree-9 polynomials in")
    w("// x = log10 Teff at log g nodes 0.5 dex apart, the Teff window of each block, the")
    w("// outside-window constants, and the metallicity brackets of the interpolation.")
    w("// GENERATED by tools/gen_rhoph.py (do not edit by hand; run it again to regenerate).")
    w("// Rows z12 log g 4.0 and 4.5 are from detailed model atmospheres; every other row is a")
    w("// fit to a grey H- photosphere normalised to those two rows (H- scale %.6g, scattering"
      % par[0])
    w("// scale %.6g, donor potentials %.6g and %.6g eV; rms %.3f dex over the two rows)."
      % (par[1], par[2], par[3], rms))
    w("#pragma once")
    w("")
    w("inline constexpr int RHOPH_NFIT = 15;")
    w("inline constexpr int RHOPH_NROW = %d;" % sum(r[3] for r in rows))
    w("")
    w("// Metallicity node of each fit z01 .. z15.")
    w("inline constexpr double rhoph_znode[RHOPH_NFIT] = {%s};"
      % ", ".join(r[1] for r in rows))
    w("// First row of each fit in the arrays below, its number of log g nodes, its lowest node.")
    firsts, acc = [], 0
    for r in rows:
        firsts.append(acc)
        acc += r[3]
    w("inline constexpr int rhoph_first[RHOPH_NFIT] = {%s};" % ", ".join(map(str, firsts)))
    w("inline constexpr int rhoph_nnode[RHOPH_NFIT] = {%s};"
      % ", ".join(str(r[3]) for r in rows))
    w("inline constexpr double rhoph_node0[RHOPH_NFIT] = {%s};"
      % ", ".join(repr(r[2]) for r in rows))
    w("")
    w("// Metallicity brackets (z01, z02) .. (z14, z15): lower node Z_k and tabulated width W_k.")
    w("inline constexpr double rhoph_zlow[RHOPH_NFIT - 1] = {%s};"
      % ", ".join(p[0] for p in ZPAIRS))
    w("inline constexpr double rhoph_zwidth[RHOPH_NFIT - 1] = {%s};"
      % ", ".join(p[1] for p in ZPAIRS))
    w("")
    w("// One row per log g node, nodes ascending within a fit: the window lo < x < hi of the")
    w("// block at that node (0, 0 at the highest node, which has no block), the outside-window")
    w("// constant k_n, and the polynomial c0 .. c9.")
    w("struct rhoph_row {")
    w("  double lo, hi, k;")
    w("  double c[10];")
    w("};")
    w("")
    w("inline constexpr rhoph_row rhoph_rows[RHOPH_NROW] = {")
    for name, zs, n0, nnode, fr in rows:
        for rr in fr:
            w("    // %s, log g %.1f (%s)" % (name, rr["node"], rr["src"]))
            w("    {%s, %s, %s," % (rr["lo"], rr["hi"], repr(rr["k"])))
            w("     {%s}}," % ", ".join(rr["coef"]))
    w("};")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def write_ref(path, rows):
    out = []
    w = out.append
    w("// Reference values of the grey H- photosphere from which the density table was fitted:")
    w("// for each table row, the x range the row is used over and log10 rho of the model at")
    w("// %d points of it. GENERATED by tools/gen_rhoph.py with fits/rhoph_table.h." % NREF_POINTS)
    w("#pragma once")
    w("")
    w("struct rhoph_ref {")
    w("  double xlo, xhi;")
    w("  double x[%d], logrho[%d];" % (NREF_POINTS, NREF_POINTS))
    w("};")
    w("")
    w("inline constexpr int RHOPH_NREF = %d;" % NREF_POINTS)
    w("inline constexpr rhoph_ref rhoph_model_ref[%d] = {" % sum(r[3] for r in rows))
    for name, zs, n0, nnode, fr in rows:
        for rr in fr:
            w("    // %s, log g %.1f" % (name, rr["node"]))
            w("    {%s, %s, {%s}," % (rr["flo"], rr["fhi"], ", ".join(repr(v) for v in rr["xref"])))
            w("     {%s}}," % ", ".join(repr(v) for v in rr["yref"]))
    w("};")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    par, rms = normalise()
    print("model parameters %r, rms %.4f dex" % (par, rms), file=sys.stderr, flush=True)
    rows = build(par)
    write_table(os.path.join(root, "fits", "rhoph_table.h"), rows, par, rms)
    write_ref(os.path.join(root, "tests", "fits", "rhoph_model.inc"), rows)


if __name__ == "__main__":
    main()
