// The frame loop's backdrop, camera aiming, bars, restart of the view and
// frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "flight/FlightState.h"
#include "platform/machine/Machine.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

TEST(FrameLoopTest, HorizonAndScrollFollowTheCameraAngles) {
  struct Case {
    double yaw, pitch;
    int row, scroll;
  };
  const Case cases[] = {
      {0, 0, 80, 0}, {1800, -100, 22, 0}, {900, 800, 537, 0}, {450, 0, 80, 160}, {3599, -124.9, 8, 319},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HorizonRow(c.pitch), c.row) << c.pitch;
    EXPECT_EQ(BackdropScroll(c.yaw), c.scroll) << c.yaw;
  }
}

struct BackdropTest : support::SimulatorTest {
  void SetUp() override {
    SimulatorTest::SetUp();
    ASSERT_TRUE(screen.AllocBuffer());
    screen.SelectTarget(1);
    screen.Clear(7);
    // Every sky row and backdrop row tells where it came from.
    for (int i = 0; i < 320 * 200; ++i) sim.pictures.sky[i] = static_cast<std::uint8_t>(100 + (i / 320) % 100);
    for (int i = 0; i < 320 * 75; ++i) sim.pictures.backdrop[i] = static_cast<std::uint8_t>(i / 320);
    for (int x = 0; x < 320; ++x) sim.pictures.backdrop[10 * 320 + x] = static_cast<std::uint8_t>(x);
  }
  static int At(int x, int y) { return screen.graphBuffer[y * 320 + x]; }
};

TEST_F(BackdropTest, LevelViewHasSkyMountainsAndGround) {
  DrawBackdrop(0, 0);                // horizon on row 80, no scroll
  EXPECT_EQ(At(100, 199), 50);       // ground
  EXPECT_EQ(At(100, 95), 50);        // below the mountains' rows
  EXPECT_EQ(At(100, 94), 64);        // the last mountain row (backdrop row 64)
  EXPECT_EQ(At(100, 80), 50);        // backdrop row 50 on the horizon
  EXPECT_EQ(At(100, 30), 0);         // backdrop row 0
  EXPECT_EQ(At(100, 29), 100 + 51);  // sky above: picture row 80 - 29
  EXPECT_EQ(At(100, 8), 100 + 72);
  EXPECT_EQ(At(7, 100), 7);  // the bar columns are left alone
  EXPECT_EQ(At(312, 100), 7);
  EXPECT_EQ(At(100, 7), 7);  // and the title rows
}

TEST_F(BackdropTest, ScrollAndOverheadView) {
  DrawBackdrop(450, 0);  // X = 160: backdrop row 10 shows its column 160 + c - 8
  EXPECT_EQ(At(8, 40), 160);
  EXPECT_EQ(At(100, 40), 252);
  DrawBackdrop(0, 800);  // horizon row 537: sky everywhere, repeating every 198 rows
  EXPECT_EQ(At(100, 199), 100 + (537 - 199) % 198 % 100);
  EXPECT_EQ(At(100, 8), 100 + (537 - 8) % 198 % 100);
}

