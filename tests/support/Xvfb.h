// A virtual X server for the tests that open the real window: on a display
// number it picks itself (-displayfd), so that test runs side by side never
// share one; it lives as long as the object. What the server says goes to a
// log of its own (log()), for the message of a check that failed. OnPath
// tells whether a tool the test needs (Xvfb, import, xdotool) is installed.
#pragma once

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace support {

class Xvfb {
 public:
  Xvfb() = default;
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  bool start() {
    char logName[] = "/tmp/skyrig-xvfb-XXXXXX";
    const int logFd = ::mkstemp(logName);
    if (logFd >= 0) log_ = logName;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server goes with the test: one left behind by a test that was
      // killed would keep its display, and a later server's clients could
      // reach it in place of their own.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      std::freopen("/dev/null", "w", stdout);
      if (logFd >= 0)
        ::dup2(logFd, STDERR_FILENO);
      else
        std::freopen("/dev/null", "w", stderr);
      std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      ::_exit(127);
    }
    ::close(fds[1]);
    if (logFd >= 0) ::close(logFd);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      stop();
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  ~Xvfb() {
    stop();
    if (!log_.empty()) std::remove(log_.c_str());
  }
  const std::string& display() const { return display_; }
  // The display and all the server has said so far.
  std::string log() const {
    std::string text = "\n--- Xvfb on display " + (display_.empty() ? std::string("none") : display_) + " said:\n";
    if (std::FILE* f = log_.empty() ? nullptr : std::fopen(log_.c_str(), "rb")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text + "---";
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string log_;
};

inline bool OnPath(const char* tool) {
  std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace support
