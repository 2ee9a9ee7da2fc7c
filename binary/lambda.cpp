// Binding-energy parameter lambda of a giant's envelope. Two fitted quantities, lambda_b (with
// the envelope's internal energy) and lambda_g (gravitational binding only), are looked up by
// metallicity branch, zero-age-mass bin, type class and radius, floored and capped, then combined
// as chlambda chooses; naked helium giants use one power law in R. Reads chlambda, golambda, ZZ.
#include "binary/lambda.h"

#include <cmath>
#include <limits>

#include "run/log.h"
#include "run/params.h"
#include "run/records.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// Types a piece applies to, as bits 1 << K.
constexpr int T23 = (1 << 2) | (1 << 3);
constexpr int T4 = 1 << 4;
constexpr int T5 = 1 << 5;
constexpr int T56 = (1 << 5) | (1 << 6);
constexpr int T2356 = T23 | T56;
constexpr int TALL = T23 | T4 | T56;

// How a piece is evaluated.
enum lam_form : int {
  LF_ORD,    // lambda_b, lambda_g polynomials in R
  LF_LOG,    // lambda_b = 10^(polynomial in R), lambda_g polynomial in R
  LF_ENV,    // both 1 / (polynomial in the envelope fraction (M - Mc) / M)
  LF_ENV25,  // LF_ENV below a zero-age mass of 25 Msun, LF_ORD from 25 Msun on
  LF_EXP,    // c * exp(-R / s) with (c, s) in the first two coefficients
  LF_FIXED   // the pair (b[0], g[0]) as it stands: neither floored nor capped
};

struct lam_cell {
  double Rmax;     // end of the fitted range (closed); infinite where every radius is fitted
  double bb, gb;   // lambda_b, lambda_g beyond the fitted range, every type
  double capb[3];  // caps of lambda_b for types 2-3, 4, 5-6
  double capg[3];  // caps of lambda_g likewise
};

// One radius interval of a cell: rlo < R <= rhi, or the open window rlo < R < rhi (win 1).
struct lam_piece {
  int cell;   // branch * 16 + bin
  int types;  // bits 1 << K of the types it serves
  int form;   // lam_form
  int win;    // 1: open at both ends, searched before the fits it cuts into
  double rlo, rhi;
  double b[6];  // coefficients c0 to c5 of lambda_b
  double g[6];  // coefficients c0 to c5 of lambda_g
};

