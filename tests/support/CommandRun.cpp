/*
 * Runs a shell command through a pipe, gathering its output before its exit status.
 */
#include "support/CommandRun.h"

#include <sys/wait.h>

#include <cstdio>

namespace support {

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
  const int raw = pclose(p);
  // A shell killed by a signal has no exit code to report.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

}  // namespace support
