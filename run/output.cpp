// The science records of the data files: printf lines and blocks built from the system states
// the loop and main hand in, the supernova snapshot pairs and the run's identifier (idum_run,
// iidd_old). Reads OUTPUT and the streams fp_data0..2; a null stream gets nothing.
#include "run/output.h"
#include "run/output_detail.h"

#include <cmath>
#include <cstring>

#include "binary/orbit.h"
#include "binary/kickgeom.h"
#include "numerics/random.h"
#include "run/params.h"
#include "run/runstate.h"
#include "star/teff.h"

namespace {

// The history text of S, always terminated within its field (a text left without its null
// would otherwise be read past the record).
const char* hist_text(const sys_rec& S, char (&buf)[HIST_LEN]) {
  if (std::memchr(S.hist, '\0', HIST_LEN) != nullptr) return S.hist;
  std::memcpy(buf, S.hist, HIST_LEN - 1);
  buf[HIST_LEN - 1] = '\0';
  return buf;
}

// Speed in km/s from a velocity vector in Rsun/day.
double speed_kms(const star_rec& s) { return vel_abs(s) / 0.12414; }

// The shared format of the black-hole formation and stripped-black-hole lines.
void bh_form_fields(FILE* fp, double f1, double f2, const star_rec& now, const star_rec& prev) {
  std::fprintf(fp, "%8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %5d %.2f %.2f\n", f1, f2, now.M, prev.M, prev.McHe,
               prev.Mco, prev.K, now.fb, speed_kms(now));
}

// One star's line of a disrupted system: the system at the start of the explosion's step
// (previous), the time and the remnant's mass (current), the envelope mass accreted, whether the
// binary survived and the neutron-star channel.
void disrupted_sn_line(FILE* fp, const sys_pair& pr, double Mrem, double Mce, int nsform) {
  const sys_rec& b = pr.previous;
  std::fprintf(fp, "%.3f %.3f %d %d %.1e %.3f %.3f   %.3f %.3f %d %d\n", b.A.M, b.B.M, b.A.K, b.B.K, b.a, b.e,
               pr.current.t, Mrem, Mce, pr.current.binary, nsform);
}

// One star's line of the double-compact-object block, same idea without the survival flag.
void dco_sn_line(FILE* fp, const sys_pair& pr, double Mrem, double Mce, int nsform) {
  const sys_rec& b = pr.previous;
  std::fprintf(fp, "%.3f %.3f %d %d %.3f %.3f %.3f   %.3f %.3f  %d\n", b.A.M, b.B.M, b.A.K, b.B.K, b.a, b.e,
               pr.current.t, Mrem, Mce, nsform);
}

int became_bh(const star_rec& now, const star_rec& prev) { return now.K == K_BH && prev.K != K_BH; }

int became_nsbh(const star_rec& now, const star_rec& prev) {
  return (now.K == K_NS && prev.K != K_NS) || (now.K == K_BH && prev.K != K_BH);
}

}  // namespace

void out_dco_block(FILE* fp, const sys_rec& S, const sys_pair& snA_pre, const sys_pair& snA_post,
                   const sys_pair& snB_pre, const sys_pair& snB_post) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  // Systemic velocity right after the first explosion: a printed copy, S keeps its vsys1.
  const double* v1 = A.trem <= B.trem ? A.vsys_sn : B.vsys_sn;
  std::fprintf(fp, "%f  %d %d  %f %f %f %f  %f %f  %d\n", S.t, A.K, B.K, A.M, B.M, S.a, S.e, A.trem, B.trem,
               S.binary);
  std::fprintf(fp, "%f %f %f %f  %d %lld\n", S.a0, S.e0, A.Mzams, B.Mzams, idum_run, iidd_old);
  const double dtsn = std::fabs(B.trem - A.trem);
  const double tgw = t_gw_merger(S);
  std::fprintf(fp, "%e %e %.3f %.3f %.3f %.3f %.3f %.3f\n", dtsn, tgw, v1[0], v1[1], v1[2], S.vsys[0], S.vsys[1],
               S.vsys[2]);
  dco_sn_line(fp, snA_post, snA_post.current.A.M, A.Mce, A.nsform);
  dco_sn_line(fp, snB_post, snB_post.current.B.M, B.Mce, B.nsform);
  std::fprintf(fp, "%.3f %.3f  %.3f %.3f  %.3f %.3f %.3f  %.3f %.3f\n", A.aspin, B.aspin, A.aspin0, B.aspin0, S.inc0,
               snA_post.current.inc, snB_post.current.inc, A.Mco, B.Mco);
  std::fprintf(fp, "%.3f %.3f %.3f %.3f %.3f   %.3f %.3f %.3f %.3f %.3f\n", A.tHe, A.aHe, A.eHe, A.MHe, A.M2He, B.tHe,
               B.aHe, B.eHe, B.MHe, B.M2He);
  const sys_rec& a1 = snA_pre.current;
  const sys_rec& a2 = snA_post.current;
  const sys_rec& b1 = snB_pre.current;
  const sys_rec& b2 = snB_post.current;
  std::fprintf(fp,
               "%.3f %.3f %.3f %.3f %.3f %.3f  %.3f %.3f %.3f %.3f %.3f %.3f  %.3f %.3f %.3f %.3f %.3f %.3f  "
               "%.3f %.3f %.3f %.3f %.3f %.3f  %.3f %.3f %.3f  %.3f %.3f %.3f  %.3f %.3f %.3f\n",
               a1.a, a1.e, a1.inc, a1.node, a1.argp, a1.tperi, a2.a, a2.e, a2.inc, a2.node, a2.argp, a2.tperi, b1.a,
               b1.e, b1.inc, b1.node, b1.argp, b1.tperi, b2.a, b2.e, b2.inc, b2.node, b2.argp, b2.tperi, a1.ldir[0],
               a1.ldir[1], a1.ldir[2], a2.ldir[0], a2.ldir[1], a2.ldir[2], b2.ldir[0], b2.ldir[1], b2.ldir[2]);
  std::fprintf(fp, "%f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f\n", A.tph[0], A.tph[1], A.tph[2], A.tph[3],
               A.tph[4], A.tph[5], A.tph[6], A.tph[7], B.tph[0], B.tph[1], B.tph[2], B.tph[3], B.tph[4], B.tph[5],
               B.tph[6], B.tph[7]);
  std::fprintf(fp, "%d %s\n", S.hist_count, hist_text(S, hb));
  std::fprintf(fp, "\n");
  std::fflush(fp);
}

