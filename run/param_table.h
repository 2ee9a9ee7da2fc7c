// Every key of "param.in", one row each, in the order the reader compares them: the key, its
// variable, its default, its legal values, the words that name it in a refusal and its
// meaning. The globals, their defaults, the reader, the start-up check and the tables of
// docs/parameters.md all come from these rows (included by run/params.h and run/params.cpp with
// the row macros defined there; tests/run/test_params.cpp compares the page with them).
//
// INT_KEY(key, variable, default, values, others, check, reads, group, unit, what, meaning, why)
// INT_REF(key, variable, default text, values, others, check, reads, group, unit, what, meaning,
//   why): a key whose variable is defined elsewhere or shared with another key; it has no default
//   of its own
// DBL_KEY(key, variable, default, lower bound, upper bound, check, reads, group, unit, what,
//   meaning, why)
// group, unit, meaning, why: for docs/parameters.md only, never in a message: the table of the
// page that holds the key (drawing, star, winds, remnants, binary, steps, run), its unit (""
// none), its meaning in a few words, and why the values it refuses are refused (empty: it refuses
// none beyond what every key refuses). A measured figure goes there only with the run that
// measures it.
//
// Values of an integer key: "a to b" ranges, "below a" and single values joined by ", " and
// " or ", each taken with the meaning of its model. others: ONLY, every other value refused; or
// OTHERS(which, meaning, known): the further values which ("any": every other 32-bit value, or
// a list as above) are taken with the meaning the physics gives them (a switch that is on only
// at 1 is off), logged at start as "key value: meaning (known)", all with one meaning of their
// own; OTHERS_AS(which, meaning, known, v) the same where they do what the value v does. Bounds of a double key:
// ABOVE(x), NOT_BELOW(x), AS_NOT_BELOW(x), NO_LOWER below; AT_MOST(x), BELOW(x), AS_AT_MOST(x),
// NO_LIMIT above (the value must be finite unless a bound takes the infinity beyond it).
// The bounds follow the physics each value feeds. A value is refused only where the physics
// gives it no meaning (a negative mass or multiplier, a fraction beyond 0 to 1) or calls it an
// error, or where it breaks a run: records that cannot be (values that are not numbers or are
// infinite, impossible masses, radii, eccentricities or speeds, a flood of error lines, as the
// tests' record checker judges them) or no end in reasonable time. Everything else is taken.
// The bounds are found key by key with the others at their defaults, and together where the
// physics combines keys: the step keys all at their bounds at once, the masses that can be
// drawn with a slope that draws near them, the product of Alfa and golambda (checked in
// run/validate.cpp). A bound that takes the values beyond it (AS_NOT_BELOW, AS_AT_MOST) is one
// where they act exactly as the bound: a threshold no quantity can reach from that side. An
// infinity is taken only by such a threshold, one that values are compared with and never
// computed with: AS_AT_MOST(DBL_MAX) and AS_NOT_BELOW(-DBL_MAX) take it as the largest or the
// lowest number. NO_LOWER: every finite value below.
// check: AT_START (the start-up check, of the keys the run reads), SEED_RULE (the seed's own
// check, exit status 1), WHEN_READ (the reader, exit status 10), WITH_DRAWING (the start-up
// check of the samplers, only where they use the key).
// reads: when a run reads the key (run/paramuse.h): READ_EVOLVE every mode that evolves
// systems, READ_DRAW every mode, READ_SIZE the population run and "calculateMass", READ_COUNT
// "calculateMass" only, READ_NONE never after the reader, READ_SEED the seed; the others read
// it only under the configuration they name (READ_SET0: set 0 of the binaries, READ_LX1: the
// beamed overflow lines, ...).

INT_REF("idum", idum, "clock", "-1000000 to -1", ONLY, SEED_RULE, READ_SEED, "run", "", "the seed",
        "seed of the random stream (taken from the clock when not set)",
        "the seed rule of the generator: other seeds end the run with the seed's error")
INT_KEY("num_tested", num_tested, 1000, "1 to 2147483647",
        OTHERS("below 1", "a run of no systems", "a population run evolves num_tested systems; calculateMass stops after its first pass"),
        AT_START, READ_SIZE, "run", "systems", "the number of systems",
        "number of systems of a population run",
        "")
INT_KEY("BINARY", BINARY, 1, "0 or 1", ONLY, AT_START, READ_DRAW, "drawing", "", "the choice of binaries or single stars",
        "1 draws binaries, 0 pairs of single stars",
        "no other value has a meaning")
