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
  if (!sink || std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
  if (sinks_.empty()) rendered_ = FrameAt(clock_.now());
  sinks_.push_back(sink);
}

void Audio::addSource(SoundSource* source) {
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void Audio::removeSource(SoundSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void Audio::detach(AudioSink* sink) { sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end()); }

void Audio::renderTo(Time until) {
  std::uint64_t target = FrameAt(until);
  if (target <= rendered_) return;
  if (sinks_.empty()) {
    rendered_ = target;
    return;
  }
  source_.resize(kChunk);
  sum_.resize(kChunk);
  mix_.resize(kChunk);
  while (rendered_ < target) {
    std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, target - rendered_));
    std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(frames), 0);
    for (SoundSource* source : sources_) {
      source->renderSamples(source_.data(), frames, rendered_);
      for (std::size_t i = 0; i < frames; ++i) sum_[i] += source_[i];
    }
    for (std::size_t i = 0; i < frames; ++i) mix_[i] = static_cast<std::int16_t>(std::clamp(sum_[i], -32768, 32767));
    for (AudioSink* sink : sinks_) sink->write(mix_.data(), frames);
    rendered_ += frames;
  }
}

void Audio::flush() { renderTo(clock_.now()); }

}  // namespace pc
