// Transmitter to picture in the window: TEST (txtest, --ppm=audio) hears a
// trainer signal on the line input, SDL's disk audio driver reading it from
// a FIFO that this measurer writes in real time (mono float at 44.1 kHz,
// inverted 400 us pulses, a frame every 22.5 ms; SDL_DISKAUDIODELAY=0, so
// the capture thread waits for the FIFO alone). Channel 1's interval
// switches between two values at random frames; each switch is timed from
// the write of the changed frame's first sample until the window, polled
// every millisecond, shows channel 1's dot in its new place. The sound
// output goes into a second FIFO, drained at the rate a device would.
//
//   latency_line_in [EVENTS]   prints: line-in MEDIAN_MS P95_MS COUNT LOST
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "Probe.h"
#include "support/FlyFolder.h"
#include "support/Xvfb.h"

using namespace latency;

namespace {

constexpr double kRate = 44100;
constexpr double kFrameS = 0.0225, kPulseS = 400e-6;
constexpr int kOutputBytesPerS = 44100 * 2;  // the frontend's sound: mono, 16 bits
// Channel 1's two intervals; the other channels stay centred.
constexpr int kShortUs = 1100, kLongUs = 1900, kCentreUs = 1500;

// The dot's column and row on TEST's 640 x 480 screen for an interval on
// channel 1 (channel 2 centred): the interval in PIT counts, which fall two
// a clock, less TEST's offset, a pixel per 16 counts.
int DotX(int us) { return 400 - static_cast<int>(us * 2.386364 - 3600) / 16; }
int DotY() { return 150 + static_cast<int>(kCentreUs * 2.386364 - 3600) / 16; }

// The trainer signal, written as the clock passes: each frame takes
// channel 1's interval when its first sample is made.
class LineIn {
 public:
  explicit LineIn(std::string path) : path_(std::move(path)) {}
  ~LineIn() {
    if (fd_ >= 0) ::close(fd_);
  }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool open() const { return fd_ >= 0; }
  // The interval the next frames take, from the next one made on.
  void set(int us) {
    next_ = us;
    changedAt_ = -1;
    changeSample_ = -1;
  }
  // When the first sample of the first frame with the new interval was
  // written, or -1 while it is not.
  std::int64_t changedAt() const { return changedAt_; }

  // Writes the samples due by now.
  void pump() {
    const std::int64_t now = Now();
    if (fd_ < 0) {
      // Opens once the capture device has opened its end.
      fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd_ < 0) return;
      ::fcntl(fd_, F_SETPIPE_SZ, 4096);  // no more waiting in the pipe than a device's buffer would hold
      start_ = now;
    }
    const auto due = static_cast<std::int64_t>(static_cast<double>(now - start_) * 1e-9 * kRate);
    while (written_ < due) {
      const std::int64_t n = std::min<std::int64_t>(due - written_, 1024);
      for (std::int64_t i = 0; i < n; ++i) chunk_[static_cast<std::size_t>(i)] = level(written_ + i);
      const auto bytes = static_cast<std::size_t>(n) * sizeof(float);
      // A full pipe (the program not reading) loses the samples, as a
      // line input goes on all the same.
      const ssize_t w = ::write(fd_, chunk_.data(), bytes);
      if (w < 0 && errno != EAGAIN) return;
      if (changeSample_ >= written_ && changeSample_ < written_ + n && changedAt_ < 0) changedAt_ = Now();
      written_ += n;
    }
  }

 private:
  // Sample n: 0.1 off a pulse, -0.3 inside one, box-filtered between.
  float level(std::int64_t n) {
    const double t0 = static_cast<double>(n) / kRate, t1 = static_cast<double>(n + 1) / kRate;
    // Only the latest frame begun by the sample's end can reach it: a
    // frame's pulses are over long before the next frame's.
    const auto k = static_cast<std::int64_t>(t1 / kFrameS);
    const double start = static_cast<double>(k) * kFrameS;
    if (k > frame_) {
      frame_ = k;
      if (ch1_ != next_) changeSample_ = n;
      ch1_ = next_;
    }
    double inside = 0, edge = start;
    for (int pulse = 0; pulse < 9; ++pulse) {
      inside += std::max(0.0, std::min(t1, edge + kPulseS) - std::max(t0, edge));
      edge += 1e-6 * (pulse == 0 ? ch1_ : kCentreUs);
    }
    return static_cast<float>(0.1 - 0.4 * inside * kRate);
  }