void out_merger_line(FILE* fp, const sys_rec& S) {
  if (fp == nullptr) return;
  std::fprintf(fp, "%7.1f %5.1f %5.1f %3d %3d %7.1f %7.1f %5.1e %3.2f %5.1f %5.1f %7.1f %3.2f\n", S.t, S.A.M, S.B.M,
               S.A.K, S.B.K, S.A.R, S.B.R, S.a, S.e, S.A.Mzams, S.B.Mzams, S.a0, S.e0);
}

void out_data0_stars(const sys_rec& S) {
  FILE* fp = fp_data0;
  if (fp == nullptr) return;
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  std::fprintf(fp, "%10.2f %10.2f %10.2f %10.2f %10d %10.2f  %10.2f %10.2f %10.2f     %d %lld   %.f %.f\n", A.Mzams,
               A.Rzams, A.M, A.R, A.K, A.L, A.vel[0], A.vel[1], A.vel[2], idum_run, iidd_old, S.t, S.dt);
  std::fprintf(fp, "%10.2f %10.2f %10.2f %10.2f %10d %10.2f  %10.2f %10.2f %10.2f    %d %lld   %.f %.f\n", B.Mzams,
               B.Rzams, B.M, B.R, B.K, B.L, B.vel[0], B.vel[1], B.vel[2], idum_run, iidd_old, S.t, S.dt);
}

void out_track(FILE* fp, double t, const star_rec& s) {
  if (fp == nullptr) return;
  // A star without luminosity (a massless remnant, whose radius is 0 too) has temperature 0:
  // Tefff would give 0 / 0, a NaN whose printed sign depends on the CPU.
  const double Teff = s.L == 0.0 ? 0.0 : Tefff(s.L, s.R);
  std::fprintf(fp, "%8.3f %8.2f %8.3f %8.0f\n", t, s.M, s.R, Teff);
}

void out_bh_line(FILE* fp, const sys_rec& S) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  std::fprintf(fp,
               "%.6f %.1e %.2f %.2f %d %d %.1e %.2f %.1e %.1e %.1e %.1e %.2f %.2f %d %d %.1e %.1e %.2f %.2f %.2f "
               "%.2f %.2f %.1e %.2f %d %lld %s\n",
               S.t, S.dt, A.M, B.M, A.K, B.K, S.a, S.e, A.R, B.R, A.L, B.L, A.aspin, B.aspin, S.mt, S.mttype, S.Lx_rlof,
               S.Lx_wind, S.vsys[0], S.vsys[1], S.vsys[2], A.Mzams, B.Mzams, S.a0, S.e0, idum_run, iidd_old,
               hist_text(S, hb));
}

void out_nsns_line(FILE* fp, const sys_rec& S) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  std::fprintf(fp, "%10.6f %d %d %3.2f %3.2f %8.2f %.2f %5.2f %5.2f %8.2f %.2f %10d %10lld %s\n", S.t, S.A.flagqs,
               S.B.flagqs, S.A.M, S.B.M, S.a, S.e, S.A.Mzams, S.B.Mzams, S.a0, S.e0, idum_run, iidd_old,
               hist_text(S, hb));
}

