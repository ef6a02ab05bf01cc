// pcdemo run headless from a script: the same run twice gives the same
// picture and the same sound, the sound is at the frequencies the demo
// played, the screenshot shows its drawing, and a run that waits for a key
// the script never gives stops with a message and a failure status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/capture/Png.h"
#include "support/ScratchDir.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

Result RunDemo(const std::string& name, const std::string& script, const std::string& extra = "") {
  WriteText(name + ".txt", script);
  std::string command = std::string(PCDEMO_BIN) + " --headless --input=" + name + ".txt " + extra + " >" + name +
                        ".out 2>" + name + ".err";
  int raw = std::system(command.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto out = ReadAll(name + ".out");
  auto err = ReadAll(name + ".err");
  r.out.assign(out.begin(), out.end());
  r.err.assign(err.begin(), err.end());
  return r;
}

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(int x, int y) const { return &rgb[3 * static_cast<std::size_t>(y * width + x)]; }
};

Image ReadPng(const std::string& path) {
  pc::Picture picture;
  if (!pc::ReadPng(path, picture, nullptr)) return {};
  return {picture.width, picture.height, std::move(picture.rgb)};
}

std::vector<std::int16_t> WavSamples(const std::vector<std::uint8_t>& file) {
  std::vector<std::int16_t> s;
  for (std::size_t i = 44; i + 1 < file.size(); i += 2)
    s.push_back(static_cast<std::int16_t>(file[i] | (file[i + 1] << 8)));
  return s;
}

// The frequency of a tone between two moments, from its sign changes, and
// its peak level.
struct Tone {
  double hertz;
  int peak;
};
Tone Measure(const std::vector<std::int16_t>& s, int fromMs, int toMs) {
  std::size_t a = static_cast<std::size_t>(fromMs) * 44100 / 1000;
  std::size_t b = std::min(s.size(), static_cast<std::size_t>(toMs) * 44100 / 1000);
  int changes = 0, peak = 0;
  for (std::size_t i = a + 1; i < b; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) ++changes;
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
  }
  return {changes / 2.0 / ((toMs - fromMs) / 1000.0), peak};
}

// The demo's script; each run writes its screenshot under its own name,
// since ctest runs the tests side by side in one folder.
std::string DemoScript(const std::string& shot) { return "at 200 screenshot " + shot + "\nat 1000 key F1\n"; }

// Each run's script, output, picture and sound go to a scratch folder.
struct PcdemoTest : testing::Test {
  support::ScratchDir dir;
};

TEST_F(PcdemoTest, RunsHeadlessToItsEndAndReadsTheScriptedKey) {
  Result r = RunDemo("plain", DemoScript("plain.png"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pcdemo: key 315\n");  // F1: 0, then scan code 59
  EXPECT_EQ(r.err, "");
}

TEST_F(PcdemoTest, TwoRunsGiveTheSamePictureAndTheSameSound) {
  std::vector<std::uint8_t> png[2], wav[2];
  for (int i = 0; i < 2; ++i) {
    std::remove("twice.png");
    Result r = RunDemo("twice", DemoScript("twice.png"), "--audio-out=twice.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    png[i] = ReadAll("twice.png");
    wav[i] = ReadAll("twice.wav");
  }
  ASSERT_GT(png[0].size(), 100u);
  ASSERT_GT(wav[0].size(), 44u + 2 * 44100 * 9 / 10);
  EXPECT_EQ(png[0], png[1]);
  EXPECT_EQ(wav[0], wav[1]);
}

TEST_F(PcdemoTest, TheSoundIsAtTheFrequenciesTheDemoPlayed) {
  Result r = RunDemo("tone", DemoScript("tone.png"), "--audio-out=tone.wav");
  ASSERT_EQ(r.status, 0) << r.err;
  auto s = WavSamples(ReadAll("tone.wav"));
  ASSERT_GE(s.size(), 44100u * 99 / 100) << "the WAV covers the run up to its end";
  struct Expect {
    int from, to;
    double hertz;  // 0: silence
  };
  const Expect parts[] = {
      {0, 90, 0},                               // nothing yet
      {120, 380, 1193182.0 / (1193182 / 880)},  // speaker, at the PIT's rounding of 880 Hz
      {420, 490, 0},                            // between the two
      {540, 780, 440.0},                        // the FM note
      {900, 990, 0},                            // key off, released
  };
  for (const Expect& p : parts) {
    Tone t = Measure(s, p.from, p.to);
    if (p.hertz == 0) {
      EXPECT_LT(t.peak, 64) << p.from << "-" << p.to << " ms should be silent";
    } else {
      EXPECT_GT(t.peak, 1000) << p.from << "-" << p.to << " ms";
      EXPECT_NEAR(t.hertz, p.hertz, p.hertz * 0.01) << p.from << "-" << p.to << " ms";
    }
  }
}

TEST_F(PcdemoTest, TheScreenshotShowsTheDrawing) {
  Result r = RunDemo("picture", DemoScript("picture.png"));
  ASSERT_EQ(r.status, 0) << r.err;
  Image p = ReadPng("picture.png");
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  struct Pixel {
    int x, y;
    std::uint8_t r, g, b;
  };
  const Pixel pixels[] = {
      {50, 40, 255, 0, 0},       {160, 40, 0, 255, 0},      {300, 40, 0, 0, 255}, {0, 100, 0, 0, 0},
      {319, 100, 255, 255, 255}, {160, 170, 255, 255, 255}, {100, 170, 0, 0, 0},
  };
  for (const Pixel& q : pixels) {
    const std::uint8_t* c = p.at(q.x, q.y);
    EXPECT_EQ(c[0], q.r) << q.x << "," << q.y;
    EXPECT_EQ(c[1], q.g) << q.x << "," << q.y;
    EXPECT_EQ(c[2], q.b) << q.x << "," << q.y;
  }
  // The grey ramp grows from left to right.
  EXPECT_LT(p.at(60, 100)[0], p.at(200, 100)[0]);
  // The title in white through the BIOS: some lit pixels in the cells from
  // pixel column 32 on, rows 0 to 7, none left of it.
  int lit = 0, stray = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 32; ++x) stray += p.at(x, y)[0] != 0;
    for (int x = 32; x < 80; ++x) lit += p.at(x, y)[0] == 255;
  }
  EXPECT_GT(lit, 40);
  EXPECT_EQ(stray, 0);
}

TEST_F(PcdemoTest, AWaitForAKeyThatNeverComesStopsWithAFailure) {
  Result r = RunDemo("nokey", "at 200 screenshot never.png\n", "--watchdog=2");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("waits for a key, but the input script has no more events"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(PcdemoTest, AMalformedScriptIsRefusedWithItsLine) {
  Result r = RunDemo("badscript", "at 10 key F1\nat 20 kye F2\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "badscript.txt:2: unknown event \"kye\"\n");
}

TEST_F(PcdemoTest, QuitEndsTheDemoThroughItsKeyPath) {
  Result r = RunDemo("quit", "at 1000 quit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pcdemo: key 27\n");
}

}  // namespace
