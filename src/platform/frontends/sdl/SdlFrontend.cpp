#include "platform/frontends/sdl/SdlFrontend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <stdlib.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/frontends/sdl/KeyMap.h"
#include "platform/frontends/sdl/SoundLibrary.h"
#include "platform/machine/Machine.h"
#include "platform/services/Keyboard.h"
#include "platform/services/Process.h"

namespace pc::sdl {

namespace {
constexpr std::int64_t kMs = 1'000'000;

// Without a runtime folder (XDG_RUNTIME_DIR unset, relative or no folder)
// there is no Wayland display to reach, and the Wayland library, which SDL
// tries first, says so on standard error ("XDG_RUNTIME_DIR is invalid or
// not set in the environment") before the program can say a word. For
// SDL's start the process then has an empty runtime folder of its own,
// where Wayland finds no display and SDL goes on quietly to the next
// driver; the environment is put back and the folder removed right after.
class QuietWaylandProbe {
 public:
  QuietWaylandProbe() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && wayland[0] == '/') return;  // reached without the folder
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (runtime && runtime[0] == '/' && std::filesystem::is_directory(runtime, ec)) return;
    char pattern[] = "/tmp/skyrig-runtime-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    hadRuntime_ = runtime != nullptr;
    if (runtime) runtime_ = runtime;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  ~QuietWaylandProbe() {
    if (dir_.empty()) return;
    if (hadRuntime_)
      ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::remove(dir_, ec);
  }
  QuietWaylandProbe(const QuietWaylandProbe&) = delete;
  QuietWaylandProbe& operator=(const QuietWaylandProbe&) = delete;

 private:
  std::string dir_, runtime_;
  bool hadRuntime_ = false;
};

// Host events are fetched at most this often, awake or asleep: each fetch
// is a round of the X server's queue and the joystick's, a good part of
// what a windowed run costs, and 8 ms is well inside a frame of 14.
constexpr std::int64_t kPumpIntervalNs = 8 * kMs;
// A sleep is cut into slices this long, so that input keeps flowing while
// the program waits long (a delay); the wait for the next picture, shorter,
// is one sleep: the program reads its input only once it goes on, so the
// events fetched at its end are the ones it sees, and every wake-up is
// work for the host.
constexpr std::int64_t kSleepSliceNs = 16 * kMs;
// A program polling without presenting for this long sleeps while it polls.
constexpr std::int64_t kIdleAfterNs = 50 * kMs;
constexpr std::int64_t kIdleSliceNs = 4 * kMs;
// What a program's frame may take beyond the longest of its recent ones
// before its picture would miss the retrace.
constexpr std::int64_t kLateMarginNs = 2 * kMs;
constexpr std::int64_t kFrameNs = 1'000'000'000 / 70;  // about a frame at the retrace rate
// A lag behind the host shorter than this waits for a later catch-up: the
// pilot cannot tell, and a recording keeps one catch-up a frame where
// every call after a few microseconds' work would make one.
constexpr Time kMinCatchUp = kPitHz / 1000;  // 1 ms
}  // namespace

PpmSource PpmSourceFromName(const std::string& name) {
  if (name == "gamepad") return PpmSource::Gamepad;
  if (name == "off") return PpmSource::Off;
  return PpmSource::Audio;
}

SdlFrontend::Session::~Session() {
  if (started) SDL_Quit();
}

SdlFrontend::SdlFrontend(Machine& machine, SdlOptions options, std::unique_ptr<ScriptPlayer> script)
    : machine_(machine), options_(std::move(options)), script_(std::move(script)) {
  joystick_.setRecorder(options_.recorder);
  mouse_.setRecorder(options_.recorder);
  ppmAudio_.setRecorder(options_.recorder);
  ppmAudio_.setDevice(options_.ppmDevice);
  ppmGamepad_.setRecorder(options_.recorder);
}