INT_KEY("OUTPUT", OUTPUT, 3, "0, 1, 3, 5 to 9, 501, 601 or 901 to 904",
        OTHERS("any", "no records of an output mode", "the modes are 0, 1, 3, 5 to 9, 501, 601 and 901 to 904"),
        AT_START, READ_EVOLVE, "run", "", "the output mode",
        "output mode: which records are written; 0 writes no data files",
        "")
INT_KEY("OUTPUT_WIND", OUTPUT_WIND, 1, "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_EVOLVE, "run", "", "a switch", "1 also writes the wind-fed X-ray records",
        "")
INT_KEY("MERGERS", MERGERS, 0, "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_EVOLVE, "binary", "", "a switch",
        "1 evolves a merger product on and writes a merger record",
        "")
INT_KEY("MERGERS_OUTPUT_num", MERGERS_OUTPUT_num, -1, "0 to 3", ONLY, WHEN_READ, READ_NONE, "run", "", "the output file number",
        "checked when read, not used otherwise",
        "the reader calls other values an error")
INT_KEY("SS", SS, 1, "0 to 6", ONLY, WITH_DRAWING, READ_SETS, "drawing", "", "the set of initial distributions",
        "set of initial distributions; 2 to 5 also switch on a temperature floor",
        "no other set exists")
INT_KEY("BINARY_FRACTION", BINARY_FRACTION, 0, "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_COUNT, "drawing", "", "a switch",
        "1: the single star drawn with each system is below 10 Msun, and drawn only beside a primary below 10 Msun",
        "")
DBL_KEY("ZZ", ZZ, 0.02, NOT_BELOW(0.0001), AT_MOST(0.06), AT_START, READ_DRAW, "star", "", "the metallicity",
        "metallicity Z (the fits are made for 0.0001 to 0.03; far below 0.0001 they give no numbers)",
        "far below 0.0001 the fits give values that are not numbers; from about 0.063 on the zero-age radius fit has poles for stars of 0.65 to 1.4 Msun (radii below 0, and without bound beside them), and the main-sequence luminosity is not a number at some masses")
INT_KEY("REMNANT", remnant_choice, 5, "0 to 8", ONLY, AT_START, READ_EVOLVE, "remnants", "", "the remnant-mass prescription",
        "remnant-mass prescription",
        "no other prescription exists")
DBL_KEY("Sal", Sal, -2.3, NO_LOWER, NO_LIMIT, AT_START, READ_IMF, "drawing", "", "the slope of the mass function",
        "slope of the initial-mass function above 1 Msun (not -1)",
        "-1 has no power-law normalisation; slopes that leave the mass drawing almost no room stall it ([the mass limits](#the-mass-limits))")
DBL_KEY("Mmina", Mmina, 5, NOT_BELOW(0.0799999999), NO_LIMIT, AT_START, READ_IMF, "drawing", "Msun", "the smallest primary mass (Msun)",
        "smallest primary mass (below `Mmaxa`; in `calculateMass` a range to count, [finite and not below 0](#the-mass-limits))",
        "below 0.0799999999, or not below `Mmaxa`, the mass drawing calls every draw an error")
DBL_KEY("Mmaxa", Mmaxa, 150, NOT_BELOW(1.0000000001), AT_MOST(200), AT_START, READ_IMF, "drawing", "Msun", "the largest primary mass (Msun)",
        "largest primary mass (of both stars with `BINARY` 0; in `calculateMass` a range to count, [finite and not below 0](#the-mass-limits))",
        "below 1.0000000001 the mass drawing calls every draw an error; above 200 Msun the fits swell the heaviest stars past every radius a default population reaches")
DBL_KEY("Mminb", Mminb, 3, AS_NOT_BELOW(0), NO_LIMIT, AT_START, READ_COMPANION, "drawing", "Msun", "the smallest secondary mass (Msun)",
        "smallest secondary mass (below `Mmaxa` with `SS` 0, 1, 6; in `calculateMass` a range to count, [finite and not below 0](#the-mass-limits))",
        "not below `Mmaxa` (sets 0, 1, 6) no companion can be drawn")
DBL_KEY("Mmaxb", Mmaxb, 150, NOT_BELOW(0), NO_LIMIT, AT_START, READ_COUNT, "drawing", "Msun", "the largest secondary mass (Msun)",
        "largest secondary mass",
        "a negative mass has no meaning")
