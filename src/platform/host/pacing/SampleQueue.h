#pragma once
// The bounded queue between the machine's mixer and the audio device. The
// mixer pushes what it rendered (on the program's thread, or on the
// device's when the program is behind it); the audio callback pops what the
// device needs. The one lock is held for a copy only.
//
// The queue keeps the latency low and bounded:
// - until `startFrames` have gathered (at the start, or after running dry)
//   the device gets silence, so a slow start does not crackle; each time it
//   runs dry counts as an underrun;
// - when it holds more than `maxFrames` (the device stalled, or the program
//   produced a burst), the oldest samples are dropped;
// - the device's clock and the host's never run quite alike, and a queue
//   that fills faster than it drains would lag more and more. So the least
//   the queue held at a pop over each stretch of pops is watched: what lay
//   in it all that time above `keepFrames` only delays the sound, and is
//   taken out over the next pops, one sample in 32 at most, too little to
//   be heard as a change of pitch; more than `jumpFrames` of it (after the
//   device stalled, or a burst) goes at once. What is taken out never
//   leaves a pop short.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

namespace pc {

class SampleQueue {
 public:
  // The stretch over which the least is taken: short, so that a device
  // that takes less than its rate is followed within a tenth of a second.
  static constexpr std::size_t kWatchPops = 8;
  static constexpr std::size_t kSkipEvery = 32;  // at most one sample in this many is skipped

  SampleQueue(std::size_t startFrames, std::size_t maxFrames,
              std::size_t keepFrames = std::numeric_limits<std::size_t>::max(),
              std::size_t jumpFrames = std::numeric_limits<std::size_t>::max());

  void push(const std::int16_t* samples, std::size_t frames);
  // Fills `out` with `frames` samples, silence where the queue runs short.
  // Returns how many came from the queue.
  std::size_t pop(std::int16_t* out, std::size_t frames);

  std::size_t size() const;
  std::uint64_t dropped() const;  // samples dropped at the top, or skipped to keep the latency
  // Times the device found the queue dry while it played sound (not silence).
  std::uint64_t underruns() const;

 private:
  std::int16_t take();  // the oldest sample; the lock is held and the queue not empty

  const std::size_t start_;
  const std::size_t max_;
  const std::size_t keep_;
  const std::size_t jump_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> ring_;  // capacity max_
  std::size_t head_ = 0;            // next to pop
  std::size_t count_ = 0;
  bool playing_ = false;
  std::uint64_t dropped_ = 0;
  std::uint64_t underruns_ = 0;
  bool sounding_ = false;  // the last sample handed out was not silence
  // The latency watch: the least held at a pop in this stretch, the pops
  // so far, and the samples still to skip.
  std::size_t least_ = std::numeric_limits<std::size_t>::max();
  std::size_t pops_ = 0;
  std::size_t excess_ = 0;
};

}  // namespace pc
