// A full disk for a test: in a child process (a death test's), files may
// grow to so many bytes only, and a write past that fails with EFBIG
// ("File too large") instead of ending the process, as a write to a full
// disk fails with ENOSPC.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

namespace support {

inline void LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(9);
}

}  // namespace support
