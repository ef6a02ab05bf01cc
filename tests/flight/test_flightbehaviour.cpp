// Flights from the start position with the default airplane, 40 steps a
// second, judged by what a pilot would see: a sign or unit error anywhere in
// the chain from stick and throttle to position breaks one of the bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "flight/FlightDynamics.h"
#include "flight/FlightFigures.h"

namespace {

constexpr double kDt = 0.025;
constexpr int kStepsPerSecond = 40;

// Flying at 15 m/s, 50 m up, heading east.
FlightState Cruising() {
  FlightState fs;
  fs.state.vt = 15;
  fs.state.alpha = 0.05f;
  fs.state.pos_x = 5;
  fs.state.pos_z = 50;
  fs.state.psi = 1.5707964f;
  return fs;
}

// One second of flight from cruise at half throttle, with the aileron and
// rudder held.
FlightVars OneSecondOfTurn(double aileron, double rudder) {
  FlightState fs = Cruising();
  GroundContact air;
  air.onGround = 0;
  for (int step = 0; step < kStepsPerSecond; ++step) {
    fs.aileronInput = aileron;
    fs.rudderInput = rudder;
    fs.throttleInput = 50;
    FlightStep(kDt, fs, air, FlightParams{});
  }
  return fs.state;
}

// The airplane on the start line, with a minimal stand-in for the ground
// contact the airplane update finds from the model's vertices: on the floor
// both ends touch while it sits level, only the tail when the nose is up and
// only the nose when it is down.
class Airfield {
 public:
  Airfield() {
    fs.state.vt = 2.0f;
    fs.state.pos_z = 0;
    fs.state.pos_x = 5.0f;
    fs.state.psi = 1.5707964f;
    ground.onGround = 1;
    ground.modelLowestY = kLowestY;
  }

  static constexpr short kLowestY = -50;
  static constexpr float kFloor = 0.2f;  // -kLowestY / 250 m

  struct Record {
    float maxPosZ = -1e9f, maxClimb = -1e9f, maxTheta = -1e9f, minTheta = 1e9f;
    float maxVtRise = -1e9f;  // largest increase of vt in one step
  };

  Record Fly(double seconds, double throttle, double elevator) {
    Record r;
    const int steps = static_cast<int>(seconds * kStepsPerSecond);
    for (int i = 0; i < steps; ++i) {
      const float vtBefore = fs.state.vt;
      fs.throttleInput = throttle;
      fs.elevatorInput = elevator;
      FlightStep(kDt, fs, ground, FlightParams{});
      UpdateGround();
      r.maxPosZ = std::max(r.maxPosZ, fs.state.pos_z);
      r.maxClimb = std::max(r.maxClimb, fs.rates.pos_z);
      r.maxTheta = std::max(r.maxTheta, fs.state.theta);
      r.minTheta = std::min(r.minTheta, fs.state.theta);
      r.maxVtRise = std::max(r.maxVtRise, fs.state.vt - vtBefore);
    }
    return r;
  }

  FlightState fs;
  GroundContact ground;

