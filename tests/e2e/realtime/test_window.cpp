// The real window: pcdemo, skyrig and txtest without --headless under a
// virtual X server (Xvfb) open their window, a screenshot of the X screen
// shows the picture (the demo's at 4:3, the simulator's flying field with
// its HUD message, TEST's boxes and dots), and a scripted quit or key ends
// them cleanly, through their normal path. Skipped when Xvfb or
// ImageMagick's import is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/capture/Png.h"
#include "support/FlyFolder.h"
#include "support/ScratchDir.h"
#include "support/SetupFixture.h"
#include "support/TextFile.h"
#include "support/Xvfb.h"

namespace {

// Starts `command` in the background, in `folder` (or here when it is
// empty): its output goes to STEM.out and STEM.err and, once it has ended,
// its exit status to STEM.rc. True when the shell took it.
bool StartInBackground(const std::string& folder, const std::string& command, const std::string& stem) {
  std::remove((stem + ".rc").c_str());
  const std::string cd = folder.empty() ? "" : "cd '" + folder + "' && ";
  const std::string line = "( " + cd + command + " >" + stem + ".out 2>" + stem + ".err; echo $? >" + stem +
                           ".rc.tmp; mv " + stem + ".rc.tmp " + stem + ".rc ) &";
  return std::system(line.c_str()) == 0;
}

// Waits up to `seconds` for a run started in the background to end; true
// when it has.
bool WaitForEnd(const std::string& stem, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!support::Exists(stem + ".rc") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return support::Exists(stem + ".rc");
}

// The exit status of a run started in the background, -1 while it runs.
int Status(const std::string& stem) {
  const std::string text = support::ReadText(stem + ".rc");
  return text.empty() ? -1 : std::atoi(text.c_str());
}

// Everything a run started in the background told: its exit status and
// both its outputs, for the message of a check that failed.
std::string Report(const std::string& stem) {
  const std::string status = support::ReadText(stem + ".rc");
  return "\n--- exit status: " + (status.empty() ? std::string("none yet\n") : status) + "--- standard output:\n" +
         support::ReadText(stem + ".out") + "\n--- standard error:\n" + support::ReadText(stem + ".err") + "\n---";
}

// What a test saw, a line a look with its time since the test began: the
// message of a check that failed tells the whole story.
class Seen {
 public:
  void note(const std::string& what) {
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char at[32];
    std::snprintf(at, sizeof at, "%7.2f s  ", t);
    text_ += at + what + "\n";
  }
  std::string text() const { return "\n--- the test saw:\n" + text_ + "---"; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::string text_;
};

// A binary PPM (P6, maxval 255) as ImageMagick writes it.
struct Ppm {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

Ppm ReadPpm(const std::string& path) {
  Ppm p;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> p.width >> p.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || p.width <= 0 || p.height <= 0) return {};
  p.rgb.resize(3 * static_cast<std::size_t>(p.width) * p.height);
  in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
  if (!in) return {};
  return p;
}

using support::OnPath;
using support::Xvfb;

// Each test in a scratch folder of its own: what its runs write (their
// outputs, the screenshots of the X screen) goes there and goes with it.
class Window : public testing::Test {
  support::ScratchDir scratch_;
};

bool Near(const unsigned char* p, int r, int g, int b) {
  return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
}

// Where the demo's colour bands are on the X screen: red, green and blue
// side by side across the whole picture width, rows 16 to 79 of 200.
struct Bands {
  int left, right, top, bottom;
  bool found() const { return right >= 0 && bottom >= 0; }
};

Bands FindBands(const Ppm& p) {
  Bands b{p.width, -1, p.height, -1};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* px = p.at(x, y);
      bool red = Near(px, 255, 0, 0);
      if (!red && !Near(px, 0, 255, 0) && !Near(px, 0, 0, 255)) continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      if (red) {
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

TEST_F(Window, DemoOpensItsWindowAt4To3AndQuitsCleanly) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  // The demo beeps for 0.8 s, then waits for a key; the script's quit
  // closes it at 8 s as the window's close button would.
  std::ofstream("window.txt") << "at 8000 quit\n";
  std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  ASSERT_TRUE(StartInBackground("", env + PCDEMO_BIN + " --input=window.txt", "window"));

  // Screenshots of the X screen until the picture is there (a busy host
  // may take a while to start the demo).
  Ppm p;
  Bands b{0, -1, 0, -1};
  for (int attempt = 0; attempt < 12 && !b.found() && !support::Exists("window.rc"); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::remove("window.ppm");
    std::string shot = env + "import -window root -depth 8 window.ppm 2>window.import.err";
    if (std::system(shot.c_str()) != 0) continue;
    p = ReadPpm("window.ppm");
    if (p.width > 0) b = FindBands(p);
  }

  ASSERT_TRUE(WaitForEnd("window", 30)) << "the demo did not end after its quit" << Report("window") << x.log();
  EXPECT_EQ(Status("window"), 0) << Report("window") << x.log();
  // Its normal path: back in text mode, it reports the key that ended the
  // wait, the Esc of the close request.
  EXPECT_NE(support::ReadText("window.out").find("pcdemo: key 27"), std::string::npos)
      << support::ReadText("window.out");

  ASSERT_GT(p.width, 0) << "no screenshot: " << support::ReadText("window.import.err");
  ASSERT_TRUE(b.found()) << "the demo's colour bands are not on the screen";
  double width = b.right - b.left + 1;
  double height = (b.bottom - b.top + 1) * 200.0 / 64.0;
  EXPECT_NEAR(width / height, 4.0 / 3.0, 0.03) << width << " x " << height;
  // A comfortable size by default: 960 x 720.
  EXPECT_NEAR(width, 960, 8);
  EXPECT_NEAR(height, 720, 12);
  // The grey ramp below the bands rises from left to right.
  int rampY = b.top + static_cast<int>((100 - 16) * height / 200.0);
  const unsigned char* dark = p.at(b.left + 20, rampY);
  const unsigned char* light = p.at(b.right - 20, rampY);
  EXPECT_LT(dark[0] + 100, light[0]);
}

// The demo's stripes (white rows 1, 5, ... 197 of 200) as the window shows
// them at 960 x 720, through both ways to the screen: SDL's choice (under
// Xvfb the window's own surface) and OpenGL (drawn by the CPU there, but
// the graphics processor's path all the same).
class WindowStripes : public testing::TestWithParam<const char*> {
  support::ScratchDir scratch_;
};

TEST_P(WindowStripes, EveryStripeIsInItsPlaceAndAsHeavyAsTheOthers) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  const std::string name = std::string("stripes-") + (*GetParam() ? GetParam() : "surface");
  std::ofstream(name + ".txt") << "at 6000 quit\n";
  std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  if (*GetParam()) env += std::string("SDL_RENDER_DRIVER=") + GetParam() + " ";
  ASSERT_TRUE(StartInBackground("", env + PCDEMO_BIN + " stripes --input=" + name + ".txt", name));

  // The brightness of each screen row, summed over the middle half of the
  // picture's width, once 50 stripes are there.
  std::vector<double> profile;
  std::vector<std::pair<int, int>> runs;  // rows [first, last] of each lit run
  int left = -1, right = -1;
  for (int attempt = 0; attempt < 12 && runs.size() != 50 && !support::Exists(name + ".rc"); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::remove((name + ".ppm").c_str());
    std::string shot = env + "import -window root -depth 8 " + name + ".ppm 2>" + name + ".import.err";
    if (std::system(shot.c_str()) != 0) continue;
    Ppm p = ReadPpm(name + ".ppm");
    if (p.width <= 0) continue;
    left = p.width;
    right = -1;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (p.at(x, y)[1] > 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    if (right < left) continue;
    profile.assign(static_cast<std::size_t>(p.height), 0.0);
    const int from = left + (right - left) / 4, to = right - (right - left) / 4;
    for (int y = 0; y < p.height; ++y)
      for (int x = from; x <= to; ++x) profile[static_cast<std::size_t>(y)] += p.at(x, y)[1];
    runs.clear();
    for (int y = 0; y < p.height; ++y) {
      if (profile[static_cast<std::size_t>(y)] == 0) continue;
      if (!runs.empty() && runs.back().second == y - 1)
        runs.back().second = y;
      else
        runs.emplace_back(y, y);
    }
  }

  ASSERT_TRUE(WaitForEnd(name, 30)) << "the demo did not end after its quit" << Report(name) << x.log();
  EXPECT_EQ(Status(name), 0) << Report(name) << x.log();

  EXPECT_NEAR(right - left + 1, 960, 1) << "the stripes cross the whole picture";
  ASSERT_EQ(runs.size(), 50u) << "50 stripes, each apart from the next";
  // Each stripe's centre and weight; the picture's top is where the
  // stripes say it is, on average.
  const double rowHeight = 720.0 / 200.0;
  std::vector<double> centres, weights;
  double top = 0;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    double sum = 0, moment = 0;
    for (int y = runs[k].first; y <= runs[k].second; ++y) {
      sum += profile[static_cast<std::size_t>(y)];
      moment += profile[static_cast<std::size_t>(y)] * (y + 0.5);
    }
    centres.push_back(moment / sum);
    weights.push_back(sum);
    top += (centres.back() - (4.0 * static_cast<double>(k) + 1.5) * rowHeight) / static_cast<double>(runs.size());
  }
  double mean = 0;
  for (double w : weights) mean += w / static_cast<double>(weights.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const int row = 1 + 4 * static_cast<int>(k);
    EXPECT_NEAR(centres[k], top + (row + 0.5) * rowHeight, 0.5) << "stripe of row " << row;
    EXPECT_NEAR(weights[k], mean, mean * 0.05) << "stripe of row " << row;
  }
  // The window, 720 rows high, stands in the middle of the 1024 of the
  // screen (there is no window manager to move it).
  EXPECT_NEAR(top, (1024 - 720) / 2.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowStripes, testing::Values("", "opengl"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(*info.param ? info.param : "WindowSurface");
                         });

// Where the flying field's colours are on the X screen.
struct Field {
  int groundLeft = 1 << 30, groundRight = -1, groundTop = 1 << 30;
  long groundPixels = 0, skyPixels = 0;
  int distanceBarRight = -1;   // orange, left of the picture
  int powerBarLeft = 1 << 30;  // lime, right of the picture
  long hudPixels = 0;          // yellow, the HUD message
};

Field FindField(const Ppm& p) {
  Field f;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const unsigned char* px = p.at(x, y);
      if (Near(px, 69, 142, 40)) {  // the grass
        ++f.groundPixels;
        f.groundLeft = std::min(f.groundLeft, x);
        f.groundRight = std::max(f.groundRight, x);
        f.groundTop = std::min(f.groundTop, y);
      }
      if (Near(px, 255, 138, 0)) f.distanceBarRight = std::max(f.distanceBarRight, x);
      if (Near(px, 138, 255, 32)) f.powerBarLeft = std::min(f.powerBarLeft, x);
      if (Near(px, 255, 247, 24)) ++f.hudPixels;
    }
  }
  // Sky: blue above the grass.
  for (int y = 0; y < std::min(f.groundTop, p.height); ++y)
    for (int x = std::max(f.groundLeft, 0); x <= f.groundRight; ++x) {
      const unsigned char* px = p.at(x, y);
      if (px[2] > 120 && px[2] > px[0] + 40) ++f.skyPixels;
    }
  return f;
}

TEST_F(Window, SkyrigShowsTheFlyingFieldAndSaysFarewell) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  // Full throttle at once, so the power bar stands at full height; zoom in
  // and out every 100 ms from the second second on, so that a zoom message
  // is always on; the quit at 9 s closes the window as its close button
  // would.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  std::string here = cwd;
  {
    std::ofstream script(here + "/field.txt");
    script << "at 300 key F4\n";
    for (int t = 1000; t < 8900; t += 100) script << "at " << t << " key " << ((t / 100) % 2 ? '+' : '-') << "\n";
    script << "at 9000 quit\n";
  }
  std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  // The ready-to-fly folder of its own, set up for the keyboard.
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice));
  ASSERT_TRUE(StartInBackground(fly.dir(), env + "./skyrig -q --input=" + here + "/field.txt", here + "/field"));

  // Screenshots from the third second on, until the field and both bars
  // are there.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  Field f;
  for (int attempt = 0; attempt < 12 && !support::Exists("field.rc"); ++attempt) {
    std::remove("field.ppm");
    std::string shot = env + "import -window root -depth 8 field.ppm 2>field.import.err";
    if (std::system(shot.c_str()) == 0) {
      Ppm p = ReadPpm("field.ppm");
      if (p.width > 0) f = FindField(p);
      if (f.groundPixels > 100000 && f.skyPixels > 10000 && f.distanceBarRight >= 0 && f.powerBarLeft < (1 << 30) &&
          f.hudPixels > 200)
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  ASSERT_TRUE(WaitForEnd("field", 40)) << "skyrig did not end after its quit" << Report("field") << x.log();
  EXPECT_EQ(Status("field"), 0) << Report("field") << x.log();
  EXPECT_NE(support::ReadText("field.out").find("Thank you for flying with SKYRIG."), std::string::npos)
      << support::ReadText("field.out");

  // Ground below, sky above it, the distance bar left of the field and the
  // power bar right of it.
  EXPECT_GT(f.groundPixels, 100000);
  EXPECT_GT(f.skyPixels, 10000);
  ASSERT_GE(f.distanceBarRight, 0) << "no distance bar";
  EXPECT_LT(f.distanceBarRight, f.groundLeft);
  ASSERT_LT(f.powerBarLeft, 1 << 30) << "no power bar";
  EXPECT_GT(f.powerBarLeft, f.groundRight);
  // The zoom message. (Where the horizon lies against it depends on the
  // moment the screenshot catches: right after the start the camera looks
  // down at the airplane, and the grass reaches the message's rows.)
  EXPECT_GT(f.hudPixels, 200) << "no HUD message in the window";
}

// The top row of the stick display's elevator mark on the X screen (the
// mark's colour, palette entry 31 of the archive: the topmost such pixels
// are the elevator's, above the aileron gauge); -1 without it.
int ElevatorMarkRow(const Ppm& p) {
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width / 2; ++x)
      if (Near(p.at(x, y), 255, 72, 32)) return y;
  return -1;
}