void out_remnant_line(FILE* fp, const star_rec& s, const sys_rec& S, int which) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  std::fprintf(fp, "%d %.2f %d %.1f %d %.2f %.2f %.0f %.2f %d %lld %s\n", s.K, s.M, which, S.t, S.binary, S.A.Mzams,
               S.B.Mzams, S.a0, S.e0, idum_run, iidd_old, hist_text(S, hb));
}

void out_bh_formation_line(FILE* fp, const sys_rec& S, const sys_rec& P, int which) {
  if (fp == nullptr) return;
  const star_rec& now = which == 0 ? S.A : S.B;
  const star_rec& prev = which == 0 ? P.A : P.B;
  bh_form_fields(fp, now.Mzams, S.t, now, prev);
}

void out_stripped_bh_line(FILE* fp, const sys_rec& S, const sys_rec& P, double Mdiss, double tdiss) {
  if (fp == nullptr) return;
  bh_form_fields(fp, Mdiss, S.t - tdiss, S.A, P.A);
}

void out_ms_exit_line(FILE* fp, const sys_rec& S) {
  if (fp == nullptr) return;
  std::fprintf(fp, "%8.2f %8.2f %8.2f\n", S.A.Mzams, S.A.M, S.t);
}

void out_hooks_remnant(const sys_rec& S, const sys_rec& P) {
  if (OUTPUT != 601) return;
  if (became_nsbh(S.A, P.A)) out_remnant_line(fp_data0, S.A, S, 0);
  if (became_nsbh(S.B, P.B)) out_remnant_line(fp_data0, S.B, S, 1);
}

void out_hooks_step(const sys_rec& S, const sys_rec& P, double Mdiss, double tdiss) {
  if (OUTPUT == 9) {
    out_track(fp_data0, S.t, S.A);
    out_track(fp_data1, S.t, S.B);
  }
  if (OUTPUT == 9 || OUTPUT == 901 || OUTPUT == 902) {
    if (became_bh(S.A, P.A)) out_bh_formation_line(fp_data2, S, P, 0);
    if (became_bh(S.B, P.B)) out_bh_formation_line(fp_data2, S, P, 1);
  }
  if (OUTPUT == 903 && became_bh(S.A, P.A)) out_stripped_bh_line(fp_data2, S, P, Mdiss, tdiss);
  if (OUTPUT == 904 && S.A.K == K_HG && P.A.K == K_MS) out_ms_exit_line(fp_data2, S);
}

void out_data2_line(FILE* fp, const sys_rec& S) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  // The draw count comes before the seed in this record, unlike in every other.
  std::fprintf(fp,
               "%.3f %.3f %.3f %d %d  %.3f %.3f %.1e %.3f  %.1f %.1f %.1e %.3f %lld %d  %.1f %.1f %.1f  %.3f %.3f "
               "%.3f %.3f  %s\n",
               S.t, A.age, B.age, A.K, B.K, A.M, B.M, S.a, S.e, A.Mzams, B.Mzams, S.a0, S.e0, iidd_old, idum_run,
               S.vsys[0], S.vsys[1], S.vsys[2], A.R, B.R, A.trem, B.trem, hist_text(S, hb));
  std::fflush(fp);
}

void out_data0_block(FILE* fp, const sys_rec& S, const sys_pair& snA_post, const sys_pair& snB_post) {
  if (fp == nullptr) return;
  char hb[HIST_LEN];
  const star_rec& A = S.A;
  const star_rec& B = S.B;
  std::fprintf(fp, "%d %d %.3f %.3f %.2f %.2f %.3f %.3f %.3f %.3f %.1e %.3f %d %lld\n", A.K, B.K, A.M, B.M, A.trem,
               B.trem, A.aspin, B.aspin, A.Mzams, B.Mzams, S.a0, S.e0, idum_run, iidd_old);
  disrupted_sn_line(fp, snA_post, snA_post.current.A.M, A.Mce, A.nsform);
  disrupted_sn_line(fp, snB_post, snB_post.current.B.M, B.Mce, B.nsform);
  std::fprintf(fp, "%.3f %.3f %.3f\n", A.vel[0], A.vel[1], A.vel[2]);
  std::fprintf(fp, "%.3f %.3f %.3f\n", B.vel[0], B.vel[1], B.vel[2]);
  std::fprintf(fp, "%.3f %.3f %.3f\n", S.vsys1[0], S.vsys1[1], S.vsys1[2]);
  std::fprintf(fp, "%.3f %.3f %.3f\n", S.vex[0], S.vex[1], S.vex[2]);
  std::fprintf(fp, "%s\n", hist_text(S, hb));
  std::fprintf(fp, "\n");
  std::fflush(fp);
}
