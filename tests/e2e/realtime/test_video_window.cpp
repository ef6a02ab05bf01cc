// --video-out in the window frontend (on SDL's dummy drivers, in real
// time): the flight is written as it runs, every retrace a frame and every
// sample of the sound; an encoder that cannot keep up (a frame far too
// large for it) costs late frames, said once, and never the sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../SkyrigRun.h"
#include "../WavAnalysis.h"
#include "support/CommandRun.h"
#include "support/FlyingField.h"
#include "support/TextFile.h"
#ifdef SKYRIG_HAVE_VIDEO
#include "support/MovieDecode.h"
#endif

namespace {

#ifdef SKYRIG_HAVE_VIDEO

struct WindowVideo {
  const char* what;
  const char* size;
  bool late;  // the encoder cannot keep up
};

class VideoInTheWindow : public testing::TestWithParam<WindowVideo> {};

TEST_P(VideoInTheWindow, HoldsEveryRetraceAndAllTheSound) {
  const WindowVideo& c = GetParam();
  support::FlyingField field;
  std::ofstream(field.path("flight.txt")) << "at 300 key F4\nat 2500 key Esc\n";
  const support::CommandRun run =
      support::RunCommand("cd '" + field.dir() +
                          "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" SKYRIG_FLY_DIR
                          "/skyrig' -q --input=flight.txt --audio-out=flight.wav --video-out=flight.mkv --video-size=" +
                          c.size + " 2>stderr.txt");
  const std::string err = support::ReadText(field.path("stderr.txt"));
  ASSERT_EQ(run.status, 0) << err;
  const int late = support::Occurrences(err, "video-out: the encoder fell behind: ");
  if (c.late) {
    EXPECT_EQ(late, 1) << err;
    EXPECT_NE(err.find(" frames came late and show the picture before them\n"), std::string::npos) << err;
  }
  int rate = 0;
  const std::vector<std::int16_t> wav = e2e::ReadWav(field.path("flight.wav"), &rate);
  ASSERT_GT(wav.size(), 2u * 44100u);
  const support::DecodedVideo v = support::DecodeVideo(field.path("flight.mkv"));
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(v.decodeErrors, 0);
  EXPECT_TRUE(v.samples == wav) << "the sound, whole: " << v.samples.size() << " samples against " << wav.size();
  // The run's end may fall just past a retrace that its last sample does not reach.
  EXPECT_NEAR(static_cast<double>(v.frames), static_cast<double>(support::FramesOfRun(wav.size())), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VideoInTheWindow,
                         testing::Values(WindowVideo{"Default", "960x720", false},
                                         WindowVideo{"FarTooLarge", "3840x2880", true}),
                         [](const testing::TestParamInfo<WindowVideo>& info) { return std::string(info.param.what); });

#endif

}  // namespace
