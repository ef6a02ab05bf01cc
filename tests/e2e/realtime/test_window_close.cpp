// Closing the real window under Xvfb: the close button's message (as a
// window manager sends it) or SIGTERM, on the setup screens, in stages of
// the logo sequence, on the joystick's calibration screen, in flight and
// in TEST, ends the program its normal way (its farewell, status 0) within
// a few frames. Half a second is the promise, checked exactly in virtual
// time by the headless tests; here, on a host that may be busy, the window
// gets twice that.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "support/FlyFolder.h"
#include "support/SetupFixture.h"
#include "support/Spawned.h"
#include "support/TextFile.h"
#include "support/Xvfb.h"
#if defined(SKYRIG_HAVE_X11)
#include "support/XCloseRequest.h"
#endif

namespace {

constexpr double kWithin = 1.0;  // seconds from the close to the end

enum class How { Button, Sigterm };

struct Case {
  const char* what;
  const char* program;  // in the ready-to-fly folder; its window bears its name
  std::uint16_t mode;   // the setup's control mode; 0: no setup file (the setup screens)
  std::string args;
  std::string script;  // the scripted devices, if any
  int atMs;            // the close, this long after the window appeared
  How how;
};

// A case by its name in the test's listing.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class WindowClose : public testing::TestWithParam<Case> {};

TEST_P(WindowClose, EndsTheProgramItsNormalWayWithinAFewFrames) {
  const Case& c = GetParam();
  if (!support::OnPath("Xvfb") || !support::OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
#if !defined(SKYRIG_HAVE_X11)
  if (c.how == How::Button) GTEST_SKIP() << "built without X11 to send the close button's message";
#endif
  support::Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  if (c.mode != 0) {
    support::SetupChoices choices;
    choices.controlMode = c.mode;
    choices.soundChoice = support::kSoundFmChoice;
    choices.joystickOptions = c.mode == support::kJoystickMode ? 0x07 : 0;
    ASSERT_TRUE(support::WriteSetupFile(fly.dir(), choices));
  }
  std::string args = c.args;
  if (!c.script.empty()) {
    std::ofstream(fly.path("devices.txt")) << c.script;
    args += " --input=devices.txt";
  }
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null";
  support::Spawned run;
  ASSERT_TRUE(run.start(fly.dir(), "env " + env + " ./" + c.program + " " + args, "out.txt", "err.txt"));

  const std::string find = env + " timeout 30 xdotool search --sync --name '^" + c.program + "$' >'" +
                           fly.path("window.id") + "' 2>/dev/null";
  ASSERT_EQ(std::system(find.c_str()), 0) << "the window did not open: " << support::ReadText(fly.path("err.txt"));
  const unsigned long window = std::stoul(support::ReadText(fly.path("window.id")));
  std::this_thread::sleep_for(std::chrono::milliseconds(c.atMs));
  ASSERT_TRUE(run.running()) << "ended before the close: " << support::ReadText(fly.path("err.txt"));

  const auto closed = std::chrono::steady_clock::now();
#if defined(SKYRIG_HAVE_X11)
  if (c.how == How::Button) {
    ASSERT_TRUE(support::SendCloseRequest(x.display(), window));
  }
#else
  (void)window;
#endif
  if (c.how == How::Sigterm) {
    ASSERT_TRUE(run.signal(SIGTERM));
  }
  const int status = run.wait(20);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - closed).count();

  EXPECT_EQ(status, 0) << support::ReadText(fly.path("err.txt"));
  EXPECT_LE(took, kWithin) << "from the close to the end";
  if (std::string(c.program) == "skyrig") {
    EXPECT_NE(support::ReadText(fly.path("out.txt")).find("Thank you for flying with SKYRIG."), std::string::npos)
        << support::ReadText(fly.path("out.txt"));
  }
}

// Stick 1 there and at rest: the calibration screen waits for its button.
const std::string kStick = "at 0 joystick 0 0\nat 0 joystick 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Everywhere, WindowClose,
    testing::Values(Case{"SetupScreens", "skyrig", 0, "", "", 1500, How::Button},
                    Case{"LogoDissolve", "skyrig", support::kKeyboardOnly, "", "", 700, How::Button},
                    Case{"LogoFlyPast", "skyrig", support::kKeyboardOnly, "", "", 3000, How::Button},
                    Case{"LogoPause", "skyrig", support::kKeyboardOnly, "", "", 5150, How::Button},
                    Case{"LogoPlateDarkening", "skyrig", support::kKeyboardOnly, "", "", 10500, How::Button},
                    Case{"LogoBanner", "skyrig", support::kKeyboardOnly, "", "", 16000, How::Button},
                    Case{"LogoRunUpBySigterm", "skyrig", support::kKeyboardOnly, "", "", 1600, How::Sigterm},
                    Case{"CalibrationScreen", "skyrig", support::kJoystickMode, "-q", kStick, 1500, How::Button},
                    Case{"Flight", "skyrig", support::kKeyboardOnly, "-q", "", 2000, How::Button},
                    Case{"Test", "txtest", 0, "--ppm=off", "", 1500, How::Button}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