DBL_KEY("famin", famin, 2, ABOVE(0), NO_LIMIT, WITH_DRAWING, READ_SET0, "drawing", "sum of the radii", "the separation factor",
        "factor of the smallest separation of set 0",
        "0 and below give the separations no lower end")
DBL_KEY("hub_val", hub_val, 1000, AS_NOT_BELOW(0), AT_MOST(1e6), AT_START, READ_EVOLVE, "run", "Myr", "the evolution time (Myr)",
        "evolution time of every system",
        "above 1e6 Myr the evolution of a system can stall")
INT_KEY("WIND", WIND, 2, "1 or 2",
        OTHERS_AS("any", "the second prescription, as 2", "1 is the first", 2),
        AT_START, READ_EVOLVE, "winds", "", "the wind prescription",
        "wind prescription: 1 the first, any other value the second",
        "")
INT_REF("AtmoRLOF", WindRLOF, "0", "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_EVOLVE, "winds", "", "a switch", "the same switch as `WindRLOF`",
        "")
INT_KEY("WindRLOF", WindRLOF, 0, "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_EVOLVE, "winds", "", "a switch",
        "1 turns on wind Roche-lobe overflow of cool giants (of `AtmoRLOF` and `WindRLOF` the later in the file wins)",
        "")
DBL_KEY("WIND1", WIND1, 1, NOT_BELOW(0), AT_MOST(2000), AT_START, READ_EVOLVE, "winds", "", "the wind multiplier",
        "multiplier of the winds of hydrogen-rich stars",
        "a negative multiplier has no meaning; above 2000 error lines flood the run")
DBL_KEY("WIND2", WIND2, 1, NOT_BELOW(0), AT_MOST(1e8), AT_START, READ_EVOLVE, "winds", "", "the wind multiplier",
        "multiplier of the winds of naked helium stars",
        "a negative multiplier has no meaning; above 1e8 systems stall, and far above it the masses are not numbers")
INT_KEY("kick", kick, 6, "1 to 9",
        OTHERS_AS("any", "no natal kick", "the models are 1 to 9", 4),
        AT_START, READ_EVOLVE, "remnants", "", "the natal-kick model", "natal-kick model (4: no kick)",
        "")
DBL_KEY("Divide", Divide, 0.4, AS_NOT_BELOW(-DBL_MAX), AS_AT_MOST(1), AT_START, READ_KICK_TWO, "remnants", "", "a probability",
        "probability of the `Sigma1` component of the two-component kick models",
        "")
DBL_KEY("Sigma1", Sigma1, 90, NOT_BELOW(-5000), AT_MOST(5000), AT_START, READ_KICK_TWO, "remnants", "km/s", "a kick dispersion (km/s)", "first kick dispersion",
        "beyond 5000 km/s in size the Newtonian kicks and orbits meet speeds near and above that of light")
DBL_KEY("Sigma2", Sigma2, 500, NOT_BELOW(-5000), AT_MOST(5000), AT_START, READ_KICK_TWO, "remnants", "km/s", "a kick dispersion (km/s)", "second kick dispersion",
        "the same as `Sigma1`")
DBL_KEY("Sigma3", Sigma3, 265, ABOVE(-0.001), AT_MOST(5000), AT_START, READ_KICK_MAXWELL, "remnants", "km/s", "a kick dispersion (km/s)",
        "dispersion of the Maxwellian kick models (below 0.001 in size: no kick)",
        "below -0.001 the speed density is negative; above 5000 km/s as `Sigma1`")
INT_KEY("kickback", kickback, 0, "0 or 1",
        OTHERS("any", "no fallback-type override", "the override modes are 0 and 1"),
        AT_START, READ_EVOLVE, "remnants", "", "the fallback-type override mode",
        "fallback-type override mode of the remnant prescriptions",
        "")
DBL_KEY("kickback0", kickback0, 0.6, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_FALLBACK, "remnants", "Msun", "a fallback mass (Msun)",
        "fallback-mass threshold of prescription 0",
        "")
DBL_KEY("kickback1", kickback1, 0.6, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_FALLBACK, "remnants", "Msun", "a fallback mass (Msun)",
        "fallback-mass threshold of the delayed prescriptions",
        "")
DBL_KEY("kickback2", kickback2, 0.6, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_FALLBACK, "remnants", "Msun", "a fallback mass (Msun)",
        "fallback-mass threshold of the rapid prescriptions",
        "")
