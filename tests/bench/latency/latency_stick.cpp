// Gamepad axis to picture in the window: skyrig flies with joystick
// control (the soak's setup and calibration) and a virtual gamepad that
// virtual_stick, loaded into it, attaches and moves as this measurer
// writes into its FIFO. The left stick's X axis is the aileron; the stick
// display (key h, from the input script) shows the aileron's mark in its
// lower gauge, moved from one end to the other by each event. Each write
// is timed until the window, polled every millisecond, shows the mark at
// its new end.
//
//   latency_stick [EVENTS]     prints: stick MEDIAN_MS P95_MS COUNT LOST
#include <sys/stat.h>

#include <cstdint>
#include <fstream>

#include "Probe.h"
#include "support/FlyFolder.h"
#include "support/Xvfb.h"

using namespace latency;

namespace {

// The aileron gauge's inside: columns 10 to 40 of row 50, its mark in
// palette entry 31 (orange red) on black.
constexpr int kGaugeLeft = 10, kGaugeRight = 40, kGaugeRow = 50, kGaugeMiddle = 25;
constexpr std::int32_t kAxisLeftX = 0;  // SDL_CONTROLLER_AXIS_LEFTX
constexpr std::int32_t kDeflection = 29000;

// The mark's column, or -1 when the gauge shows none.
int Mark(WindowProbe& w) {
  const std::vector<Rgb> row = w.row(kGaugeLeft, kGaugeRight, kGaugeRow);
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i].r > 180 && row[i].g < 140 && row[i].b < 100) return kGaugeLeft + static_cast<int>(i);
  return -1;
}

// -1 left of the middle, 1 right of it, 0 in the middle or no mark.
int Side(WindowProbe& w) {
  const int x = Mark(w);
  if (x < 0 || std::abs(x - kGaugeMiddle) < 5) return 0;
  return x < kGaugeMiddle ? -1 : 1;
}

bool Move(int fd, std::int32_t value) {
  const std::int32_t move[2] = {kAxisLeftX, value};
  return ::write(fd, move, sizeof move) == static_cast<ssize_t>(sizeof move);
}

}  // namespace

int main(int argc, char** argv) {
  const int events = EventsFrom(argc, argv, 200);
  support::Xvfb x;
  if (!x.start()) {
    std::fprintf(stderr, "latency_stick: Xvfb did not start\n");
    return 1;
  }
  support::FlyFolder fly(SKYRIG_FLY_DIR);
  // skyrig.cfg for joystick control and joycal.cfg, as the soak flies.
  const std::string setup = "cd '" + fly.dir() + "' && '" SOAK_SCRIPT "' joystick 2 1 >/dev/null";
  if (std::system(setup.c_str()) != 0) return 1;
  std::ofstream(fly.path("input.txt")) << "at 300 key h\n";
  const std::string fifo = fly.path("stick.fifo");
  if (::mkfifo(fifo.c_str(), 0600) != 0) return 1;

  Program skyrig;
  const std::vector<std::string> env = {"DISPLAY=" + x.display(), "XAUTHORITY=/dev/null", "SDL_AUDIODRIVER=dummy",
                                        "LD_PRELOAD=" VIRTUAL_STICK, "VIRTUAL_STICK_FIFO=" + fifo};
  if (!skyrig.start(fly.dir(), env, {fly.path("skyrig"), "-q", "--input=input.txt"})) return 1;
  WindowProbe window;
  if (!window.connect(x.display()) || !window.find(skyrig.pid(), 20'000 * kMs)) {
    std::fprintf(stderr, "latency_stick: no skyrig window\n");
    return 1;
  }
  window.picture(320, 200);
  // The write end opens once the stick has opened the read end.
  int fd = -1;
  for (std::int64_t end = Now() + 20'000 * kMs; fd < 0 && Now() < end; SleepUntil(Now() + 10 * kMs))
    fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd < 0) {
    std::fprintf(stderr, "latency_stick: the virtual stick never opened its FIFO\n");
    return 1;
  }
  // Flying once the mark follows the stick to one side; which side a
  // positive value takes is the calibration's.
  int plusSide = 0;
  for (std::int64_t end = Now() + 20'000 * kMs; plusSide == 0 && Now() < end; SleepUntil(Now() + 100 * kMs)) {
    Move(fd, kDeflection);
    plusSide = Side(window);
  }
  if (plusSide == 0) {
    std::fprintf(stderr, "latency_stick: the stick display's mark never moved\n");
    return 1;
  }
  std::mt19937 random(std::random_device{}());
  Series series;
  std::int32_t value = kDeflection;
  std::int64_t next = Now() + 300 * kMs;
  while (static_cast<int>(series.ms.size()) + series.lost < events && skyrig.running()) {
    SleepUntil(next);
    value = -value;
    const int want = value > 0 ? plusSide : -plusSide;
    Move(fd, value);
    const std::int64_t sent = Now();
    while (Side(window) != want && Now() - sent < kLostAfterNs) SleepUntil(Now() + kPollNs);
    const std::int64_t seen = Now();
    if (seen - sent < kLostAfterNs)
      series.ms.push_back(static_cast<double>(seen - sent) / kMs);
    else
      ++series.lost;
    next = sent + NextGap(random);
  }
  ::close(fd);
  skyrig.stop();
  // What the program took the virtual stick for, a gamepad or a joystick.
  std::ifstream err(fly.path("err.txt"));
  for (std::string line; std::getline(err, line);)
    if (line.rfind("virtual_stick:", 0) == 0) std::fprintf(stderr, "%s\n", line.c_str());
  series.print("stick");
  return 0;
}
