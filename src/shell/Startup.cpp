#include "shell/Startup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine3d/Scene.h"
#include "flight/FlightState.h"
#include "flight/GroundRoll.h"
#include "flight/Wind.h"
#include "input/CalibrationScreen.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "platform/dos/DosMain.h"
#include "platform/dos/Environment.h"
#include "platform/dos/Printable.h"
#include "setup/SetupConfig.h"
#include "setup/SetupScreen.h"
#include "shell/AirplaneUpdate.h"
#include "shell/ExitReport.h"
#include "shell/FatalError.h"
#include "shell/ModelLoader.h"
#include "shell/ProgramReset.h"
#include "shell/Scenery.h"
#include "shell/SimState.h"
#include "shell/StartSettings.h"
#include "shell/Windsock.h"
#include "sound/FmDriver.h"
#include "sound/Sound.h"
#include "timing/HiResTimer.h"
#include "video/Backdrop.h"
#include "video/Image.h"
#include "video/Intro.h"
#include "video/Palette.h"
#include "video/ResourceFile.h"
#include "video/Screen.h"

namespace {

constexpr int kMountainTop = 15;
constexpr int kMountainRows = 50;
constexpr int kSkyRowsInBackdrop = 50;
constexpr int kClosingFrames = 160;

// The sky picture; its pixels are copied into sim.pictures.sky for the loop.
Image skyImage;

// The engine calls the logo sequence makes.
constexpr IntroSound kIntroSound = {EngineStart, EnginePitch, EngineStop, FmSetCarrierVolume};

}  // namespace

void PrintTitle() {
  char title[64];
  std::snprintf(title, sizeof title, kTitleFormat, kVersionText);
  PrintAt(5, 1, 66, title);
}

void SetStartState(FrameLoopState& loop) {
  flightState = FlightState{};
  FlightVars& s = flightState.state;
  s.vt = 2.0f;
  s.pos_z = 0;
  s.pos_x = kStartNorth;
  s.psi = StartHeading(sim.wind.setting);
  StartWindsock(s.psi);
  sim.hud.text[0] = '\0';
  sim.hud.frames = 0;
  sim.hud.shownMicros = kHudHoldMicros;
  loop.prevDistance = 0;
  loop.frameCountdown = kFrameCountdown;
}

namespace {

// The pixels of an image, or what there is of them, into a picture of
// `size` bytes; the rest is cleared.
void CopyPicture(const Image& image, std::uint8_t* picture, std::size_t size) {
  std::memset(picture, 0, size);
  if (!image.Pixels() || image.width <= 0 || image.height <= 0) return;
  const std::size_t have = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::memcpy(picture, image.Pixels(), std::min(have, size));
}

void LoadPalette() {
  ResourceFile archive;
  std::uint32_t size = 0;
  std::uint8_t* block = archive.Read(kResourceArchive, "palette", &size);
  if (!block || size < static_cast<std::uint32_t>(kPaletteBytes)) {
    delete[] block;
    FatalError("Missing or corrupt resource : palette");
  }
  palette.CopyIn(block);
  palette.WriteDac();
  delete[] block;
}

// Sky upside down above the horizon row 50, the mountains over it from row
// 15; the top 75 rows become the backdrop.
void ComposeBackdrop(const Image& mount) {
  std::uint8_t* gb = screen.graphBuffer;
  screen.Clear(kGroundColour);
  for (int k = 0; k <= kSkyRowsInBackdrop; ++k)
    std::memcpy(gb + (kSkyRowsInBackdrop - k) * kSurfaceWidth, sim.pictures.sky + k * kSurfaceWidth, kSurfaceWidth);
  const std::uint8_t* m = mount.Pixels();
  const int rows = std::min<int>(kMountainRows, mount.height);
  const int columns = std::min<int>(kSurfaceWidth, mount.width);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::uint8_t p = m[r * mount.width + c];
      if (p != kTransparent) gb[(kMountainTop + r) * kSurfaceWidth + c] = p;
    }
  }
  std::memcpy(sim.pictures.backdrop, gb, kBackdropSize);
}

}  // namespace