// The whole picture for horizons from above the window to below it, as its
// three layers painted in turn would leave it: ground from the horizon row
// down, the sky from the horizon row up to row 8 (picture row 0 on the
// horizon, repeating every 198 rows), then the 65 mountain rows with
// backdrop row 50 on the horizon (none once the horizon is on row 240 or
// lower). Columns 0 to 7 and 312 to 319 stay as they were. A horizon above
// the window (a camera looking down at a near airplane) leaves no sky, and
// the rows above the window as they were.
TEST_F(BackdropTest, EveryRowShowsTheTopmostOfItsLayers) {
  for (int i = 0; i < 320 * 200; ++i) sim.pictures.sky[i] = static_cast<std::uint8_t>((i / 320) * 37 + (i % 320) * 11);
  for (int i = 0; i < 320 * 75; ++i)
    sim.pictures.backdrop[i] = static_cast<std::uint8_t>((i / 320) * 13 + (i % 320) * 7 + 1);
  const double pitches[] = {-1000, -300, -160, -124.9, -100, -75, -70, -50, -25, 0,   120, 180,
                            185,   200,  215,  235,    240,  250, 262, 265, 280, 300, 800};
  for (double pitch : pitches) {
    for (double yaw : {0.0, 450.0, 3599.0}) {
      screen.Clear(7);
      DrawBackdrop(yaw, pitch);
      const int h = HorizonRow(pitch);
      const int hc = std::clamp(h, 8, 199);
      const int scroll = BackdropScroll(yaw);
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
          int want = 7;
          const int m = y - h + 50;
          if (x < 8 || x > 311 || (h < 8 && y < 8)) {
            want = 7;
          } else if (h < 240 && m >= 0 && m < 65) {
            want = sim.pictures.backdrop[m * 320 + scroll + x - 8];
          } else if (h >= 8 && y >= 8 && y <= hc) {
            const int j = std::max(h - hc, 0) + hc - y;
            want = sim.pictures.sky[(j % 198) * 320 + scroll + x - 8];
          } else if (y >= 8) {
            want = 50;
          }
          ASSERT_EQ(At(x, y), want) << "pitch " << pitch << " yaw " << yaw << " at " << x << "," << y;
        }
      }
    }
  }
}

// Each bar fills rows trunc(199 - value) (at least 0) to 198 of its three
// columns; the rows above it are black.
TEST_F(BackdropTest, BarsShowHeightDistanceAirspeedAndPower) {
  FrameLoopState loop;
  sim.plane.world = {0, 5000, 0};  // height 100 bar units
  loop.groundDistance = 12500;     // 250: above the picture, raised to 0
  sim.plane.airspeed = 3.55;       // 35.5
  flightState.state.power = 40;    // 80
  DrawBars(loop);
  struct Case {
    int left, top, colour;
  };
  const Case cases[] = {{0, 99, 52}, {4, 0, 38}, {313, 163, 103}, {317, 119, 118}};
  for (const Case& c : cases) {
    for (int x = c.left; x <= c.left + 2; ++x) {
      EXPECT_EQ(At(x, c.top), c.colour) << x;
      EXPECT_EQ(At(x, 198), c.colour) << x;
      if (c.top > 0) {
        EXPECT_EQ(At(x, c.top - 1), 0) << x;
        EXPECT_EQ(At(x, 0), 0) << x;
      }
    }
  }
  EXPECT_EQ(At(3, 150), 7);  // the columns between the bars are left alone
  EXPECT_EQ(At(316, 150), 7);
  sim.plane.world = {};
  sim.plane.airspeed = 0;
  flightState = FlightState{};
}

struct AimTest : support::SimulatorTest {
  FrameLoopState loop;
};

TEST_F(AimTest, CameraTurnsTowardsTheAirplane) {
  struct Case {
    double x, y, z, zoom;
    double yaw, pitch;
  };
  const Case cases[] = {
      {0, 0, 1250, -2.0, 1800, -100},  // straight north, on the horizon
      {1250, 0, 0, -2.0, 900, -100},   // on the x axis
      {-1250, 0, 0, -2.0, 2700, -100}, {0, 0, 1250, -5.0, 1800, 50},
      {0, 5000, 1, -2.0, 1800, 800},  // overhead: the view looks up
  };
  for (const Case& c : cases) {
    sim.plane.world = {c.x, c.y, c.z};
    viewState.zoom = c.zoom;
    AimCamera(loop);
    EXPECT_NEAR(std::fmod(loop.cameraYaw + 3600, 3600), std::fmod(c.yaw + 3600, 3600), 2) << c.x << c.z;
    EXPECT_NEAR(loop.cameraPitch, c.pitch, 1) << c.x << c.z << c.zoom;
    EXPECT_NEAR(loop.distance, std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z), 1e-6);
  }
}

