// TEMPORARY stand-in for the mode-8 end-of-system writers until the data-file writers land:
// they write nothing and only flush the stream, as the real writers do after their record.
#include "run/output.h"

void out_data2_line(FILE* fp, const sys_rec& S) {
  (void)S;
  if (fp != nullptr) std::fflush(fp);
}

void out_data0_block(FILE* fp, const sys_rec& S, const sys_pair& snA_post, const sys_pair& snB_post) {
  (void)S;
  (void)snA_post;
  (void)snB_post;
  if (fp != nullptr) std::fflush(fp);
}