void StartUp(StartupOptions& options, FrameLoopState& loop) {
  // A setup file that cannot be read at all (a pipe, a folder) is said once
  // and taken as none: the setup screens come, and their save replaces it.
  if (const std::string refused = LoadSetup(); !refused.empty()) std::fprintf(stderr, "%s\n", refused.c_str());
  if (options.setupFirst || !SetupFileValid()) {
    SetupScreen();
    // The window closed on the setup screens, which took its Esc: the flight
    // ends after its first pass, its normal way.
    if (pc::CloseRequested()) sim.requests.quit = 1;
  }
  sim.choices.joystickOptions = JoystickOptions();
  sim.choices.soundChoice = SoundChoice();
  sim.choices.controlMode = ControlMode();
  SoundSetEnabled(sim.choices.soundChoice != kSoundNone ? 1 : 0);
  SoundSetSpeakerOnly(sim.choices.soundChoice == kSoundSpeaker ? 1 : 0);

  if (!screen.AllocBuffer()) FatalError("Can't get memory for Image buffer.\n");
  screen.SelectTarget(1);
  screen.SetWindow(0, 8, 320, 200);

  if (!skyImage.Load(kResourceArchive, "sky")) FatalError("Missing or corrupt resource : SKY");
  CopyPicture(skyImage, sim.pictures.sky, kSkyPictureSize);
  {
    Image mount;
    if (!mount.Load(kResourceArchive, "mount")) FatalError("Missing or corrupt resource : MOUNT");
    screen.SetGraphMode();
    LoadPalette();
    ComposeBackdrop(mount);
  }

  SoundStart();
  // A window closed on the setup screens skips the logo sequence too.
  if (!options.quickStart && !sim.requests.quit) {
    if (const char* failure = PlayIntro(kResourceArchive, {sim.pictures.sky, sim.pictures.backdrop}, kIntroSound))
      FatalError(failure);
    palette.FadeOut();
    screen.ShowWindow();
    pc::PresentFrame();
    // A window closed during the sequence ends it at once; the flight then
    // ends after its first pass, as from the setup screens.
    if (pc::CloseRequested()) sim.requests.quit = 1;
  }
  SoundSilence();
  SoundStart();

  if (sim.choices.controlMode & kControlJoystick) {
    sim.choices.joystickAxes = joystick.Detect();
    CalibrationScreen(sim.choices.joystickOptions & kJoystickCalibration, sim.choices.joystickOptions,
                      sim.pictures.sky);
    if (pc::CloseRequested()) sim.requests.quit = 1;
  }

  ResetScene();
  InstallObjectUpdates();
  airplaneUpdate.flightModelFile = FlightModelName(options.modelName);
  if (!LoadModel(options.modelName)) {
    // The files it looked for, named on a line of their own.
    std::fprintf(stderr, "%s\n", MissingModelText(options.modelName).c_str());
    FatalError("Initializing model failed");
  }
  if (!LoadShadow(options.modelName)) FatalError("Initializing shadow failed");
  LoadSceneryFiles();

  screen.Clear(0);
  screen.ShowWindow();
  pc::PresentFrame();
  palette.WriteDac();
  screen.SetWindow(0, 8, 320, 200);

  // The view and the controls of the first flight, as after a restart.
  ResetView(loop);

  PrintTitle();

  loop.startTicks = pc::BiosTicks();
  loop.frames = 0;

  EngineStart();

  if (options.timeDump) options.useTimer = 1;
  loop.timeDump = options.timeDump != 0;
  loop.timer = nullptr;
  if (options.useTimer) {
    loop.timer = new (std::nothrow) HiResTimer;
    if (!loop.timer) FatalError("Failure when initializing timer");
  }

  if (sim.choices.controlMode & kControlRadio)
    rcRadio.Install(setupConfig.ChannelFunction, setupConfig.ChannelReversed);

  loop.cameraYaw = 0;
  loop.cameraPitch = 0;
}