 private:
  void UpdateGround() {
    ground.onGround = fs.state.pos_z <= kFloor + 0.01f;
    ground.contactMin = 0;
    ground.contactMax = 0;
    if (!ground.onGround) return;
    if (fs.state.theta < 0.05f) ground.contactMax = 100;    // nose wheel
    if (fs.state.theta > -0.05f) ground.contactMin = -100;  // tail wheel
  }
};

TEST(FlightBehaviour, FullThrottleAcceleratesAlongTheHeading) {
  Airfield field;
  const Airfield::Record first = field.Fly(1.0, 100, 0);
  const float vtAfterOne = field.fs.state.vt;
  const Airfield::Record rest = field.Fly(2.0, 100, 0);
  const FlightVars& x = field.fs.state;

  // Runs to about 16 m/s in 3 s, quicker at first.
  EXPECT_GT(vtAfterOne, 6.0f);
  EXPECT_GT(x.vt, 13.0f);
  EXPECT_LT(x.vt, 19.0f);
  EXPECT_GT(x.vt - vtAfterOne, 3.0f);

  // Heading pi/2 is east: pos_y grows by about 35 m, pos_x stays.
  EXPECT_GT(x.pos_y, 25.0f);
  EXPECT_LT(x.pos_y, 45.0f);
  EXPECT_NEAR(x.pos_x, 5.0f, 0.5f);

  // It stays on the ground, level; the first step stood it on the floor.
  EXPECT_FLOAT_EQ(std::max(first.maxPosZ, rest.maxPosZ), Airfield::kFloor);
  EXPECT_LT(std::max(first.maxTheta, rest.maxTheta), 0.1f);
  EXPECT_GT(std::min(first.minTheta, rest.minTheta), -0.1f);
}

TEST(FlightBehaviour, PullingTheNoseUpTakesOff) {
  Airfield field;
  const Airfield::Record r = field.Fly(2.5, 100, -20);
  // The nose comes up, the airplane climbs several metres at several m/s.
  EXPECT_GT(r.maxTheta, 0.5f);
  EXPECT_GT(r.maxPosZ, Airfield::kFloor + 3.0f);
  EXPECT_GT(r.maxClimb, 3.0f);
  EXPECT_GT(field.fs.state.pos_y, 10.0f);
  EXPECT_NEAR(field.fs.state.pos_x, 5.0f, 0.5f);
}

TEST(FlightBehaviour, PushingTheNoseDownStaysOnTheGround) {
  Airfield field;
  const Airfield::Record r = field.Fly(4.0, 100, 20);
  EXPECT_LE(r.maxPosZ, Airfield::kFloor + 0.01f);
  EXPECT_LT(r.maxTheta, 0.05f);
  EXPECT_GT(field.fs.state.pos_y, 20.0f);
}

TEST(FlightBehaviour, ZeroThrottleRollsOutToTheAirspeedFloor) {
  Airfield field;
  field.Fly(3.0, 100, 0);
  const float vtAtSpeed = field.fs.state.vt;
  const float yAtSpeed = field.fs.state.pos_y;
  ASSERT_GT(vtAtSpeed, 13.0f);

  const Airfield::Record halfway = field.Fly(2.0, 0, 0);
  EXPECT_LT(field.fs.state.vt, vtAtSpeed - 5.0f);
  EXPECT_GT(field.fs.state.vt, 1.0f);
  const Airfield::Record rest = field.Fly(8.0, 0, 0);

  EXPECT_LE(std::max(halfway.maxVtRise, rest.maxVtRise), 0.0f) << "never speeds up";
  EXPECT_EQ(field.fs.state.vt, 0.1f);
  EXPECT_LE(std::max(halfway.maxPosZ, rest.maxPosZ), Airfield::kFloor + 0.01f);
  // Rolls on for a few tens of metres, still east.
  EXPECT_GT(field.fs.state.pos_y - yAtSpeed, 15.0f);
  EXPECT_LT(field.fs.state.pos_y - yAtSpeed, 60.0f);
}

TEST(FlightBehaviour, StandingStartWithoutThrottleComesToRest) {
  Airfield field;
  field.Fly(3.0, 0, 0);
  EXPECT_EQ(field.fs.state.vt, 0.1f);
  EXPECT_LT(field.fs.state.pos_y, 5.0f);
  EXPECT_FLOAT_EQ(field.fs.state.pos_z, Airfield::kFloor);
}

}  // namespace

namespace {

// High above the field with the engine off, the airplane glides down along
// its heading: it loses height from the start, lowers its nose and keeps
// flying speed.
TEST(FlightBehaviour, GlidesDownWithoutPower) {
  FlightState fs = Cruising();
  GroundContact air;
  air.onGround = 0;
  air.modelLowestY = Airfield::kLowestY;

  float maxPosZ = fs.state.pos_z, maxClimb = -1e9f;
  for (int i = 0; i < 6 * kStepsPerSecond; ++i) {
    FlightStep(kDt, fs, air, FlightParams{});
    maxPosZ = std::max(maxPosZ, fs.state.pos_z);
    maxClimb = std::max(maxClimb, fs.rates.pos_z);
  }
  EXPECT_LT(maxClimb, 0.0f) << "sinks from the first step";
  EXPECT_LE(maxPosZ, 50.0f);
  EXPECT_LT(fs.state.pos_z, 49.0f);
  EXPECT_GT(fs.state.pos_z, 35.0f);
  EXPECT_LT(fs.state.theta, -0.05f);
  EXPECT_GT(fs.state.vt, 5.0f);
  EXPECT_LT(fs.state.vt, 20.0f);
  EXPECT_GT(fs.state.pos_y, 40.0f);
  EXPECT_NEAR(fs.state.pos_x, 5.0f, 0.5f);
}

}  // namespace

namespace {

// Aileron and rudder turn the airplane, and the two directions mirror each
// other. The aileron input is stored negated (a right stick gives a negative
// input), so a negative aileron input banks right and turns right; a
// negative rudder input yaws right. Flying east, a right turn goes south.
TEST(FlightBehaviour, AileronAndRudderTurnBothWaysAlike) {
  struct Case {
    double aileron, rudder;
    int turn;  // +1 right, -1 left
  };
  const Case cases[] = {{-10, 0, +1}, {10, 0, -1}, {0, -20, +1}, {0, 20, -1}};
  FlightVars endOf[std::size(cases)];
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const FlightVars x = OneSecondOfTurn(c.aileron, c.rudder);
    EXPECT_GT(c.turn * x.phi, 0.3f) << i;
    EXPECT_GT(c.turn * (x.psi - 1.5707964f), 0.2f) << i;
    EXPECT_GT(c.turn * (5.0f - x.pos_x), 1.0f) << i;
    EXPECT_GT(x.pos_y, 8.0f) << i;
    if (c.aileron != 0) {
      // Banked, the airplane slips towards the lower wing.
      EXPECT_GT(c.turn * x.beta, 0.01f) << i;
    }
    endOf[i] = x;
  }
  for (std::size_t i = 0; i < std::size(cases); i += 2) {
    const FlightVars &a = endOf[i], &b = endOf[i + 1];
    EXPECT_NEAR(a.phi, -b.phi, 1e-4) << i;
    EXPECT_NEAR(a.psi - 1.5707964f, -(b.psi - 1.5707964f), 1e-4) << i;
    EXPECT_NEAR(a.pos_x - 5, -(b.pos_x - 5), 1e-3) << i;
    EXPECT_NEAR(a.pos_y, b.pos_y, 1e-3) << i;
    EXPECT_NEAR(a.pos_z, b.pos_z, 1e-3) << i;
  }
}

}  // namespace

