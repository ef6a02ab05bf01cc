// SKYRIG in the window frontend with a trainer cable on the line input:
// SDL's disk audio driver plays a synthetic trainer signal into the capture
// device, on SDL's dummy video driver, and the stick display and the power
// bar show the signal's channels.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../FlightPicture.h"
#include "../SkyrigRun.h"
#include "support/LineIn.h"
#include "support/SetupFixture.h"

namespace {

using e2e::AileronMark;
using e2e::ElevatorMark;
using e2e::PowerBar;
using e2e::ReadPng;

TEST(SkyrigLineIn, ATrainerSignalOnTheLineInputMovesTheControls) {
  support::FlyingField field;
  ASSERT_TRUE(support::WriteSetupFile(field.dir(), support::kRadioMode, support::kSoundNoneChoice));
  // Aileron at 2.0 ms (right), elevator at 1.0 ms (nose down), throttle
  // at 2.0 ms (idle), the others centred.
  support::WriteTrainerLineIn(field.path("line-in.raw"), 8.0, {2000, 1000, 2000, 1500, 1500, 1500, 1500, 1500});
  // Six pictures a tenth of a second apart, on a host that may be busy: a
  // frame the host lost now and then may leave one picture's channels as
  // they were, or in the wrong slots, not more.
  constexpr int kShots = 6;
  std::string script = "at 200 key h\n";
  for (int i = 0; i < kShots; ++i)
    script += "at " + std::to_string(2000 + 100 * i) + " screenshot radio" + std::to_string(i) + ".png\n";
  std::ofstream(field.path("radio.txt")) << script << "at 2600 quit\n";
  const support::CommandRun run =
      support::RunCommand("cd '" + field.dir() +
                          "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=line-in.raw "
                          "SDL_DISKAUDIOFILE=audio-out.raw timeout 60 '" SKYRIG_FLY_DIR
                          "/skyrig' -q --ppm=audio --input=radio.txt "
                          "2>stderr.txt");
  ASSERT_EQ(run.status, 0) << run.out;
  int right = 0;
  std::string seen;
  for (int i = 0; i < kShots; ++i) {
    const e2e::Rgb pic = ReadPng(field.path("radio" + std::to_string(i) + ".png"));
    ASSERT_FALSE(pic.empty()) << "picture " << i;
    const int aileron = AileronMark(pic), elevator = ElevatorMark(pic), power = PowerBar(pic);
    right += aileron == 25 + 15 && elevator == 25 - 15 && power == 0;
    seen += "\npicture " + std::to_string(i) + ": aileron mark " + std::to_string(aileron) + ", elevator mark " +
            std::to_string(elevator) + ", power bar " + std::to_string(power);
  }
  EXPECT_GE(right, kShots - 1) << "pictures with the aileron right, the elevator down and the throttle idle" << seen;
}

}  // namespace
