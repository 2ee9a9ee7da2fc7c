// The records version: one number for the records a seed and its parameters give. It moves
// whenever a change of the program may change any record, error line or trace line (the golden
// digests of tests/run/golden move with it: the golden test fails when they change and this
// does not). The size record and the completion record keep it, so that a checkpoint or a
// finished run of one release is never taken up by a release that writes other records.
#pragma once

// Version 1 is that of the release before the version was kept: its records name none.
// Version 3: merged-away stars massless, merger neutron stars above Mmaxns black holes, the
// first sub-step of a phase ended at its end.
// Version 4: the first sub-step of a phase, and the step suggested for it, cut at the phase end
// only where it passes the end by more than rounding; a merger's neutron star above Mmaxns
// collapses in the step after the merger; no living star takes a remnant's step.
constexpr int RECORDS_VERSION = 4;