bool ListDevices(std::FILE* out) {
  SilenceSoundLibraryErrors();
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "SDL cannot start: %s\n", SDL_GetError());
    return false;
  }
  const int captures = SDL_GetNumAudioDevices(1);
  std::fprintf(out, "Capture devices (for --ppm-device=NAME):\n");
  // What --ppm=audio listens to without --ppm-device, whether or not the
  // sound system names its devices one by one.
  char* defaultName = nullptr;
  SDL_AudioSpec format{};
  if (SDL_GetDefaultAudioInfo(&defaultName, &format, 1) == 0 && defaultName)
    std::fprintf(out, "  the default input: %s (without --ppm-device)\n", defaultName);
  else
    std::fprintf(out, "  the default input: the sound system's own (without --ppm-device)\n");
  SDL_free(defaultName);
  if (captures <= 0) std::fprintf(out, "  (SDL names no other)\n");
  for (int i = 0; i < captures; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    std::fprintf(out, "  %s\n", name ? name : "(unnamed)");
  }
  const int sticks = SDL_NumJoysticks();
  std::fprintf(out, "Joysticks (the first one counts):\n");
  if (sticks <= 0) std::fprintf(out, "  (none)\n");
  for (int i = 0; i < sticks; ++i) {
    const char* name = SDL_JoystickNameForIndex(i);
    std::fprintf(out, "  %d: %s%s\n", i, name ? name : "(unnamed)", SDL_IsGameController(i) ? " (gamepad)" : "");
  }
  SDL_Quit();
  return true;
}

SdlFrontend::~SdlFrontend() { shutdown(); }

std::int64_t SdlFrontend::HostNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SdlFrontend::open(std::string* error) {
  opened_ = true;
  // The platform's own handlers take SIGINT and SIGTERM (see pumpEvents).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  int started;
  {
    const QuietWaylandProbe quiet;
    started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (started != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  session_.started = true;
  // Without a display SDL falls back to drivers that draw nowhere; a run
  // asks for those by name only (tests do, through SDL_VIDEODRIVER).
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && !SDL_getenv("SDL_VIDEODRIVER") &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    if (error) *error = "no display to open a window on";
    return false;
  }
  if (!picture_.open(options_.title.c_str(), options_.scale, options_.fullscreen, error)) return false;
  SDL_StopTextInput();  // keys come as key events, mapped as a US keyboard
  std::string why;
  SilenceSoundLibraryErrors();
  if (!audio_.open(machine_, &why))
    std::fprintf(stderr, "No audio device (SDL: %s): running without sound.\n", why.empty() ? "unknown" : why.c_str());
  joystick_.open(machine_);
  if (options_.ppm == PpmSource::Gamepad && !joystick_.connected())
    std::fprintf(stderr,
                 "--ppm=gamepad: no gamepad or joystick is plugged in: the transmitter gives no pulses until one "
                 "is.\n");
  return true;
}

std::string SdlFrontend::pulseSource() const {
  if (options_.ppm == PpmSource::Audio) return ppmAudio_.sourceName();
  if (!joystick_.connected()) return "the gamepad (--ppm=gamepad): none is plugged in";
  return "the gamepad \"" + joystick_.name() + "\"";
}

void SdlFrontend::setTitle(const std::string& line) {
  if (windowless_ || !picture_.window()) return;
  const std::string title = line.empty() ? options_.title : options_.title + ": " + line;
  SDL_SetWindowTitle(picture_.window(), title.c_str());
}

void SdlFrontend::watchPulses(Machine& m, std::int64_t hostNs) {
  // The pilot's own title again some seconds after the pulses came back.
  constexpr std::int64_t kBackShownNs = 5'000'000'000;
  if (titleBackNs_ != 0 && hostNs - titleBackNs_ >= kBackShownNs) {
    titleBackNs_ = 0;
    setTitle({});
  }
  const PulseWatch::Change change =
      pulseWatch_.update(m.now(), m.lpt.irqEnabled(), m.lpt.pulseCount(), m.lpt.lastPulseAt());
  if (change == PulseWatch::Change::None) return;
  const std::string line = PulseWatch::Line(change, pulseSource());
  std::fprintf(stderr, "%s\n", line.c_str());
  setTitle(line);
  titleBackNs_ = change == PulseWatch::Change::Back ? hostNs : 0;
}

void SdlFrontend::watchStick(Machine& m, std::int64_t hostNs) {
  const StickWatch::Change change = stickWatch_.update(m.gamePort.fires(), m.gamePort.anyAxisPresent());
  if (change == StickWatch::Change::None) return;
  const std::string line =
      change == StickWatch::Change::Missing
          ? StickWatch::MissingLine()
          : StickWatch::FoundLine(joystick_.connected() ? "the joystick \"" + joystick_.name() + "\""
                                                        : std::string("the input script's joystick"));
  std::fprintf(stderr, "%s\n", line.c_str());
  setTitle(line);
  titleBackNs_ = change == StickWatch::Change::Found ? hostNs : 0;
}

void SdlFrontend::holdLastScreen(Machine& m, int milliseconds) {
  if (!opened_ || windowless_ || !picture_.window()) return;
  audio_.close();  // the sound has ended with the program
  picture_.invalidate();
  picture_.show(m);
  const std::int64_t end = HostNs() + static_cast<std::int64_t>(milliseconds) * 1'000'000;
  while (HostNs() < end) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: return;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return;
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              e.window.event == SDL_WINDOWEVENT_RESTORED) {
            picture_.invalidate();
            picture_.show(m);
          }
          break;
        case SDL_KEYDOWN:
          if (e.key.repeat) break;
          if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
            picture_.toggleFullscreen();
            break;
          }
          if (e.key.keysym.sym == SDLK_PRINTSCREEN) {
            screenshot(m);
            break;
          }
          // Modifiers alone are not the key that ends it.
          switch (e.key.keysym.sym) {
            case SDLK_LSHIFT:
            case SDLK_RSHIFT:
            case SDLK_LCTRL:
            case SDLK_RCTRL:
            case SDLK_LALT:
            case SDLK_RALT:
            case SDLK_LGUI:
            case SDLK_RGUI: break;
            default: return;
          }
          break;
        default: break;
      }
    }
    // A second Ctrl+C or SIGTERM ends the process itself; the first one
    // has ended the program already.
    SDL_Delay(10);
  }
}

