// The key commands, the throttle limit, the messages and the stick display.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/Machine.h"
#include "shell/Controls.h"
#include "shell/SimState.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

// Two ways in: tests that call ApplyKey check one key's effect alone, while those that queue keys
// through Press also run what ReadControls does around the key.
struct ControlsTest : support::SimulatorTest {
  static void Press(int scan, int character) { pc::Machine::get().console.keyboard.push(pc::MakeKey(scan, character)); }
  // The cast keeps a char above 127 from becoming a negative int where char is signed.
  static void PressChar(char c) { Press(0, static_cast<unsigned char>(c)); }
};

// The defaulted comparison lets one EXPECT_EQ check all four controls, so a key that also moves a
// wrong one fails. There is no stream operator here, so gtest prints a mismatch as raw bytes; the
// streamed key name tells which case failed.
struct Values {
  int aileron, elevator, rudder, throttle;
  bool operator==(const Values&) const = default;
};
Values Now() { return {sim.controls.aileron, sim.controls.elevator, sim.controls.rudder, sim.controls.throttle}; }
void Set(const Values& v) {
  sim.controls.aileron = static_cast<std::int16_t>(v.aileron);
  sim.controls.elevator = static_cast<std::int16_t>(v.elevator);
  sim.controls.rudder = static_cast<std::int16_t>(v.rudder);
  sim.controls.throttle = static_cast<std::int16_t>(v.throttle);
}

// ApplyKey takes the character first and the scan code second, the reverse of Press. A throttle
// step down differs by key: 'e' leaves 3 alone because a full step of 5 does not fit, whereas F2
// goes below zero and relies on the limit in ReadControls.
TEST_F(ControlsTest, EachKeyChangesItsControlValue) {
  struct Case {
    const char* key;
    int character, scan;
    Values before, after;
  };
  // Four different non-zero values, so that a change to the wrong control, or a reset to zero,
  // shows up.
  const Values mid{20, -30, 40, 50};
  const Case cases[] = {
      {"d", 'd', 0, mid, {20, -30, 40, 55}},          {"e", 'e', 0, mid, {20, -30, 40, 45}},
      {"e at 5", 'e', 0, {0, 0, 0, 5}, {0, 0, 0, 0}}, {"e at 3", 'e', 0, {0, 0, 0, 3}, {0, 0, 0, 3}},
      {"F1", 0, 59, mid, {20, -30, 40, 0}},           {"F2", 0, 60, mid, {20, -30, 40, 45}},
      {"F3", 0, 61, mid, {20, -30, 40, 55}},          {"F4", 0, 62, mid, {20, -30, 40, 100}},
      {"Up", 0, 72, mid, {20, -20, 40, 50}},          {"Down", 0, 80, mid, {20, -40, 40, 50}},
      {"Left", 0, 75, mid, {10, -30, 40, 50}},        {"Right", 0, 77, mid, {30, -30, 40, 50}},
      {"keypad centre", 0, 76, mid, {0, 0, 0, 50}},   {"End", 0, 79, mid, {20, -30, 50, 50}},
      {"PgDn", 0, 81, mid, {20, -30, 30, 50}},        {",", ',', 0, mid, {20, -30, 50, 50}},
      {".", '.', 0, mid, {20, -30, 30, 50}},          {"x", 'x', 0, mid, {20, -30, 50, 50}},
      {"z", 'z', 0, mid, {20, -30, 30, 50}},          {"D (letters are case-sensitive)", 'D', 0, mid, mid},
      {"Home (no command)", 0, 71, mid, mid},         {"scan 59 as a character is no F1", 59, 0, mid, mid},
  };
  for (const Case& c : cases) {
    // The fixture is fresh only once per test, so each case must set all four values itself.
    Set(c.before);
    ApplyKey(c.character, c.scan);
    EXPECT_EQ(Now(), c.after) << c.key;
    EXPECT_EQ(sim.requests.quit, 0) << c.key;
  }
}

TEST_F(ControlsTest, CommandKeysSetRequestsAndToggles) {
  ApplyKey('i', 0);
  EXPECT_EQ(sim.requests.restart, 1);
  ApplyKey('a', 0);
  EXPECT_EQ(sim.requests.level, 1);
  ApplyKey('h', 0);
  EXPECT_EQ(sim.hud.showSticks, 1);
  ApplyKey('h', 0);
  EXPECT_EQ(sim.hud.showSticks, 0);
  EXPECT_EQ(sim.hud.frames, 0);

  ApplyKey('s', 0);
  EXPECT_EQ(sim.requests.instructor, 1);
  EXPECT_STREQ(sim.hud.text, "Instructor mode");
  EXPECT_EQ(sim.hud.frames, 10);
  // 3 is neither 0 nor 10, so the check below would notice both a cleared message and a renewed
  // one.
  sim.hud.frames = 3;
  ApplyKey('s', 0);
  EXPECT_EQ(sim.requests.instructor, 0);
  EXPECT_EQ(sim.hud.frames, 3);  // no message when it goes off

  ApplyKey(27, 0);
  EXPECT_EQ(sim.requests.quit, 1);
}

