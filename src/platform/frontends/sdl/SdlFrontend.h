#pragma once
// The default frontend: a real window, sound and the host's input devices,
// with the virtual clock following the host's steady clock.
//
// Every call comes on the program's thread: synchronise (at least once per
// virtual millisecond) pumps the host's events into the key buffer, the
// game port, the mouse driver and the parallel port, renders the sound up
// to now, shows the display at each retrace when it changed, and sleeps
// while virtual time runs ahead of the host. present (a complete picture,
// at the retrace) shows it at once. idle (a program polling for keys)
// sleeps in short slices while nothing new is being shown.
//
// With a pulse source (--ppm=audio or gamepad), a missing transmitter
// signal is said on standard error and in the window's title: once when
// the program listens to the port and has had no pulse for two seconds,
// once when pulses come back (PulseWatch); --ppm=gamepad without a
// gamepad says so at the start, and one unplugged stops the pulses. A
// program that reads the game port with no stick plugged in is said the
// same way, once, and the stick once it is plugged in and read
// (StickWatch).
//
// Keys of the window itself, never passed to the program: Alt+Enter full
// screen, PrtSc a screenshot (a PNG in the current directory, its path on
// standard error), Ctrl+F10 releases the mouse pointer. Closing the window
// is a close request, and so are SIGINT and SIGTERM: the program ends its
// normal way, as on Esc.
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/frontends/sdl/AudioOut.h"
#include "platform/frontends/sdl/HostJoystick.h"
#include "platform/frontends/sdl/MouseCapture.h"
#include "platform/frontends/sdl/PpmInput.h"
#include "platform/frontends/sdl/Typematic.h"
#include "platform/frontends/sdl/WindowPicture.h"
#include "platform/host/devices/PulseWatch.h"
#include "platform/host/devices/StickWatch.h"
#include "platform/host/options/RunOutputs.h"
#include "platform/host/pacing/RealTimePacer.h"
#include "platform/host/script/InputRecorder.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/host/script/TerminalKeys.h"
#include "platform/services/Frontend.h"

namespace pc::sdl {

enum class PpmSource { Audio, Gamepad, Off };

struct SdlOptions {
  std::string title = "SKYRIG";
  int scale = 0;  // 0: the default, 960 x 720
  bool fullscreen = false;
  PpmSource ppm = PpmSource::Audio;
  std::string ppmDevice;                // the capture device for Audio; empty: the default
  InputRecorder* recorder = nullptr;    // --record: notes everything the devices give the program
  const RunOutputs* outputs = nullptr;  // the run's other files, which a screenshot must not take
};

// Prints the capture devices and the joysticks SDL sees; false when SDL
// cannot start.
bool ListDevices(std::FILE* out);

// "audio", "gamepad" or "off"; anything else is Audio.
PpmSource PpmSourceFromName(const std::string& name);

class SdlFrontend : public Frontend {
 public:
  SdlFrontend(Machine& machine, SdlOptions options, std::unique_ptr<ScriptPlayer> script);
  ~SdlFrontend() override;
  SdlFrontend(const SdlFrontend&) = delete;
  SdlFrontend& operator=(const SdlFrontend&) = delete;

  // Opens the window (false, with SDL's reason, when there is no display),
  // then the sound (without a device the run is silent, said once on
  // standard error) and the joystick.
  // Unless open() was called, the window opens (and the clock and script
  // start) when the program first needs the machine's time, picture or
  // input, not before: a program that only prints (skyrig -?) never opens
  // one. Without a display the run ends there, saying so, with status 1.
  bool open(std::string* error);
  // Starts the clock and the script.
  void start();
  // After the program's end: the display as the program left it (its text
  // screen) stays in the window until a key, a close or `milliseconds`
  // pass; PrtSc still takes a screenshot. Nothing without a window.
  void holdLastScreen(Machine& machine, int milliseconds);
  // Closes the devices and the window (at the end of the run; safe twice).
  void shutdown();

  bool realTime() const override { return true; }
  void synchronise(Machine& machine) override;
  void present(Machine& machine) override;
  void idle(Machine& machine) override;
  // Opens the window if it is not open yet. Without a display the run goes
  // on without a picture (and without sound), its keys from the terminal,
  // and this says false: a program that asks can take its own way out.
  bool hasPicture() override;

  // A screenshot asked for (by the script or PrtSc) could not be written.
  bool failed() const { return screenshotFailed_ || (script_ && script_->failed()); }
  const WindowPicture& picture() const { return picture_; }
  AudioOut& audio() { return audio_; }

 private:
  static std::int64_t HostNs();
  void pumpEvents(Machine& m, std::int64_t hostNs);
  void handleKey(Machine& m, const SDL_KeyboardEvent& key, std::int64_t hostNs);
  void screenshot(Machine& m);
  void pushKey(Machine& m, BiosKey key);
  void sleepFor(std::int64_t ns);
  // The host time the program's last frame took (kept for its recent frames).
  void noteFrame(const Machine& m, std::int64_t enteredNs);
  // After a picture: waits to give the program its input as late as its
  // frames allow.
  void startLate(Machine& m);
  void ensureOpen() {
    if (!opened_) openNow();
  }
  void openNow();
  // Says a change of the transmitter's signal, and puts the window's own
  // title back a while after pulses came back.
  void watchPulses(Machine& m, std::int64_t hostNs);
  // Where the pulses come from, for the lines.
  std::string pulseSource() const;
  void setTitle(const std::string& line);
  // Says a program reading the game port with no stick, and the stick
  // plugged in after that.
  void watchStick(Machine& m, std::int64_t hostNs);

  // Quits SDL after every device below has gone.
  bool opened_ = false;
  bool screenshotFailed_ = false;
  bool windowless_ = false;      // the window could not be opened
  bool stopSignalSeen_ = false;  // SIGINT or SIGTERM, made a close request
  struct Session {
    bool started = false;
    ~Session();
  };

  Machine& machine_;
  SdlOptions options_;
  std::unique_ptr<ScriptPlayer> script_;
  Session session_;
  WindowPicture picture_;
  AudioOut audio_;
  HostJoystick joystick_;
  MouseCapture mouse_;
  Typematic typematic_;
  PpmAudioInput ppmAudio_;
  PpmGamepadSource ppmGamepad_;
  PulseWatch pulseWatch_;
  StickWatch stickWatch_;
  std::int64_t titleBackNs_ = 0;  // when the title drops the line of pulses come back (0: it has none)
  RealTimePacer pacer_;
  TerminalKeys terminal_;
  Time nextRetrace_ = 0;
  std::int64_t lastPumpNs_ = 0;
  std::int64_t lastPresentNs_ = 0;
  // The program's recent frames: the host time each took, a whole frame
  // until measured (no late start before that).
  std::array<std::int64_t, 32> frameWork_ = [] {
    std::array<std::int64_t, 32> a{};
    a.fill(1'000'000'000 / 70);
    return a;
  }();
  std::size_t frameWorkNext_ = 0;
  std::int64_t returnedNs_ = 0;  // the host time and virtual time the last present returned
  Time returnedAt_ = 0;
  // The frontend hands input over and catches up once a virtual moment, in
  // its first call at it, so that a recording's time names that call.
  bool served_ = false;
  Time servedAt_ = 0;
};

}  // namespace pc::sdl
