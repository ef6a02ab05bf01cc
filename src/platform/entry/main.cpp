// The process entry of every program built on the virtual PC: takes the
// platform's "--" options out of the command line, sets up the frontend
// (headless, or the host clock), runs the program's DosMain and, however the
// program ends (return or exit()), renders the last of the sound and
// finishes the WAV file and the video.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/frontends/headless/HostClockFrontend.h"
#include "platform/host/Folders.h"
#include "platform/host/InputRecorder.h"
#include "platform/host/PlatformOptions.h"
#include "platform/host/RunOutputs.h"
#include "platform/host/RunStart.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/VideoFrame.h"
#include "platform/host/Wav.h"
#ifdef SKYRIG_HAVE_VIDEO
#include "platform/host/VideoOut.h"
#endif
#include "platform/machine/Machine.h"
#ifdef SKYRIG_HAVE_SDL
#include "platform/frontends/sdl/SdlFrontend.h"
#endif

#include "platform/dos/DosMain.h"

namespace {

struct Run {
  std::unique_ptr<pc::WavWriter> wav;
#ifdef SKYRIG_HAVE_VIDEO
  std::unique_ptr<pc::VideoOut> video;
#endif
  std::unique_ptr<pc::InputRecorder> recorder;
  std::unique_ptr<pc::ReplayStart> replayStart;  // a recording's start, served to its replay
  pc::RunOutputs outputs;                        // the files the run writes, each one of its own
  std::unique_ptr<pc::HeadlessFrontend> headless;
  std::unique_ptr<pc::HostClockFrontend> hostClock;
#ifdef SKYRIG_HAVE_SDL
  std::unique_ptr<pc::sdl::SdlFrontend> sdl;
#endif
  bool holdLastScreen = false;  // --show-output in a window
  bool finished = false;
  bool writeFailed = false;  // the WAV file, the video or the recording asked for could not be written
};

Run& TheRun() {
  static Run* run = new Run;  // outlives every static destructor
  return *run;
}

#ifdef SKYRIG_HAVE_SDL
// How long --show-output keeps the window on the program's last screen.
constexpr int kLastScreenMs = 10000;

// --show-output: what the program writes to standard output goes where it
// went and, while the display is in text mode, onto the text screen too,
// as DOS put it there: a line feed as a carriage return and a line feed.
ssize_t WriteOutputToScreen(void*, const char* buffer, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(STDOUT_FILENO, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // No terminal at all (a desktop start): the screen still gets it.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  pc::Machine& m = pc::Machine::get();
  if (m.vga.mode() == pc::Vga::kModeText) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
      if (buffer[i] == '\n') text += '\r';
      text += buffer[i];
    }
    m.console.write(text.data(), text.size());
  }
  return static_cast<ssize_t>(size);
}

void ShowOutputOnScreen() {
  std::fflush(stdout);
  cookie_io_functions_t io{};
  io.write = WriteOutputToScreen;
#ifdef __EMSCRIPTEN__
  // WebAssembly's C library keeps stdout where it is: the page shows it.
  (void)io;
#else
  if (std::FILE* screen = ::fopencookie(nullptr, "w", io)) {
    std::setvbuf(screen, nullptr, _IOLBF, BUFSIZ);
    stdout = screen;
  }
#endif
}
#endif

bool HasVideo() {
#ifdef SKYRIG_HAVE_VIDEO
  return TheRun().video != nullptr;
#else
  return false;
#endif
}

