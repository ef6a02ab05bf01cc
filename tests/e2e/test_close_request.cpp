// A close request (the window's close button, a script's quit, SIGINT or
// SIGTERM all make one) ends the programs their normal way, with their
// farewell, within half a second of virtual time wherever they are: in
// each stage of the logo sequence, on the setup screens, on the joystick's
// calibration screen (which keeps no calibration then) and in TEST. How
// long a run lasted is the length of the sound it wrote (--audio-out),
// which runs up to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SkyrigRun.h"
#include "WavAnalysis.h"
#include "support/FlyFolder.h"
#include "support/SetupFixture.h"

namespace {

constexpr double kPromptly = 0.5;  // seconds from the request to the end
const char* const kFarewell = "Thank you for flying with SKYRIG.";

// Seconds of sound in a WAV file written by --audio-out; -1 without one.
double Seconds(const std::string& path) {
  int rate = 0;
  const std::vector<std::int16_t> samples = e2e::ReadWav(path, &rate);
  return rate > 0 ? static_cast<double>(samples.size()) / rate : -1;
}

std::string Quit(int at) { return "at " + std::to_string(at) + " quit\n"; }

TEST(CloseRequest, EndsTheLogoSequenceAndTheFlightPromptlyInEachStage) {
  // Moments in each stage of the sequence (virtual ms): the wipe, the
  // dissolve, the run-up, the first fly-past, the fade, the pause, the
  // second run-up, fly-past, fade and pause, the plate's darkening, the
  // banner, the pause after it, the fade to the flight.
  for (int at : {100, 700, 1600, 3000, 4500, 5150, 5800, 7300, 8800, 9400, 10500, 16000, 21500, 22500}) {
    support::FlyingField field;
    const e2e::Run run = e2e::RunSkyrig(field, "", Quit(at), "--audio-out=end.wav");
    EXPECT_EQ(run.status, 0) << "closed at " << at;
    EXPECT_NE(run.out.find(kFarewell), std::string::npos) << "closed at " << at << "\n" << run.out;
    const double end = Seconds(field.path("end.wav"));
    EXPECT_GT(end, at / 1000.0) << "closed at " << at;
    EXPECT_LE(end, at / 1000.0 + kPromptly) << "closed at " << at;
  }
}

TEST(CloseRequest, EndsTheSetupScreensPromptlyWithTheFarewell) {
  support::FlyingField field({.setup = false});
  const e2e::Run run = e2e::RunSkyrig(field, "", Quit(1000), "--audio-out=end.wav");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find(kFarewell), std::string::npos) << run.out;
  EXPECT_LE(Seconds(field.path("end.wav")), 1.0 + kPromptly);
}

TEST(CloseRequest, EndsTheCalibrationScreenPromptlyAndKeepsNoCalibration) {
  // Stick 1 there and pushed to a corner; the close comes before any
  // button, in the middle of the calibration.
  support::FlyingField field({.joystickPictures = true});
  support::SetupChoices choices;
  choices.controlMode = support::kJoystickMode;
  choices.joystickOptions = 0x07;
  ASSERT_TRUE(support::WriteSetupFile(field.dir(), choices));
  const std::string script =
      "at 0 joystick 0 0\nat 0 joystick 1 0\nat 300 joystick 0 -1\nat 300 joystick 1 -1\n" + Quit(600);
  const e2e::Run run = e2e::RunSkyrig(field, "-q", script, "--audio-out=end.wav");
  EXPECT_EQ(run.status, 0) << "the calibration screen did not end on the close request";
  EXPECT_NE(run.out.find(kFarewell), std::string::npos) << run.out;
  EXPECT_LE(Seconds(field.path("end.wav")), 0.6 + kPromptly);
  EXPECT_FALSE(std::filesystem::exists(field.path("joycal.cfg"))) << "a calibration cut short was kept";
}

TEST(CloseRequest, EndsTestPromptly) {
  const support::FlyFolder fly(SKYRIG_FLY_DIR);
  std::ofstream(fly.path("input.txt")) << Quit(1000);
  const support::CommandRun run = support::RunCommand(
      "cd '" + fly.dir() + "' && ./txtest --headless --input=input.txt --audio-out=end.wav 2>err.txt");
  EXPECT_EQ(run.status, 0);
  const double end = Seconds(fly.path("end.wav"));
  EXPECT_GT(end, 1.0);
  EXPECT_LE(end, 1.0 + kPromptly);
}

}  // namespace
