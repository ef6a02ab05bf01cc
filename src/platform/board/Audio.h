#pragma once
// The sound output of the virtual PC: the mixer. The chips that sound (the
// OPL2, the PC speaker) register with it as sources; it pulls their samples
// up to a moment, sums them to one mono stream of 16-bit samples at
// 44100 Hz and hands that to every attached sink. Samples are placed by
// virtual time: sample n belongs to the moment n * kPitHz / kSampleRate. A
// chip about to change its sound (a register write, a speaker change) first
// has the mixer render up to its own moment, so each sound starts where it
// was made.
//
// A real-time frontend attaches its sound device as a live sink, which
// hears a stream of its own. When the device's thread finds the program
// behind it (the program waits for a retrace with the clock standing
// still, or the host kept it from running) it has the mixer render that
// stream on from the chips as they stand (renderAhead): the chips sound
// on, as real ones do whatever the processor is doing, and a register
// write is heard with the device's next buffer. The other sinks (a WAV
// file, a video) hear the timeline stream, where every change sounds at
// its moment whatever the host did, so a recording replays byte for byte.
// Each stream is rendered only while a sink hears it; a chip that keeps
// state for its sound keeps it once for each (SoundSource). A chip changes
// its sound under the mixer's hold (change()), never while the device's
// thread renders.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/board/Clock.h"

namespace pc {

class Board;

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void write(const std::int16_t* mono, std::size_t frames) = 0;
  // A sound device: it hears the live stream.
  virtual bool live() const { return false; }
};

enum class AudioStream { Timeline, Live };
inline constexpr int kAudioStreams = 2;
constexpr int StreamIndex(AudioStream stream) { return static_cast<int>(stream); }

// A chip's sound, as the mixer pulls it.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Writes the source's samples `firstFrame` .. firstFrame + frames - 1 of
  // `stream` (sample n is the moment n * kPitHz / 44100; the live stream's
  // run ahead of the program's moment). The mixer asks for each sample of
  // a stream once, in order, while a sink hears it.
  virtual void renderSamples(AudioStream stream, std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) = 0;
};

class Audio {
 public:
  static constexpr std::uint32_t kSampleRate = 44100;
  using Hold = std::unique_lock<std::recursive_mutex>;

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
  // Only the program's thread changes the sinks, and only it asks this.
  bool hasSinks() const { return !sinks_.empty(); }

  // Renders the mixed output up to virtual time `until` into every sink
  // (the live stream only where it is behind). Without a sink nothing is
  // rendered; time only moves the start on.
  void renderTo(Time until);
  // Renders up to the present moment.
  void flush();
  // Renders up to the present moment and holds the mixer until the hold
  // goes: a chip changes its sound under it.
  [[nodiscard]] Hold change();
  // Holds the mixer without rendering: a chip tidies the state its sound
  // is made from under it.
  [[nodiscard]] Hold hold() { return Hold(mutex_); }

  // On the sound device's thread: renders `frames` more samples of the
  // live stream, beyond the program's moment if need be; returns how many
  // (none without a live sink). The live stream may run ahead of the
  // program's moment by any amount: a device whose clock runs faster than
  // the host's draws it on, and no sound is placed by it.
  std::size_t renderAhead(std::size_t frames);

  // The first sample of the timeline not yet rendered: the program's moment
  // at its last rendering.
  std::uint64_t renderedFrames() const;
  // Sample index of the moment `t` (truncating) and back.
  static std::uint64_t FrameAt(Time t);
  static Time TimeOfFrame(std::uint64_t frame);

 private:
  bool heard(AudioStream stream) const;
  // Renders `stream` on by `frames` into the sinks that hear it.
  void mix(AudioStream stream, std::size_t frames);

  const Clock& clock_;
  mutable std::recursive_mutex mutex_;
  std::vector<SoundSource*> sources_;
  std::vector<AudioSink*> sinks_;
  std::uint64_t rendered_[kAudioStreams] = {0, 0};  // each stream's first sample not yet rendered
  std::vector<std::int16_t> source_;
  std::vector<int> sum_;
  std::vector<std::int16_t> mix_;
};

}  // namespace pc
