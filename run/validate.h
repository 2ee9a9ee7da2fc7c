// Start-up check of the run parameters read from "param.in": values outside the range where
// the physics they feed is defined, or that would make the evolution divide by zero, loop
// forever or index outside its tables, end the run at once.
#pragma once

// Checks every parameter; on the first bad one writes "invalid parameter: <key> = <value>:
// <reason>\n" to the standard error and the log and returns 1; else 0.
int validate_params();
// The same for the mass ranges that "calculateMass" counts (Mmina, Mmaxa, Mminb, Mmaxb as the
// user set them): each must be a finite mass not below 0.
int validate_count_ranges();