// The lambda fits. Where coefficients were not measured for a cell they follow the smooth family
// v(R) = ve + (v0 - ve) (1 - R / Re)^n expanded in powers of R, Re the end of the fitted range:
// - gap and first giant branch (n = 3) and core helium burning (n = 2): v0 = max(2 - 0.07 (bin -
//   1), 1.2) for lambda_b (bin 1 is 1.5-2.5 Msun) and v0/2 for lambda_g, falling to ve = v0/5;
// - asymptotic giant branch (types 5, 6; n = 2): from (0.9, 0.5) at R = 0 (1.0, 0.5 for 13-18 Msun
//   at high Z) to the pair beyond the range, so the fit meets it at Re (in log10 lambda_b for the
//   logarithmic cells), as the measured rows of 1.5-3.5 Msun do;
// - low Z below 1.5 Msun (n = 2): from (2, 1.2), core helium burning (1.8, 1), to the floor at Re;
// - bins fitted at every radius (35 Msun and above; n = 3): from (0.9, 0.45), at low Z 35-75 Msun
//   (1.3, 0.8), to the floor at Re = 1500 Rsun.
// The shared fits of 11-13 Msun at high Z above 350 Rsun are two straight lines joining the first
// fit's value at 350 Rsun, (0.3, 0.14) at 600 Rsun and the pair beyond the range at 850 Rsun.
// Cells: fitted range Rmax, the pair beyond it, caps of lambda_b and lambda_g per type class
// (types 2-3, 4, 5-6). Index: branch * 16 + zero-age-mass bin (branch 1 high, 0 low).
constexpr lam_cell lam_cells[32] = {
    {160, 0.05, 0.05, {2, 2, 2}, {1.5, 1.5, 1.5}},  // low bin 0
    {350, 2.868539, 0.389991, {4, 4, 4}, {2, 2, 2}},  // low bin 1
    {400, 398.126442, 0.64856, {600, 600, 600}, {2, 2, 2}},  // low bin 2
    {410, 91.579093, 1.032432, {600, 600, 600}, {2, 2, 2}},  // low bin 3
    {320, 7.618019, 1.257919, {10, 10, 10}, {3, 3, 3}},  // low bin 4
    {330, 2.390575, 0.772091, {4, 4, 4}, {1.5, 1.5, 1.5}},  // low bin 5
    {360, 1.878174, 0.646353, {2.5, 2.5, 2.5}, {1, 1, 1}},  // low bin 6
    {400, 1.517662, 0.553169, {2, 2, 2}, {1, 1, 1}},  // low bin 7
    {440, 1.136394, 0.478963, {1.6, 1.6, 1.6}, {1, 1, 1}},  // low bin 8
    {500, 1.0683, 0.424706, {1.6, 1.6, 1.6}, {1, 1, 1}},  // low bin 9
    {600, 0.537155, 0.211105, {1.6, 1.6, 1.6}, {1, 1, 1}},  // low bin 10
    {650, 0.3, 0.160696, {1.6, 1.6, 1.6}, {1, 1, 1}},  // low bin 11
    {750, 0.5, 0.204092, {1.5, 1.5, 1.5}, {1, 1, 1}},  // low bin 12
    {900, 0.2, 0.107914, {1.5, 1.5, 1.5}, {1, 1, 1}},  // low bin 13
    {INF, 0, 0, {20, 20, 20}, {3, 3, 3}},  // low bin 14
    {INF, 0, 0, {4, 4, 4}, {2, 2, 2}},  // low bin 15
    {200, 0.05, 0.05, {2.5, 2.5, 2.5}, {1.5, 1.5, 1.5}},  // high bin 0
    {340, 3.58997, 0.514132, {4, 4, 4}, {2, 2, 2}},  // high bin 1
    {400, 116.935557, 0.848808, {2.5, 2.5, 500}, {1.5, 1.5, 10}},  // high bin 2
    {410, 52.980056, 1.109736, {2.5, 2.5, 1000}, {1.5, 1.5, 8}},  // high bin 3
    {430, 109.593522, 1.324248, {1000, 1000, 1000}, {8, 8, 8}},  // high bin 4
    {440, 16.279603, 1.352166, {25.5, 25.5, 25.5}, {5, 5, 5}},  // high bin 5
    {420, 5.133959, 1.004036, {9, 9, 9}, {3, 3, 3}},  // high bin 6
    {490, 4.342985, 0.934659, {7, 1, 7}, {3, 0.5, 3}},  // high bin 7
    {530, 2.441672, 0.70231, {4, 4, 4}, {2, 2, 2}},  // high bin 8
    {600, 1.842314, 0.593854, {1, 3, 3}, {0.6, 1.5, 1.5}},  // high bin 9
    {850, 0.39247, 0.17666, {1.5, 1.5, 1.5}, {1, 1, 1}},  // high bin 10
    {1000, 0.4142, 0.189008, {1.5, 1.5, 1.5}, {1, 1, 1}},  // high bin 11
    {1050, 0.2, 0.1, {1.5, 1.5, 1.5}, {1, 1, 1}},  // high bin 12
    {1200, 0.05, 0.05, {1.5, 1.5, 1.5}, {1, 1, 1}},  // high bin 13
    {INF, 0, 0, {1, 1, 1}, {0.5, 0.5, 0.5}},  // high bin 14
    {INF, 0, 0, {1, 1, 1}, {0.5, 0.5, 0.5}},  // high bin 15
};