TEST_F(AimTest, PitchKeepsItsValueBelowTheLimitAndTheHeightIsNeverNegative) {
  loop.cameraPitch = 33;
  viewState.zoom = -1.0;  // ref 750: the horizon would need -150
  sim.plane.world = {0, -40, 1250};
  AimCamera(loop);
  EXPECT_EQ(sim.plane.world.y, 0);
  EXPECT_EQ(loop.cameraPitch, 33);
}

// The row of the picture on which the camera as aimed shows the airplane's
// reference point, through the same matrices and zoom the drawing uses.
double RowSeen() {
  Matrix view;
  MatrixMultiply(sim.camera.translation, sim.camera.rotation, view);
  Vector world, v;
  FixedFromDouble(sim.plane.world.x, &world.x);
  FixedFromDouble(sim.plane.world.y, &world.y);
  FixedFromDouble(sim.plane.world.z, &world.z);
  TransformPoint(view, world, v);
  if (v.z >= 0) return 1e9;  // behind the camera
  return 100.0 - viewState.zoom * 160.0 * v.y / static_cast<double>(v.z);
}

// From the pilot's eye, 1.2 m up: where the aim shows the airplane its pitch
// is the aim's own; where it would not (near and low, the narrowest zoom,
// a pitch held at its limit from earlier) the pitch is mended, and the
// airplane lies inside the window.
TEST_F(AimTest, TheAirplaneStaysInThePicture) {
  struct Case {
    double x, y, z, zoom, before;
    bool mended;
  };
  const Case cases[] = {
      {0, 62, 1250, -2.0, 0, false},      // the start, 5 m out on the ground
      {0, 62, 1250, -5.0, 0, true},       // the same at the narrowest zoom
      {0, 20, 1250, -1.0, 300, true},     // at the widest, the pitch held from a climb
      {0, 20, 1250, -1.0, -120, false},   // held, but the airplane is still in view
      {300, 40, 300, -2.0, 0, true},      // rolled up to the pilot's feet
      {-9000, 62, 3000, -5.0, 0, false},  // on the ground 38 m out
      {0, 8000, 1, -5.0, 0, false},       // overhead
      {2000, 5000, -4000, -3.0, 0, false},
  };
  for (const Case& c : cases) {
    ResetView(loop);
    loop.mendingAim = false;
    loop.cameraPitch = c.before;
    sim.plane.world = {c.x, c.y, c.z};
    viewState.zoom = c.zoom;
    const double e = std::acos(c.y / (std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) + 0.00001)) * 572.96;
    const double ref = std::trunc(700.0 - 50.0 * c.zoom);
    const double aimed = std::trunc(ref - e) > -125 ? ref - e : c.before;
    AimCamera(loop);
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z << " zoom " << c.zoom);
    EXPECT_EQ(loop.cameraPitch != aimed, c.mended);
    const double row = RowSeen();
    EXPECT_GE(row, 8);
    EXPECT_LE(row, 199);
  }
}

// Mended, the airplane sits a little inside the edge and stays there until
// the aim's own pitch shows it as far inside; then the aim is its own again.
TEST_F(AimTest, AMendedAimLetsGoWhereTheAimShowsTheAirplaneAgain) {
  ResetView(loop);
  viewState.zoom = -2.0;
  std::vector<bool> mended;
  for (double z = 300; z <= 3000; z += 100) {
    sim.plane.world = {0, 40, z};
    AimCamera(loop);
    const double e = std::acos(40 / (std::sqrt(40 * 40 + z * z) + 0.00001)) * 572.96;
    mended.push_back(loop.cameraPitch != 800 - e);
    EXPECT_LE(RowSeen(), 199.0) << z;
  }
  EXPECT_TRUE(mended.front());
  EXPECT_FALSE(mended.back());
  // Mended once, from the nearest on, and never again after letting go.
  const auto first = std::find(mended.begin(), mended.end(), false);
  EXPECT_TRUE(std::find(first, mended.end(), true) == mended.end());
}

