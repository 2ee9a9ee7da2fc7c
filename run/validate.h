// Start-up check of the run parameters read from "param.in": values that would make the
// evolution divide by zero, loop forever or index outside its tables end the run at once.
#pragma once

// Checks every parameter; on the first bad one writes "invalid parameter: <key> = <value>:
// <reason>\n" to the standard error and the log and returns 1; else 0.
int validate_params();
