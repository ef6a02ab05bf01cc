#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "flight/Coefficients.h"

namespace {

constexpr double kEps = 1e-12;

struct Case1D {
  const double (*table)[kAlphaEntries];
  const char* name;
  double alpha;
  double expect;
};

const Case1D k1DCases[] = {
    // 45 degrees reads the last entry.
    {&CzTable, "Cz", 45, -0.129},
    {&CxTable, "Cx", 45, -0.192},
    {&CmTable, "Cm", 45, -0.032},
    // 50 degrees extrapolates along the last segment.
    {&CzTable, "Cz", 50, -0.348 + (-0.129 + 0.348) * 2},
    {&CxTable, "Cx", 50, -0.080 + (-0.192 + 0.080) * 2},
    // -15 degrees turns back to the -5 degree entry.
    {&CzTable, "Cz", -15, 0.241},
    {&CxTable, "Cx", -15, -0.020},
    {&CmTable, "Cm", -15, 0.005},
    // and keeps moving the same way further down.
    {&CzTable, "Cz", -20, 0.370 - (0.241 - 0.370) * -2},
    // Entries and midpoints.
    {&CzTable, "Cz", -10, 0.370},
    {&CzTable, "Cz", 0, 0.0},
    {&CzTable, "Cz", 7.5, (-0.241 - 0.371) / 2},
    {&CmTable, "Cm", 27.5, (-0.006 - 0.014) / 2},
};

TEST(Lookup1D, TableOfAngles) {
  for (const Case1D& c : k1DCases) {
    EXPECT_NEAR(Lookup1D(*c.table, c.alpha), c.expect, kEps) << c.name << " at " << c.alpha;
  }
}

struct Case2D {
  double alpha, beta;
  double cl, cn;
};

const Case2D k2DCases[] = {
    // On the grid.
    {20, 15, -0.057, 0.032},
    {45, 30, -0.076, -0.001},
    {-10, 5, -0.001, 0.018},
    // 2 degrees of sideslip: 0.4 of the 5 degree row and 0.6 of the 0 degree row.
    {10, 2, 0.4 * -0.016, 0.4 * 0.019},
    {12, 2, 0.4 * (-0.016 + 0.4 * (-0.022 + 0.016)), 0.4 * (0.019 + 0.4 * (0.018 - 0.019))},
    // Between 0 and -5 degrees of angle of attack.
    {-3, 10, -0.017 + 0.6 * (-0.009 + 0.017), 0.042},
    // Beyond the table: the outermost rows and columns extrapolate.
    {0, 35, -0.023, 0.093 + 2 * (0.106 - 0.093)},
    {50, 5, -0.013 + 2 * (-0.015 + 0.013), -0.017 + 2 * (-0.033 + 0.017)},
    {-15, 5, -0.004 + 2 * (-0.001 + 0.004), 0.019 + 2 * (0.018 - 0.019)},
};

TEST(Lookup2D, RollAndYawTables) {
  for (const Case2D& c : k2DCases) {
    EXPECT_NEAR(CL(c.alpha, c.beta), c.cl, kEps) << "CL at " << c.alpha << ", " << c.beta;
    EXPECT_NEAR(CN(c.alpha, c.beta), c.cn, kEps) << "CN at " << c.alpha << ", " << c.beta;
  }
}

TEST(Lookup2D, OddInSideslipAndZeroWithout) {
  for (double alpha : {-17.0, -3.0, 0.0, 7.0, 22.5, 45.0, 52.0}) {
    for (double beta : {2.0, 7.0, 13.0, 30.0}) {
      EXPECT_DOUBLE_EQ(CL(alpha, -beta), -CL(alpha, beta)) << alpha << ", " << beta;
      EXPECT_DOUBLE_EQ(CN(alpha, -beta), -CN(alpha, beta)) << alpha << ", " << beta;
    }
    EXPECT_EQ(CL(alpha, 0), 0.0) << alpha;
    EXPECT_EQ(CN(alpha, 0), 0.0) << alpha;
  }
  EXPECT_NE(CN(7, 7), 0.0);
}

// The base force and moment coefficients: table value, sideslip and the
// deflections with their own factors.
TEST(BaseCoefficients, TablesAndDeflections) {
  struct Case {
    const char* what;
    double got, expect;
  };
  const Case cases[] = {
      {"CX elevator up", CX(0, 50), 2 * -0.010 - 0.05},
      {"CX elevator down", CX(0, -50), 2 * -0.010 - 0.05},
      {"CX at 45", CX(45, 0), 2 * -0.192},
      {"CY", CY(10, 20, 30), -0.2 + 0.021 + 0.086},
      {"CY sideslip only", CY(-5, 0, 0), 0.1},
      {"CZ elevator", CZ(0, 0, 25), -0.19},
      {"CZ sideslip", CZ(10, 28.65, 0), -0.371 * 0.75},
      {"CZ both", CZ(5, -57.3, 50), -0.38},
      {"CM elevator", CM(0, 25), -1.0},
      {"CM at 5", CM(5, -5), -0.002 + 0.2},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.got, c.expect, kEps) << c.what;
}

// Angles that are far outside the table or not numbers at all never reach an
// integer conversion (the sanitizer build checks float-to-integer casts).
TEST(Lookups, WildAnglesStayDefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(Lookup1D(CzTable, nan)));
  EXPECT_TRUE(std::isnan(CL(nan, nan)));
  EXPECT_TRUE(std::isnan(CN(10, nan)));
  for (double a : {1e30, -1e30}) {
    EXPECT_FALSE(std::isnan(Lookup1D(CxTable, a))) << a;
    EXPECT_FALSE(std::isnan(CL(a, a))) << a;
    EXPECT_FALSE(std::isnan(CN(-a, a))) << a;
  }
  volatile double sink = Lookup1D(CmTable, inf) + CL(inf, -inf) + CN(-inf, inf);
  (void)sink;
}

}  // namespace