// Runs xdotool on the display; true when it succeeded.
bool Xdotool(const std::string& env, const std::string& args) {
  return std::system((env + "xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(Window, InMouseModeThePointerPitchesTheAirplaneUntilCtrlF10) {
  if (!OnPath("Xvfb") || !OnPath("import") || !OnPath("xdotool"))
    GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  // The stick display on; the quit ends the run however the test goes.
  std::ofstream(here + "/mouse.txt") << "at 300 key h\nat 20000 quit\n";
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kMouseMode, support::kSoundNoneChoice));
  ASSERT_TRUE(StartInBackground(fly.dir(), env + "./skyrig -q --input=" + here + "/mouse.txt", here + "/mouse"));

  Seen seen;
  auto shot = [&env, &seen]() {
    std::remove("mouse.ppm");
    if (std::system((env + "import -window root -depth 8 mouse.ppm 2>/dev/null").c_str()) != 0) {
      seen.note("no screenshot");
      return -1;
    }
    const int row = ElevatorMarkRow(ReadPpm("mouse.ppm"));
    seen.note("the elevator mark at row " + std::to_string(row));
    return row;
  };
  // The pointer pulled back (downwards) in small steps every 4 ms for
  // about two seconds, by one xdotool in the background (every frame sees
  // some motion); two screenshots in the middle of it, the lower mark.
  std::string pull = "xdotool";
  for (int i = 0; i < 400; ++i) pull += " mousemove_relative -- 0 12 sleep 0.004";
  auto pullWhileShooting = [&]() {
    seen.note("the pointer pulled back");
    std::system((env + pull + " >/dev/null 2>&1 &").c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int row = shot();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    row = std::max(row, shot());
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    return row;
  };

  int rest = -1;
  for (int attempt = 0; attempt < 20 && rest < 0 && !support::Exists("mouse.rc"); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    rest = shot();
  }
  ASSERT_GE(rest, 0) << "no stick display on the screen" << Report("mouse") << x.log() << seen.text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_NE(support::ReadText("mouse.err").find("Mouse captured"), std::string::npos) << Report("mouse") << x.log();
  // Pulled: nose up, the elevator mark goes down.
  const int pulled = pullWhileShooting();
  EXPECT_GT(pulled, rest + 8) << "rest " << rest << seen.text();
  // Still: centred again.
  EXPECT_NEAR(shot(), rest, 2) << seen.text();
  // Ctrl+F10 lets the pointer go: its motion no longer reaches the program.
  seen.note("Ctrl+F10");
  EXPECT_TRUE(Xdotool(env, "key ctrl+F10"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const int released = pullWhileShooting();
  EXPECT_NEAR(released, rest, 2) << seen.text();

  ASSERT_TRUE(WaitForEnd("mouse", 40)) << "skyrig did not end after its quit" << Report("mouse") << x.log()
                                       << seen.text();
  EXPECT_EQ(Status("mouse"), 0) << Report("mouse") << x.log() << seen.text();
  EXPECT_NE(support::ReadText("mouse.out").find("Thank you for flying with SKYRIG."), std::string::npos)
      << Report("mouse") << x.log();
}

std::string Here() {
  char cwd[4096];
  return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

// Where the pointer is on the X screen (xdotool), y only; -1 if unknown.
int PointerY(const std::string& env) {
  const std::string command = env + "xdotool getmouselocation 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, p) != nullptr;
  ::pclose(p);
  const char* y = read ? std::strstr(line, "y:") : nullptr;
  return y ? std::atoi(y + 2) : -1;
}

TEST_F(Window, InMouseModeMotionAcrossTheWindowsEdgeKeepsMovingTheStick) {
  if (!OnPath("Xvfb") || !OnPath("import") || !OnPath("xdotool"))
    GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  const std::string here = Here();
  std::ofstream(here + "/edge.txt") << "at 300 key h\nat 20000 quit\n";
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kMouseMode, support::kSoundNoneChoice));
  ASSERT_TRUE(StartInBackground(fly.dir(), env + "./skyrig -q --input=" + here + "/edge.txt", here + "/edge"));
  auto shot = [&env]() {
    std::remove("edge.ppm");
    if (std::system((env + "import -window root -depth 8 edge.ppm 2>/dev/null").c_str()) != 0) return -1;
    return ElevatorMarkRow(ReadPpm("edge.ppm"));
  };
  int rest = -1;
  for (int attempt = 0; attempt < 20 && rest < 0 && !support::Exists("edge.rc"); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    rest = shot();
  }
  ASSERT_GE(rest, 0) << "no stick display on the screen: " << support::ReadText("edge.err");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // Pulled back for about two seconds, 12 pixels every 4 ms: several times
  // the window's height of 720, which stands in the screen's middle from
  // row 152 to 871. Late in the pull the pointer is still inside, clear of
  // the edge, and the stick still pulled.
  std::string pull = "xdotool";
  for (int i = 0; i < 500; ++i) pull += " mousemove_relative -- 0 12 sleep 0.004";
  std::system((env + pull + " >/dev/null 2>&1 &").c_str());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const int pointer = PointerY(env);
  const int late = std::max(shot(), shot());
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_GT(pointer, 152);
  EXPECT_LT(pointer, 871 - 24) << "the pointer stopped at the window's lower edge";
  EXPECT_GT(late, rest + 8) << "the pull no longer moved the stick, rest " << rest;

  ASSERT_TRUE(WaitForEnd("edge", 40)) << "skyrig did not end after its quit" << Report("edge") << x.log();
  EXPECT_EQ(Status("edge"), 0) << Report("edge") << x.log();
}

TEST_F(Window, TxtestShowsItsBoxesAndAScriptedTransmittersDots) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";

  // Channel 2 at +1120 (1978 us): its dot on the inner box's lower edge,
  // (400, 220) of the 640 x 480 screen; the others centred. Esc at 8 s.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  const std::string here = cwd;
  std::ofstream(here + "/tx.txt") << "at 100 ppm 1509 1978 1509 1509 1509 1509 1509 1509\nat 8000 key Esc\n";
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(StartInBackground(fly.dir(), env + "./txtest --ppm=off --input=" + here + "/tx.txt", here + "/tx"));

  // The outline of the boxes and bars (colour 13) and the dots (colour 14).
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  Ppm p;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  for (int attempt = 0; attempt < 12 && right < 0 && !support::Exists("tx.rc"); ++attempt) {
    std::remove("tx.ppm");
    const std::string shot = env + "import -window root -depth 8 tx.ppm 2>tx.import.err";
    if (std::system(shot.c_str()) == 0) {
      p = ReadPpm("tx.ppm");
      for (int y = 0; y < p.height; ++y)
        for (int xx = 0; xx < p.width; ++xx)
          if (Near(p.at(xx, y), 255, 85, 255)) {
            left = std::min(left, xx), right = std::max(right, xx);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
    }
    if (right < 0) std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }

  ASSERT_TRUE(WaitForEnd("tx", 30)) << "txtest did not end after its Esc" << Report("tx") << x.log();
  EXPECT_EQ(Status("tx"), 0) << Report("tx") << x.log();

  ASSERT_GE(right, 0) << "no boxes on the screen: " << support::ReadText("tx.import.err");
  // The boxes and bars span (50, 50)-(595, 250) of the screen.
  const double scale = (right - left + 1) / 546.0;
  EXPECT_NEAR((bottom - top + 1) / scale, 201, 3);
  EXPECT_NEAR(scale, 1.5, 0.02) << "960 x 720 by default";
  auto yellowNear = [&](int sx, int sy) {
    const int cx = left + static_cast<int>((sx - 50 + 0.5) * scale),
              cy = top + static_cast<int>((sy - 50 + 0.5) * scale);
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (Near(p.at(cx + dx, cy + dy), 255, 255, 85)) return true;
    return false;
  };
  EXPECT_TRUE(yellowNear(400, 220)) << "channel 2's dot on the inner box's edge";
  EXPECT_TRUE(yellowNear(150, 150)) << "channels 3 and 4 centred";
  EXPECT_TRUE(yellowNear(530, 150)) << "channel 5 centred";
}

// The flight's first picture: the flying field with the HUD's distance bar
// left of the grass, below the horizon (the logo sequence's airplanes,
// orange too, cross that side of the picture only in the sky).
bool ShowsFlight(const Ppm& p) {
  const Field f = FindField(p);
  if (f.groundPixels == 0) return false;
  int bar = 0;
  for (int y = f.groundTop; y < p.height; ++y)
    for (int x = 0; x < f.groundLeft; ++x) bar += Near(p.at(x, y), 255, 138, 0);
  return bar * 320 >= p.width;  // a pixel of the picture's at least
}

// Seconds since `start`.
double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(Window, TheLogoSequenceTakesAsLongInTheWindowAsHeadless) {
  if (!OnPath("Xvfb") || !OnPath("import")) GTEST_SKIP() << "Xvfb or ImageMagick's import is not installed";
  const std::string here = Here();
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice));

  // The sequence from its first picture (the field wiping in) to the
  // flight's: headless, screenshots every 20 virtual ms over its first
  // second and every 50 ms from the 15th second on.
  constexpr int kTo = 40000;
  std::vector<int> moments;
  for (int t = 0; t < 1000; t += 20) moments.push_back(t);
  for (int t = 15000; t < kTo; t += 50) moments.push_back(t);
  {
    std::ofstream script(here + "/logo-headless.txt");
    for (int t : moments) script << "at " << t << " screenshot logo-" << t << ".png\n";
    script << "at " << kTo << " quit\n";
  }
  const std::string headless = "cd '" + fly.dir() + "' && ./skyrig --headless --input=" + here +
                               "/logo-headless.txt >logo-headless.out 2>logo-headless.err";
  ASSERT_EQ(std::system(headless.c_str()), 0) << support::ReadText(fly.path("logo-headless.err"));
  double headlessField = -1, headlessFlight = -1;
  for (int t : moments) {
    pc::Picture shot;
    if (!pc::ReadPng(fly.path("logo-" + std::to_string(t) + ".png"), shot, nullptr)) continue;
    Ppm p;
    p.width = shot.width;
    p.height = shot.height;
    p.rgb = std::move(shot.rgb);
    if (headlessField < 0 && FindField(p).groundPixels > 0) headlessField = t / 1000.0;
    if (ShowsFlight(p)) {
      headlessFlight = t / 1000.0;
      break;
    }
  }
  ASSERT_GE(headlessField, 0) << "the headless run never showed the field";
  ASSERT_GT(headlessFlight, 0) << "the headless run never showed the flight";

  // In the window: screenshots of the X screen as fast as they come at
  // the start and from shortly before the flight is due (each one keeps
  // the X server busy, a host's load that the window's timing need not
  // bear for the whole sequence); a picture appeared between the start of
  // the last shot without it and the end of the first with it.
  Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  std::ofstream(here + "/logo-window.txt") << "at " << kTo << " quit\n";
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StartInBackground(fly.dir(), env + "./skyrig --input=" + here + "/logo-window.txt", here + "/logo"));
  double before = 0, field = -1, flight = -1;
  while (flight < 0 && !support::Exists("logo.rc") && Since(start) < kTo / 1000.0) {
    const double shotStart = Since(start);
    std::remove("logo.ppm");
    if (std::system((env + "import -window root -depth 8 logo.ppm 2>/dev/null").c_str()) != 0) continue;
    const Ppm p = ReadPpm("logo.ppm");
    if (field < 0 && FindField(p).groundPixels > 0) {
      field = (before + Since(start)) / 2;
      const double quiet = field + 0.85 * (headlessFlight - headlessField) - Since(start);
      if (quiet > 0) std::this_thread::sleep_for(std::chrono::duration<double>(quiet));
      before = Since(start);
      continue;
    }
    if (field >= 0 && ShowsFlight(p)) flight = (before + Since(start)) / 2;
    before = shotStart;
  }
  ASSERT_TRUE(WaitForEnd("logo", 60)) << "skyrig did not end after its quit" << Report("logo") << x.log();
  EXPECT_EQ(Status("logo"), 0) << Report("logo") << x.log();
  ASSERT_GE(field, 0) << "the window never showed the field";
  ASSERT_GT(flight, 0) << "the window never showed the flight";
  const double window = flight - field, expected = headlessFlight - headlessField;
  EXPECT_NEAR(window / expected, 1.0, 0.05) << "window " << window << " s, headless " << expected << " s";
}

