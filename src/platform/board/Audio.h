#pragma once
// The sound output of the virtual PC: the mixer. The chips that sound (the
// OPL2, the PC speaker) register with it as sources; it pulls their samples
// up to a moment, sums them to one mono stream of 16-bit samples at
// 44100 Hz and hands that to every attached sink. Samples are placed by
// virtual time: sample n belongs to the moment n * kPitHz / kSampleRate. A
// chip about to change its sound (a register write, a speaker change) first
// has the mixer render up to its own moment, so each sound starts where it
// was made. Nothing here runs on an audio thread: a real-time frontend
// attaches a sink that fills the queue its audio callback drains.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/board/Clock.h"

namespace pc {

class Board;

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const std::int16_t* mono, std::size_t frames) = 0;
};

// A chip's sound, as the mixer pulls it.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Writes the source's samples `firstFrame` .. firstFrame + frames - 1
  // (sample n is the moment n * kPitHz / 44100). The mixer asks for each
  // sample once, in order.
  virtual void renderSamples(std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) = 0;
};

class Audio {
 public:
  static constexpr std::uint32_t kSampleRate = 44100;

  explicit Audio(const Clock& clock) : clock_(clock) {}
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // A source is mixed in from the moment it is added until it is removed;
  // the source keeps itself registered for as long as it lives.
  void addSource(SoundSource* source);
  void removeSource(SoundSource* source);

  // A sink hears everything from the moment it is attached. The caller
  // keeps it alive until it is detached (or the machine goes).
  void attach(AudioSink* sink);
  void detach(AudioSink* sink);
  bool hasSinks() const { return !sinks_.empty(); }

  // Renders the mixed output up to virtual time `until` into every sink.
  // Without a sink nothing is rendered; time only moves the start on.
  void renderTo(Time until);
  // Renders up to the present moment.
  void flush();

  // The first sample not yet rendered.
  std::uint64_t renderedFrames() const { return rendered_; }
  // Sample index of the moment `t` (truncating) and back.
  static std::uint64_t FrameAt(Time t);
  static Time TimeOfFrame(std::uint64_t frame);

 private:
  const Clock& clock_;
  std::vector<SoundSource*> sources_;
  std::vector<AudioSink*> sinks_;
  std::uint64_t rendered_ = 0;
  std::vector<std::int16_t> source_;
  std::vector<int> sum_;
  std::vector<std::int16_t> mix_;
};

}  // namespace pc
