// --video-out end to end: scripted flights written to each kind of video and
// read back through FFmpeg's decoders. The lossless .mkv holds exactly the
// screenshots (scaled as the window scales them) and exactly the sound of
// --audio-out; the .mp4 and .webm come near enough; each kind reads back
// without a warning, its sound beside its pictures, a silent flight's too;
// TEST's screen lands in the same frame; a run is the same twice; and a
// video that cannot be written is said once, leaving no file half written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "SkyrigRun.h"
#include "WavAnalysis.h"
#include "platform/dos/Files.h"
#include "support/CommandRun.h"
#include "support/FlyFolder.h"
#include "support/FlyingField.h"
#include "support/SetupFixture.h"
#include "support/Temporaries.h"
#include "support/TextFile.h"
#ifdef SKYRIG_HAVE_VIDEO
#include "support/MovieDecode.h"
#endif

namespace {

namespace fs = std::filesystem;
using support::Occurrences;
// A reference bound to the function, declared outside the conditional part because the tests of
// both builds read standard error through it.
const auto& Text = support::ReadText;

#ifdef SKYRIG_HAVE_VIDEO

using support::Temporaries;

using support::FrameShowing;
using support::FramesOfRun;

// A screenshot as the video shows it.
std::vector<std::uint8_t> AsFrame(const e2e::Rgb& shot, int width, int height) {
  return support::AsFrame(pc::Picture{shot.width, shot.height, shot.px}, width, height);
}

// One picture lasts 1796/125875 s, about 14.27 ms, which makes about 70.09 pictures a second. The
// fraction is kept whole so that the MP4 test can compare the stream's rate with the same two
// numbers exactly.
const double kFrameSeconds = 1796.0 / 125875.0;

// A take-off: full throttle, then screenshots on the way.
const std::map<std::string, double> kShots = {{"roll.png", 1000}, {"climb.png", 2000}, {"later.png", 2600}};
// The map is walked by name, so the lines come out as climb at 2000, later at 2600, roll at 1000.
// The tests therefore count on the times, not the order of the lines, to place each event. The Esc
// at 3000 must stay after the last shot.
std::string FlightScript() {
  std::string script = "at 300 key F4\n";
  for (const auto& [name, ms] : kShots)
    script += "at " + std::to_string(static_cast<int>(ms)) + " screenshot " + name + "\n";
  return script + "at 3000 key Esc\n";
}

// The decoded frames at the screenshots' moments, by screenshot name.
struct Seen {
  support::DecodedVideo video;
  // Holds a name only if its frame was reached, so look with count() before at().
  std::map<std::string, std::vector<std::uint8_t>> atShots;
};
// Turns kShots round, from frame number to name, then keeps just those frames while the whole
// video streams past. Two shots falling in one frame would leave a single name; the present ones
// are at least 600 ms, some 42 frames, apart.
Seen Decode(const std::string& path) {
  std::map<std::uint64_t, std::string> wanted;
  for (const auto& [name, ms] : kShots) wanted[FrameShowing(ms)] = name;
  Seen seen;
  // The callback runs inside DecodeVideo, so wanted and seen, captured by reference, are still
  // alive. The assignment copies the pixels out of the decoder's vector.
  seen.video = support::DecodeVideo(path, [&](std::uint64_t index, const std::vector<std::uint8_t>& rgb) {
    auto it = wanted.find(index);
    if (it != wanted.end()) seen.atShots[it->second] = rgb;
  });
  return seen;
}

// The frames at the screenshots' moments of a lossy video of WIDTH x HEIGHT:
// its colour is at half resolution, as in every video that plays anywhere,
// so the brightness must stay near and the colour near enough.
void ExpectNearTheScreenshots(const support::FlyingField& field, const Seen& seen, int width, int height) {
  for (const auto& [name, ms] : kShots) {
    // A failed ASSERT leaves this helper only, not the test that called it; it is needed here
    // because at() below would throw on a missing name.
    ASSERT_TRUE(seen.atShots.count(name)) << name;
    const std::vector<std::uint8_t> want = AsFrame(e2e::ReadPng(field.path(name)), width, height);
    // With 8-bit values 35 dB is a root mean square error of about 4.5 levels and 30 dB one of
    // about 8, so the colour gets nearly twice the room.
    EXPECT_GE(support::LumaPsnr(seen.atShots.at(name), want), 35.0) << name;
    EXPECT_GE(support::Psnr(seen.atShots.at(name), want), 30.0) << name;
  }
}

// A video that plays through without errors, with these streams at this size.
void ExpectStreams(const support::DecodedVideo& v, const char* video, const char* audio, int width, int height) {
  // These are all EXPECT, so one run reports every property that differs.
  EXPECT_EQ(v.decodeErrors, 0) << "the file plays through without errors";
  EXPECT_EQ(v.videoCodec, video);
  EXPECT_EQ(v.audioCodec, audio);
  EXPECT_EQ(v.width, width);
  EXPECT_EQ(v.height, height);
}

TEST(MovieOut, TheLosslessVideoHoldsTheScreenshotsAndTheWavExactly) {
  support::FlyingField field;
  const e2e::Run run = e2e::RunSkyrig(field, "-q", FlightScript(), "--video-out=flight.mkv --audio-out=flight.wav");
  const std::string err = Text(field.path("stderr.txt"));
  ASSERT_EQ(run.status, 0) << err;
  EXPECT_EQ(err, "") << "no progress when standard error is no terminal";
  EXPECT_TRUE(Temporaries(field.dir()).empty());
  const Seen seen = Decode(field.path("flight.mkv"));
  const support::DecodedVideo& v = seen.video;
  ASSERT_EQ(v.error, "");
  ExpectStreams(v, "ffv1", "flac", 960, 720);
  for (const auto& [name, ms] : kShots) {
    const e2e::Rgb shot = e2e::ReadPng(field.path(name));
    ASSERT_EQ(shot.width, 320) << name;
    ASSERT_TRUE(seen.atShots.count(name)) << "no frame " << FrameShowing(ms) << " for " << name;
    EXPECT_TRUE(seen.atShots.at(name) == AsFrame(shot, 960, 720)) << name << " differs from its frame";
  }
  int rate = 0;
  const std::vector<std::int16_t> wav = e2e::ReadWav(field.path("flight.wav"), &rate);
  ASSERT_GT(wav.size(), 3u * 44100u);
  EXPECT_EQ(v.sampleRate, 44100);
  EXPECT_EQ(v.channels, 1);
  EXPECT_TRUE(v.samples == wav) << v.samples.size() << " samples against the WAV's " << wav.size();
  EXPECT_EQ(v.frames, FramesOfRun(wav.size()));
}

TEST(MovieOut, TheMp4HasItsFramesAtTheRetraceRateNearTheScreenshots) {
  support::FlyingField field;
  const e2e::Run run = e2e::RunSkyrig(field, "-q", FlightScript(), "--video-out=flight.mp4 --audio-out=flight.wav");
  ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
  const Seen seen = Decode(field.path("flight.mp4"));
  const support::DecodedVideo& v = seen.video;
  ASSERT_EQ(v.error, "");
  ExpectStreams(v, "h264", "aac", 960, 720);
  EXPECT_EQ(v.rateNumerator * 1796LL, v.rateDenominator * 125875LL)
      << "the display's own rate: " << v.rateNumerator << "/" << v.rateDenominator;
  int rate = 0;
  const std::vector<std::int16_t> wav = e2e::ReadWav(field.path("flight.wav"), &rate);
  EXPECT_EQ(v.frames, FramesOfRun(wav.size()));
  EXPECT_NEAR(v.videoSeconds, static_cast<double>(v.frames) * kFrameSeconds, 0.001);
  EXPECT_NEAR(v.videoSeconds, static_cast<double>(wav.size()) / 44100.0, 1.5 * kFrameSeconds);
  EXPECT_EQ(v.sampleRate, 44100);
  EXPECT_NEAR(static_cast<double>(v.samples.size()), static_cast<double>(wav.size()), 2048.0);
  ExpectNearTheScreenshots(field, seen, 960, 720);
}

TEST(MovieOut, TheWebmIsVp9AndOpusAtTheChosenSize) {
  support::FlyingField field;
  const e2e::Run run = e2e::RunSkyrig(field, "-q", FlightScript(),
                                      "--video-out=flight.webm --video-size=640x480 --audio-out=flight.wav");
  ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
  const Seen seen = Decode(field.path("flight.webm"));
  const support::DecodedVideo& v = seen.video;
  ASSERT_EQ(v.error, "");
  ExpectStreams(v, "vp9", "opus", 640, 480);
  int rate = 0;
  const std::vector<std::int16_t> wav = e2e::ReadWav(field.path("flight.wav"), &rate);
  EXPECT_EQ(v.frames, FramesOfRun(wav.size()));
  EXPECT_EQ(v.sampleRate, 48000);
  EXPECT_NEAR(static_cast<double>(v.samples.size()) / 48000.0, static_cast<double>(wav.size()) / 44100.0, 0.03);
  ExpectNearTheScreenshots(field, seen, 640, 480);
}

TEST(MovieOut, TheSameScriptGivesTheSameFramesAndSoundTwice) {
  support::FlyingField field;
  auto digest = [&](const std::string& name) {
    const e2e::Run run = e2e::RunSkyrig(field, "-q", "at 300 key F4\nat 1500 key Esc\n",
                                        "--video-out=" + name + " --video-size=320x240");
    EXPECT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
    std::vector<std::size_t> frames;
    const support::DecodedVideo v =
        support::DecodeVideo(field.path(name), [&](std::uint64_t, const std::vector<std::uint8_t>& rgb) {
          frames.push_back(std::hash<std::string>{}(std::string(rgb.begin(), rgb.end())));
        });
    EXPECT_EQ(v.error, "");
    return std::make_pair(frames, v.samples);
  };
  const auto first = digest("one.mkv"), second = digest("two.mkv");
  EXPECT_GT(first.first.size(), 100u);
  EXPECT_TRUE(first.first == second.first) << "frames differ";
  EXPECT_TRUE(first.second == second.second) << "sound differs";
}

TEST(MovieOut, TestsScreenLandsInTheSameFrameSize) {
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  std::ofstream(fly.path("input.txt")) << "at 300 screenshot first.png\nat 600 key Esc\n";
  const support::CommandRun r = support::RunCommand("cd '" + fly.dir() +
                                                    "' && ./txtest --headless --input=input.txt --video-out=test.mkv "
                                                    "2>err.txt");
  ASSERT_EQ(r.status, 0) << Text(fly.path("err.txt"));
  const e2e::Rgb shot = e2e::ReadPng(fly.path("first.png"));
  ASSERT_EQ(shot.width, 640);
  ASSERT_EQ(shot.height, 480);
  std::vector<std::uint8_t> seen;
  const support::DecodedVideo v =
      support::DecodeVideo(fly.path("test.mkv"), [&](std::uint64_t index, const std::vector<std::uint8_t>& rgb) {
        if (index == FrameShowing(300)) seen = rgb;
      });
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.width, 960);
  EXPECT_EQ(v.height, 720);
  EXPECT_TRUE(seen == AsFrame(shot, 960, 720)) << "the frame at the screenshot";
}