namespace {

// The right turns above to a few centimetres: figures of this model, taken
// from a run, with bands far wider than rounding and narrower than what a
// wrong sign in the sideslip chain (side velocity, side gravity, the yaw
// moment's cross term, the north component of the side velocity) moves them.
TEST(FlightBehaviour, RightTurnFigures) {
  struct Case {
    double aileron, rudder;
    float phi, psi, posX, posY, posZ, beta;
  };
  const Case cases[] = {
      {-10, 0, 0.8363f, 1.9147f, 2.599f, 14.163f, 48.890f, 0.0232f},
      {0, -20, 0.5932f, 2.7720f, -1.418f, 11.590f, 47.867f, -0.0388f},
  };
  for (const Case& c : cases) {
    const FlightVars x = OneSecondOfTurn(c.aileron, c.rudder);
    EXPECT_NEAR(x.phi, c.phi, 0.01) << c.aileron << " " << c.rudder;
    EXPECT_NEAR(x.psi, c.psi, 0.01) << c.aileron << " " << c.rudder;
    EXPECT_NEAR(x.pos_x, c.posX, 0.05) << c.aileron << " " << c.rudder;
    EXPECT_NEAR(x.pos_y, c.posY, 0.05) << c.aileron << " " << c.rudder;
    EXPECT_NEAR(x.pos_z, c.posZ, 0.05) << c.aileron << " " << c.rudder;
    EXPECT_NEAR(x.beta, c.beta, 0.003) << c.aileron << " " << c.rudder;
  }
}

}  // namespace

namespace {

FlightParams Shipped(const char* fm) {
  FlightParams p;
  FlightParamError error;
  EXPECT_EQ(LoadFlightParams((std::string(SKYRIG_MODELS_DIR) + "/" + fm).c_str(), p, &error), 1) << error.Message();
  return p;
}

// The glider, flown as the trainer is, sinks at most half as fast at idle
// and glides at least twice as far from the same height.
TEST(FlightBehaviour, TheGliderSinksHalfAsFastAndGlidesTwiceAsFarAsTheTrainer) {
  const FlightParams trainer = Shipped("TRAINER.FM"), glider = Shipped("GLIDER.FM");
  const FlightFigures t = MeasureFlightFigures(trainer), g = MeasureFlightFigures(glider);
  ASSERT_GT(t.sinkRate, 0.5);
  EXPECT_LE(g.sinkRate, t.sinkRate / 2);
  EXPECT_GE(g.glideRatio, 2 * t.glideRatio);
  const GlideOut tFar = GlideFrom(trainer, t, 50, 15), gFar = GlideFrom(glider, g, 50, 15);
  EXPECT_GE(gFar.distance, 2 * tFar.distance) << "trainer " << tFar.distance << " m, glider " << gFar.distance << " m";
  EXPECT_GT(gFar.seconds, 2 * tFar.seconds);
}

// The figures a model maker reads: a heavier airplane of the same wing
// glides faster and sinks faster; more engine is more speed; a larger
// aileron throw rolls faster.
TEST(FlightBehaviour, FiguresFollowTheFlightModelsValues) {
  const FlightParams base = Shipped("TRAINER.FM");
  const FlightFigures b = MeasureFlightFigures(base);
  FlightParams heavy = base, strong = base, quick = base;
  heavy.Weight *= 1.5;
  strong.Engine *= 1.5;
  quick.RollRate *= 2;
  const FlightFigures h = MeasureFlightFigures(heavy), s = MeasureFlightFigures(strong),
                      q = MeasureFlightFigures(quick);
  EXPECT_GT(h.glideSpeed, b.glideSpeed);
  EXPECT_GT(h.sinkRate, b.sinkRate);
  EXPECT_GT(s.topSpeed, b.topSpeed + 1);
  EXPECT_GT(q.rollRate, 1.5 * b.rollRate);
  // The trainer's: a glide of about 5 : 1 at 7 m/s, some 18 m/s level at
  // full throttle.
  EXPECT_NEAR(b.glideRatio, 5, 1);
  EXPECT_NEAR(b.glideSpeed, 7, 1);
  EXPECT_NEAR(b.topSpeed, 18, 2);
}

}  // namespace