void SdlFrontend::shutdown() {
  audio_.close();
  terminal_.restore();
}

bool SdlFrontend::hasPicture() {
  if (!opened_) {
    std::string error;
    if (!open(&error)) {
      std::fprintf(stderr, "No display for the window (SDL: %s).\n", error.c_str());
      windowless_ = true;
    }
    start();
  }
  return !windowless_;
}

void SdlFrontend::openNow() {
  std::string error;
  if (!open(&error)) {
    std::fprintf(stderr, "No display for the window (SDL: %s). Set DISPLAY, or run with --headless.\n", error.c_str());
    std::exit(1);
  }
  start();
}

void SdlFrontend::start() {
  pacer_.start(HostNs(), machine_.now());
  nextRetrace_ = machine_.vga.nextRetraceStart(machine_.now());
  if (script_) script_->start();
  if (!windowless_) picture_.show(machine_);
}

void SdlFrontend::sleepFor(std::int64_t ns) {
#ifdef __EMSCRIPTEN__
  // In the browser a sleep hands the page back to it (Asyncify): the
  // picture shows, the sound and the input arrive meanwhile. Its timers
  // come late, by 4 ms and more once they follow one another, which the
  // wait for the retrace can take (the next frame starts a little late,
  // still in time): a sleep is asked for in whole milliseconds, rounded
  // down, and one shorter than a millisecond waits on the spot, but the
  // page gets its turn at least every 12 ms.
  constexpr std::int64_t kTurnNs = 12 * kMs;
  static std::int64_t lastTurnNs = 0;
  const std::int64_t now = HostNs();
  if (ns >= kMs || now - lastTurnNs >= kTurnNs) {
    emscripten_sleep(static_cast<unsigned>(ns / kMs));
    lastTurnNs = HostNs();
  } else {
    while (HostNs() < now + ns) {
    }
  }
#else
  std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
#endif
}

