// Runs a shell command line and keeps what it wrote on standard output and
// how it ended: the end-to-end tests' way of running the real programs.
#pragma once

#include <string>

namespace support {

struct CommandRun {
  std::string out;  // standard output
  int status = -1;  // exit status; -1 when it did not exit normally
};

CommandRun RunCommand(const std::string& command);

}  // namespace support
