// The aerodynamic coefficient tables of the flight model and their lookups.
// Angles are in degrees; deflections in the units of the flight state.
#pragma once

// The 1-D tables: 12 entries for angle of attack -10, -5, 0, ... 45 degrees.
constexpr int kAlphaEntries = 12;
// The 2-D tables: 7 rows for |sideslip| 0, 5, ... 30 degrees.
constexpr int kBetaRows = 7;

extern const double CzTable[kAlphaEntries];
extern const double CxTable[kAlphaEntries];
extern const double CmTable[kAlphaEntries];
extern const double ClTable[kBetaRows][kAlphaEntries];
extern const double CnTable[kBetaRows][kAlphaEntries];

// Linear interpolation in a 1-D table at angle of attack a; above 45 degrees
// it extrapolates along the last segment, below -10 degrees it turns back
// towards the -5 degree entry.
double Lookup1D(const double (&table)[kAlphaEntries], double a);

// Interpolation in a 2-D table at angle of attack a and sideslip b, odd in b.
double Lookup2D(const double (&table)[kBetaRows][kAlphaEntries], double a, double b);

// Axial force: alpha, elevator deflection.
double CX(double a, double de);
// Side force: beta, aileron deflection, rudder deflection.
double CY(double b, double da, double dr);
// Normal force: alpha, beta, elevator deflection.
double CZ(double a, double b, double de);
// Pitching moment: alpha, elevator deflection.
double CM(double a, double de);
// Rolling moment from ClTable: alpha, beta.
double CL(double a, double b);
// Yawing moment from CnTable: alpha, beta.
double CN(double a, double b);