void SdlFrontend::synchronise(Machine& m) {
  ensureOpen();
  // With interrupts disabled the program may be inside a handler, where
  // the clock stands at the request's time, behind the program's own: a
  // catch-up from there would be counted again when the handler returns.
  // Such sections are short; the next call with interrupts on does the work.
  if (!m.interruptsEnabled()) return;
  if (served_ && m.now() == servedAt_) return;
  served_ = true;
  servedAt_ = m.now();
  std::int64_t host = HostNs();
  RealTimePacer::Step step = pacer_.step(host, m.now());
  if (step.advanceTo >= m.now() + kMinCatchUp) {
    // A program that does not present its frames may be polling for the
    // retrace (a palette fade): its catch-up never jumps over one, which it
    // would miss and wait a whole frame more. What is left is caught up at
    // the next call. One that presents is paced by its presents, and the
    // pulses it times (TEST) by the clock as it follows the host.
    Time target = step.advanceTo;
    if (host - lastPresentNs_ >= kIdleAfterNs) target = std::min(target, m.vga.nextRetraceStart(m.now()));
    if (target > m.now()) {
      if (options_.recorder) options_.recorder->catchup(m.now(), target);
      m.advanceTo(target);
    }
  }
  // The sound up to the program's present moment goes to the device before
  // the sleep: nothing the program does can change it any more, and the
  // device plays it while the program waits.
  m.audio.flush();
  // Ahead of the host: sleep, in slices, fetching input between them.
  while (step.sleepNs > 0) {
    sleepFor(std::min(step.sleepNs, kSleepSliceNs));
    host = HostNs();
    if (host - lastPumpNs_ >= kPumpIntervalNs) pumpEvents(m, host);
    step = pacer_.step(host, m.now());
  }
  if (host - lastPumpNs_ >= kPumpIntervalNs) pumpEvents(m, host);

  if (windowless_) return;  // nothing to show, no devices: only the terminal's keys
  for (const BiosKey& k : typematic_.due(host / 1000)) pushKey(m, k);
  switch (options_.ppm) {
    case PpmSource::Audio: ppmAudio_.poll(m, pacer_); break;
    case PpmSource::Gamepad: {
      std::array<double, kPpmChannels> positions{};
      if (joystick_.connected()) {
        positions = joystick_.isGamepad() ? PpmPositionsFromGamepad(joystick_.axes(), joystick_.buttons())
                                          : PpmPositionsFromGamepad({}, joystick_.buttons());
        if (!joystick_.isGamepad())  // a joystick or a transmitter's dongle: its axes in channel order
          for (int i = 0; i < 4; ++i) positions[i] = i < joystick_.axisCount() ? joystick_.axes()[i] : 0.0;
        ppmGamepad_.poll(m, positions);
      } else {
        ppmGamepad_.stop(m);
      }
      break;
    }
    case PpmSource::Off: break;
  }
  if (options_.ppm != PpmSource::Off) watchPulses(m, host);
  watchStick(m, host);
  m.audio.flush();

  // The display shows its memory once per retrace: anything written
  // outside a presented frame (a sprite, text) appears at the next one.
  if (m.now() >= nextRetrace_) {
    nextRetrace_ = m.vga.nextRetraceStart(m.now());
    if (picture_.changed(m)) {
      picture_.show(m);
      // A program that has stopped presenting its frames and writes to the
      // display and waits (the banner's scroll, a fade) pays for the
      // showing from its waits; one that presents has it in its late start
      // (and so, until it shows otherwise, does a program just started).
      const std::int64_t shown = HostNs();
      if (lastPresentNs_ != 0 && shown - lastPresentNs_ >= kIdleAfterNs) pacer_.owe(shown - host);
    }
  }
  servedAt_ = m.now();
}

void SdlFrontend::pushKey(Machine& m, BiosKey key) {
  const KeyCode code = MakeKey(key.scan, key.ascii);
  m.console.keyboard.push(code);
  if (options_.recorder) options_.recorder->key(m.now(), code);
}

void SdlFrontend::present(Machine& m) {
  ensureOpen();
  const std::int64_t entered = HostNs();
  noteFrame(m, entered);
  // The machine may have skipped its call at the retrace (it had just
  // called from an interrupt handler): the picture waits for the host
  // to reach the retrace all the same.
  synchronise(m);
  lastPresentNs_ = HostNs();
  nextRetrace_ = m.vga.nextRetraceStart(m.now());
  if (!windowless_ && picture_.changed(m)) picture_.show(m);
  startLate(m);
  returnedNs_ = HostNs();
  returnedAt_ = m.now();
}

void SdlFrontend::noteFrame(const Machine& m, std::int64_t enteredNs) {
  // The program's work on the picture just completed: from the return of
  // the last present to the moment it was complete, that moment in virtual
  // time (which a host that could not keep up has moved on by its lag) as
  // the host's. A present long
  // after the last one (the program did other things) says nothing.
  const Time completed = m.display.completedAt();
  const std::int64_t work =
      completed > returnedAt_ ? std::max<std::int64_t>(0, pacer_.hostAt(completed) - returnedNs_) : 0;
  frameWork_[frameWorkNext_] = enteredNs - returnedNs_ > 4 * kFrameNs ? kFrameNs : work;
  frameWorkNext_ = (frameWorkNext_ + 1) % frameWork_.size();
}