// The demo's picture on the X screen once its bands are there; not found
// when they never came.
Bands DemoPicture(const std::string& env, const std::string& stem, Seen& seen) {
  Bands b{0, -1, 0, -1};
  for (int attempt = 0; attempt < 20 && !b.found(); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::remove((stem + ".ppm").c_str());
    if (std::system((env + "import -window root -depth 8 " + stem + ".ppm 2>/dev/null").c_str()) != 0) continue;
    const Ppm p = ReadPpm(stem + ".ppm");
    if (p.width > 0) b = FindBands(p);
  }
  seen.note(b.found() ? "the bands at x " + std::to_string(b.left) + ".." + std::to_string(b.right) + ", y " +
                            std::to_string(b.top) + ".." + std::to_string(b.bottom)
                      : std::string("no bands on the screen"));
  return b;
}

// Full screen on an X server without a window manager, by Alt+Enter and by
// --fullscreen: the picture fills the screen's width at 4:3 (1280 x 960 of
// the 1280 x 1024, in the middle), and Alt+Enter back gives the window of
// before, in its place, pixel for pixel.
TEST_F(Window, FullScreenWithoutAWindowManagerAndBackExactly) {
  if (!OnPath("Xvfb") || !OnPath("import") || !OnPath("xdotool"))
    GTEST_SKIP() << "Xvfb, ImageMagick's import or xdotool is not installed";
  for (const std::string start : {"", "--fullscreen"}) {
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    Seen seen;
    const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null ";
    std::ofstream("full.txt") << "at 12000 quit\n";
    ASSERT_TRUE(StartInBackground("", env + PCDEMO_BIN + " " + start + " --input=full.txt", "full"));
    ASSERT_EQ(std::system((env + "timeout 30 xdotool search --sync --name '^pcdemo$' >full.id 2>/dev/null").c_str()), 0)
        << "no window" << Report("full") << x.log();
    const std::string id = support::ReadText("full.id").substr(0, support::ReadText("full.id").find('\n'));
    auto toggle = [&] {
      seen.note("Alt+Enter");
      EXPECT_TRUE(Xdotool(env, "key --window " + id + " alt+Return"));
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
    };
    Bands window{0, -1, 0, -1}, full{0, -1, 0, -1};
    if (start.empty()) {
      window = DemoPicture(env, "full", seen);
      toggle();
      full = DemoPicture(env, "full", seen);
    } else {
      full = DemoPicture(env, "full", seen);
    }
    toggle();
    const Bands back = DemoPicture(env, "full", seen);
    if (start.empty()) {  // and once more there and back
      toggle();
      toggle();
    }
    const Bands again = DemoPicture(env, "full", seen);

    ASSERT_TRUE(WaitForEnd("full", 40)) << start << ": the demo did not end after its quit" << Report("full") << x.log()
                                        << seen.text();
    EXPECT_EQ(Status("full"), 0) << start << Report("full") << x.log() << seen.text();
    ASSERT_TRUE(full.found() && back.found() && again.found()) << start << ": no picture" << seen.text();
    // Full screen: the whole width, the bands' rows 16 to 79 of 200 where
    // a 960 rows high picture from row 32 puts them.
    EXPECT_EQ(full.left, 0) << start;
    EXPECT_EQ(full.right, 1279) << start;
    EXPECT_NEAR(full.top, 32 + 16 * 960 / 200, 1) << start;
    EXPECT_NEAR(full.bottom, 32 + 80 * 960 / 200 - 1, 1) << start;
    // Back: the window of 960 x 720 in the screen's middle.
    EXPECT_EQ(back.left, 160) << start;
    EXPECT_EQ(back.right, 160 + 960 - 1) << start;
    EXPECT_NEAR(back.top, 152 + 16 * 720 / 200, 1) << start;
    EXPECT_NEAR(back.bottom, 152 + 80 * 720 / 200 - 1, 1) << start;
    if (window.found()) {
      EXPECT_EQ(back.left, window.left);
      EXPECT_EQ(back.right, window.right);
      EXPECT_EQ(back.top, window.top);
      EXPECT_EQ(back.bottom, window.bottom);
    }
    EXPECT_EQ(again.left, back.left) << start;
    EXPECT_EQ(again.right, back.right) << start;
    EXPECT_EQ(again.top, back.top) << start;
    EXPECT_EQ(again.bottom, back.bottom) << start;
  }
}

