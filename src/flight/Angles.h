// The angles of the flight code: pi as the wind's directions and the
// turbulence use it, and the flight model's own degrees per radian, with
// which its coefficient tables are looked up.
#pragma once

inline constexpr double kPi = 3.14159265358979;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kRadToDeg = 57.29578;
