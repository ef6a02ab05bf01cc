// A frame of a real flight, as a headless run flies it: the build's own
// archive and trainer, keyboard control and the FM chip, the headless
// frontend serving the input a headless run's script gives (full throttle,
// a climb, then gentle turns left and right), every pass of the frame loop
// with the machine's work for it (the retrace's wait, the timer's
// interrupts, the keyboard). What this costs a frame is what a longer
// headless flight costs more than a shorter one, frame for frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/board/OplSound.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/host/script/Script.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/machine/Machine.h"
#include "shell/FrameLoop.h"
#include "shell/ProgramReset.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/ScratchDir.h"
#include "support/SetupFixture.h"

namespace {

// The flight of scripts/flight-field.sh's flight_script, `seconds` long,
// without its Esc: the benchmark stops before the script does.
std::string FlightScript(int seconds) {
  std::string text = "at 200 key F4\nat 1500 key Down\nat 1600 key Down\nat 1700 key Down\n";
  for (int t = 4000; t < seconds * 1000; t += 3000)
    text += "at " + std::to_string(t) + " key Left\nat " + std::to_string(t + 600) + " key Right\n";
  return text;
}

// Started once: the simulator in a folder of the build's files, flying.
bool EnsureFlying(std::string* error) {
  static bool started = false;
  static std::string failure;
  if (started) {
    *error = failure;
    return failure.empty();
  }
  started = true;
  static support::ScratchDir scratch;  // the working folder from here on
  const std::filesystem::path folder = std::filesystem::current_path();
  for (const char* name : {"skyrig.res", "TRAINER.POL", "TRAINER.FM"}) {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(SKYRIG_FLY_DIR) / name, folder / name, ec);
    if (ec) failure = std::string(name) + ": " + ec.message();
  }
  support::SetupChoices choices;
  choices.soundChoice = support::kSoundFmChoice;
  if (!support::WriteSetupFile(folder.string(), choices)) failure = "skyrig.cfg not written";
  // Ten virtual hours of input: more than a benchmark's repetitions fly.
  std::optional<pc::Script> script = pc::Script::Parse(FlightScript(36000), "flight", &failure);
  if (!failure.empty() || !script) {
    *error = failure;
    return false;
  }
  pc::Machine& machine = pc::Machine::get();
  machine.opl2.useEmulator(pc::OplEmulator::Nuked);
  static pc::HeadlessFrontend frontend(machine, std::make_unique<pc::ScriptPlayer>(machine, std::move(*script)),
                                       pc::kPitHz);
  frontend.setStop([](int) {});
  machine.setFrontend(&frontend);
  frontend.start();
  ResetProgramState();
  SetStartState(frameLoop);
  StartupOptions options;
  options.quickStart = 1;
  StartUp(options, frameLoop);
  // Past the script's first keys, into the flight the turns go on with.
  for (int i = 0; i < 10 * 70 && !sim.requests.quit; ++i) RunFramePass(frameLoop);
  return true;
}

void BM_FlightFrame(benchmark::State& state) {
  std::string error;
  if (!EnsureFlying(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) RunFramePass(frameLoop);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlightFrame);

}  // namespace
