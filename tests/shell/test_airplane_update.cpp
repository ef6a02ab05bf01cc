// The airplane's update: ground contact from its vertices, auto-level,
// placement from the flight state, touchdown, crash, roll settling, restart;
// and the shadow that follows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine3d/Object.h"
#include "engine3d/ObjectDraw.h"
#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "platform/machine/Machine.h"
#include "shell/AirplaneUpdate.h"
#include "shell/SimState.h"
#include "sound/Sound.h"
#include "support/FreshState.h"

namespace {

constexpr float kPi = 3.14159265f;

// A small airplane: nose wheel forward, tail skid behind, and whatever
// vertices a test adds; its world vertices are set by hand, as the prepare
// step of the previous frame would have left them.
struct AirplaneUpdateTest : support::SimulatorTest {
  Object airplane;

  void SetUp() override {
    SimulatorTest::SetUp();
    sim.choices.soundChoice = 0x20;
    sim.frameTime = 0;  // a step of no time: the state moves only by this routine
    ModelLowestY = -50;
    airplaneUpdate.flightModelFile = "ODD.FM";
  }

  // One vertex at model z `z` (Fixed) whose world y is `worldY` (Fixed).
  void AddVertex(Fixed z, Fixed worldY) {
    airplane.vertices.push_back(Vector(0, 0, z));
    airplane.WorldVertices.push_back(Vector(0, worldY, 0));
    airplane.vertexCount = static_cast<std::int16_t>(airplane.vertices.size());
  }
  // Nose and tail both touching or both in the air.
  void Wheels(bool touching) {
    const Fixed y = touching ? 0 : IntToFixed(100);
    AddVertex(IntToFixed(40), y);
    AddVertex(IntToFixed(-240), y);
  }
  FlightVars& s() { return flightState.state; }
};

TEST_F(AirplaneUpdateTest, GroundContactTakesTheTouchingVerticesAlongTheLength) {
  struct Case {
    const char* what;
    std::vector<std::pair<Fixed, Fixed>> vertices;  // model z, world y
    std::int16_t min, max;
  };
  const Case cases[] = {
      {"world y exactly 5.0 does not touch", {{IntToFixed(30), 0x50000}}, 0, 0},
      {"just below 5.0 touches", {{IntToFixed(30), 0x4FFFF}}, 0, 30},
      {"a negative world y touches", {{IntToFixed(-20), IntToFixed(-3)}}, -20, 0},
      {"0 <= z < 1 leaves both at 0", {{0xFFFF, 0}, {0, 0}}, 0, 0},
      {"z rounds towards minus infinity", {{-0x8000, 0}, {0x18000, 0}}, -1, 1},
      {"the extremes of several",
       {{IntToFixed(40), 0},
        {IntToFixed(-240), 0},
        {IntToFixed(90), IntToFixed(9)},
        {IntToFixed(-100), 0},
        {IntToFixed(10), 0}},
       -240,
       40},
  };
  for (const Case& c : cases) {
    SetUp();
    airplane = Object{};
    for (auto [z, y] : c.vertices) AddVertex(z, y);
    UpdateAirplane(airplane);
    EXPECT_EQ(airplaneUpdate.contactMin, c.min) << c.what;
    EXPECT_EQ(airplaneUpdate.contactMax, c.max) << c.what;
    EXPECT_EQ(airplaneUpdate.onGround, (c.min != 0 || c.max != 0) ? 1 : 0) << c.what;
  }
}

TEST_F(AirplaneUpdateTest, ControlsBecomeTheFlightInputsWithTheAileronNegated) {
  Wheels(false);
  sim.controls.aileron = 30;
  sim.controls.elevator = -20;
  sim.controls.rudder = 10;
  sim.controls.throttle = 75;
  UpdateAirplane(airplane);
  EXPECT_EQ(flightState.aileronInput, -30.0);
  EXPECT_EQ(flightState.elevatorInput, -20.0);
  EXPECT_EQ(flightState.rudderInput, 10.0);
  EXPECT_EQ(flightState.throttleInput, 75.0);
  EXPECT_FLOAT_EQ(s().power, 75.0f);
}

TEST_F(AirplaneUpdateTest, AutoLevelStepsTowardsLevelAndSettlesInABand) {
  struct Case {
    float phi, theta;
    float phiAfter, thetaAfter;
  };
  const Case cases[] = {
      {0.30f, 0.0f, 0.25f, 0.0f},  {0.03f, 0.0f, 0.03f, 0.0f},  // lowered to -0.02, raised again
      {-0.03f, 0.0f, 0.02f, 0.0f}, {-0.5f, 0.4f, -0.45f, 0.35f}, {0.0f, -0.2f, 0.0f, -0.15f},
  };
  for (bool instructor : {false, true}) {
    for (const Case& c : cases) {
      SetUp();
      airplane = Object{};
      Wheels(false);
      sim.requests.instructor = instructor ? 1 : 0;
      sim.requests.level = instructor ? 0 : 1;
      s().phi = c.phi;
      s().theta = c.theta;
      UpdateAirplane(airplane);
      EXPECT_NEAR(s().phi, c.phiAfter, 1e-6) << c.phi << " instructor " << instructor;
      EXPECT_NEAR(s().theta, c.thetaAfter, 1e-6) << c.theta << " instructor " << instructor;
      const bool level = std::fabs(c.phiAfter) < 0.05f && std::fabs(c.thetaAfter) < 0.05f;
      EXPECT_EQ(sim.requests.level, (!instructor && !level) ? 1 : 0) << c.phi << "," << c.theta;
      EXPECT_EQ(sim.requests.instructor, instructor ? 1 : 0);
    }
  }
}

TEST_F(AirplaneUpdateTest, WithoutARequestTheAnglesAreLeftAlone) {
  Wheels(false);
  s().phi = 0.3f;
  s().theta = -0.2f;
  UpdateAirplane(airplane);
  EXPECT_FLOAT_EQ(s().phi, 0.3f);
  EXPECT_FLOAT_EQ(s().theta, -0.2f);
}

TEST_F(AirplaneUpdateTest, AnglesBeyondAFullTurnAreWrappedOnce) {
  Wheels(false);
  s().phi = 7.0f;
  s().psi = -6.5f;
  s().theta = 13.0f;
  UpdateAirplane(airplane);
  EXPECT_NEAR(s().phi, 7.0 - 2 * M_PI, 1e-5);
  EXPECT_NEAR(s().psi, -6.5 + 2 * M_PI, 1e-5);
  EXPECT_NEAR(s().theta, 13.0 - 2 * M_PI, 1e-5);  // once only
}

// Where the placement sends the model's nose (model +z) and top (+y).
Vector Turned(const Matrix& m, Vector v) {
  Matrix turn = m;
  turn[3] = Vector(0, 0, 0);
  Vector out;
  TransformPoint(turn, v, out);
  return out;
}

TEST_F(AirplaneUpdateTest, PlacementFollowsTheFlightStateInWorldUnits) {
  Wheels(false);
  s().pos_x = 5.0f;   // north: world +z
  s().pos_y = 2.0f;   // east: world -x
  s().pos_z = 1.5f;   // up
  s().psi = kPi / 2;  // heading east
  s().vt = 12.0f;
  UpdateAirplane(airplane);
  const Matrix& m = airplane.matrix;
  // + 0.5, then towards zero: a negative coordinate lands one unit short.
  EXPECT_EQ(m[3].x, -500 * 65536 + 1);
  EXPECT_EQ(m[3].y, 375 * 65536);
  EXPECT_EQ(m[3].z, 1250 * 65536);
  EXPECT_DOUBLE_EQ(sim.plane.world.x, (-500 * 65536 + 1) / 65536.0);
  EXPECT_DOUBLE_EQ(sim.plane.world.y, 375.0);
  EXPECT_DOUBLE_EQ(sim.plane.world.z, 1250.0);
  EXPECT_FLOAT_EQ(static_cast<float>(sim.plane.airspeed), 12.0f);

  // Heading east puts the nose along world -x, level.
  const Vector nose = Turned(m, Vector(0, 0, kFixedOne));
  EXPECT_NEAR(nose.x, -kFixedOne, 64);
  EXPECT_NEAR(nose.y, 0, 64);
  EXPECT_NEAR(nose.z, 0, 64);
}

// High and far the airplane is placed where the flight model has it, past
// the 131 m a Fixed reaches: it is never on the ground in the air, and its
// shadow follows it.
TEST_F(AirplaneUpdateTest, HighAndFarTheAirplaneIsPlacedWhereItIs) {
  struct Case {
    float north, east, up;  // metres
  };
  const Case cases[] = {{5, 0, 140}, {5, 0, 300}, {500, 0, 20}, {-400, 300, 250}, {100, -20, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.north << " " << c.east << " " << c.up);
    SetUp();
    airplane = Object{};
    Wheels(true);  // as left by a frame on the ground
    airplane.XformVertices.resize(2);
    airplane.ProjectVertices.resize(2);
    airplane.ScreenVertices.resize(2);
    s().pos_x = c.north;
    s().pos_y = c.east;
    s().pos_z = c.up;
    s().psi = kPi / 2;
    s().vt = 15.0f;
    for (int frame = 0; frame < 3; ++frame) {
      UpdateAirplane(airplane);
      PrepareModel(airplane);  // the next frame's world vertices
    }
    const double m = 250.0 * 65536.0;
    const WideVector at = GetWorldPosition(airplane);
    EXPECT_NEAR(static_cast<double>(at.x), -c.east * m, 1.0);
    EXPECT_NEAR(static_cast<double>(at.y), c.up * m, 1.0);
    EXPECT_NEAR(static_cast<double>(at.z), c.north * m, 1.0);
    EXPECT_EQ(airplane.far, std::max({std::fabs(c.north), std::fabs(c.east), c.up}) > 131.07f);
    EXPECT_DOUBLE_EQ(sim.plane.world.y * 65536.0, static_cast<double>(at.y));
    EXPECT_EQ(airplaneUpdate.contactMin, 0);
    EXPECT_EQ(airplaneUpdate.contactMax, 0);
    EXPECT_EQ(airplaneUpdate.onGround, 0);
    EXPECT_EQ(sim.requests.restart, 0);

    Object shadow;
    UpdateShadow(shadow);
    const double k = 200.0 / (c.up * 250.0 + 200.0);
    const WideVector under = GetWorldPosition(shadow);
    // k is a Fixed: within its last bit.
    EXPECT_NEAR(static_cast<double>(under.x) / 65536.0, -c.east * 250.0 * k, 1.0 + std::fabs(c.east) * 250.0 / 65536.0);
    EXPECT_NEAR(static_cast<double>(under.z) / 65536.0, c.north * 250.0 * k,
                1.0 + std::fabs(c.north) * 250.0 / 65536.0);
    EXPECT_EQ(under.y, 25 * 65536);
  }
}

TEST_F(AirplaneUpdateTest, TheShadowPitchesTheOtherWay) {
  Wheels(false);
  s().psi = 0;
  s().theta = 0.5f;  // nose up
  s().phi = 0.2f;
  s().pos_z = 2.0f;
  UpdateAirplane(airplane);
  const Vector nose = Turned(airplane.matrix, Vector(0, 0, kFixedOne));
  const Vector shadowNose = Turned(airplaneUpdate.shadowMatrix, Vector(0, 0, kFixedOne));
  EXPECT_GT(nose.y, kFixedOne / 3);  // the airplane's nose is up
  EXPECT_NEAR(shadowNose.y, -nose.y, 64);
  EXPECT_EQ(airplaneUpdate.shadowMatrix[3], airplane.matrix[3]);
}

TEST_F(AirplaneUpdateTest, OnTheGroundTheAirplaneLiesUprightOrOnItsBack) {
  struct Case {
    float phi, settled;
  };
  const Case cases[] = {
      {1.745f, kPi},                  // 100 degrees
      {1.396f, 0.0f},                 // 80 degrees
      {-1.745f, -kPi},                // -100 degrees
      {-1.396f, 0.0f}, {4.8f, 0.0f},  // beyond three quarters of a turn
      {0.3f, 0.0f},
  };
  for (const Case& c : cases) {
    SetUp();
    airplane = Object{};
    Wheels(true);
    s().phi = c.phi;
    UpdateAirplane(airplane);
    EXPECT_NEAR(s().phi, c.settled, 1e-6) << c.phi;
  }
  // In the air the bank stays.
  SetUp();
  airplane = Object{};
  Wheels(false);
  s().phi = 1.745f;
  UpdateAirplane(airplane);
  EXPECT_FLOAT_EQ(s().phi, 1.745f);
}

TEST_F(AirplaneUpdateTest, ASteepDiveIntoTheGroundIsACrash) {
  struct Case {
    float vt, theta;
    bool crash;
  };
  const Case cases[] = {
      {30.0f, -kPi / 2, true},  // straight down at 30 m/s
      {14.0f, -1.0f, true},     // about 12 m/s down
      {10.0f, -1.0f, false},    // about 8 m/s down
      {20.0f, 0.0f, false},     // level
  };
  for (const Case& c : cases) {
    SetUp();
    airplane = Object{};
    Wheels(true);
    sim.frameTime = 20000;
    s().vt = c.vt;
    s().theta = c.theta;
    s().pos_z = 3.0f;
    UpdateAirplane(airplane);
    EXPECT_EQ(sim.requests.restart, c.crash ? 1 : 0) << c.vt << " " << c.theta << " sink " << flightState.rates.pos_z;
    EXPECT_EQ(flightState.rates.pos_z < -10.0f, c.crash);
  }
}

TEST_F(AirplaneUpdateTest, TheSinkRateDecidesOnlyWithContact) {
  Wheels(false);
  sim.frameTime = 20000;
  s().vt = 30.0f;
  s().theta = -kPi / 2;
  s().pos_z = 10.0f;
  UpdateAirplane(airplane);
  EXPECT_LT(flightState.rates.pos_z, -10.0f);
  EXPECT_EQ(sim.requests.restart, 0);
}

// A step that leaves the state or its rates infinite or not a number is
// taken back, so nothing of it is drawn or shown, and the flight ends as in
// a crash; the first time, one line on standard error names the flight
// model's file.
TEST_F(AirplaneUpdateTest, AFlightDrivenOutOfRangeEndsAsACrashAndIsReportedOnce) {
  struct Case {
    const char* what;
    double FlightParams::*field;
    double value;
  };
  const Case cases[] = {
      {"Weight 1e-30", &FlightParams::Weight, 1e-30},
      {"RollDamper -1e4", &FlightParams::RollDamper, -1e4},
      {"LiftDamper 1e30", &FlightParams::LiftDamper, 1e30},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int16_t reported = airplaneUpdate.outOfRangeReported;
    SetUp();
    airplaneUpdate.outOfRangeReported = reported;  // once a run, not once a flight
    airplane = Object{};
    AddVertex(IntToFixed(40), IntToFixed(100));  // the nose in the air,
    AddVertex(IntToFixed(-240), 0);              // the tail skid on the ground
    flightParams.*c.field = c.value;
    sim.frameTime = 14286;
    s().vt = 20.0f;
    s().pos_z = 1.0f;
    s().mom_x = 0.5f;
    sim.controls.throttle = 100;
    FlightState before;
    int updates = 0;
    while (sim.requests.restart == 0 && updates < 70 * 60) {
      before = flightState;
      UpdateAirplane(airplane);
      ++updates;
      for (std::size_t i = 0; i < FlightVars::kCount; ++i) {
        ASSERT_TRUE(std::isfinite(s()[i])) << "field " << i << " after update " << updates;
        ASSERT_TRUE(std::isfinite(flightState.rates[i])) << "rate " << i << " after update " << updates;
      }
      ASSERT_TRUE(std::isfinite(sim.plane.world.x) && std::isfinite(sim.plane.world.y) &&
                  std::isfinite(sim.plane.world.z));
      ASSERT_TRUE(std::isfinite(sim.plane.airspeed));
    }
    ASSERT_EQ(sim.requests.restart, 1) << "no restart within a minute";
    EXPECT_EQ(airplaneUpdate.outOfRangeReported, 1);
    EXPECT_EQ(s().pos_x, before.state.pos_x) << "the last step is taken back";
    UpdateAirplane(airplane);
    EXPECT_EQ(s().pos_x, kStartNorth) << "the next update restarts the flight";
    EXPECT_EQ(sim.requests.restart, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ODD.FM: the flight model's values drove the flight out of range; the flight starts again\n");
}

TEST_F(AirplaneUpdateTest, TouchdownSoundsFiveUpdatesAndRunsDownWithoutSound) {
  for (std::uint16_t choice : {0x20, 0x10}) {
    SetUp();
    airplane = Object{};
    SoundSetEnabled(1);  // no FM chip is set up: the bump goes to the speaker
    sim.choices.soundChoice = choice;
    Wheels(true);
    airplaneUpdate.onGround = 0;  // it was in the air
    std::vector<int> counts;
    std::vector<bool> tones;
    for (int i = 0; i < 7; ++i) {
      UpdateAirplane(airplane);
      counts.push_back(airplaneUpdate.bumpCount);
      tones.push_back(pc::Machine::get().speaker.sounding());
    }
    EXPECT_EQ(counts, (std::vector<int>{4, 3, 2, 1, 0, 0, 0})) << choice;
    const bool sound = choice != 0x10;
    EXPECT_EQ(tones, (std::vector<bool>{sound, sound, sound, sound, false, false, false})) << choice;
  }
}

TEST_F(AirplaneUpdateTest, RestingOnTheGroundFromTheStartIsNoTouchdown) {
  Wheels(true);
  UpdateAirplane(airplane);
  EXPECT_EQ(airplaneUpdate.bumpCount, 0);
  EXPECT_EQ(airplaneUpdate.onGround, 1);
}

TEST_F(AirplaneUpdateTest, RestartPutsTheAirplaneBackAtItsFilePosition) {
  struct Case {
    std::int16_t lowestY;
    float posZ;
  };
  for (const Case c : {Case{-50, 0.01f}, Case{-300, 1.01f}, Case{-499, 1.01f}, Case{-500, 2.01f}}) {
    SetUp();
    airplane = Object{};
    Wheels(true);
    ModelLowestY = c.lowestY;
    airplane.startPosition = Vector(IntToFixed(7), IntToFixed(8), IntToFixed(1250));
    RotateY(airplane.matrix, 450);
    flightState.state.vt = 20;
    flightState.state.phi = 1;
    flightState.rates.pos_z = -4;
    flightState.throttleInput = 50;
    sim.requests.restart = 1;
    UpdateAirplane(airplane);

    Matrix expected;
    expected[3] = airplane.startPosition;
    EXPECT_EQ(airplane.matrix, expected);
    EXPECT_EQ(sim.requests.restart, 0);
    EXPECT_EQ(flightState.throttleInput, 0.0);
    EXPECT_EQ(flightState.rates.pos_z, 0.0f);
    EXPECT_EQ(s().vt, 0.0f);
    EXPECT_EQ(s().phi, 0.0f);
    EXPECT_FLOAT_EQ(s().pos_z, c.posZ) << c.lowestY;
    EXPECT_FLOAT_EQ(s().pos_x, 5.0f);
    EXPECT_FLOAT_EQ(s().psi, 1.5707964f);
  }
}

TEST_F(AirplaneUpdateTest, AfterARestartTheNextUpdatePlacesItFromTheFlightState) {
  Wheels(true);
  sim.requests.restart = 1;
  UpdateAirplane(airplane);
  sim.frameTime = 20000;
  UpdateAirplane(airplane);
  EXPECT_EQ(airplane.matrix[3].z, 1250 * 65536);
  EXPECT_NEAR(sim.plane.world.y, 50.0, 0.5);  // lifted to the ground floor
  const Vector nose = Turned(airplane.matrix, Vector(0, 0, kFixedOne));
  EXPECT_NEAR(nose.x, -kFixedOne, 64);
}

using ShadowUpdate = support::SimulatorTest;

TEST_F(ShadowUpdate, ScalesWithHeightAndLiesOnTheGround) {
  struct Case {
    int height;  // model units
    Fixed k;
  };
  const Case cases[] = {{0, kFixedOne}, {200, kFixedOne / 2}, {600, kFixedOne / 4}};
  for (const Case& c : cases) {
    ModelLowestY = -51;
    airplaneUpdate.shadowMatrix = Matrix{};
    RotateY(airplaneUpdate.shadowMatrix, 900);
    airplaneUpdate.shadowMatrix[3] = Vector(IntToFixed(400), IntToFixed(c.height), IntToFixed(-800));
    Object shadow;
    UpdateShadow(shadow);
    const Matrix& m = shadow.matrix;
    EXPECT_NEAR(m[3].x, 400 * c.k, 2) << c.height;
    EXPECT_NEAR(m[3].z, -800 * c.k, 2) << c.height;
    EXPECT_EQ(m[3].y, 25 * 65536) << c.height;  // half the undercarriage, towards zero
    EXPECT_EQ(m[3].w, kFixedOne);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(m[r][col], FixedMul(airplaneUpdate.shadowMatrix[r][col], c.k), 1) << c.height << " " << r << col;
      EXPECT_EQ(m[r].w, 0);
    }
  }
}

}  // namespace