TEST_F(Window, WithoutADisplayTheDemoSaysSoAndFails) {
  // A script quit ends the run should a window open after all.
  std::ofstream("nodisplay.txt") << "at 3000 quit\n";
  std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ") +
                        "timeout 20 " + PCDEMO_BIN + " --input=nodisplay.txt >nodisplay.out 2>nodisplay.err";
  int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  std::string err = support::ReadText("nodisplay.err");
  EXPECT_NE(err.find("No display for the window"), std::string::npos) << err;
  EXPECT_NE(err.find("--headless"), std::string::npos) << err;
  EXPECT_EQ(support::ReadText("nodisplay.out"), "") << "the program ran without a window";
}

// Without a display and without a runtime folder, the program's own line is
// the first word on standard error: not the Wayland library's complaint
// about XDG_RUNTIME_DIR, which SDL's start would otherwise cause.
TEST_F(Window, WithoutADisplayOrARuntimeFolderTheProgramsOwnLineComesFirst) {
  const struct {
    const char* program;
    const char* runtime;  // XDG_RUNTIME_DIR, null for unset
  } cases[] = {{"skyrig -q", nullptr}, {"skyrig -q", "relative"}, {"txtest", nullptr}, {"skyrig -q", "/nonexistent"}};
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " XDG_RUNTIME_DIR=" + (c.runtime ? c.runtime : "(unset)"));
    const std::string runtime = c.runtime ? std::string(" XDG_RUNTIME_DIR=") + c.runtime : " -u XDG_RUNTIME_DIR";
    const std::string command = "cd '" + fly.dir() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER" +
                                runtime + " SDL_AUDIODRIVER=dummy timeout 20 ./" + c.program +
                                " </dev/null >runtime.out 2>runtime.err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string err = support::ReadText(fly.path("runtime.err"));
    EXPECT_EQ(err.rfind("No display for the window (SDL: ", 0), 0u) << err;
    EXPECT_EQ(err.find("XDG_RUNTIME_DIR"), std::string::npos) << err;
  }
}

}  // namespace
