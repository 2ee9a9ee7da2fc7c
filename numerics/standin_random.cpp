// TEMPORARY stand-in until the random stream lands; removed with it.
#include "numerics/random.h"
int idum = 0;
long long iidd = 0;
long long iidd_old = 0;
int idum_run = 0;
float ran_sub(int* seed) { ++iidd; *seed = 1; return 0.5f; }
