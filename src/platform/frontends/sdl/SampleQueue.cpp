/*
 * Passes samples from a producer to a consumer through a fixed ring, its state under one mutex.
 * Push moves the head past the oldest samples to make room. Pop drains only while playing_ holds,
 * which enough gathered samples set and a short pop clears.
 */
#include "platform/frontends/sdl/SampleQueue.h"

#include <algorithm>
#include <cstring>

namespace pc::sdl {

// A start threshold above the capacity could never be reached; a zero capacity would divide by
// zero in the modulo.
SampleQueue::SampleQueue(std::size_t startFrames, std::size_t maxFrames)
    : start_(std::min(startFrames, maxFrames)), max_(std::max<std::size_t>(maxFrames, 1)), ring_(max_) {}

void SampleQueue::push(const std::int16_t* samples, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (frames > max_) {  // only the newest part can fit
    dropped_ += frames - max_;
    samples += frames - max_;
    frames = max_;
  }
  std::size_t overflow = count_ + frames > max_ ? count_ + frames - max_ : 0;
  if (overflow) {
    head_ = (head_ + overflow) % max_;
    count_ -= overflow;
    dropped_ += overflow;
  }
  // With max_ 8, head_ 2, count_ 4 and 6 frames, two old samples went, tail is 6, and the copy
  // splits 2 and 4.
  std::size_t tail = (head_ + count_) % max_;
  std::size_t first = std::min(frames, max_ - tail);
  std::memcpy(&ring_[tail], samples, first * sizeof(std::int16_t));
  std::memcpy(&ring_[0], samples + first, (frames - first) * sizeof(std::int16_t));
  count_ += frames;
}

std::size_t SampleQueue::pop(std::int16_t* out, std::size_t frames) {
  std::size_t taken = 0;
  {
    std::lock_guard lock(mutex_);
    // Where start_ is 0, the last test keeps an empty queue from counting as starved at every pop.
    if (!playing_ && count_ >= start_ && count_ > 0) playing_ = true;
    if (playing_) {
      taken = std::min(frames, count_);
      std::size_t first = std::min(taken, max_ - head_);
      std::memcpy(out, &ring_[head_], first * sizeof(std::int16_t));
      std::memcpy(out + first, &ring_[0], (taken - first) * sizeof(std::int16_t));
      head_ = (head_ + taken) % max_;
      count_ -= taken;
      if (taken < frames) {
        playing_ = false;
        ++starved_;
      }
    }
  }
  std::fill(out + taken, out + frames, std::int16_t{0});
  return taken;
}

std::size_t SampleQueue::size() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::uint64_t SampleQueue::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

std::uint64_t SampleQueue::starved() const {
  std::lock_guard lock(mutex_);
  return starved_;
}

}  // namespace pc::sdl
