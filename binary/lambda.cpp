// Binding-energy parameter lambda of a giant's envelope. Two fitted quantities, lambda_b (with
// the envelope's internal energy) and lambda_g (gravitational binding only), are looked up by
// metallicity branch, zero-age-mass bin, type class and radius, floored and capped, then combined
// as chlambda chooses; naked helium giants use one power law in R. Reads chlambda, golambda, ZZ.
// The table is binary/lambda_table.h, written by tools/gen_lambda.py.
#include "binary/lambda.h"

#include <cmath>

#include "binary/lambda_table.h"
#include "run/log.h"
#include "run/params.h"
#include "run/records.h"
#include "numerics/elemfn.h"

namespace {

using namespace lamtab;

// Lower bounds of the zero-age-mass bins 1 to 15 (bin 0 is below 1.5 Msun).
constexpr double lam_mbin[15] = {1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 11, 13, 15, 18, 35, 75};

// c0 + c1 x + ... + c5 x^5, summed from the constant term up.
double poly5(const double* c, double x) {
  double s = c[0];
  double p = 1.0;
  for (int i = 1; i < 6; i++) {
    p *= x;
    s += c[i] * p;
  }
  return s;
}

bool in_piece(const lam_piece& p, double R) {
  if (p.win) return p.rlo < R && R < p.rhi;
  return p.rlo < R && R <= p.rhi;
}

}  // namespace

double lamf(double Mzams, double M, double Mc, double R, int K) {
  if (K == K_HEHG || K == K_HEGB) {
    double Rc = R;
    if (Rc < 0.25) Rc = 0.25;
    if (Rc > 120.0) Rc = 120.0;
    return golambda * 0.3 * bp_pow(Rc, -0.8);
  }
  const bool hydrogen_giant = K >= 2 && K <= 6;
  if (chlambda == 0 && hydrogen_giant) return golambda * 1.0;
  if (chlambda < 1 || chlambda > 3 || !hydrogen_giant) {
    err_line_nf("error: unknown choice to calcuate CE lambda in lamf()\n");
    return golambda * 1.0;  // the constant lambda of chlambda 0
  }

  const int branch = ZZ > 0.0105 ? 1 : 0;
  int bin = 0;
  while (bin < 15 && Mzams >= lam_mbin[bin]) bin++;
  const int idx = branch * 16 + bin;
  const int cls = K <= 3 ? 0 : (K == 4 ? 1 : 2);
  const lam_cell& cell = lam_cells[idx];

  double lb, lg;
  if (R > cell.Rmax) {
    lb = cell.bb;
    lg = cell.gb;
  } else {
    const lam_piece* use = nullptr;
    const lam_piece* last = nullptr;  // the widest fit of the type: taken by a radius no test holds (NaN)
    for (int i = 0; i < NPIECES; i++) {
      const lam_piece& p = lam_pieces[i];
      if (p.cell != idx || !(p.types & (1 << K))) continue;
      if (!p.win) last = &p;
      if (in_piece(p, R)) {
        use = &p;
        break;
      }
    }
    if (use == nullptr) use = last;
    int form = use->form;
    if (form == LF_ENV25) form = Mzams < 25.0 ? LF_ENV : LF_ORD;
    switch (form) {
      case LF_LOG:
        lb = bp_pow(10.0, poly5(use->b, R));
        lg = poly5(use->g, R);
        break;
      case LF_ENV: {
        const double x = (M - Mc) / M;
        lb = 1.0 / poly5(use->b, x);
        lg = 1.0 / poly5(use->g, x);
        break;
      }
      case LF_EXP:
        lb = use->b[0] * bp_exp(-R / use->b[1]);
        lg = use->g[0] * bp_exp(-R / use->g[1]);
        break;
      case LF_FIXED:
        lb = use->b[0];
        lg = use->g[0];
        break;
      default:
        lb = poly5(use->b, R);
        lg = poly5(use->g, R);
        break;
    }
    if (form != LF_FIXED) {
      if (lb < 0.05) lb = 0.05;
      if (lg < 0.05) lg = 0.05;
      if (lb > cell.capb[cls]) lb = cell.capb[cls];
      if (lg > cell.capg[cls]) lg = cell.capg[cls];
    }
  }

  double lam;
  if (chlambda == 1)
    lam = (lb + lg) / 2.0;
  else if (chlambda == 2)
    lam = lb;
  else
    lam = lg;
  return golambda * lam;
}
