// The simulator as skyrig is, with a watcher on the virtual clock: once a
// virtual second it checks that the flight state, its rates and the stick
// inputs are finite numbers, and samples the memory the program holds
// (the heap in use, and the resident size). When the flight ends it says
// how many frames flew and how the memory went, and ends with status 4
// when the state went non-finite or the heap grew after the first minute.
//
// SKYRIG_SOAK_MEMORY=FILE writes the samples there, one a virtual minute:
// "minute heap_bytes rss_bytes frames".
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flight/FlightState.h"
#include "platform/dos/DosMain.h"
#include "platform/machine/Machine.h"
#include "shell/FrameLoop.h"
#include "shell/StartSettings.h"
#include "shell/Startup.h"

#if defined(__SANITIZE_ADDRESS__)
#define SKYRIG_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYRIG_SOAK_ASAN 1
#endif
#endif
#ifdef SKYRIG_SOAK_ASAN
// The sanitizer runtime's count of the bytes its allocator has handed out
// and not yet taken back (not every compiler ships its header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The heap in use: ASan's allocator when it is there, else malloc's.
std::uint64_t HeapBytes() {
#ifdef SKYRIG_SOAK_ASAN
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

std::uint64_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

struct Sample {
  long second;
  std::uint64_t heap;
  std::uint64_t rss;
  std::int32_t frames;
};

struct Watch {
  long second = 0;
  // Once a minute, the first minute's largest heap and the largest after
  // it. The samples' room is taken at the start, so the watcher's own
  // memory does not grow with the flight (4096 minutes, 68 hours).
  std::vector<Sample> samples;
  std::uint64_t firstMinuteHeap = 0;
  std::uint64_t laterHeap = 0;
  long firstNonFinite = -1;  // the second it was seen, or -1
  std::string what;
};

Watch watch;

bool Finite(const FlightVars& v) {
  for (std::size_t i = 0; i < FlightVars::kCount; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

void Check() {
  ++watch.second;
  const FlightState& f = flightState;
  if (watch.firstNonFinite < 0) {
    const double inputs[] = {f.aileronInput, f.elevatorInput, f.rudderInput, f.throttleInput};
    bool inputsFinite = true;
    for (double v : inputs) inputsFinite = inputsFinite && std::isfinite(v);
    if (!Finite(f.state) || !Finite(f.rates) || !inputsFinite) {
      watch.firstNonFinite = watch.second;
      watch.what = !Finite(f.state) ? "the state" : !Finite(f.rates) ? "the rates" : "the stick inputs";
      std::fprintf(stderr, "soak: at %ld s %s are not finite\n", watch.second, watch.what.c_str());
    }
  }
  const std::uint64_t heap = HeapBytes();
  if (watch.second <= 60)
    watch.firstMinuteHeap = std::max(watch.firstMinuteHeap, heap);
  else
    watch.laterHeap = std::max(watch.laterHeap, heap);
  if (watch.second % 60 == 0 && watch.samples.size() < watch.samples.capacity())
    watch.samples.push_back({watch.second, heap, ResidentBytes(), frameLoop.frames});
  pc::Machine& m = pc::Machine::get();
  m.clock.schedule(m.clock.now() + pc::kPitHz, Check);
}

int Report() {
  const char* memoryFile = std::getenv("SKYRIG_SOAK_MEMORY");
  if (memoryFile) {
    if (std::FILE* f = std::fopen(memoryFile, "w")) {
      std::fprintf(f, "minute heap_bytes rss_bytes frames\n");
      for (const Sample& s : watch.samples)
        std::fprintf(f, "%ld %llu %llu %d\n", s.second / 60, static_cast<unsigned long long>(s.heap),
                     static_cast<unsigned long long>(s.rss), s.frames);
      std::fclose(f);
    }
  }
  // The heap after the first minute may move by what one flight holds at
  // different moments (a restart, a message), never grow with time.
  const std::uint64_t baseline = watch.firstMinuteHeap, later = watch.laterHeap;
  const std::uint64_t slack = 64 * 1024;
  const bool grew = watch.second > 60 && later > baseline + slack;
  std::fprintf(stderr,
               "soak: %d frames in %ld virtual s; heap %llu bytes in the first minute, at most %llu after; "
               "resident %llu bytes at the end; state %s\n",
               frameLoop.frames, watch.second, static_cast<unsigned long long>(baseline),
               static_cast<unsigned long long>(later), static_cast<unsigned long long>(ResidentBytes()),
               watch.firstNonFinite < 0 ? "finite throughout" : "NOT FINITE");
  if (grew) std::fprintf(stderr, "soak: the heap grew after the first minute\n");
  return (grew || watch.firstNonFinite >= 0) ? 4 : 0;
}

}  // namespace

const char* const kDosProgramOptions = "-? shows the simulator's own options.";
const char* const* const kDosStartVariables = kSimulatorStartVariables;
const char* const* const kDosStartFiles = kSimulatorStartFiles;

int DosMain(int argc, char** argv) {
  watch.samples.reserve(4096);
  pc::Machine& m = pc::Machine::get();
  m.clock.schedule(m.clock.now() + pc::kPitHz, Check);
  const int status = SimulatorMain(argc, argv);
  const int verdict = Report();
  return status != 0 ? status : verdict;
}
