#!/usr/bin/env python3
"""Reads the records of a finished binpop run with the standard library alone.

    python3 scripts/read_records.py RUN_DIRECTORY [OUTPUT]

OUTPUT is the output mode the run used: 3 (the default) or 8. For mode 3 it reads the
double-compact-object blocks of "data0.dat"; for mode 8 the disrupted-system blocks of
"data0.dat", the black-hole lines of "data1.dat" and the ended-system lines of "data2.dat".
Every record becomes a dict whose keys are the column names of docs/records.md;
the script prints how many records of each kind it read and a few of their fields, and fails
(status 1) on any line that does not have the columns of its record.

The functions are meant to be copied: read_dco_blocks(path), read_disrupted_blocks(path),
read_bh_lines(path), read_ended_lines(path), run_seed(log_path).
"""
import sys

# Columns of each record line, in order: (name, type). A line whose last column is "hist"
# ends with the history text, which holds blanks of its own and may be empty.
SYSTEM = [("t", float), ("K_A", int), ("K_B", int), ("M_A", float), ("M_B", float), ("a", float),
          ("e", float), ("trem_A", float), ("trem_B", float), ("binary", int)]
INITIAL = [("a0", float), ("e0", float), ("Mzams_A", float), ("Mzams_B", float), ("idum", int),
           ("iidd", int)]
KINEMATICS = [("dt_sn", float), ("t_gw", float), ("vsys_sn_x", float), ("vsys_sn_y", float),
              ("vsys_sn_z", float), ("vsys_x", float), ("vsys_y", float), ("vsys_z", float)]
SN_BEFORE = [("M_A", float), ("M_B", float), ("K_A", int), ("K_B", int), ("a", float),
             ("e", float)]
DCO_SN = SN_BEFORE + [("t_sn", float), ("M_rem", float), ("Mce", float), ("nsform", int)]
SPINS = [("aspin_A", float), ("aspin_B", float), ("aspin0_A", float), ("aspin0_B", float),
         ("inc0", float), ("inc_snA", float), ("inc_snB", float), ("Mco_A", float),
         ("Mco_B", float)]
HELIUM = [(f"{n}_{s}", float) for s in "AB" for n in ("tHe", "aHe", "eHe", "MHe", "M2He")]
ORBITS = ([(f"{n}_{p}", float) for p in ("snA_pre", "snA_post", "snB_pre", "snB_post")
           for n in ("a", "e", "inc", "node", "argp", "tperi")]
          + [(f"ldir_{c}_{p}", float) for p in ("snA_pre", "snA_post", "snB_post") for c in "xyz"])
PHASE_TIMES = [(f"tph{i}_{s}", float) for s in "AB" for i in range(8)]
HISTORY = [("hist_count", int), ("hist", str)]
DCO_BLOCK = [("system", SYSTEM), ("initial", INITIAL), ("kinematics", KINEMATICS),
             ("sn_A", DCO_SN), ("sn_B", DCO_SN), ("spins", SPINS), ("helium", HELIUM),
             ("orbits", ORBITS), ("phase_times", PHASE_TIMES), ("history", HISTORY)]

DISRUPTED = [("K_A", int), ("K_B", int), ("M_A", float), ("M_B", float), ("trem_A", float),
             ("trem_B", float), ("aspin_A", float), ("aspin_B", float), ("Mzams_A", float),
             ("Mzams_B", float), ("a0", float), ("e0", float), ("idum", int), ("iidd", int)]
DISRUPTED_SN = SN_BEFORE + [("t_sn", float), ("M_rem", float), ("Mce", float),
                            ("binary_after", int), ("nsform", int)]
VECTOR = [("x", float), ("y", float), ("z", float)]
DISRUPTED_BLOCK = [("system", DISRUPTED), ("sn_A", DISRUPTED_SN), ("sn_B", DISRUPTED_SN),
                   ("vel_A", VECTOR), ("vel_B", VECTOR), ("vsys1", VECTOR), ("vex", VECTOR),
                   ("history", [("hist", str)])]

BH_LINE = [("t", float), ("dt", float), ("M_A", float), ("M_B", float), ("K_A", int),
           ("K_B", int), ("a", float), ("e", float), ("R_A", float), ("R_B", float),
           ("L_A", float), ("L_B", float), ("aspin_A", float), ("aspin_B", float), ("mt", int),
           ("mttype", int), ("Lx_rlof", float), ("Lx_wind", float), ("vsys_x", float),
           ("vsys_y", float), ("vsys_z", float), ("Mzams_A", float), ("Mzams_B", float),
           ("a0", float), ("e0", float), ("idum", int), ("iidd", int), ("hist", str)]
ENDED_LINE = [("t", float), ("age_A", float), ("age_B", float), ("K_A", int), ("K_B", int),
              ("M_A", float), ("M_B", float), ("a", float), ("e", float), ("Mzams_A", float),
              ("Mzams_B", float), ("a0", float), ("e0", float), ("iidd", int), ("idum", int),
              ("vsys_x", float), ("vsys_y", float), ("vsys_z", float), ("R_A", float),
              ("R_B", float), ("trem_A", float), ("trem_B", float), ("hist", str)]


class RecordError(Exception):
    pass


