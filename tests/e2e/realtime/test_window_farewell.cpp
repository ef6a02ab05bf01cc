// The farewell in the window, for a pilot who started the simulator from
// the desktop (no terminal): with --show-output the window stays on the
// text screen with the farewell and the tour statistics until a key, a
// close or 10 s; without it the window goes with the program, as before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/host/capture/Png.h"
#include "platform/services/Font.h"
#include "support/FlyFolder.h"
#include "support/SetupFixture.h"
#include "support/Spawned.h"
#include "support/TextFile.h"
#include "support/Xvfb.h"
#if defined(SKYRIG_HAVE_X11)
#include "support/XCloseRequest.h"
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// The text in the 8 x 16 cells of the text screen from `row` (from 1),
// column 1, reads `text` in the console's grey on black.
bool ShowsText(const pc::Picture& pic, int row, const std::string& text) {
  const std::uint8_t grey[3] = {170, 170, 170}, black[3] = {0, 0, 0};
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 8; ++x) {
        const bool set = pc::kFont8x16[static_cast<unsigned char>(text[i])][r] & (0x80 >> x);
        const std::size_t at = 3 * (static_cast<std::size_t>((row - 1) * 16 + r) * pic.width + i * 8 + x);
        if (at + 2 >= pic.rgb.size()) return false;
        const std::uint8_t* want = set ? grey : black;
        for (int k = 0; k < 3; ++k)
          if (pic.rgb[at + k] != want[k]) return false;
      }
  return true;
}

enum class End { Key, Close, Time, WithoutOption };

struct Case {
  const char* what;
  End end;
};

class WindowFarewell : public testing::TestWithParam<Case> {};

TEST_P(WindowFarewell, StaysOnTheTextScreenUntilAKeyACloseOrTenSeconds) {
  const Case& c = GetParam();
  if (!support::OnPath("Xvfb") || !support::OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
#if !defined(SKYRIG_HAVE_X11)
  if (c.end == End::Close) GTEST_SKIP() << "built without X11 to send the close button's message";
#endif
  support::Xvfb x;
  ASSERT_TRUE(x.start()) << "Xvfb did not start";
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice));
  // Esc after 2.5 s: a flight long enough for the tour statistics.
  std::ofstream(fly.path("end.txt")) << "at 2500 key Esc\n";
  const std::string env = "DISPLAY=" + x.display() + " SDL_AUDIODRIVER=dummy XAUTHORITY=/dev/null";
  const std::string option = c.end == End::WithoutOption ? "" : " --show-output";
  support::Spawned run;
  // No terminal: standard input from nowhere, the outputs into files.
  ASSERT_TRUE(run.start(fly.dir(), "env " + env + " ./skyrig -q --input=end.txt" + option + " </dev/null", "out.txt",
                        "err.txt"));
  const std::string find =
      env + " timeout 30 xdotool search --sync --name '^skyrig$' >'" + fly.path("window.id") + "' 2>/dev/null";
  ASSERT_EQ(std::system(find.c_str()), 0) << "the window did not open: " << support::ReadText(fly.path("err.txt"));
  const unsigned long window = std::stoul(support::ReadText(fly.path("window.id")));

  // The farewell written: the program has ended its own way.
  const auto started = Clock::now();
  while (support::ReadText(fly.path("out.txt")).find("Frametime") == std::string::npos && Since(started) < 30)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto farewell = Clock::now();
  ASSERT_NE(support::ReadText(fly.path("out.txt")).find("Thank you for flying with SKYRIG."), std::string::npos)
      << support::ReadText(fly.path("err.txt"));

  if (c.end == End::WithoutOption) {
    EXPECT_EQ(run.wait(5), 0) << support::ReadText(fly.path("err.txt"));
    EXPECT_LT(Since(farewell), 3.0) << "the window went with the program";
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const std::string exists = env + " xdotool search --name '^skyrig$' >/dev/null 2>&1";
  ASSERT_EQ(std::system(exists.c_str()), 0) << "the window is still there after the farewell";
  // PrtSc on the farewell: the window's own picture of the text screen.
  const std::string wid = std::to_string(window);
  ASSERT_EQ(std::system((env + " xdotool key --window " + wid + " Print >/dev/null 2>&1").c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string err = support::ReadText(fly.path("err.txt"));
  const std::size_t said = err.find("Screenshot: ");
  ASSERT_NE(said, std::string::npos) << err;
  const std::string shot = err.substr(said + 12, err.find('\n', said) - said - 12);
  pc::Picture pic;
  ASSERT_TRUE(pc::ReadPng(shot.rfind('/', 0) == 0 ? shot : fly.path(shot), pic, nullptr)) << shot;
  EXPECT_EQ(pic.width, 640);
  EXPECT_EQ(pic.height, 400);
  EXPECT_TRUE(ShowsText(pic, 3, "Thank you for flying with SKYRIG.")) << shot;
  EXPECT_TRUE(ShowsText(pic, 5, "We hope you enjoyed the flight and that")) << shot;
  EXPECT_TRUE(ShowsText(pic, 8, "Tour Statistics :")) << shot;
  EXPECT_TRUE(ShowsText(pic, 10, "Average Frames per second : ")) << shot;
  EXPECT_TRUE(ShowsText(pic, 12, "Frametime (Calculated)    : ")) << shot;

  const auto asked = Clock::now();
  if (c.end == End::Key) {
    // The press alone: the window goes at once, and a release sent after
    // it would find no window and fail.
    ASSERT_EQ(std::system((env + " xdotool keydown --window " + wid + " space >/dev/null 2>&1").c_str()), 0);
  }
#if defined(SKYRIG_HAVE_X11)
  if (c.end == End::Close) {
    ASSERT_TRUE(support::SendCloseRequest(x.display(), window));
  }
#endif
  const int status = run.wait(20);
  EXPECT_EQ(status, 0) << support::ReadText(fly.path("err.txt"));
  if (c.end == End::Time) {
    EXPECT_GE(Since(farewell), 9.5);
    EXPECT_LT(Since(farewell), 13.0);
  } else {
    EXPECT_LT(Since(asked), 1.5) << "from the key or the close to the end";
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, WindowFarewell,
                         testing::Values(Case{"Key", End::Key}, Case{"Close", End::Close},
                                         Case{"TenSeconds", End::Time}, Case{"WithoutTheOption", End::WithoutOption}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

}  // namespace
