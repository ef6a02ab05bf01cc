/*
 * Carries samples between two threads through a fixed ring, where head_ marks the oldest sample
 * and count_ how many are held from there. push makes room by discarding from the head, so it does
 * not wait for space; pop hands out silence until enough has gathered, then copies samples out and
 * thins a lasting backlog. Both work under mutex_, as do the readers of the counters.
 */
#include "platform/host/pacing/SampleQueue.h"

#include <algorithm>
#include <cstring>

namespace pc {

// At least one slot keeps the modulo by max_ defined, and capping start_ at maxFrames keeps the
// starting level reachable.
SampleQueue::SampleQueue(std::size_t startFrames, std::size_t maxFrames, std::size_t keepFrames, std::size_t jumpFrames)
    : start_(std::min(startFrames, maxFrames)),
      max_(std::max<std::size_t>(maxFrames, 1)),
      keep_(keepFrames),
      jump_(jumpFrames),
      ring_(max_) {}

void SampleQueue::push(const std::int16_t* samples, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (frames > max_) {  // only the newest part can fit
    dropped_ += frames - max_;
    samples += frames - max_;
    frames = max_;
  }
  // With max_ 8, 6 held and 4 arriving, the 2 oldest go, so the copy below fits, in two parts when
  // it passes the ring's end.
  std::size_t overflow = count_ + frames > max_ ? count_ + frames - max_ : 0;
  if (overflow) {
    head_ = (head_ + overflow) % max_;
    count_ -= overflow;
    dropped_ += overflow;
  }
  std::size_t tail = (head_ + count_) % max_;
  std::size_t first = std::min(frames, max_ - tail);
  std::memcpy(&ring_[tail], samples, first * sizeof(std::int16_t));
  std::memcpy(&ring_[0], samples + first, (frames - first) * sizeof(std::int16_t));
  count_ += frames;
}

std::int16_t SampleQueue::take() {
  const std::int16_t s = ring_[head_];
  head_ = head_ + 1 == max_ ? 0 : head_ + 1;
  --count_;
  return s;
}

std::size_t SampleQueue::pop(std::int16_t* out, std::size_t frames) {
  std::size_t taken = 0;
  {
    std::lock_guard lock(mutex_);
    if (!playing_ && count_ >= start_ && count_ > 0) {
      playing_ = true;
      least_ = std::numeric_limits<std::size_t>::max();
      pops_ = 0;
      excess_ = 0;
    }
    if (playing_) {
      // What stayed in the queue through a whole stretch beyond what it
      // must keep is only delay: skip that much over the next pops.
      least_ = std::min(least_, count_);
      if (++pops_ == kWatchPops) {
        // With keep_ 100 and a least of 130, 30 become excess. The larger value is kept, not the
        // sum, because samples not yet skipped are counted in least_ again.
        if (least_ > keep_) excess_ = std::max(excess_, least_ - keep_);
        least_ = std::numeric_limits<std::size_t>::max();
        pops_ = 0;
        if (excess_ > jump_) {
          // Taking out the delay never leaves this pop short.
          const std::size_t gone = std::min(excess_, count_ > frames ? count_ - frames : 0);
          head_ = (head_ + gone) % max_;
          count_ -= gone;
          dropped_ += gone;
          excess_ = 0;
        }
      }
      if (excess_ == 0) {
        taken = std::min(frames, count_);
        std::size_t first = std::min(taken, max_ - head_);
        std::memcpy(out, &ring_[head_], first * sizeof(std::int16_t));
        std::memcpy(out + first, &ring_[0], (taken - first) * sizeof(std::int16_t));
        head_ = (head_ + taken) % max_;
        count_ -= taken;
      } else {
        for (std::size_t i = 0; taken < frames && count_ > 0; ++i) {
          // Skips only while more is held than this pop still needs, so the output stays full.
          if (excess_ > 0 && i % kSkipEvery == kSkipEvery - 1 && count_ > frames - taken) {
            take();  // skipped
            --excess_;
            ++dropped_;
          }
          out[taken++] = take();
        }
      }
      // A pop that takes nothing leaves sounding_ as it was, since it has no last sample to judge
      // by.
      if (taken > 0) sounding_ = out[taken - 1] != 0;
      if (taken < frames) {
        playing_ = false;
        // Running dry in silence (the program has stopped its sound, or is
        // ending) is not heard.
        if (sounding_) ++underruns_;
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

std::uint64_t SampleQueue::underruns() const {
  std::lock_guard lock(mutex_);
  return underruns_;
}

}  // namespace pc
