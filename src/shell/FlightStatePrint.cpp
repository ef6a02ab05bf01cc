/*
 * Writes the free-memory figures and then the flight variables to a stream, one labelled value to
 * a line. The values come from the FlightState passed in, not from the pilot's settings in
 * sim.controls.
 */
#include "shell/FlightStatePrint.h"

#include "platform/dos/Memory.h"

namespace {

constexpr double kDegreesPerRadian = 57.29578;

// Widens to double before multiplying; 0.1 radians prints as 5.730.
double Degrees(float radians) { return static_cast<double>(radians) * kDegreesPerRadian; }

}  // namespace

// From vt on, the line break stands at the start of each format, so the output ends behind the
// rudder value without one. A variable added at the end must bring its own leading break.
void PrintFlightState(const FlightState& fs, std::FILE* out) {
  const FlightVars& s = fs.state;
  std::fprintf(out, "Coreleft\t : %u \n", pc::coreleft());
  std::fprintf(out, "FarCoreleft : %lu \n\n", pc::farcoreleft());
  std::fprintf(out, "\nvt\t\t%3.3lf ", static_cast<double>(s.vt));
  std::fprintf(out, "\nalpha\t\t%3.3lf ", Degrees(s.alpha));
  std::fprintf(out, "\nbeta\t\t%3.3lf ", Degrees(s.beta));
  std::fprintf(out, "\ntheta\t\t%3.3lf ", Degrees(s.theta));
  std::fprintf(out, "\nphi\t\t%3.3lf ", Degrees(s.phi));
  std::fprintf(out, "\npsi\t\t%3.3lf ", Degrees(s.psi));
  std::fprintf(out, "\n\npos_x\t\t%3.3lf ", static_cast<double>(s.pos_x));
  std::fprintf(out, "\npos_y\t\t%3.3lf ", static_cast<double>(s.pos_y));
  std::fprintf(out, "\npos_z\t\t%3.3lf ", static_cast<double>(s.pos_z));
  std::fprintf(out, "\n\nmom_x\t\t%3.3lf ", static_cast<double>(s.mom_x));
  std::fprintf(out, "\nmom_y\t\t%3.3lf ", static_cast<double>(s.mom_y));
  std::fprintf(out, "\nmom_z\t\t%3.3lf ", static_cast<double>(s.mom_z));
  std::fprintf(out, "\n\npower\t\t%3.3lf ", static_cast<double>(s.power));
  std::fprintf(out, "\nthrottle\t\t%3.3lf ", static_cast<double>(s.throttle));
  std::fprintf(out, "\nelevator\t\t%3.3lf ", static_cast<double>(s.elevator));
  std::fprintf(out, "\naileron\t\t%3.3lf ", static_cast<double>(s.aileron));
  std::fprintf(out, "\nrudder\t\t%3.3lf ", static_cast<double>(s.rudder));
}
