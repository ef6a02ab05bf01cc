// A real program run as a process of its own, so that a test can send it
// signals: started through the shell (which it replaces, "exec"), in a
// folder, with its output in files, SIGINT and SIGTERM at their defaults
// as in a terminal (a shell's background job would ignore SIGINT).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace support {

class Spawned {
 public:
  Spawned() = default;
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Runs `command` in `folder`, standard output and error into the files
  // `out` and `err` (relative to the folder). False when it cannot start.
  bool start(const std::string& folder, const std::string& command, const std::string& out, const std::string& err) {
    const std::string line = "exec " + command + " >'" + out + "' 2>'" + err + "' </dev/null";
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      for (int s : {SIGINT, SIGTERM}) std::signal(s, SIG_DFL);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return true;
  }

  bool signal(int which) const { return pid_ > 0 && ::kill(pid_, which) == 0; }

  // Waits up to `seconds` for the end: the exit status, -1 for a death by
  // a signal, -2 when it did not end in time (it is killed then).
  int wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -2;
  }

  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

}  // namespace support
