#pragma once
// The other end of a pipe: a reader of a named pipe (FIFO) on a thread of
// its own, as a program that a pipe feeds would be. It is there from the
// constructor on, so that a writer's open does not wait; it takes all that
// is written and stops once the writer closes the pipe, or at a deadline,
// so that a test whose writer never comes fails rather than hangs.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace support {

class FifoReader {
 public:
  explicit FifoReader(const std::string& path, int seconds = 60)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
        thread_([this, seconds] { read(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)); }) {}
  ~FifoReader() {
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  bool opened() const { return fd_ >= 0; }
  // Waits for the writer's end (or the deadline) and gives what it wrote.
  const std::string& bytes() {
    if (thread_.joinable()) thread_.join();
    return bytes_;
  }

 private:
  void read(std::chrono::steady_clock::time_point deadline) {
    if (fd_ < 0) return;
    char buffer[1 << 16];
    // A pipe that never had a writer does not hang up: the reader waits
    // for one, then reads to its end.
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        bytes_.append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || (p.revents & POLLHUP)) {
        return;
      }
    }
  }

  int fd_;
  std::string bytes_;
  std::thread thread_;
};

}  // namespace support