TEST(MovieOut, ProgressShowsOnATerminalOnly) {
  support::FlyingField field;
  std::ofstream(field.path("flight.txt")) << "at 300 key F4\nat 2000 key Esc\n";
  // script(1) gives the run a terminal; its standard error is the terminal too.
  const support::CommandRun r = support::RunCommand(
      "cd '" + field.dir() +
      "' && script -qec \"'" SKYRIG_FLY_DIR
      "/skyrig' --headless -q --input=flight.txt --video-out=f.mp4 --video-size=320x240\" /dev/null");
  EXPECT_EQ(r.status, 0) << r.out;
  // One line written over and over, however fast the machine: the time
  // reached against the script's last event, never past it; the last word
  // at the end of the script, with the speed.
  const std::regex line(
      R"(\rvideo-out: (\d+\.\d) of 2\.0 s, \d+ frames written(, \d+\.\d times real time)?\x1b\[K(\r?\n)?)");
  int lines = 0;
  std::smatch last;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) {
    ++lines;
    EXPECT_LE(std::stod((*it)[1]), 2.0) << "past its total: " << it->str();
    last = *it;
  }
  ASSERT_GE(lines, 1) << r.out;
  EXPECT_EQ(last[1].str(), "2.0") << r.out;
  EXPECT_TRUE(last[2].matched) << "the last word has the speed: " << r.out;
  EXPECT_TRUE(last[3].matched) << "and ends the line: " << r.out;
}