// Pieces of each cell, searched in order (windows first); the first that holds the type and
// the radius is used.
constexpr lam_piece lam_pieces[] = {
    {0, T23, LF_EXP, 0, 12, 160, {1.8, 80}, {1, 45}},
    {0, T2356, LF_ORD, 0, -INF, 160, {2, -0.024375, 7.61719e-5}, {1.2, -0.014375, 4.49219e-5}},
    {0, T4, LF_ORD, 0, -INF, 160, {1.8, -0.021875, 6.83594e-5}, {1, -0.011875, 3.71094e-5}},
    {1, T23, LF_FIXED, 1, 22, 87, {1.95}, {0.85}},
    {1, T23, LF_ORD, 0, -INF, 350, {2, -0.0137143, 3.91837e-5, -3.73178e-8}, {1, -0.00685714, 1.95918e-5, -1.86589e-8}},
    {1, T4, LF_FIXED, 1, 6, 50, {0.8}, {0.35}},
    {1, T4, LF_ORD, 0, -INF, 350, {2, -0.00914286, 1.30612e-5}, {1, -0.00457143, 6.53061e-6}},
    {1, T56, LF_ORD, 0, -INF, 350, {0.9, 0.0112488, -1.60697e-5}, {0.5, -0.000628623, 8.98033e-7}},
    {2, T23, LF_ORD, 0, -INF, 400, {1.93, -0.01158, 2.895e-5, -2.4125e-8}, {0.965, -0.00579, 1.4475e-5, -1.20625e-8}},
    {2, T4, LF_FIXED, 1, 36, 53, {1}, {1}},
    {2, T4, LF_ORD, 0, -INF, 400, {1.93, -0.00772, 9.65e-6}, {0.965, -0.00386, 4.825e-6}},
    {2, T56, LF_LOG, 0, -INF, 400, {-0.0457575, 0.0132289, -1.65361e-5}, {0.5, 0.0007428, -9.285e-7}},
    {3, T23, LF_ORD, 0, -INF, 410, {1.86, -0.0108878, 2.65556e-5, -2.15899e-8}, {0.93, -0.0054439, 1.32778e-5, -1.0795e-8}},
    {3, T4, LF_FIXED, 1, 19, 85, {0.255}, {0.115}},
    {3, T4, LF_ORD, 0, -INF, 410, {1.86, -0.00725854, 8.85187e-6}, {0.93, -0.00362927, 4.42594e-6}},
    {3, T56, LF_LOG, 0, -INF, 410, {-0.0457575, 0.00979295, -1.19426e-5}, {0.5, 0.00259723, -3.16735e-6}},
    {4, T23, LF_ORD, 0, -INF, 320, {1.79, -0.013425, 4.19531e-5, -4.37012e-8}, {0.895, -0.0067125, 2.09766e-5, -2.18506e-8}},
    {4, T4, LF_FIXED, 1, 85, 120, {0.4}, {0.1}},
    {4, T4, LF_ORD, 0, -INF, 320, {1.79, -0.00895, 1.39844e-5}, {0.895, -0.004475, 6.99219e-6}},
    {4, T56, LF_ORD, 0, -INF, 320, {0.9, 0.0419876, -6.56057e-5}, {0.5, 0.00473699, -7.40155e-6}},
    {5, T23, LF_ORD, 0, -INF, 330, {1.72, -0.0125091, 3.79063e-5, -3.82892e-8}, {0.86, -0.00625455, 1.89532e-5, -1.91446e-8}},
    {5, T4, LF_FIXED, 1, 115, 165, {0.2}, {0.1}},
    {5, T4, LF_ORD, 0, -INF, 330, {1.72, -0.00833939, 1.26354e-5}, {0.86, -0.0041697, 6.31772e-6}},
    {5, T56, LF_ORD, 0, -INF, 330, {0.9, 0.00903379, -1.36876e-5}, {0.5, 0.00164904, -2.49854e-6}},
    {6, T23, LF_ORD, 0, -INF, 360, {1.65, -0.011, 3.05556e-5, -2.82922e-8}, {0.825, -0.0055, 1.52778e-5, -1.41461e-8}},
    {6, T4, LF_FIXED, 1, 150, 210, {0.2}, {0.1}},
    {6, T4, LF_ORD, 0, -INF, 360, {1.65, -0.00733333, 1.01852e-5}, {0.825, -0.00366667, 5.09259e-6}},
    {6, T56, LF_ORD, 0, -INF, 360, {0.9, 0.0054343, -7.54764e-6}, {0.5, 0.000813072, -1.12927e-6}},
    {7, T23, LF_ORD, 0, -INF, 400, {1.58, -0.00948, 2.37e-5, -1.975e-8}, {0.79, -0.00474, 1.185e-5, -9.875e-9}},
    {7, T4, LF_FIXED, 1, 190, 260, {0.2}, {0.1}},
    {7, T4, LF_ORD, 0, -INF, 400, {1.58, -0.00632, 7.9e-6}, {0.79, -0.00316, 3.95e-6}},
    {7, T56, LF_ORD, 0, -INF, 400, {0.9, 0.00308831, -3.86039e-6}, {0.5, 0.000265845, -3.32306e-7}},
    {8, T23, LF_ORD, 0, -INF, 440, {1.51, -0.00823636, 1.8719e-5, -1.41811e-8}, {0.755, -0.00411818, 9.3595e-6, -7.09053e-9}},
    {8, T4, LF_FIXED, 1, 180, 300, {0.15}, {0.08}},
    {8, T4, LF_ORD, 0, -INF, 440, {1.51, -0.00549091, 6.23967e-6}, {0.755, -0.00274545, 3.11983e-6}},
    {8, T56, LF_ORD, 0, -INF, 440, {0.9, 0.00107452, -1.22104e-6}, {0.5, -9.56227e-5, 1.08662e-7}},
    {9, T23, LF_EXP, 0, -INF, 500, {1.75, 35}, {0.9, 35}},
    {9, T4, LF_ORD, 0, -INF, 500, {1.44, -0.004608, 4.608e-6}, {0.72, -0.002304, 2.304e-6}},
    {9, T56, LF_ORD, 0, -INF, 500, {0.9, 0.0006732, -6.732e-7}, {0.5, -0.000301176, 3.01176e-7}},
    {10, T23, LF_ORD, 0, -INF, 600, {1.37, -0.00548, 9.13333e-6, -5.07407e-9}, {0.685, -0.00274, 4.56667e-6, -2.53704e-9}},
    {10, T4, LF_FIXED, 1, 200, 410, {0.08}, {0.05}},
    {10, T4, LF_ORD, 0, -INF, 600, {1.37, -0.00365333, 3.04444e-6}, {0.685, -0.00182667, 1.52222e-6}},
    {10, T5, LF_FIXED, 1, 390, 460, {0.08}, {0.05}},
    {10, T56, LF_ORD, 0, -INF, 600, {0.9, -0.00120948, 1.0079e-6}, {0.5, -0.000962983, 8.02486e-7}},
    {11, T23, LF_ORD, 0, -INF, 650, {1.3, -0.0048, 7.38462e-6, -3.78698e-9}, {0.65, -0.0024, 3.69231e-6, -1.89349e-9}},
    {11, T4, LF_FIXED, 1, 250, 490, {0.06}, {0.05}},
    {11, T4, LF_ORD, 0, -INF, 650, {1.3, -0.0032, 2.46154e-6}, {0.65, -0.0016, 1.23077e-6}},
    {11, T5, LF_FIXED, 1, 480, 540, {0.06}, {0.05}},
    {11, T5, LF_ORD, 1, 540, 650, {-0.88, 0.0018}, {-0.43, 0.00091}},
    {11, T56, LF_ORD, 0, -INF, 650, {0.9, -0.00184615, 1.42012e-6}, {0.5, -0.00104401, 8.03086e-7}},
    {12, T23, LF_ORD, 0, -INF, 750, {1.23, -0.003936, 5.248e-6, -2.33244e-9}, {0.615, -0.001968, 2.624e-6, -1.16622e-9}},
    {12, T4, LF_FIXED, 1, 200, 570, {0.1}, {0.05}},
    {12, T4, LF_ORD, 0, -INF, 750, {1.23, -0.002624, 1.74933e-6}, {0.615, -0.001312, 8.74667e-7}},
    {12, T5, LF_FIXED, 1, 560, 650, {0.1}, {0.05}},
    {12, T5, LF_ORD, 1, 650, 750, {-2.5, 0.004}, {-0.93, 0.0015}},
    {12, T56, LF_ORD, 0, -INF, 750, {0.9, -0.00106667, 7.11111e-7}, {0.5, -0.000789088, 5.26059e-7}},
    {13, T23, LF_ORD, 0, -INF, 900, {1.2, -0.0032, 3.55556e-6, -1.31687e-9}, {0.6, -0.0016, 1.77778e-6, -6.58436e-10}},
    {13, T4, LF_FIXED, 1, 230, 755, {0.1}, {0.05}},
    {13, T4, LF_ORD, 0, -INF, 900, {1.2, -0.00213333, 1.18519e-6}, {0.6, -0.00106667, 5.92593e-7}},
    {13, T5, LF_FIXED, 1, 725, 850, {0.1}, {0.05}},
    {13, T5, LF_ORD, 1, 850, 900, {-1.6, 0.002}, {-0.8, 0.001}},
    {13, T56, LF_ORD, 0, -INF, 900, {0.9, -0.00155556, 8.64198e-7}, {0.5, -0.000871302, 4.84057e-7}},
    {14, TALL, LF_ORD, 0, -INF, INF, {1.3, -0.0025, 1.66667e-6, -3.7037e-10}, {0.8, -0.0015, 1e-6, -2.22222e-10}},
    {15, TALL, LF_ORD, 0, -INF, INF, {1.25332, -0.02065, 0.00013107, -3.67006e-7, 4.58792e-10, -2.09069e-13}, {0.81716, -0.01436, 9.31143e-5, -2.6539e-7, 3.30773e-10, -1.51207e-13}},
    {16, T23, LF_ENV, 0, -INF, 2.7, {8.35897, -18.89048, 10.47651, 0.99352}, {17.58328, -34.84355, 10.70536, 8.49042}},
    {16, T23, LF_ORD, 0, -INF, 200, {2.33, -0.00918}, {1.12, -0.00459}},
    {16, T4, LF_ENV, 0, -INF, 200, {46.00978, -298.64993, 727.40936, -607.66797}, {63.61259, -399.89494, 959.62055, -795.20699}},
    {16, T56, LF_ORD, 0, -INF, 200, {0.1, -0.000357}, {0.1, -0.000357}},
    {17, T23, LF_ORD, 0, -INF, 340, {2.05363, -0.00685, -0.000342739, 3.93987e-6, -1.18237e-8}, {1.07658, -0.01041, -4.90553e-5, 1.13528e-6, -3.91609e-9}},
    {17, T4, LF_FIXED, 1, 8.5, 60, {3}, {1.2}},
    {17, T4, LF_ORD, 0, -INF, 340, {34.41826, -6.65259, 0.43823, -0.00953}, {13.66058, -2.48031, 0.15275, -0.00303}},
    {17, T56, LF_ORD, 0, -INF, 340, {0.88954, 0.0098, -3.1411e-5, 7.66979e-8}, {0.48271, 0.00584, -6.22051e-5, 2.41531e-7, -3.1872e-10}},
    {18, T23, LF_ORD, 0, -INF, 400, {1.93, -0.01158, 2.895e-5, -2.4125e-8}, {0.965, -0.00579, 1.4475e-5, -1.20625e-8}},
    {18, T4, LF_ORD, 0, -INF, 400, {1.93, -0.00772, 9.65e-6}, {0.965, -0.00386, 4.825e-6}},
    {18, T56, LF_LOG, 0, -INF, 400, {-0.04669, 0.00764, -4.32726e-5, 9.31942e-8}, {0.44889, 0.01102, -6.46629e-5, 5.66857e-9, 7.21818e-10, -1.2201e-12}},
    {19, T23, LF_ORD, 0, -INF, 410, {1.86, -0.0108878, 2.65556e-5, -2.15899e-8}, {0.93, -0.0054439, 1.32778e-5, -1.0795e-8}},
    {19, T4, LF_ORD, 0, -INF, 410, {1.86, -0.00725854, 8.85187e-6}, {0.93, -0.00362927, 4.42594e-6}},
    {19, T56, LF_LOG, 0, -INF, 410, {-0.0457575, 0.00863351, -1.05287e-5}, {0.5, 0.00297432, -3.62722e-6}},
    {20, T23, LF_ORD, 0, -INF, 430, {1.79, -0.0099907, 2.32342e-5, -1.8011e-8}, {0.895, -0.00499535, 1.16171e-5, -9.0055e-9}},
    {20, T4, LF_ORD, 0, -INF, 430, {1.79, -0.00666047, 7.74473e-6}, {0.895, -0.00333023, 3.87236e-6}},
    {20, T56, LF_LOG, 0, -INF, 430, {-0.0457575, 0.0097002, -1.12793e-5}, {0.5, 0.00383371, -4.4578e-6}},
    {21, T23, LF_ORD, 0, -INF, 440, {1.72, -0.00938182, 2.13223e-5, -1.61533e-8}, {0.86, -0.00469091, 1.06612e-5, -8.07663e-9}},
    {21, T4, LF_ORD, 0, -INF, 440, {1.72, -0.00625455, 7.10744e-6}, {0.86, -0.00312727, 3.55372e-6}},
    {21, T56, LF_ORD, 0, -INF, 440, {0.9, 0.0699073, -7.94401e-5}, {0.5, 0.00387348, -4.40168e-6}},
    {22, T23, LF_ORD, 0, -INF, 420, {1.65, -0.00942857, 2.2449e-5, -1.78167e-8}, {0.825, -0.00471429, 1.12245e-5, -8.90833e-9}},
    {22, T4, LF_ORD, 0, -INF, 420, {1.65, -0.00628571, 7.48299e-6}, {0.825, -0.00314286, 3.7415e-6}},
    {22, T56, LF_ORD, 0, -INF, 420, {0.9, 0.0201617, -2.4002e-5}, {0.5, 0.00240017, -2.85735e-6}},
    {23, T23, LF_ORD, 0, -INF, 490, {1.58, -0.00773878, 1.57934e-5, -1.07438e-8}, {0.79, -0.00386939, 7.89671e-6, -5.37191e-9}},
    {23, T4, LF_ORD, 0, -INF, 490, {1.58, -0.00515918, 5.26447e-6}, {0.79, -0.00257959, 2.63224e-6}},
    {23, T56, LF_ORD, 0, -INF, 490, {0.9, 0.014053, -1.43398e-5}, {0.5, 0.00177412, -1.81032e-6}},
    {24, T23, LF_ORD, 0, -INF, 530, {1.51, -0.00683774, 1.29014e-5, -8.11408e-9}, {0.755, -0.00341887, 6.45069e-6, -4.05704e-9}},
    {24, T4, LF_ORD, 0, -INF, 530, {1.51, -0.00455849, 4.30046e-6}, {0.755, -0.00227925, 2.15023e-6}},
    {24, T56, LF_ORD, 0, -INF, 530, {0.9, 0.00581763, -5.48833e-6}, {0.5, 0.000763434, -7.20221e-7}},
    {25, T23, LF_ORD, 0, -INF, 600, {1.44, -0.00576, 9.6e-6, -5.33333e-9}, {0.72, -0.00288, 4.8e-6, -2.66667e-9}},
    {25, T4, LF_ORD, 0, -INF, 600, {1.44, -0.00384, 3.2e-6}, {0.72, -0.00192, 1.6e-6}},
    {25, T56, LF_ORD, 0, -INF, 600, {0.9, 0.00314105, -2.61754e-6}, {0.5, 0.000312847, -2.60706e-7}},
    {26, TALL, LF_ORD, 0, -INF, 350, {1.28593, -0.02209, 0.000179764, -6.21556e-7, 7.59444e-10}, {0.68544, -0.01394, 0.000120845, -4.29071e-7, 5.29169e-10}},
    {26, TALL, LF_ORD, 0, -INF, 600, {0.354511, -9.08521e-5}, {0.174502, -5.75027e-5}},
    {26, TALL, LF_ORD, 0, -INF, 850, {0.078072, 0.00036988}, {0.052016, 0.00014664}},
    {27, T23, LF_FIXED, 1, 190, 600, {0.15}, {0.15}},
    {27, T23, LF_ORD, 0, -INF, 1000, {1.3, -0.00312, 3.12e-6, -1.04e-9}, {0.65, -0.00156, 1.56e-6, -5.2e-10}},
    {27, T4, LF_ORD, 1, 69, 126, {0.5, -0.000877}, {0.18}},
    {27, T4, LF_ORD, 0, -INF, 1000, {1.3, -0.00208, 1.04e-6}, {0.65, -0.00104, 5.2e-7}},
    {27, T56, LF_ORD, 0, -INF, 1000, {1, -0.0011716, 5.858e-7}, {0.5, -0.000621984, 3.10992e-7}},
    {28, T23, LF_FIXED, 1, 120, 170, {0.2}, {0.2}},
    {28, T23, LF_ORD, 0, -INF, 1050, {1.23, -0.00281143, 2.67755e-6, -8.50016e-10}, {0.615, -0.00140571, 1.33878e-6, -4.25008e-10}},
    {28, T4, LF_ORD, 0, -INF, 1050, {1.23, -0.00187429, 8.92517e-7}, {0.615, -0.000937143, 4.46259e-7}},
    {28, T56, LF_ORD, 0, -INF, 1050, {1, -0.00152381, 7.25624e-7}, {0.5, -0.000761905, 3.62812e-7}},
    {29, T23, LF_EXP, 0, -INF, 1200, {1.2, 90}, {0.55, 160}},
    {29, T4, LF_ORD, 0, -INF, 1200, {1.2, -0.0016, 6.66667e-7}, {0.6, -0.0008, 3.33333e-7}},
    {29, T56, LF_ENV25, 0, -INF, 1200, {-260484.85724, 4267590.0, -23301600.0, 42410200.0}, {-480055.67991, 7874840.0, -43054600.0, 78469900.0}},
    {30, TALL, LF_ORD, 0, -INF, INF, {0.9, -0.0017, 1.13333e-6, -2.51852e-10}, {0.45, -0.0008, 5.33333e-7, -1.18519e-10}},
    {31, TALL, LF_ORD, 0, -INF, INF, {0.9, -0.0017, 1.13333e-6, -2.51852e-10}, {0.45, -0.0008, 5.33333e-7, -1.18519e-10}},
};

constexpr int NPIECES = static_cast<int>(sizeof lam_pieces / sizeof lam_pieces[0]);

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
    return golambda * 0.3 * std::pow(Rc, -0.8);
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
        lb = std::pow(10.0, poly5(use->b, R));
        lg = poly5(use->g, R);
        break;
      case LF_ENV: {
        const double x = (M - Mc) / M;
        lb = 1.0 / poly5(use->b, x);
        lg = 1.0 / poly5(use->g, x);
        break;
      }
      case LF_EXP:
        lb = use->b[0] * std::exp(-R / use->b[1]);
        lg = use->g[0] * std::exp(-R / use->g[1]);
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
