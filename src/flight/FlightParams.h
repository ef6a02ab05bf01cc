// The airplane's flight-model parameters and the reader of its .FM file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The seventeen parameters of one airplane, in the order of the .FM keys.
// The defaults apply where no file or no matching line provides a value.
struct FlightParams {
  double Gravity = 9.81;          // gravitational acceleration, m/s^2
  double Weight = 2.5;            // weight; the mass is Weight / Gravity
  double PitchRate = 1.0;         // elevator deflection per stick unit, times 2
  double RollRate = 1.0;          // aileron deflection per stick unit, times 2
  double YawRate = 1.0;           // rudder deflection per stick unit, times 2
  double Engine = 0.5;            // engine factor of the thrust term
  double WingSpan = 1.4;          // wing span, m
  double MeanChord = 0.25;        // mean chord, m
  double RollFromRudder = 0.03;   // rolling moment from rudder deflection
  double YawFromAileron = -0.01;  // yawing moment from aileron deflection
  double LiftFactor = 1.0;        // multiplier of the normal-force coefficient
  double DragFactor = 2.0;        // multiplier of the axial-force coefficient
  double RollDamper = -2.4;       // roll damping
  double PitchDamper = -35.0;     // pitch damping
  double YawDamper = -1.4;        // yaw damping
  double LiftDamper = -15.0;      // normal force per normalised pitch rate
  double DragDamper = 2.0;        // axial force per normalised pitch rate
};

// The largest .FM file read: the real ones are a few hundred bytes.
constexpr std::size_t kMaxFlightParamBytes = std::size_t(4) << 20;

// The parameters of the airplane of this run.
extern FlightParams flightParams;

// Why a .FM file was refused: the file, the key and the value it gave.
struct FlightParamError {
  std::string file;
  std::string key;
  double value = 0;
  // The line of the file that gave the value, counted from 1; 0 for a
  // refused file.
  std::size_t line = 0;
  // Set when the file itself was refused (too large, not a regular file);
  // key and value are then empty.
  std::string problem;

  // "TRAINER.FM: Weight = 0 would stop the flight model", or
  // "TRAINER.FM: is not a regular file"
  std::string Message() const;
};

// Scans the file for lines "key = number" (key case-insensitive, at the start
// of the line; lines are read 79 characters at a time). Each matching line with
// a valid number stores it into value, so the last one wins. Returns non-zero
// when at least one line matched the key (also one that ended before its
// number), 0 when none did or the file cannot be opened, is not a regular
// file or is larger than kMaxFlightParamBytes.
std::int16_t ReadParam(const char* fileName, const char* key, double& value);

// Reads all seventeen keys from the file into params. A missing file or key
// leaves the values as they are and still succeeds. A value the flight model
// cannot work with (infinite or not a number for any key; zero, or so small
// that dividing by it overflows, for Gravity; zero or below, or so small that
// dividing by it overflows, for Weight, WingSpan and MeanChord) is not taken:
// the function returns 0, leaves that field unchanged and, when error is given,
// fills it in. So does a file that is larger than kMaxFlightParamBytes or is
// not a regular file (a device that never ends). Returns 1 otherwise.
int LoadFlightParams(const char* fileName, FlightParams& params, FlightParamError* error = nullptr);

// Every value of the file that LoadFlightParams would refuse, each with its
// line, in the order of the keys; or the file itself when it is refused.
// Empty for a file that loads (and for a missing one).
std::vector<FlightParamError> RefusedFlightParams(const char* fileName);

// The same into the global flightParams.
int LoadFlightParams(const char* fileName, FlightParamError* error = nullptr);