// With the automatic zoom the model keeps the size it has 10 m away under
// the pilot's zoom (within the zoom's range) and lies in the middle of the
// picture.
TEST_F(AimTest, AutoZoomFollowsTheDistanceAndCentresTheAirplane) {
  struct Case {
    double x, y, z, pilotZoom, zoom;
  };
  const Case cases[] = {
      {0, 300, 5000, -2.0, -4.0},    // 20 m from the eye
      {0, 300, 25000, -3.0, -30.0},  // 100 m
      {0, 300, 1000, -2.0, -1.0},    // near: no wider than the widest key
      {0, 300, 30000, -5.0, -50.0},  // 120 m: the longest lens
  };
  for (const Case& c : cases) {
    ResetView(loop);
    sim.camera.autoZoom = 1;
    sim.camera.pilotZoom = c.pilotZoom;
    sim.plane.world = {c.x, c.y, c.z};
    AimCamera(loop);
    EXPECT_NEAR(viewState.zoom, c.zoom, 1e-9) << c.z;
    EXPECT_NEAR(RowSeen(), 100.0, 1.0) << c.z;
  }
}

using HudMessage = support::SimulatorTest;

// A message is up for its ten passes, and for as many more as it takes to
// show it for 1.5 s of frame time: at 70 passes a second that is 105, where
// passes are slow it is still the ten.
TEST_F(HudMessage, StaysForItsPassesAndAtLeastASecondAndAHalf) {
  struct Case {
    std::int32_t frameTime;
    int passes;
  };
  const Case cases[] = {{14286, 105}, {50000, 30}, {150000, 10}, {400000, 10}};
  for (const Case& c : cases) {
    sim.frameTime = c.frameTime;
    std::snprintf(sim.hud.text, sizeof sim.hud.text, "Zoom -2.5");
    sim.hud.frames = 10;
    sim.hud.shownMicros = 0;
    int shown = 0;
    while (ShowHudMessage() && shown < 1000) ++shown;
    EXPECT_EQ(shown, c.passes) << c.frameTime;
    EXPECT_FALSE(ShowHudMessage());
  }
}

TEST_F(HudMessage, NoneAtTheStart) { EXPECT_FALSE(ShowHudMessage()); }

using FrameLoopRestart = support::SimulatorTest;

TEST_F(FrameLoopRestart, ResetViewCentresTheControlsAndRebuildsTheCamera) {
  FrameLoopState loop;
  loop.prevDistance = 77;
  loop.cameraYaw = 1234;
  sim.controls.throttle = 80;
  sim.controls.aileron = 20;
  sim.plane.airspeed = 12;
  sim.camera.eye = Vector(0, IntToFixed(302), 0);
  RotateY(viewState.matrix, 300);
  ResetView(loop);
  EXPECT_EQ(sim.controls.throttle, 0);
  EXPECT_EQ(sim.controls.aileron, 0);
  EXPECT_EQ(sim.plane.airspeed, 0);
  EXPECT_EQ(loop.prevDistance, 0);
  EXPECT_EQ(loop.cameraYaw, 1234);  // the camera angles stay
  EXPECT_EQ(viewState.matrix, Matrix{});
  EXPECT_EQ(sim.camera.rotation, Matrix{});
  Matrix t;
  t[3] = Vector(0, IntToFixed(-302), 0);
  EXPECT_EQ(sim.camera.translation, t);
}

using FrameLoopTime = support::SimulatorTest;

TEST_F(FrameLoopTime, FrameTimeIsWorkedOutOnceAfterSixtyPasses) {
  FrameLoopState loop;
  loop.startTicks = 100;
  sim.frameTime = 50000;
  for (int pass = 1; pass <= 70; ++pass) {
    loop.frames = pass;
    pc::Machine::get().bios.setTicks(100 + static_cast<std::uint32_t>(pass / 4));
    UpdateFrameTime(loop);
    if (pass < 60) {
      EXPECT_EQ(sim.frameTime, 50000) << pass;
    }
  }
  // 15 ticks over 60 passes: trunc(15e6 / 18.2) / 60.
  EXPECT_EQ(sim.frameTime, 824175 / 60);
  EXPECT_EQ(loop.frameCountdown, 0);
}

}  // namespace