void ShutDown(const StartupOptions& options, FrameLoopState& loop) {
  if (options.useTimer) {
    delete loop.timer;
    loop.timer = nullptr;
  }
  const auto elapsed = static_cast<std::int32_t>(pc::BiosTicks() - loop.startTicks);

  if (sim.choices.controlMode & kControlRadio) rcRadio.Remove();

  screen.SelectTarget(0);
  for (int i = 0; i < kClosingFrames; ++i) {
    const int inset = (200 * i) / 320;
    screen.Box(i, inset, 320 - i, 200 - inset, 0, 0);
    pc::delay(2);
  }
  SoundSilence();
  screen.SetTextMode();
  PrintExitReport(elapsed, loop.frames, sim.frameTime, loop.dumpTime, options.useTimer != 0, options.timeDump != 0);
}

void ReadWindSetting() {
  const char* text = pc::GetEnvironment(kWindVariable);
  if (text == nullptr || *text == '\0') return;
  WindSetting setting;
  if (ParseWind(text, setting)) {
    sim.wind.setting = setting;
    return;
  }
  std::fprintf(stderr,
               "SKYRIG_WIND=%s: not speed[,direction[,gusts[,thermals]]] (m/s 0 to 25, degrees it blows from 0 to 360, "
               "gusts and thermals 0 to 3); flying without wind\n",
               pc::Printable(text).c_str());
  std::fflush(stderr);
}

void ReadRadioOffsetSetting() {
  const char* text = pc::GetEnvironment(kRadioOffsetVariable);
  if (text == nullptr || *text == '\0') return;
  int offset = kRadioOffset;
  if (!ParseRadioOffset(text, offset)) {
    std::fprintf(stderr,
                 "SKYRIG_RX_OFFSET=%s: not a count from %d to %d (TEST's ADJUSTVALUE, with or without its minus sign); "
                 "flying with %d\n",
                 pc::Printable(text).c_str(), kRadioOffsetMin, kRadioOffsetMax, kRadioOffset);
    std::fflush(stderr);
    return;
  }
  rcRadio.Offset = static_cast<std::uint16_t>(offset);
  if (offset == kRadioOffset) return;
  std::fprintf(stderr, "SKYRIG_RX_OFFSET=%s: a centred stick is %d counts (%.3f ms), not %d (%.3f ms)\n",
               pc::Printable(text).c_str(), offset, offset * 1000.0 / kRadioCountsPerSecond, kRadioOffset,
               kRadioOffset * 1000.0 / kRadioCountsPerSecond);
  std::fflush(stderr);
}

// The files of the simulator's folder: its setup, its calibration, its
// archive, and the models with their flight models (every .POL and .FM may
// be one, the scenery's STAT*.POL too). The simulator defines this here,
// beside its entry, for every program built on it.
const char* const kDosProgramFiles[] = {kSetupFileName, kCalibrationFile, kResourceArchive, "*.POL", "*.FM", nullptr};

int SimulatorMain(int argc, char** argv) {
  StartupOptions options;
  ResetProgramState();
  // The mouse driver is looked for first, before anything else of the run.
  mouse.Detect();
  // The wind first: the flight starts into it.
  ReadWindSetting();
  ReadRadioOffsetSetting();
  SetStartState(frameLoop);
  switch (ParseCommandLine(argc, argv, options)) {
    case CommandLineResult::UsageShown: return 0;
    case CommandLineResult::NameTooLong: return 1;
    case CommandLineResult::Fly: break;
  }
  StartUp(options, frameLoop);
  RunFrameLoop(frameLoop);
  ShutDown(options, frameLoop);
  // A setup the pilot asked to save and that was not (the menu said so),
  // or a calibration that could not be kept (said on standard error).
  return setupConfig.SaveFailed || joystick.SaveFailed ? 1 : 0;
}
