/*
 * Turns angles and control deflections into dimensionless force and moment coefficients. CX, CZ
 * and CM add an elevator term to a 1-D table lookup, CL and CN are plain 2-D lookups, and CY is a
 * linear formula without a table. The functions keep no state, so they can be called in any order.
 */
#include "flight/Coefficients.h"

#include <cmath>

const double CzTable[kAlphaEntries] = {0.370,  0.241,  0.000,  -0.241, -0.371, -0.653,
                                       -0.936, -1.146, -1.017, -0.820, -0.348, -0.129};
const double CxTable[kAlphaEntries] = {-0.046, -0.020, -0.010, -0.006, -0.005, -0.009,
                                       -0.013, -0.021, -0.044, -0.055, -0.080, -0.192};
const double CmTable[kAlphaEntries] = {0.010,  0.005,  0.000,  -0.002, -0.003, -0.004,
                                       -0.006, -0.006, -0.014, -0.020, -0.025, -0.032};

const double ClTable[kBetaRows][kAlphaEntries] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-0.001, -0.004, -0.008, -0.012, -0.016, -0.022, -0.022, -0.021, -0.015, -0.008, -0.013, -0.015},
    {-0.003, -0.009, -0.017, -0.024, -0.030, -0.041, -0.045, -0.040, -0.016, -0.002, -0.010, -0.019},
    {-0.001, -0.010, -0.020, -0.030, -0.039, -0.054, -0.057, -0.054, -0.023, -0.006, -0.014, -0.027},
    {0.000, -0.010, -0.022, -0.034, -0.047, -0.060, -0.069, -0.067, -0.033, -0.036, -0.035, -0.035},
    {0.007, -0.010, -0.023, -0.034, -0.049, -0.063, -0.081, -0.079, -0.060, -0.058, -0.062, -0.059},
    {0.009, -0.011, -0.023, -0.037, -0.050, -0.068, -0.089, -0.088, -0.091, -0.076, -0.077, -0.076},
};

const double CnTable[kBetaRows][kAlphaEntries] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0.018, 0.019, 0.018, 0.019, 0.019, 0.018, 0.013, 0.007, 0.004, -0.014, -0.017, -0.033},
    {0.038, 0.042, 0.042, 0.042, 0.043, 0.039, 0.030, 0.017, 0.004, -0.035, -0.047, -0.057},
    {0.056, 0.057, 0.059, 0.058, 0.058, 0.053, 0.032, 0.012, 0.002, -0.046, -0.071, -0.073},
    {0.064, 0.077, 0.076, 0.074, 0.073, 0.057, 0.029, 0.007, 0.012, -0.034, -0.065, -0.041},
    {0.074, 0.086, 0.093, 0.089, 0.080, 0.062, 0.049, 0.022, 0.028, -0.012, -0.002, -0.013},
    {0.079, 0.090, 0.106, 0.106, 0.096, 0.080, 0.068, 0.030, 0.064, 0.015, 0.011, -0.001},
};

// The scaled angle s counts table entries from -10 degrees. For a = 7, s is 3.4, so the result
// lies 0.4 of the way from T[3] to T[4]; in CzTable that is -0.241 - 0.4 * 0.130 = -0.293.
double Lookup1D(const double (&T)[kAlphaEntries], double a) {
  const double s = 0.2 * a + 2.0;
  if (s < 0) return T[0] - (T[1] - T[0]) * s;
  // s is at least 0 here, or not a number (which then reads as the top end).
  const int k = (s <= 10) ? static_cast<int>(s) : 10;
  // With k at most 10, T[k + 1] stays inside the table, and a larger s only makes the fraction
  // exceed 1.
  return T[k] + (T[k + 1] - T[k]) * (s - k);
}

// Blends along alpha in two neighbouring rows, then between the rows. Outside the table the
// weights exceed 1, so it extrapolates at both ends of alpha and above 30 degrees of sideslip.
double Lookup2D(const double (&A)[kBetaRows][kAlphaEntries], double a, double b) {
  // Column k stands for 5k degrees of angle of attack, k = -2 .. 9.
  const double s = 0.2 * a;
  int k;
  if (s > -2 && s < 9) {
    k = static_cast<int>(s);  // truncated towards zero
  } else if (s >= 9) {
    k = 8;
  } else {
    k = -1;
  }
  const double da = s - k;
  // The neighbour lies on the side da points to, hence the absolute weights below. For a = -7, s
  // is -1.4, k is -1 and l is -2, with weight 0.4.
  const int l = da < 0 ? k - 1 : k + 1;

  // Row m stands for 5m degrees of sideslip; row 0 is never the base.
  const double t = 0.2 * std::fabs(b);
  int m = (t < 6) ? static_cast<int>(t) : 5;
  // Small sideslip is measured back from row 1: b = 2 gives t = 0.4, db = -0.6 and n = 0, so 0.6
  // of the way towards the zero row.
  if (m == 0) m = 1;
  const double db = t - m;
  const int n = db < 0 ? m - 1 : m + 1;

  const int kc = k + 2, lc = l + 2;  // columns as array indices
  const double v = A[m][kc] + std::fabs(da) * (A[m][lc] - A[m][kc]);
  const double w = A[n][kc] + std::fabs(da) * (A[n][lc] - A[n][kc]);
  const double r = v + std::fabs(db) * (w - v);
  return b < 0 ? -r : r;
}

// The absolute value makes elevator deflection lower the coefficient equally in either direction.
double CX(double a, double de) { return 2.0 * Lookup1D(CxTable, a) - std::fabs(de / 1000); }

double CY(double b, double da, double dr) { return -0.02 * b + 0.021 * da / 20 + 0.086 * dr / 30; }

// Dividing by 57.3 turns sideslip into radians; its square reduces the table part only, not the
// elevator term.
double CZ(double a, double b, double de) {
  const double ratio = b / 57.3;
  return Lookup1D(CzTable, a) * (1 - ratio * ratio) - 0.19 * de / 25;
}

double CM(double a, double de) { return Lookup1D(CmTable, a) - de / 25; }

double CL(double a, double b) { return Lookup2D(ClTable, a, b); }

double CN(double a, double b) { return Lookup2D(CnTable, a, b); }