// Zoom is negative and '+' makes it more so, in steps of 0.5 from -1.0 to -5.0. At either end the
// value stays but the message still appears.
TEST_F(ControlsTest, ZoomKeysStepWithinTheirRangeAndAlwaysShowTheZoom) {
  struct Case {
    char key;
    double before, after;
    const char* text;
  };
  const Case cases[] = {
      {'-', -2.0, -1.5, "Zoom -1.5"}, {'-', -1.5, -1.0, "Zoom -1.0"}, {'-', -1.0, -1.0, "Zoom -1.0"},
      {'+', -2.0, -2.5, "Zoom -2.5"}, {'+', -4.5, -5.0, "Zoom -5.0"}, {'+', -5.0, -5.0, "Zoom -5.0"},
  };
  for (const Case& c : cases) {
    viewState.zoom = c.before;
    // Cleared so that the 10 below must come from this case's key.
    sim.hud.frames = 0;
    ApplyKey(c.key, 0);
    EXPECT_DOUBLE_EQ(viewState.zoom, c.after) << c.key << c.before;
    EXPECT_STREQ(sim.hud.text, c.text);
    EXPECT_EQ(sim.hud.frames, 10);
  }
}

// 'v' switches the automatic zoom on from the zoom the keys had set and off
// back to it, and says which; meanwhile the zoom keys step that setting
// within its range and show it, while the view's zoom is the automatic one.
TEST_F(ControlsTest, AutoZoomKeyTogglesAndTheZoomKeysSetItsBase) {
  viewState.zoom = -3.0;
  ApplyKey('v', 0);
  EXPECT_EQ(sim.camera.autoZoom, 1);
  EXPECT_DOUBLE_EQ(sim.camera.pilotZoom, -3.0);
  EXPECT_STREQ(sim.hud.text, "Auto zoom on");
  EXPECT_EQ(sim.hud.frames, 10);
  EXPECT_EQ(sim.hud.shownMicros, 0);

  // This lies outside the keys' range of -5.0 to -1.0, so it cannot be mistaken for a value the
  // keys produced.
  viewState.zoom = -17.25;  // as the frame loop's automatic zoom left it
  ApplyKey('+', 0);
  EXPECT_DOUBLE_EQ(sim.camera.pilotZoom, -3.5);
  EXPECT_STREQ(sim.hud.text, "Zoom -3.5");
  // Five steps of 0.5 take -3.5 exactly to -1.0, the end of the range.
  for (int i = 0; i < 5; ++i) ApplyKey('-', 0);
  EXPECT_DOUBLE_EQ(sim.camera.pilotZoom, -1.0);
  EXPECT_STREQ(sim.hud.text, "Zoom -1.0");
  EXPECT_DOUBLE_EQ(viewState.zoom, -17.25);

  sim.hud.frames = 0;
  ApplyKey('v', 0);
  EXPECT_EQ(sim.camera.autoZoom, 0);
  // Switching off copies the stepped setting back to the view, replacing the -17.25.
  EXPECT_DOUBLE_EQ(viewState.zoom, -1.0);
  EXPECT_STREQ(sim.hud.text, "Auto zoom off");
  EXPECT_EQ(sim.hud.frames, 10);
}

// The eye starts at a height of 300 and keeps its position in fixed point, while the message shows
// whole units. Upper case raises it, lower case lowers it: 302 less 3 gives 299.
TEST_F(ControlsTest, EyeHeightKeysMoveTheEyeAWholeUnit) {
  ApplyKey('Y', 0);
  EXPECT_STREQ(sim.hud.text, "Ypos 301");
  ApplyKey('Y', 0);
  EXPECT_STREQ(sim.hud.text, "Ypos 302");
  EXPECT_EQ(sim.camera.eye.y, IntToFixed(302));
  for (int i = 0; i < 3; ++i) ApplyKey('y', 0);
  EXPECT_STREQ(sim.hud.text, "Ypos 299");
  EXPECT_EQ(sim.camera.eye.y, IntToFixed(299));
  EXPECT_EQ(sim.hud.frames, 10);
  EXPECT_EQ(sim.camera.eye.x, 0);
  EXPECT_EQ(sim.camera.eye.z, 0);
}

