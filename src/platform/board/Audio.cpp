/*
 * Mixes the sources into the sinks as two streams, each with its own count of rendered frames.
 * renderTo advances them to a moment and renderAhead pushes the live one on by a number of frames,
 * both through mix. mix and heard take no lock themselves and run under their caller's hold. The
 * mutex is recursive because change holds it while flush and renderTo lock it again.
 */
#include "platform/board/Audio.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::size_t kChunk = 1024;
}  // namespace

std::uint64_t Audio::FrameAt(Time t) {
  // t * 44100 would overflow only after about eleven thousand years.
  return t * kSampleRate / kPitHz;
}

Time Audio::TimeOfFrame(std::uint64_t frame) {
  // Rounds up, so that FrameAt(TimeOfFrame(n)) == n.
  return (frame * kPitHz + kSampleRate - 1) / kSampleRate;
}

void Audio::attach(AudioSink* sink) {
  Hold lock(mutex_);
  if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
  const AudioStream stream = sink->live() ? AudioStream::Live : AudioStream::Timeline;
  // The first sink of a stream starts it at the present moment; a later one joins at the position
  // already reached. The test must come before push_back, or heard would count the new sink.
  if (!heard(stream)) rendered_[StreamIndex(stream)] = FrameAt(clock_.now());
  sinks_.push_back(sink);
}

void Audio::addSource(SoundSource* source) {
  Hold lock(mutex_);
  // A source listed twice would be asked for the same samples twice and be heard doubled.
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Audio::removeSource(SoundSource* source) {
  Hold lock(mutex_);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Audio::detach(AudioSink* sink) {
  Hold lock(mutex_);
  sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

bool Audio::heard(AudioStream stream) const {
  const bool live = stream == AudioStream::Live;
  return std::any_of(sinks_.begin(), sinks_.end(), [live](const AudioSink* s) { return s->live() == live; });
}

void Audio::mix(AudioStream stream, std::size_t frames) {
  const bool live = stream == AudioStream::Live;
  std::uint64_t& rendered = rendered_[StreamIndex(stream)];
  source_.resize(kChunk);
  sum_.resize(kChunk);
  mix_.resize(kChunk);
  while (frames > 0) {
    // 2500 frames, for example, go out as chunks of 1024, 1024 and 452.
    const std::size_t n = std::min(kChunk, frames);
    std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(n), 0);
    for (SoundSource* source : sources_) {
      source->renderSamples(stream, source_.data(), n, rendered);
      for (std::size_t i = 0; i < n; ++i) sum_[i] += source_[i];
    }
    // The sum is kept in int and clamped only here: 30000 + 10000 gives 32767 instead of wrapping
    // to a negative sample.
    for (std::size_t i = 0; i < n; ++i) mix_[i] = static_cast<std::int16_t>(std::clamp(sum_[i], -32768, 32767));
    for (AudioSink* sink : sinks_)
      if (sink->live() == live) sink->write(mix_.data(), n);
    // Advances only after all sources have rendered the chunk, since each is given this as its
    // first frame.
    rendered += n;
    frames -= n;
  }
}

void Audio::renderTo(Time until) {
  Hold lock(mutex_);
  const std::uint64_t target = FrameAt(until);
  std::uint64_t& timeline = rendered_[StreamIndex(AudioStream::Timeline)];
  if (target > timeline) {
    if (heard(AudioStream::Timeline)) mix(AudioStream::Timeline, static_cast<std::size_t>(target - timeline));
    // Also moves the position on when no timeline sink listens, so that time is skipped and not
    // rendered later.
    timeline = target;
  }
  const std::uint64_t live = rendered_[StreamIndex(AudioStream::Live)];
  // The live stream may already be past target after renderAhead; the comparison then skips it and
  // keeps the unsigned difference from wrapping.
  if (target > live && heard(AudioStream::Live)) mix(AudioStream::Live, static_cast<std::size_t>(target - live));
}

void Audio::flush() { renderTo(clock_.now()); }

Audio::Hold Audio::change() {
  Hold lock(mutex_);
  flush();
  // Returning the lock passes the hold to the caller, so nothing is rendered on another thread
  // between the flush and the caller's change.
  return lock;
}

std::size_t Audio::renderAhead(std::size_t frames) {
  Hold lock(mutex_);
  if (!heard(AudioStream::Live)) return 0;
  mix(AudioStream::Live, frames);
  return frames;
}

std::uint64_t Audio::renderedFrames() const {
  Hold lock(mutex_);
  return rendered_[StreamIndex(AudioStream::Timeline)];
}

}  // namespace pc
