// Definitions of the process-wide run state.
#include "run/runstate.h"

int runmode = 0;
double tbirth = 0.0;
double tevol = 0.0;

FILE* fp_err = nullptr;
FILE* fp_data0 = nullptr;
FILE* fp_data1 = nullptr;
FILE* fp_data2 = nullptr;

sys_pair snA_pre, snA_post, snB_pre, snB_post;