  std::string path_;
  int fd_ = -1;
  std::int64_t start_ = 0, written_ = 0, frame_ = -1;
  int ch1_ = kShortUs, next_ = kShortUs;
  std::int64_t changeSample_ = -1, changedAt_ = -1;
  std::array<float, 1024> chunk_{};
};

// The sound the program plays, taken at a device's pace.
class Drain {
 public:
  explicit Drain(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
    if (fd_ >= 0) ::fcntl(fd_, F_SETPIPE_SZ, 4096);
  }
  ~Drain() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open() const { return fd_ >= 0; }
  void pump() {
    char buffer[4096];
    if (start_ < 0) {
      if (::read(fd_, buffer, 1) == 1) start_ = Now();
      return;
    }
    const auto due = static_cast<std::int64_t>(static_cast<double>(Now() - start_) * 1e-9 * kOutputBytesPerS);
    while (taken_ < due) {
      const ssize_t r = ::read(fd_, buffer, static_cast<std::size_t>(std::min<std::int64_t>(due - taken_, 4096)));
      if (r <= 0) break;
      taken_ += r;
    }
  }

 private:
  int fd_;
  std::int64_t start_ = -1, taken_ = 0;
};

bool Yellow(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b < 150; }

// True when channel 1's dot is within a few pixels of its place for us.
bool DotAt(WindowProbe& w, int us) {
  const int x = DotX(us);
  for (const Rgb& p : w.row(x - 4, x + 4, DotY()))
    if (Yellow(p)) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int events = EventsFrom(argc, argv, 200);
  support::Xvfb x;
  if (!x.start()) {
    std::fprintf(stderr, "latency_line_in: Xvfb did not start\n");
    return 1;
  }
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  const std::string in = fly.path("line-in.fifo"), out = fly.path("audio-out.fifo");
  if (::mkfifo(in.c_str(), 0600) != 0 || ::mkfifo(out.c_str(), 0600) != 0) return 1;
  Drain drain(out);
  LineIn line(in);
  if (!drain.open()) return 1;

  Program txtest;
  const std::vector<std::string> env = {"DISPLAY=" + x.display(),   "XAUTHORITY=/dev/null",
                                        "SDL_AUDIODRIVER=disk",     "SDL_DISKAUDIOFILEIN=" + in,
                                        "SDL_DISKAUDIOFILE=" + out, "SDL_DISKAUDIODELAY=0"};
  if (!txtest.start(fly.dir(), env, {fly.path("txtest"), "--ppm=audio"})) return 1;
  auto pump = [&] {
    line.pump();
    drain.pump();
  };
  // Waits, feeding both FIFOs, until ready() or the time is up.
  auto waitFor = [&](auto ready, std::int64_t until) {
    while (Now() < until) {
      pump();
      if (ready()) return true;
      SleepUntil(Now() + kPollNs);
    }
    return false;
  };
  WindowProbe window;
  if (!window.connect(x.display())) return 1;
  if (!waitFor([&] { return window.find(txtest.pid(), 0); }, Now() + 20'000 * kMs)) {
    std::fprintf(stderr, "latency_line_in: no TEST window\n");
    return 1;
  }
  window.picture(640, 480);
  if (!waitFor([&] { return line.open() && DotAt(window, kShortUs); }, Now() + 20'000 * kMs)) {
    std::fprintf(stderr, "latency_line_in: channel 1's dot never showed (line input %s)\n",
                 line.open() ? "open" : "never opened");
    txtest.stop(pump);
    return 1;
  }

  std::mt19937 random(std::random_device{}());
  Series series;
  int us = kShortUs;
  std::int64_t next = Now() + 300 * kMs;
  while (static_cast<int>(series.ms.size()) + series.lost < events && txtest.running()) {
    waitFor([] { return false; }, next);
    us = us == kShortUs ? kLongUs : kShortUs;
    line.set(us);
    waitFor([&] { return line.changedAt() >= 0; }, Now() + 100 * kMs);
    const std::int64_t sent = line.changedAt();
    if (sent < 0) break;  // the line input stopped
    if (waitFor([&] { return DotAt(window, us); }, sent + kLostAfterNs))
      series.ms.push_back(static_cast<double>(Now() - sent) / kMs);
    else
      ++series.lost;
    next = sent + NextGap(random);
  }
  line.close();  // the capture thread sees the end of its file
  txtest.stop(pump);
  series.print("line-in");
  return 0;
}
