// TEST in the window frontend with a trainer cable on the line input: SDL's
// disk audio driver plays a synthetic trainer signal into the capture
// device at real-time pace, and the dots go where the signal's intervals
// put them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SkyrigRun.h"
#include "support/FlyFolder.h"
#include "support/LineIn.h"

namespace {

// The yellow dot (colour 14) inside the window from (x0, y0) to (x1, y1):
// the centre of its 3 x 4 block, or (-1, -1) when there is none.
std::pair<int, int> FindDot(const e2e::Rgb& pic, int x0, int y0, int x1, int y1) {
  const std::uint8_t yellow[3] = {255, 255, 85};
  int left = x1, right = -1, top = y1, bottom = -1, count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (pic.is(x, y, yellow)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
      }
  if (count != 12 || right - left != 2 || bottom - top != 3) return {-1, -1};
  return {left + 1, top + 2};
}

TEST(TxtestLineIn, ATrainerSignalOnTheLineInputMovesTheDots) {
  // Each interval decodes 8 counts from a pixel's edge, so the odd
  // microsecond of capture jitter moves no dot: values -808, 1112, 600,
  // -1320, 1592, -408, 1000 and -40 put the dots 50, 69, 37, 82, 99, 25, 62
  // and 2 pixels from their centres.
  const std::vector<int> intervalsUs = {1170, 1975, 1760, 955, 2176, 1338, 1928, 1492};
  const support::FlyFolder fly(SKYRIG_FLY_DIR);
  const std::string dir = fly.dir();
  support::WriteTrainerLineIn(dir + "/line-in.raw", 5.0, intervalsUs);
  // Ten pictures a tenth of a second apart, on a host that may be busy: a
  // picture taken while a dot was being redrawn may miss that dot, and a
  // frame the capture lost may put one picture's channels in the wrong
  // slots, now and then, not more.
  constexpr int kShots = 10;
  std::string script;
  for (int i = 0; i < kShots; ++i)
    script += "at " + std::to_string(1500 + 100 * i) + " screenshot dots" + std::to_string(i) + ".png\n";
  std::ofstream(dir + "/input.txt") << script << "at 2500 key Esc\n";
  const std::string command =
      "cd '" + dir +
      "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=line-in.raw "
      "SDL_DISKAUDIOFILE=audio-out.raw ./txtest --ppm=audio --input=input.txt >out.txt 2>err.txt";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);

  std::vector<e2e::Rgb> pictures;
  for (int i = 0; i < kShots; ++i) {
    pictures.push_back(e2e::ReadPng(dir + "/dots" + std::to_string(i) + ".png"));
    ASSERT_EQ(pictures.back().width, 640) << "picture " << i;
  }
  struct Expect {
    const char* what;
    int x0, y0, x1, y1;  // where to look
    int x, y;            // where the dot is
  };
  const Expect dots[] = {
      {"channels 1 and 2", 260, 0, 510, 479, 400 + 50, 150 + 69},
      {"channels 3 and 4", 0, 0, 255, 479, 150 + 82, 150 + 37},
      {"channel 5", 526, 0, 534, 479, 530, 150 + 99},
      {"channel 6", 546, 0, 554, 479, 550, 150 - 25},
      {"channel 7", 566, 0, 574, 479, 570, 150 + 62},
      {"channel 8", 586, 0, 594, 479, 590, 150 - 2},
  };
  int right = 0;
  std::string seen;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    bool all = true;
    seen += "\npicture " + std::to_string(i) + ":";
    for (const Expect& d : dots) {
      const auto [x, y] = FindDot(pictures[i], d.x0, d.y0, d.x1, d.y1);
      all &= x == d.x && y == d.y;
      seen += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
    right += all;
  }
  EXPECT_GE(right, kShots - 2) << "pictures with every dot in its place; the dots were at" << seen;
  std::printf("%d of %d pictures with every dot in its place\n", right, kShots);
}

}  // namespace
