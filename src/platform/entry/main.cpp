// The process entry of every program built on the virtual PC: takes the
// platform's "--" options out of the command line, sets up the frontend
// (headless, or the host clock), runs the program's DosMain and, however the
// program ends (return or exit()), renders the last of the sound and
// finishes the WAV file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/dos/Files.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/frontends/headless/HostClockFrontend.h"
#include "platform/host/Folders.h"
#include "platform/host/InputRecorder.h"
#include "platform/host/PlatformOptions.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/Wav.h"
#include "platform/machine/Machine.h"
#ifdef SKYRIG_HAVE_SDL
#include "platform/frontends/sdl/SdlFrontend.h"
#endif

#include "platform/dos/DosMain.h"

namespace {

struct Run {
  std::unique_ptr<pc::WavWriter> wav;
  std::unique_ptr<pc::InputRecorder> recorder;
  std::unique_ptr<pc::HeadlessFrontend> headless;
  std::unique_ptr<pc::HostClockFrontend> hostClock;
#ifdef SKYRIG_HAVE_SDL
  std::unique_ptr<pc::sdl::SdlFrontend> sdl;
#endif
  bool finished = false;
  bool writeFailed = false;  // the WAV file or the recording asked for could not be written
};

Run& TheRun() {
  static Run* run = new Run;  // outlives every static destructor
  return *run;
}

void FinishRun() {
  Run& run = TheRun();
  if (run.finished) return;
  run.finished = true;
  if (run.wav) {
    pc::Machine& m = pc::Machine::get();
    m.audio.flush();
    m.audio.detach(run.wav.get());
    std::string error;
    if (!run.wav->close(&error)) {
      std::fprintf(stderr, "audio-out: writing the WAV file failed: %s\n", error.c_str());
      run.writeFailed = true;
    }
  }
#ifdef SKYRIG_HAVE_SDL
  if (run.sdl) run.sdl->shutdown();
#endif
  if (run.recorder) {
    std::string error;
    if (!run.recorder->finish(&error)) {
      std::fprintf(stderr, "record: %s\n", error.c_str());
      run.writeFailed = true;
    }
  }
  pc::Machine::get().setFrontend(nullptr);
}

// Whether something the user asked to be written (a screenshot, the WAV
// file, the recording) could not be; a run that would end with status 0 then ends with 1.
bool Failed() {
  Run& run = TheRun();
  if (run.writeFailed) return true;
#ifdef SKYRIG_HAVE_SDL
  if (run.sdl && run.sdl->failed()) return true;
#endif
  return (run.headless && run.headless->failed()) || (run.hostClock && run.hostClock->failed());
}

// The folder of a file named on the command line.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  // SIGINT and SIGTERM end the run its normal way, as closing the window
  // does: the frontend makes the first a close request.
  pc::HandleStopSignals(pc::StopSignals::CloseRequest);
  pc::PlatformOptions options;
  std::string error;
  const bool optionsTaken = pc::TakePlatformOptions(argc, argv, options, &error);
  const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
  const std::string programName = slash ? slash + 1 : (argc > 0 && argv[0] ? argv[0] : "skyrig");
  // Asked for, the options are all the run shows, whatever else was given.
  if (options.help) {
    std::printf("%s\n%s %s\n", pc::PlatformOptionsHelp(programName).c_str(), programName.c_str(), kDosProgramOptions);
    return 0;
  }
  if (!optionsTaken) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.listDevices) {
#ifdef SKYRIG_HAVE_SDL
    return pc::sdl::ListDevices(stdout) ? 0 : 1;
#else
    std::fprintf(stderr, "--list-devices: this build has no window frontend, so it sees no devices\n");
    return 1;
#endif
  }
  if (!options.record.empty()) {
    const char* problem = nullptr;
    if (options.headless)
      problem = "--record takes down the live devices of a window; a headless run's input is its script already";
    else if (!options.input.empty())
      problem = "--record takes down the live devices only; it cannot be combined with --input";
#ifndef SKYRIG_HAVE_SDL
    problem = "--record needs the window frontend, which this build does not have";
#endif
    if (problem) {
      std::fprintf(stderr, "%s\n", problem);
      return 2;
    }
  }

  // Where the DOS current folder lives: here, or the user's folder over the
  // installed data. Files the command line names stay relative to the
  // folder the program was started in.
  pc::FolderInputs folderInputs;
  folderInputs.programFolder = pc::ProgramFolder();
  folderInputs.dataFromProgram = SKYRIG_DATA_FROM_PROGRAM;
  folderInputs.dirOption = options.dir;
  if (const char* home = std::getenv("HOME")) folderInputs.home = home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) folderInputs.xdgDataHome = xdg;
  pc::Folders folders;
  if (!pc::ChooseFolders(folderInputs, folders, &error)) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
    return 1;
  }
  std::error_code cwdError;
  const std::string startFolder = std::filesystem::current_path(cwdError).string();

  std::unique_ptr<pc::ScriptPlayer> player;
  pc::Machine& machine = pc::Machine::get();
  pc::OplEmulator opl = pc::OplEmulator::Nuked;
  pc::OplEmulatorFromName(options.opl, &opl);
  machine.opl2.useEmulator(opl);
  if (!options.input.empty()) {
    auto script = pc::Script::Load(options.input, &error);
    if (!script) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    player = std::make_unique<pc::ScriptPlayer>(machine, std::move(*script));
    player->setHostFolder(startFolder);
  }
  // What a run that was killed left half written: its temporary files in
  // the folders this one writes to.
  pc::RemoveLeftoverFiles(".");
  if (!options.audioOut.empty()) pc::RemoveLeftoverFiles(FolderOf(options.audioOut));
  if (!options.record.empty()) pc::RemoveLeftoverFiles(FolderOf(options.record));
  Run& run = TheRun();
  if (!options.audioOut.empty()) {
    run.wav = std::make_unique<pc::WavWriter>();
    if (!run.wav->open(options.audioOut, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    machine.audio.attach(run.wav.get());
  }
  if (!options.record.empty()) {
    run.recorder = std::make_unique<pc::InputRecorder>();
    if (!run.recorder->open(options.record, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
  }
  if (!pc::EnterFolders(folders, &error)) {
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), error.c_str());
    return 1;
  }
  pc::RemoveLeftoverFiles(".");
  if (options.headless) {
    const auto watchdog = static_cast<pc::Time>(options.watchdogSeconds * static_cast<double>(pc::kPitHz));
    run.headless = std::make_unique<pc::HeadlessFrontend>(machine, std::move(player), watchdog);
    machine.setFrontend(run.headless.get());
    run.headless->start();
  } else {
#ifdef SKYRIG_HAVE_SDL
    // The window frontend. It opens its window when the program first needs
    // it; without a display the run ends there, saying so: a flight without
    // a picture is no use, and --headless is the way to run without one.
    pc::sdl::SdlOptions sdlOptions;
    sdlOptions.title = programName;
    sdlOptions.scale = options.scale;
    sdlOptions.fullscreen = options.fullscreen;
    sdlOptions.ppm = pc::sdl::PpmSourceFromName(options.ppm);
    sdlOptions.ppmDevice = options.ppmDevice;
    sdlOptions.recorder = run.recorder.get();
    run.sdl = std::make_unique<pc::sdl::SdlFrontend>(machine, sdlOptions, std::move(player));
    machine.setFrontend(run.sdl.get());
#else
    run.hostClock = std::make_unique<pc::HostClockFrontend>(machine, std::move(player));
    machine.setFrontend(run.hostClock.get());
    run.hostClock->start();
#endif
  }
  std::atexit(FinishRun);
  int status = DosMain(argc, argv);
  FinishRun();
  if (status == 0 && Failed()) status = 1;
  return status;
}
