// TEMPORARY stand-in until the main-sequence formulae land; removed with them.
#include "star/zams.h"
double tmsf(double) { return 1.0; }