def parse_line(line, columns, where):
    """One record line as a dict of its columns; the history text keeps its blanks."""
    text = line.rstrip("\n")
    if columns[-1][1] is str:
        fixed = len(columns) - 1
        parts = text.split(None, fixed)
        if len(parts) == fixed:  # an empty history text
            parts.append("")
        if len(parts) != fixed + 1:
            raise RecordError(f"{where}: {len(parts)} columns, want {fixed} and the history")
    else:
        parts = text.split()
        if len(parts) != len(columns):
            raise RecordError(f"{where}: {len(parts)} columns, want {len(columns)}")
    record = {}
    for (name, kind), value in zip(columns, parts):
        try:
            record[name] = kind(value)
        except ValueError:
            raise RecordError(f"{where}: column {name} is {value!r}, not {kind.__name__}")
    return record


def read_lines(path):
    with open(path, encoding="ascii") as f:
        return f.readlines()


def read_fixed_blocks(path, layout):
    """Blocks of len(layout) lines and one empty line. Count lines: a history line can itself
    be empty, so splitting at empty lines would cut some blocks in two."""
    lines = read_lines(path)
    size = len(layout) + 1
    if len(lines) % size != 0:
        raise RecordError(f"{path}: {len(lines)} lines is not a whole number of {size}-line blocks")
    blocks = []
    for start in range(0, len(lines), size):
        if lines[start + size - 1] != "\n":
            raise RecordError(f"{path}:{start + size}: the block does not end with an empty line")
        block = {}
        for k, (part, columns) in enumerate(layout):
            block[part] = parse_line(lines[start + k], columns, f"{path}:{start + k + 1}")
        blocks.append(block)
    return blocks


def read_dco_blocks(path):
    """Double-compact-object blocks (OUTPUT 3, "data0.dat")."""
    return read_fixed_blocks(path, DCO_BLOCK)


def read_disrupted_blocks(path):
    """Blocks of systems no longer bound at their end (OUTPUT 8, "data0.dat")."""
    return read_fixed_blocks(path, DISRUPTED_BLOCK)


def read_bh_lines(path):
    """Per-step lines of bound systems with a black hole (OUTPUT 8, "data1.dat")."""
    return [parse_line(l, BH_LINE, f"{path}:{i + 1}") for i, l in enumerate(read_lines(path))]


def read_ended_lines(path):
    """Lines of systems that coalesced or merged before the end time (OUTPUT 8, "data2.dat")."""
    return [parse_line(l, ENDED_LINE, f"{path}:{i + 1}") for i, l in enumerate(read_lines(path))]


def run_seed(log_path):
    """The seed of the run: the last "idum: N; num_tested: M" line of "log.txt"."""
    seed = None
    for line in read_lines(log_path):
        words = line.split()
        if len(words) >= 6 and words[2] == "idum:" and words[4] == "num_tested:":
            seed = int(words[3].rstrip(";"))
    if seed is None:
        raise RecordError(f"{log_path}: no \"idum: ...; num_tested: ...\" line")
    return seed


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] not in ("3", "8")):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    run = argv[1]
    mode = argv[2] if len(argv) == 3 else "3"
    seed = run_seed(f"{run}/log.txt")
    ids = []  # every record's (idum, iidd): the pair that replays the system
    if mode == "3":
        blocks = read_dco_blocks(f"{run}/data0.dat")
        print(f"data0.dat: {len(blocks)} double-compact-object blocks")
        for b in blocks:
            s, h = b["system"], b["history"]
            # Every counted history entry ends with one blank (unless the text filled its 127
            # characters, which these runs never reach).
            if h["hist"].count(" ") != h["hist_count"]:
                raise RecordError(f"history {h['hist']!r} does not hold {h['hist_count']} entries")
            ids.append((b["initial"]["idum"], b["initial"]["iidd"]))
            print(f"  K {s['K_A']} {s['K_B']}  M {s['M_A']:.2f} {s['M_B']:.2f} Msun  "
                  f"a {s['a']:.4g} Rsun  e {s['e']:.3f}  t_gw {b['kinematics']['t_gw']:.3g} Myr  "
                  f"system {ids[-1][0]} {ids[-1][1]}  {h['hist']}")
    else:
        blocks = read_disrupted_blocks(f"{run}/data0.dat")
        bh = read_bh_lines(f"{run}/data1.dat")
        ended = read_ended_lines(f"{run}/data2.dat")
        print(f"data0.dat: {len(blocks)} disrupted-system blocks")
        print(f"data1.dat: {len(bh)} black-hole lines of {len({(r['idum'], r['iidd']) for r in bh})} systems")
        print(f"data2.dat: {len(ended)} ended-system lines")
        ids += [(b["system"]["idum"], b["system"]["iidd"]) for b in blocks]
        ids += [(r["idum"], r["iidd"]) for r in bh + ended]
        for r in ended[:3]:
            print(f"  K {r['K_A']} {r['K_B']}  M {r['M_A']:.2f} {r['M_B']:.2f} Msun  t {r['t']:.2f} Myr  "
                  f"system {r['idum']} {r['iidd']}  {r['hist']}")
    wrong = [i for i in ids if i[0] != seed]
    if wrong:
        raise RecordError(f"{len(wrong)} records carry a seed other than the run's {seed}, such as {wrong[0][0]}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except (RecordError, OSError) as err:
        print(f"read_records.py: {err}", file=sys.stderr)
        sys.exit(1)