DBL_KEY("MCh", MCh, 1.44, ABOVE(0), AT_MOST(1e15), AT_START, READ_EVOLVE, "star", "Msun", "the Chandrasekhar mass (Msun)", "Chandrasekhar mass",
        "a mass limit of 0 or below has no meaning; a white dwarf's radius grows as the cube root of `MCh`: above 1e15 white dwarfs outgrow every star")
DBL_KEY("Mmaxns", Mmaxns, 2.5, ABOVE(0), AS_AT_MOST(DBL_MAX), AT_START, READ_EVOLVE, "remnants", "Msun", "the largest neutron-star mass (Msun)",
        "largest neutron-star mass",
        "a mass limit of 0 or below has no meaning")
INT_KEY("BHSPIN", BHSPIN, 4, "0 to 4 or 10",
        OTHERS_AS("below 0", "no natal spin and no spin-up, as 0", "the models are 1 to 4 and 10", 0),
        AT_START, READ_EVOLVE, "remnants", "", "the natal black-hole spin model",
        "natal black-hole spin model (0: no spin)",
        "5 to 9 and above 10 name no model")
DBL_KEY("aspin_init", aspin_init, 0, NOT_BELOW(0), AT_MOST(1), AT_START, READ_SPIN1, "remnants", "", "a black-hole spin",
        "natal black-hole spin of model 1",
        "a spin outside 0 to 1 has no meaning (each spin step writes an error line)")
INT_KEY("XEdd", XEdd, 2, "1 or 2", ONLY, AT_START, READ_EVOLVE, "binary", "", "the Eddington-limit treatment",
        "Eddington-limit treatment of accretors",
        "the accretion calls other values an error")
INT_KEY("MB", MB, 3, "1, 2 or 3", ONLY, AT_START, READ_EVOLVE, "binary", "", "the magnetic-braking law", "magnetic-braking law",
        "the braking calls other values an error")
INT_KEY("CE", CE, 1, "1, 2 or 3",
        OTHERS("any", "in a common envelope only the stripped-giant rule acts: the giants take the types of their cores, masses and separation stay",
               "1 is the energy treatment, 2 and 3 the angular-momentum one"),
        AT_START, READ_EVOLVE, "binary", "", "the common-envelope treatment",
        "common-envelope treatment: 1 energy, 2 and 3 angular momentum; under every value a main-sequence, naked-helium main-sequence or compact donor merges or coalesces ([what each value does](#common-envelopes-ce-and-gamma))",
        "")
DBL_KEY("Gamma", Gamma, 1.5, NOT_BELOW(-1e70), NO_LIMIT, AT_START, READ_CE_GAMMA, "binary", "orbit's specific angular momentum", "a specific angular momentum of lost mass",
        "specific angular momentum of mass lost in a common envelope",
        "below -1e70 an envelope widens the orbit by the square of `Gamma` so far that the kicks after it are not numbers")
DBL_KEY("Alfa", Alfa, 1, ABOVE(0), NO_LIMIT, AT_START, READ_CE_ENERGY, "binary", "", "the common-envelope efficiency", "common-envelope efficiency (its product with `golambda` at least 1e-12)",
        "0 and below leave the envelope no energy to unbind it; a product with `golambda` below 1e-12 makes the orbit's integration underflow at every step (a flood of error lines)")
DBL_KEY("Beta", Beta, 1, NO_LOWER, NO_LIMIT, AT_START, READ_EVOLVE, "binary", "orbit's specific angular momentum", "a specific angular momentum of lost mass",
        "specific angular momentum carried by mass lost in transfer",
        "")
DBL_KEY("Fa", Fa, 0.5, NOT_BELOW(0), AT_MOST(1), AT_START, READ_EVOLVE, "binary", "", "the accreted fraction",
        "accreted fraction for non-degenerate accretors",
        "a fraction outside 0 to 1 has no meaning")
DBL_KEY("Cd", Cd, 6, NOT_BELOW(1), NO_LIMIT, AT_START, READ_CE_ENERGY, "binary", "", "the drag constant",
        "drag constant of the accretion inside a common envelope",
        "below 1 the inspiral divides by 0")
INT_KEY("chlambda", chlambda, 1, "0 to 3", ONLY, AT_START, READ_CE_ENERGY, "binary", "", "the binding-energy choice",
        "choice of the envelope binding-energy parameter: 0 the constant 1, 1 the mean of the two fits, 2 and 3 one of them",
        "the binding energy calls other values an error")
