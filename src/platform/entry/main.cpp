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
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/frontends/headless/HostClockFrontend.h"
#include "platform/host/capture/MovieFrame.h"
#include "platform/host/capture/Wav.h"
#include "platform/host/options/Folders.h"
#include "platform/host/options/PlatformOptions.h"
#include "platform/host/options/RunOutputs.h"
#include "platform/host/options/RunStart.h"
#include "platform/host/script/InputRecorder.h"
#include "platform/host/script/ScriptPlayer.h"
#ifdef SKYRIG_HAVE_VIDEO
#include "platform/host/capture/MovieOut.h"
#endif
#include "platform/machine/Machine.h"
#include "platform/services/Process.h"
#ifdef SKYRIG_HAVE_SDL
#include "platform/frontends/sdl/SdlFrontend.h"
#endif

#include "platform/dos/DosMain.h"

namespace {

struct Run {
  std::unique_ptr<pc::WavWriter> wav;
#ifdef SKYRIG_HAVE_VIDEO
  std::unique_ptr<pc::MovieOut> video;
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

// What the steps of a start hand on to each other.
struct Launch {
  pc::PlatformOptions options;
  std::string programName;  // the name the program was started by, for its messages
  pc::Folders folders;
  std::string startFolder;  // where the program was started: the command line's files are relative to it
  std::unique_ptr<pc::ScriptPlayer> player;
};

// A step's end of the run: nothing while it goes on, else the status the
// process ends with (the step has said why).
using Ending = std::optional<int>;

// Says what went wrong and ends the run with `status`.
Ending Refuse(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

// --list-devices: the capture devices and the joysticks the window sees.
int ListDevices() {
#ifdef SKYRIG_HAVE_SDL
  return pc::sdl::ListDevices(stdout) ? 0 : 1;
#else
  std::fprintf(stderr, "--list-devices: this build has no window frontend, so it sees no devices\n");
  return 1;
#endif
}

// Why --record cannot be had with these options, or null.
const char* RecordProblem(const pc::PlatformOptions& options) {
#ifndef SKYRIG_HAVE_SDL
  (void)options;
  return "--record needs the window frontend, which this build does not have";
#else
  if (options.headless)
    return "--record takes down the live devices of a window; a headless run's input is its script already";
  if (!options.input.empty()) return "--record takes down the live devices only; it cannot be combined with --input";
  return nullptr;
#endif
}

// Takes the platform's options out of the command line. --help and
// --list-devices end the run here, as does an option the run cannot have.
Ending ReadOptions(int& argc, char** argv, Launch& launch) {
  pc::PlatformOptions& options = launch.options;
  std::string error;
  const bool optionsTaken = pc::TakePlatformOptions(argc, argv, options, &error);
  const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
  launch.programName = slash ? slash + 1 : (argc > 0 && argv[0] ? argv[0] : "skyrig");
  // Asked for, the options are all the run shows, whatever else was given.
  if (options.help) {
    std::printf("%s\n%s %s\n", pc::PlatformOptionsHelp(launch.programName).c_str(), launch.programName.c_str(),
                kDosProgramOptions);
    return 0;
  }
  if (!optionsTaken) return Refuse(error, 2);
  if (options.listDevices) return ListDevices();
  if (!options.record.empty()) {
    if (const char* problem = RecordProblem(options)) return Refuse(problem, 2);
  }
  return std::nullopt;
}

// Where the DOS current folder lives: here, or the user's folder over the
// installed data. Files the command line names stay relative to the folder
// the program was started in. Two files of the run under one name, or one
// over a file the program keeps, are refused before anything is written.
Ending PlaceFiles(Launch& launch) {
  pc::FolderInputs folderInputs;
  folderInputs.programFolder = pc::ProgramFolder();
  folderInputs.dataFromProgram = SKYRIG_DATA_FROM_PROGRAM;
  folderInputs.dirOption = launch.options.dir;
  if (const char* home = std::getenv("HOME")) folderInputs.home = home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME")) folderInputs.xdgDataHome = xdg;
  std::string error;
  if (!pc::ChooseFolders(folderInputs, launch.folders, &error)) return Refuse(launch.programName + ": " + error, 1);
  std::error_code cwdError;
  launch.startFolder = std::filesystem::current_path(cwdError).string();
  Run& run = TheRun();
  run.outputs = pc::RunOutputs(pc::KeptFolders(launch.folders), kDosProgramFiles);
  if (!pc::ClaimOptionFiles(launch.options, run.outputs, &error)) return Refuse(error, 2);
  return std::nullopt;
}

// The FM chip's emulator, and the input script with its player.
Ending SetUpMachine(Launch& launch) {
  pc::Machine& machine = pc::Machine::get();
  pc::OplEmulator opl = pc::OplEmulator::Nuked;
  pc::OplEmulatorFromName(launch.options.opl, &opl);
  machine.opl2.useEmulator(opl);
  if (launch.options.input.empty()) return std::nullopt;
  const Run& run = TheRun();
  std::string error;
  auto script = pc::Script::Load(launch.options.input, &error, [&](const std::string& name) {
    return run.outputs.problem(launch.startFolder + "/" + name);
  });
  if (!script) return Refuse(error, 2);
  launch.player = std::make_unique<pc::ScriptPlayer>(machine, std::move(*script));
  launch.player->setHostFolder(launch.startFolder);
  return std::nullopt;
}

// --video-out: the video, started later with the frontend.
Ending OpenVideo(const Launch& launch) {
#ifdef SKYRIG_HAVE_VIDEO
  const pc::PlatformOptions& options = launch.options;
  pc::MovieOut::Settings video;
  pc::MovieKindOf(options.videoOut, &video.kind, nullptr);
  video.size = {options.videoWidth, options.videoHeight};
  // A window's flight never waits for the encoder; a headless one does,
  // and shows how far it is when someone watches the terminal.
  video.live = !options.headless;
  video.progress = options.headless && ::isatty(STDERR_FILENO);
  video.scriptEnd = launch.player ? launch.player->lastEventTime() : 0;
  Run& run = TheRun();
  run.video = std::make_unique<pc::MovieOut>(pc::Machine::get());
  std::string error;
  if (!run.video->open(options.videoOut, video, &error)) return Refuse(error, 2);
  return std::nullopt;
#else
  (void)launch;
  return Refuse("--video-out: this build writes no video (it was built without FFmpeg, SKYRIG_VIDEO=OFF)", 2);
#endif
}

// The files the options ask the run to write: the WAV file, the video and
// the recording, each begun under a temporary name.
Ending OpenOutputs(const Launch& launch) {
  const pc::PlatformOptions& options = launch.options;
  // What a run that was killed left half written: its temporary files in
  // the folders this one writes to (where a name is a symlink, also the
  // folder of the file it leads to).
  pc::RemoveLeftoverFiles(".");
  if (!options.audioOut.empty()) pc::RemoveLeftoverFilesBeside(options.audioOut);
  if (!options.record.empty()) pc::RemoveLeftoverFilesBeside(options.record);
  if (!options.videoOut.empty()) pc::RemoveLeftoverFilesBeside(options.videoOut);
  Run& run = TheRun();
  std::string error;
  if (!options.audioOut.empty()) {
    run.wav = std::make_unique<pc::WavWriter>();
    if (!run.wav->open(options.audioOut, &error)) return Refuse(error, 2);
    pc::Machine::get().audio.attach(run.wav.get());
  }
  if (!options.videoOut.empty()) {
    if (Ending end = OpenVideo(launch)) return end;
  }
  if (!options.record.empty()) {
    run.recorder = std::make_unique<pc::InputRecorder>();
    if (!run.recorder->open(options.record, &error)) return Refuse(error, 2);
  }
  return std::nullopt;
}

// Moves into the DOS current folder, clears what a killed run left there
// and takes the run's start (a replay's from its recording).
Ending EnterTheFolders(Launch& launch, int& argc, char**& argv) {
  std::string error;
  if (!pc::EnterFolders(launch.folders, &error)) return Refuse(launch.programName + ": " + error, 1);
  pc::RemoveLeftoverFiles(".");
  if (!TakeStart(launch.player.get(), argc, argv)) return 1;
  return std::nullopt;
}

// The frontend the run goes through: headless, the window, or (a build
// without one) the host's clock. It takes the script's player.
void ChooseFrontend(Launch& launch) {
  const pc::PlatformOptions& options = launch.options;
  pc::Machine& machine = pc::Machine::get();
  Run& run = TheRun();
  if (options.headless) {
    const auto watchdog = static_cast<pc::Time>(options.watchdogSeconds * static_cast<double>(pc::kPitHz));
    run.headless = std::make_unique<pc::HeadlessFrontend>(machine, std::move(launch.player), watchdog);
    machine.setFrontend(run.headless.get());
    run.headless->start();
    return;
  }
#ifdef SKYRIG_HAVE_SDL
  // The window frontend. It opens its window when the program first needs
  // it; without a display the run ends there, saying so: a flight without
  // a picture is no use, and --headless is the way to run without one.
  pc::sdl::SdlOptions sdlOptions;
  sdlOptions.title = launch.programName;
  sdlOptions.scale = options.scale;
  sdlOptions.fullscreen = options.fullscreen;
  sdlOptions.ppm = pc::sdl::PpmSourceFromName(options.ppm);
  sdlOptions.ppmDevice = options.ppmDevice;
  sdlOptions.recorder = run.recorder.get();
  sdlOptions.outputs = &run.outputs;
  run.sdl = std::make_unique<pc::sdl::SdlFrontend>(machine, sdlOptions, std::move(launch.player));
  machine.setFrontend(run.sdl.get());
  if (options.showOutput) {
    ShowOutputOnScreen();
    run.holdLastScreen = true;
  }
#else
  run.hostClock = std::make_unique<pc::HostClockFrontend>(machine, std::move(launch.player));
  machine.setFrontend(run.hostClock.get());
  run.hostClock->start();
#endif
}

// Starts the video, runs the program and finishes the run however it
// ends; the program's status, or 1 when a file it was asked to write could
// not be.
int RunProgram(int argc, char** argv) {
#ifdef SKYRIG_HAVE_VIDEO
  Run& run = TheRun();
  if (run.video) {
    pc::Machine::get().audio.attach(run.video.get());
    run.video->start();
  }
#endif
  std::atexit(FinishRun);
  int status = DosMain(argc, argv);
  FinishRun();
  if (status == 0 && Failed()) status = 1;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // SIGINT and SIGTERM end the run its normal way, as closing the window
  // does: the frontend makes the first a close request.
  pc::HandleStopSignals(pc::StopSignals::CloseRequest);
  Launch launch;
  if (Ending end = ReadOptions(argc, argv, launch)) return *end;
  if (Ending end = PlaceFiles(launch)) return *end;
  if (Ending end = SetUpMachine(launch)) return *end;
  if (Ending end = OpenOutputs(launch)) return *end;
  if (Ending end = EnterTheFolders(launch, argc, argv)) return *end;
  ChooseFrontend(launch);
  return RunProgram(argc, argv);
}