TEST_F(ControlsTest, ReadControlsTakesOneKeyPerPassIncludingExtendedOnes) {
  for (int i = 0; i < 10; ++i) Press(72, 0);  // Up
  PressChar('d');
  // Ten passes use up the ten Ups at 10 each, leaving 'd' queued. If an extended key took two
  // passes, the elevator would be at 50 here.
  for (int i = 0; i < 10; ++i) ReadControls();
  EXPECT_EQ(sim.controls.elevator, 100);
  EXPECT_EQ(sim.controls.throttle, 0);
  ReadControls();
  EXPECT_EQ(sim.controls.throttle, 5);
  ReadControls();  // nothing waiting
  EXPECT_EQ(Now(), (Values{0, 100, 0, 5}));
}

TEST_F(ControlsTest, TheThrottleIsLimitedInEveryPass) {
  struct Case {
    int before;
    int scan;
    char key;
    int after;
  };
  // A zero scan or key means that nothing is pressed. The limit comes after the key: 98 + 5 = 103
  // is cut to 100.
  const Case cases[] = {
      {3, 60, 0, 0},                         // F2 from 3 gives -2, raised to 0 in the same pass
      {100, 0, 'd', 100}, {98, 61, 0, 100},  // F3
      {140, 0, 0, 100},                      // no key: still limited
      {-7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Called by hand to return to the start state for each case; the throttle must be set after
    // it.
    SetUp();
    sim.controls.throttle = static_cast<std::int16_t>(c.before);
    if (c.scan) Press(c.scan, 0);
    if (c.key) PressChar(c.key);
    ReadControls();
    EXPECT_EQ(sim.controls.throttle, c.after) << c.before;
  }
}

TEST_F(ControlsTest, AClosedWindowEndsTheFlightAsEscDoes) {
  pc::RequestClose();
  ReadControls();
  EXPECT_EQ(sim.requests.quit, 1);
}

struct StickDisplayTest : ControlsTest {
  void SetUp() override {
    ControlsTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so nothing is drawn or read without
    // a buffer.
    ASSERT_TRUE(screen.AllocBuffer());
    screen.SelectTarget(1);
    screen.Clear(7);
  }
  // Rows are 320 pixels long, and the coordinates are not checked against the buffer's size.
  static int At(int x, int y) { return screen.graphBuffer[y * 320 + x]; }
};

// Each mark sits at 25 plus or minus a third of the control, held to 15 either way; a positive
// elevator moves it up, to a smaller row. For -31 and -44 the thirds are -10 and -14, giving
// column 15 and row 39; rounding down would give 14 and 40.
TEST_F(StickDisplayTest, GaugesShowTheStickMarks) {
  struct Case {
    int aileron, elevator;
    int markColumn, markRow;
  };
  const Case cases[] = {
      {0, 0, 25, 25},      {30, 30, 35, 15},  // right and up: mark right and high
      {-31, -44, 15, 39},                     // divisions truncate towards zero
      {300, -300, 40, 40},                    // limited to 15
      {-300, 300, 10, 10},
  };
  for (const Case& c : cases) {
    // Wipes the previous case's marks, which could otherwise satisfy or spoil the checks.
    screen.Clear(7);
    sim.controls.aileron = static_cast<std::int16_t>(c.aileron);
    sim.controls.elevator = static_cast<std::int16_t>(c.elevator);
    DrawSticks();
    for (int x = 24; x <= 26; ++x) EXPECT_EQ(At(x, c.markRow), 31) << c.elevator;
    for (int y = 49; y <= 51; ++y) EXPECT_EQ(At(c.markColumn, y), 31) << c.aileron;
    // The upright gauge: frame 16, inside black except the mark and the
    // centre mark; the flat one likewise.
    EXPECT_EQ(At(23, 9), 16);
    EXPECT_EQ(At(27, 41), 16);
    EXPECT_EQ(At(9, 48), 16);
    EXPECT_EQ(At(41, 52), 16);
    // Picks an inside row free of the mark, and away from the centre row 25.
    const int other = c.markRow == 12 ? 13 : 12;
    EXPECT_EQ(At(25, other), 0);
    EXPECT_EQ(At(c.markColumn == 12 ? 13 : 12, 50), 0);
    // The centre marks are checked on the frame's edge, where the moving mark, three pixels wide
    // inside the frame, does not cover them even at 25.
    EXPECT_EQ(At(23, 25), 22);
    EXPECT_EQ(At(25, 48), 22);
    EXPECT_EQ(At(60, 60), 7);  // nothing outside the gauges
  }
}

}  // namespace
