// What the latency measurers share: the monotonic clock, the program run
// in the window of a virtual X server, its window found by the process id
// SDL puts on it, a pixel of it read from our own X connection, and the
// figures of a series of events.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace latency {

inline std::int64_t Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

inline void SleepUntil(std::int64_t ns) {
  timespec t{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

constexpr std::int64_t kMs = 1'000'000;
// An event whose effect has not shown after this long is lost.
constexpr std::int64_t kLostAfterNs = 500 * kMs;
// The pixels are looked at this often.
constexpr std::int64_t kPollNs = 1 * kMs;

// A program of the build run in a folder of its own with the given
// environment added; its output goes to files there.
class Program {
 public:
  bool start(const std::string& dir, const std::vector<std::string>& env, const std::vector<std::string>& argv) {
    // A FIFO the program has closed fails our writes rather than ending us.
    std::signal(SIGPIPE, SIG_IGN);
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      std::signal(SIGPIPE, SIG_DFL);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) ::dup2(out, 1);
      if (err >= 0) ::dup2(err, 2);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    return true;
  }
  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  // Asks it to end (SDL turns the signal into a window close), then
  // insists; meanwhile is called every millisecond until it has ended (to
  // keep feeding a FIFO it may be blocked on).
  void stop(const std::function<void()>& meanwhile = {}) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (std::int64_t end = Now() + 3000 * kMs; Now() < end && running();) {
      if (meanwhile) meanwhile();
      SleepUntil(Now() + kMs);
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  ~Program() { stop(); }

 private:
  pid_t pid_ = -1;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A connection to the X server, the window of one process, and the
// mapping from the emulated picture's pixels to the window's.
class WindowProbe {
 public:
  ~WindowProbe() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool connect(const std::string& display) {
    // A window gone (SDL makes its window afresh when it picks its
    // renderer) is looked for again, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    dpy_ = XOpenDisplay(display.c_str());
    return dpy_ != nullptr;
  }
  Display* display() const { return dpy_; }
  ::Window id() const { return win_; }

  // Waits for the mapped top-level window SDL marked with the process id.
  bool find(pid_t pid, std::int64_t timeoutNs) {
    pid_ = pid;
    win_ = 0;
    const Atom wmPid = XInternAtom(dpy_, "_NET_WM_PID", False);
    const std::int64_t end = Now() + timeoutNs;
    for (;;) {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !win_; ++i) {
          Atom type = 0;
          int format = 0;
          unsigned long items = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(dpy_, children[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                 &data) == Success &&
              data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) {
              win_ = children[i];
              width_ = a.width;
              height_ = a.height;
            }
          }
          if (data) XFree(data);
        }
        if (children) XFree(children);
      }
      if (win_) {
        if (pictureWidth_ > 0) picture(pictureWidth_, pictureHeight_);
        return true;
      }
      if (Now() >= end) return false;
      ::usleep(20'000);
    }
  }

  // The emulated picture's size: it fills the window's 4:3 middle.
  void picture(int width, int height) {
    pictureWidth_ = width;
    pictureHeight_ = height;
    int w = width_, h = height_, x = 0, y = 0;
    if (w * 3 > h * 4) {
      x = (w - h * 4 / 3) / 2;
      w = h * 4 / 3;
    } else {
      y = (h - w * 3 / 4) / 2;
      h = w * 3 / 4;
    }
    scaleX_ = static_cast<double>(w) / width;
    scaleY_ = static_cast<double>(h) / height;
    offsetX_ = x;
    offsetY_ = y;
  }
  // The window pixel at the middle of picture pixel (px, py).
  int windowX(int px) const { return offsetX_ + static_cast<int>((px + 0.5) * scaleX_); }
  int windowY(int py) const { return offsetY_ + static_cast<int>((py + 0.5) * scaleY_); }

  // The picture's pixels from (px0, py) to (px1, py), one row, read in
  // one request.
  std::vector<Rgb> row(int px0, int px1, int py) {
    std::vector<Rgb> out;
    const int x0 = windowX(px0), x1 = windowX(px1), y = windowY(py);
    XImage* image = XGetImage(dpy_, win_, x0, y, static_cast<unsigned>(x1 - x0 + 1), 1, AllPlanes, ZPixmap);
    if (!image) {
      find(pid_, 100 * kMs);
      return out;
    }
    for (int px = px0; px <= px1; ++px) {
      const unsigned long p = XGetPixel(image, windowX(px) - x0, 0);
      out.push_back(
          {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)});
    }
    XDestroyImage(image);
    return out;
  }
  Rgb pixel(int px, int py) {
    std::vector<Rgb> r = row(px, px, py);
    return r.empty() ? Rgb{} : r[0];
  }

 private:
  Display* dpy_ = nullptr;
  ::Window win_ = 0;
  pid_t pid_ = -1;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  int width_ = 0, height_ = 0, offsetX_ = 0, offsetY_ = 0;
  double scaleX_ = 1, scaleY_ = 1;
};

// The delays of a series of events, and the events whose effect never showed.
struct Series {
  std::vector<double> ms;
  int lost = 0;

  double quantile(double q) const {  // nearest rank
    if (ms.empty()) return NAN;
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(s.size())));
    return s[std::clamp<std::size_t>(rank, 1, s.size()) - 1];
  }
  // One line for the report script: name, median, 95th percentile, count, lost.
  void print(const char* name) const {
    if (std::getenv("LATENCY_VERBOSE")) {
      for (double m : ms) std::fprintf(stderr, "%.1f ", m);
      std::fprintf(stderr, "\n");
    }
    std::printf("%s %.1f %.1f %zu %d\n", name, quantile(0.5), quantile(0.95), ms.size(), lost);
    std::fflush(stdout);
  }
};

// The wait before the next event: 150 to 400 ms, so that events fall at
// every phase of the 70 Hz frame.
inline std::int64_t NextGap(std::mt19937& random) {
  return std::uniform_int_distribution<std::int64_t>(150 * kMs, 400 * kMs)(random);
}

// The number of events asked for on the command line (the first argument).
inline int EventsFrom(int argc, char** argv, int fallback) {
  return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

}  // namespace latency
