// Key to picture in the window: XTest key presses into a virtual X server
// while skyrig flies (-q, keyboard control), each timed from the moment
// the press left for the server until the window, read from a second
// connection every millisecond, shows its effect. Two keys, two paths
// through the frame loop, which reads the keyboard once a pass, just
// after the picture went out:
//
//   sticks    h shows and hides the stick display at the top left; the
//             pass that read the key draws it into the next picture.
//   throttle  F4 (full throttle) fills the engine-power bar at the right
//             edge, F1 (idle) empties it. The bar is drawn before the
//             airplane's update takes the throttle, and after the picture
//             went out: it shows the new power a picture later.
//
// Nothing else draws on the pixels looked at.
//
//   latency_key [EVENTS] [sticks|throttle]
//                              prints: key-MODE MEDIAN_MS P95_MS COUNT LOST
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

#include "Probe.h"
#include "support/FlyFolder.h"
#include "support/SetupFixture.h"
#include "support/Xvfb.h"

using namespace latency;

namespace {

struct Mode {
  const char* name;
  KeySym on, off;               // the keys that make the state true, false
  bool (*state)(WindowProbe&);  // what the picture shows
};

// The power bar (columns 317 to 319) lit halfway up: full throttle.
bool BarLit(WindowProbe& w) {
  const Rgb p = w.pixel(318, 100);
  return p.r + p.g + p.b > 60;
}

// The inside of the stick display's aileron gauge, black over the sky
// (columns 10 to 20 of row 50; its mark is in the middle, at 25).
bool SticksShown(WindowProbe& w) {
  const std::vector<Rgb> row = w.row(10, 20, 50);
  if (row.empty()) return false;
  for (const Rgb& p : row)
    if (p.r + p.g + p.b > 30) return false;
  return true;
}

const Mode kModes[] = {{"sticks", XK_h, XK_h, SticksShown}, {"throttle", XK_F4, XK_F1, BarLit}};

void Press(Display* dpy, KeySym key) {
  const KeyCode code = XKeysymToKeycode(dpy, key);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XFlush(dpy);
}

// Polls until the picture is as wanted or the time is up; true when it is.
bool WaitFor(const Mode& mode, WindowProbe& w, bool state, std::int64_t until) {
  while (Now() < until) {
    if (mode.state(w) == state) return true;
    SleepUntil(Now() + kPollNs);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int events = EventsFrom(argc, argv, 200);
  const Mode* mode = &kModes[0];
  if (argc > 2) {
    mode = nullptr;
    for (const Mode& m : kModes)
      if (std::strcmp(argv[2], m.name) == 0) mode = &m;
    if (!mode) {
      std::fprintf(stderr, "usage: latency_key [EVENTS] [sticks|throttle]\n");
      return 2;
    }
  }
  support::Xvfb x;
  if (!x.start()) {
    std::fprintf(stderr, "latency_key: Xvfb did not start\n");
    return 1;
  }
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  if (!support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice)) return 1;
  Program skyrig;
  const std::vector<std::string> env = {"DISPLAY=" + x.display(), "XAUTHORITY=/dev/null", "SDL_AUDIODRIVER=dummy"};
  if (!skyrig.start(fly.dir(), env, {fly.path("skyrig"), "-q"})) return 1;

  WindowProbe window, keys;  // the pixels are read on one connection, the keys sent on another
  if (!window.connect(x.display()) || !keys.connect(x.display())) return 1;
  window.picture(320, 200);
  // Flying once the picture shows the state false (the flight drawn), and
  // then true after a key.
  bool ready = false;
  for (int i = 0; i < 40 && !ready; ++i) {
    // SDL may make its window afresh while it starts; no window manager
    // gives it the keyboard.
    if (!window.find(skyrig.pid(), 20'000 * kMs)) {
      std::fprintf(stderr, "latency_key: no skyrig window\n");
      return 1;
    }
    if (!WaitFor(*mode, window, false, Now() + 500 * kMs)) continue;
    XSetInputFocus(keys.display(), window.id(), RevertToPointerRoot, CurrentTime);
    Press(keys.display(), mode->on);
    ready = WaitFor(*mode, window, true, Now() + 500 * kMs);
  }
  if (!ready) {
    std::fprintf(stderr, "latency_key: the picture never answered %s\n", mode->name);
    return 1;
  }
  std::mt19937 random(std::random_device{}());
  Series series;
  bool state = true;
  std::int64_t next = Now() + 300 * kMs;
  while (static_cast<int>(series.ms.size()) + series.lost < events && skyrig.running()) {
    SleepUntil(next);
    // A picture not showing what the last event should have left (its
    // effect came after it was given up on) is waited out.
    if (mode->state(window) != state) {
      WaitFor(*mode, window, state, Now() + kLostAfterNs);
      state = mode->state(window);
    }
    const bool want = !state;
    Press(keys.display(), want ? mode->on : mode->off);
    const std::int64_t sent = Now();
    const bool seen = WaitFor(*mode, window, want, sent + kLostAfterNs);
    if (seen) {
      series.ms.push_back(static_cast<double>(Now() - sent) / kMs);
      state = want;
    } else {
      ++series.lost;
    }
    next = sent + NextGap(random);
  }
  series.print((std::string("key-") + mode->name).c_str());
  return 0;
}
