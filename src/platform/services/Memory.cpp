#include "platform/dos/Memory.h"

#include <unistd.h>

#include <cstdio>
#include <limits>

namespace pc {
namespace {

// Bytes of memory the host could hand out now: MemAvailable of
// /proc/meminfo, or the free pages when that cannot be read.
unsigned long long availableBytes() {
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
        found = true;
        break;
      }
    }
    std::fclose(f);
    if (found) return kb * 1024ull;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
  return 0;
}

template <typename T>
T clampTo(unsigned long long v) {
  constexpr unsigned long long top = std::numeric_limits<T>::max();
  return static_cast<T>(v > top ? top : v);
}

}  // namespace

unsigned coreleft() { return clampTo<unsigned>(availableBytes()); }

unsigned long farcoreleft() { return clampTo<unsigned long>(availableBytes()); }

}  // namespace pc