DBL_KEY("golambda", golambda, 1, ABOVE(0), NO_LIMIT, AT_START, READ_CE_ENERGY, "binary", "", "the binding-energy multiplier",
        "multiplier of the binding-energy parameter (its product with `Alfa` at least 1e-12)",
        "0 and below give the envelope no binding energy; a product with `Alfa` below 1e-12 as `Alfa`")
DBL_KEY("DDIcrit1", DDIcrit1, 3, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_EVOLVE, "binary", "", "a critical mass ratio",
        "critical mass ratio for dynamical instability, donor types 0 to 6",
        "")
DBL_KEY("DDIcrit2", DDIcrit2, 1.7, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_EVOLVE, "binary", "", "a critical mass ratio", "the same for donor type 7",
        "")
DBL_KEY("DDIcrit3", DDIcrit3, 3.5, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_EVOLVE, "binary", "", "a critical mass ratio",
        "the same for donor types 8 and 9",
        "")
DBL_KEY("delms", delms, 0.01, NOT_BELOW(0.0001), NO_LIMIT, AT_START, READ_EVOLVE, "steps", "", "a time-step fraction",
        "time-step fraction on the main sequence",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends)")
DBL_KEY("delhg", delhg, 0.01, NOT_BELOW(0.0001), NO_LIMIT, AT_START, READ_EVOLVE, "steps", "", "a time-step fraction",
        "time-step fraction in the Hertzsprung gap",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends)")
DBL_KEY("delrg", delrg, 0.01, NOT_BELOW(0.0001), AT_MOST(1), AT_START, READ_EVOLVE, "steps", "", "a time-step fraction",
        "time-step fraction on the giant branch and of naked helium stars",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends); above 1 a step passes the end of the phase, where its fits give values that are not numbers")
DBL_KEY("delhe", delhe, 0.01, NOT_BELOW(0.0001), NO_LIMIT, AT_START, READ_EVOLVE, "steps", "", "a time-step fraction",
        "time-step fraction in core helium burning",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends)")
DBL_KEY("delag", delag, 0.01, NOT_BELOW(0.0001), AT_MOST(1), AT_START, READ_EVOLVE, "steps", "", "a time-step fraction",
        "time-step fraction on the asymptotic giant branch",
        "as `delrg`")
DBL_KEY("maxdM", maxdM, 0.01, NOT_BELOW(0.0001), AT_MOST(0.9), AT_START, READ_EVOLVE, "steps", "", "a mass-loss fraction",
        "largest fraction of the mass lost by wind in one sub-step",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends); above 0.9, with the other step keys at their bounds, a sub-step may take nearly a star's whole mass (values that are not numbers), and at 1 all of it")
DBL_KEY("maxdR", maxdR, 0.01, NOT_BELOW(0.0001), AT_MOST(1), AT_START, READ_EVOLVE, "steps", "", "a relative radius change",
        "largest relative radius change in one sub-step",
        "below 0.0001 the sub-steps multiply until a run no longer ends in reasonable time (at 0 it never ends); above 1 the limit no longer keeps a sub-step's radius above 0")
INT_KEY("QS_flag", QS_flag, 0, "0 or 1",
        OTHERS_AS("any", "off, as 0", "the switch is on only at 1", 0),
        AT_START, READ_EVOLVE, "remnants", "", "a switch",
        "1 turns neutron stars above `QS_Mmaxns` into quark stars",
        "")
DBL_KEY("QS_Mmaxns", QS_Mmaxns, 1.5, ABOVE(0), AS_AT_MOST(DBL_MAX), AT_START, READ_QS, "remnants", "Msun", "a neutron-star mass (Msun)",
        "neutron-star mass above which the quark-star conversion happens",
        "a mass limit of 0 or below has no meaning")
DBL_KEY("Lxcrit1", Lxcrit1, 1e38, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_LX1, "run", "erg/s", "a luminosity threshold (erg/s)",
        "apparent X-ray luminosity threshold of the overflow-fed records",
        "")
DBL_KEY("Lxcrit2", Lxcrit2, 1e38, AS_NOT_BELOW(0), AS_AT_MOST(DBL_MAX), AT_START, READ_LX2, "run", "erg/s", "a luminosity threshold (erg/s)",
        "the same for the wind-fed records",
        "")
DBL_KEY("f_ill", f_ill, 1, NOT_BELOW(0), NO_LIMIT, AT_START, READ_EVOLVE, "binary", "", "the irradiation factor",
        "irradiation factor of the mass-transfer rate onto neutron stars and black holes",
        "a negative factor (a negative transfer rate) has no meaning")