// The browser's timers wake a sleep 4 ms late and more: a late start's
// sleep, which ends just before the retrace, would miss it. There the
// program starts its next frame straight away.
#ifdef __EMSCRIPTEN__
constexpr bool kStartsLate = false;
#else
constexpr bool kStartsLate = true;
#endif

void SdlFrontend::startLate(Machine& m) {
  // A program reads its input right after a picture is shown, then works
  // on the next one: the input it saw is a whole frame old when that one
  // is shown. When its frames take less than that, it starts its next one
  // late, as late as its longest frame of late allows, with the input
  // fetched just before: what the pilot did reaches the next picture.
  if (windowless_ || !kStartsLate) return;
  const std::int64_t longest = *std::max_element(frameWork_.begin(), frameWork_.end());
  const std::int64_t due = pacer_.hostAt(m.vga.nextRetraceStart(m.now() + 1)) - longest - kLateMarginNs;
  std::int64_t host = HostNs();
  if (due - host < RealTimePacer::kMinSleepNs) return;
  sleepFor(due - host);
  // The keys come in at the picture's moment; the clock catches up with
  // the host at the program's first call, as after any wait, so that a
  // replay of a recording meets the catch-up where the live run did.
  pumpEvents(m, HostNs());
}

void SdlFrontend::idle(Machine& m) {
  ensureOpen();
  synchronise(m);
  std::int64_t host = HostNs();
  // A program that shows a picture every retrace is never slowed; one that
  // only polls sleeps a little each time it asks.
  if (host - lastPresentNs_ >= kIdleAfterNs) sleepFor(kIdleSliceNs);
}

void SdlFrontend::pumpEvents(Machine& m, std::int64_t hostNs) {
  lastPumpNs_ = hostNs;
  // SIGINT or SIGTERM: what SDL would make a quit event, and the recording
  // takes it as one.
  if (!stopSignalSeen_ && StopSignalReceived()) {
    stopSignalSeen_ = true;
    m.console.requestClose();
    if (options_.recorder) options_.recorder->quit(m.now());
  }
  if (windowless_) {
    terminal_.poll(m);
    return;
  }
  // Repeats due before a release that is waiting among the events.
  for (const BiosKey& k : typematic_.due(hostNs / 1000)) pushKey(m, k);
  // One fetch from the host, then what it brought (SDL_PollEvent would
  // fetch again for every event).
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_QUIT:
        m.console.requestClose();
        if (options_.recorder) options_.recorder->quit(m.now());
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
            picture_.invalidate();
            picture_.show(m);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST: typematic_.releaseAll(); break;
          default: break;
        }
        break;
      case SDL_KEYDOWN: handleKey(m, e.key, hostNs); break;
      case SDL_KEYUP: typematic_.release(e.key.keysym.scancode); break;
      default: break;
    }
    joystick_.handle(m, e);
    mouse_.handle(m, e);
  }
  mouse_.update(m);
}

void SdlFrontend::handleKey(Machine& m, const SDL_KeyboardEvent& key, std::int64_t hostNs) {
  if (key.repeat) return;  // the typematic repeat is the keyboard's own
  const SDL_Keysym& k = key.keysym;
  if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
    picture_.toggleFullscreen();
    return;
  }
  if (k.sym == SDLK_PRINTSCREEN) {
    screenshot(m);
    return;
  }
  if (MouseCapture::IsReleaseKey(key)) return;
  std::optional<BiosKey> code = BiosKeyFor(k.sym, k.scancode, k.mod);
  if (!code) return;
  pushKey(m, *code);
  typematic_.press(k.scancode, *code, hostNs / 1000);
}

void SdlFrontend::screenshot(Machine& m) {
  std::string error;
  // A name another file of the run will take is passed over.
  std::string path = WindowPicture::Screenshot(m, &error, [this](const std::string& name) {
    return options_.outputs && !options_.outputs->problem(name).empty();
  });
  if (path.empty()) {
    std::fprintf(stderr, "Screenshot failed: %s\n", Printable(error, kPrintableMessageLength).c_str());
    screenshotFailed_ = true;
    return;
  }
  std::fprintf(stderr, "Screenshot: %s\n", path.c_str());
  if (options_.recorder) options_.recorder->screenshot(m.now(), std::filesystem::path(path).filename().string());
}

}  // namespace pc::sdl