// Each kind of video reads back through FFmpeg's libraries without a word
// from them: no warning, no packet out of order in its stream, the picture
// from zero and the sound beside it in the file.
class MovieKinds : public testing::TestWithParam<const char*> {};

TEST_P(MovieKinds, DecodesWithoutAWarningItsSoundBesideItsPictures) {
  support::FlyingField field;
  const std::string name = std::string("flight.") + GetParam();
  const e2e::Run run = e2e::RunSkyrig(field, "-q", FlightScript(), "--video-out=" + name + " --video-size=320x240");
  ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
  std::uint64_t visited = 0;
  const support::DecodedVideo v =
      support::DecodeVideo(field.path(name), [&](std::uint64_t, const std::vector<std::uint8_t>&) { ++visited; });
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.decodeErrors, 0);
  EXPECT_EQ(visited, v.frames);
  std::string said;
  for (const std::string& w : v.warnings) said += w + "\n";
  EXPECT_EQ(said, "");
  EXPECT_EQ(v.pictureStart, 0.0);
  EXPECT_LT(v.soundBehind, 0.25);
}

INSTANTIATE_TEST_SUITE_P(Each, MovieKinds, testing::Values("mp4", "mkv", "webm"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A flight without sound makes no change that renders the mixer: its
// sound is rendered at every retrace all the same, so the file has it
// beside its pictures from the first seconds on (the muxer holds packets
// back to interleave them for 10 s only: the flight is longer).
TEST(MovieOut, ASilentFlightsSoundLiesBesideItsPictures) {
  support::FlyingField field;
  ASSERT_TRUE(support::WriteSetupFile(field.dir(), support::kKeyboardOnly, support::kSoundNoneChoice));
  const e2e::Run run = e2e::RunSkyrig(field, "-q", "at 300 key F4\nat 14000 key Esc\n",
                                      "--video-out=flight.mkv --video-size=320x240 --audio-out=flight.wav");
  ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
  std::uint64_t visited = 0;
  const support::DecodedVideo v = support::DecodeVideo(
      field.path("flight.mkv"), [&](std::uint64_t, const std::vector<std::uint8_t>&) { ++visited; });
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.decodeErrors, 0);
  EXPECT_TRUE(v.warnings.empty()) << v.warnings.front();
  EXPECT_LT(v.soundBehind, 0.25) << "the sound comes after the pictures";
  int rate = 0;
  const std::vector<std::int16_t> wav = e2e::ReadWav(field.path("flight.wav"), &rate);
  ASSERT_GT(wav.size(), 14u * 44100u);
  EXPECT_EQ(visited, FramesOfRun(wav.size()));
  EXPECT_TRUE(v.samples == wav) << v.samples.size() << " samples against the WAV's " << wav.size();
}

// One way for a video to fail. In the cases below status 2 goes with an option refused and status
// 1 with a video that fails while being written.
struct Refusal {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  std::function<void(const support::FlyingField&)> prepare;
  const char* options;
  int status;
  const char* message;
  // Empty when the case has no earlier file; the test then neither writes nor compares one.
  const char* left;  // the file that must stay as it was
};

class MovieRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(MovieRefusal, IsOneMessageAndLeavesNoFileHalfWritten) {
  const Refusal& c = GetParam();
  support::FlyingField field;
  const std::string old = "a video of an earlier flight";
  if (*c.left) std::ofstream(field.path(c.left)) << old;
  c.prepare(field);
  std::ofstream(field.path("flight.txt")) << "at 300 key F4\nat 3000 key Esc\n";
  const e2e::Run run = support::RunCommand("cd '" + field.dir() +
                                           "' && trap '' XFSZ && ulimit -f 2000 && '" SKYRIG_FLY_DIR
                                           "/skyrig' --headless -q --input=flight.txt " +
                                           c.options + " 2>stderr.txt");
  const std::string err = Text(field.path("stderr.txt"));
  EXPECT_EQ(run.status, c.status) << err;
  EXPECT_EQ(Occurrences(err, c.message), 1) << err;
  EXPECT_EQ(Occurrences(err, "\n"), 1) << "said once: " << err;
  if (*c.left) {
    EXPECT_EQ(Text(field.path(c.left)), old);
  }
  EXPECT_TRUE(Temporaries(field.dir()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovieRefusal,
    testing::Values(Refusal{"UnknownExtension", [](const support::FlyingField&) {}, "--video-out=flight.avi", 2,
                            "--video-out=flight.avi: the kind of video follows the name: .mp4", "flight.avi"},
                    Refusal{"NoExtension", [](const support::FlyingField&) {}, "--video-out=flight", 2,
                            "the kind of video follows the name", ""},
                    Refusal{"MissingFolder", [](const support::FlyingField&) {}, "--video-out=nowhere/flight.mp4", 2,
                            "nowhere/flight.mp4", ""},
                    Refusal{"FolderInItsPlace",
                            [](const support::FlyingField& f) { fs::create_directories(f.path("flight.mp4/in")); },
                            "--video-out=flight.mp4", 2, "flight.mp4: is a folder", ""},
                    Refusal{"SizeWithoutAVideo", [](const support::FlyingField&) {}, "--video-size=320x240", 2,
                            "--video-size is the size of a video: it needs --video-out=FILE", ""},
                    Refusal{"BadSize", [](const support::FlyingField&) {},
                            "--video-out=flight.mp4 --video-size=961x720", 2, "--video-size must be WIDTHxHEIGHT",
                            "flight.mp4"},
                    // Files may grow to 1 MB only: the lossless video fills the "disk".
                    Refusal{"DiskFull", [](const support::FlyingField&) {}, "--video-out=flight.mkv", 1,
                            "video-out: writing the video failed: flight.mkv: writing it failed (File too large)",
                            "flight.mkv"}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.what); });

#else

TEST(MovieOut, ABuildWithoutTheWriterRefusesItBeforeTheStart) {
  support::FlyingField field;
  const e2e::Run run = e2e::RunSkyrig(field, "-q", "at 300 key Esc\n", "--video-out=flight.mp4");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Occurrences(Text(field.path("stderr.txt")), "--video-out: this build writes no video"), 1);
  EXPECT_FALSE(fs::exists(field.path("flight.mp4")));
}

#endif

}  // namespace