void FinishRun() {
  Run& run = TheRun();
  if (run.finished) return;
  run.finished = true;
  pc::Machine& m = pc::Machine::get();
#ifdef SKYRIG_HAVE_SDL
  // The program's last words (the farewell, a fatal error) stay in the
  // window for a pilot who started it without a terminal.
  if (run.holdLastScreen && run.sdl) {
    std::fflush(stdout);
    run.sdl->holdLastScreen(m, kLastScreenMs);
  }
#endif
  if (run.wav || HasVideo()) m.audio.flush();
#ifdef SKYRIG_HAVE_VIDEO
  if (run.video) {
    m.audio.detach(run.video.get());
    std::string error;
    if (!run.video->finish(&error)) {
      std::fprintf(stderr, "video-out: writing the video failed: %s\n", error.c_str());
      run.writeFailed = true;
    }
    if (run.video->lateFrames() > 0)
      std::fprintf(stderr,
                   "video-out: the encoder fell behind: %llu of %llu frames came late and show the picture before "
                   "them\n",
                   static_cast<unsigned long long>(run.video->lateFrames()),
                   static_cast<unsigned long long>(run.video->framesTaken()));
  }
#endif
  if (run.wav) {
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
  if (run.replayStart) run.replayStart->end();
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

// A recording takes down the run's start; a replay of one flies with the
// recording's, saying how it differs from its own. The command line the
// program gets goes into argc and argv. False, with the reason said, when
// the recording's files cannot be served.
bool TakeStart(const pc::ScriptPlayer* player, int& argc, char**& argv) {
  Run& run = TheRun();
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  if (run.recorder) {
    std::vector<std::string> problems;
    run.recorder->start(
        pc::CaptureStart(arguments, pc::StartNames(kDosStartVariables), pc::StartNames(kDosStartFiles), &problems));
    for (const std::string& p : problems) std::fprintf(stderr, "record: %s\n", pc::Printable(p).c_str());
  }
  if (!player || !player->script().start().known) return true;
  const pc::ScriptStart& recorded = player->script().start();
  std::vector<std::string> variables, files;
  for (const auto& setting : recorded.environment) variables.push_back(setting.first);
  for (const auto& setting : recorded.files) files.push_back(setting.first);
  const std::string differences = pc::StartDifferences(recorded, pc::CaptureStart(arguments, variables, files));
  if (!differences.empty()) std::fprintf(stderr, "%s\n", differences.c_str());
  run.replayStart = std::make_unique<pc::ReplayStart>();
  std::string error;
  if (!run.replayStart->begin(recorded, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  argv = run.replayStart->argv(argc > 0 && argv[0] ? argv[0] : "");
  argc = run.replayStart->argc();
  return true;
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
  // Two files of the run under one name, or one over a file the program
  // keeps, are refused before anything is written.
  Run& run = TheRun();
  run.outputs = pc::RunOutputs(pc::KeptFolders(folders), kDosProgramFiles);
  if (!pc::ClaimOptionFiles(options, run.outputs, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  std::unique_ptr<pc::ScriptPlayer> player;
  pc::Machine& machine = pc::Machine::get();
  pc::OplEmulator opl = pc::OplEmulator::Nuked;
  pc::OplEmulatorFromName(options.opl, &opl);
  machine.opl2.useEmulator(opl);
  if (!options.input.empty()) {
    auto script = pc::Script::Load(
        options.input, &error, [&](const std::string& name) { return run.outputs.problem(startFolder + "/" + name); });
    if (!script) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    player = std::make_unique<pc::ScriptPlayer>(machine, std::move(*script));
    player->setHostFolder(startFolder);
  }
  // What a run that was killed left half written: its temporary files in
  // the folders this one writes to (where a name is a symlink, also the
  // folder of the file it leads to).
  pc::RemoveLeftoverFiles(".");
  if (!options.audioOut.empty()) pc::RemoveLeftoverFilesBeside(options.audioOut);
  if (!options.record.empty()) pc::RemoveLeftoverFilesBeside(options.record);
  if (!options.videoOut.empty()) pc::RemoveLeftoverFilesBeside(options.videoOut);
  if (!options.audioOut.empty()) {
    run.wav = std::make_unique<pc::WavWriter>();
    if (!run.wav->open(options.audioOut, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
    machine.audio.attach(run.wav.get());
  }
  if (!options.videoOut.empty()) {
#ifdef SKYRIG_HAVE_VIDEO
    pc::VideoOut::Settings video;
    pc::VideoKindOf(options.videoOut, &video.kind, nullptr);
    video.size = {options.videoWidth, options.videoHeight};
    // A window's flight never waits for the encoder; a headless one does,
    // and shows how far it is when someone watches the terminal.
    video.live = !options.headless;
    video.progress = options.headless && ::isatty(STDERR_FILENO);
    video.scriptEnd = player ? player->lastEventTime() : 0;
    run.video = std::make_unique<pc::VideoOut>(machine);
    if (!run.video->open(options.videoOut, video, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;
    }
#else
    std::fprintf(stderr, "--video-out: this build writes no video (it was built without FFmpeg, SKYRIG_VIDEO=OFF)\n");
    return 2;
#endif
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
  if (!TakeStart(player.get(), argc, argv)) return 1;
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
    sdlOptions.outputs = &run.outputs;
    run.sdl = std::make_unique<pc::sdl::SdlFrontend>(machine, sdlOptions, std::move(player));
    machine.setFrontend(run.sdl.get());
    if (options.showOutput) {
      ShowOutputOnScreen();
      run.holdLastScreen = true;
    }
#else
    run.hostClock = std::make_unique<pc::HostClockFrontend>(machine, std::move(player));
    machine.setFrontend(run.hostClock.get());
    run.hostClock->start();
#endif
  }
#ifdef SKYRIG_HAVE_VIDEO
  if (run.video) {
    machine.audio.attach(run.video.get());
    run.video->start();
  }
#endif
  std::atexit(FinishRun);
  int status = DosMain(argc, argv);
  FinishRun();
  if (status == 0 && Failed()) status = 1;
  return status;
}
