#pragma once
// The bounded queue between the machine's mixer and the audio device. The
// program's thread pushes what the mixer rendered; the audio callback pops
// what the device needs. The one lock is held for a copy only. The queue
// keeps the latency bounded: when it holds more than `maxFrames` (the
// device stalled, or the program produced a burst), the oldest samples are
// dropped; until `startFrames` have gathered (at the start, or after running
// dry) the device gets silence, so a slow start does not crackle.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pc::sdl {

class SampleQueue {
 public:
  SampleQueue(std::size_t startFrames, std::size_t maxFrames);

  void push(const std::int16_t* samples, std::size_t frames);
  // Fills `out` with `frames` samples, silence where the queue runs short.
  // Returns how many came from the queue.
  std::size_t pop(std::int16_t* out, std::size_t frames);

  std::size_t size() const;
  std::uint64_t dropped() const;
  std::uint64_t starved() const;

 private:
  const std::size_t start_;
  const std::size_t max_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> ring_;  // capacity max_ + 1
  std::size_t head_ = 0;            // next to pop
  std::size_t count_ = 0;
  bool playing_ = false;
  std::uint64_t dropped_ = 0;
  std::uint64_t starved_ = 0;
};

}  // namespace pc::sdl
