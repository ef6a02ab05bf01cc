#pragma once
// The sound output of the virtual PC: the OPL2 and the PC speaker, mixed to
// one mono stream of 16-bit samples at 44100 Hz and handed to every attached
// sink. Samples are placed by virtual time: sample n belongs to the moment
// n * kPitHz / kSampleRate. A register write or a speaker change first
// renders everything up to its own moment, so each sound starts where it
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

class Audio {
 public:
  static constexpr std::uint32_t kSampleRate = 44100;

  explicit Audio(Board& board) : board_(board) {}
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // A sink hears everything from the moment it is attached. The caller
  // keeps it alive until it is detached (or the machine goes).
  void attach(AudioSink* sink);
  void detach(AudioSink* sink);
  bool hasSinks() const { return !sinks_.empty(); }

  // Renders the mixed output up to virtual time `until` into every sink.
  // Without a sink nothing is rendered; time only moves the start on.
  void renderTo(Time until);
  // Renders up to the machine's present moment.
  void flush();

  // The first sample not yet rendered.
  std::uint64_t renderedFrames() const { return rendered_; }
  // Sample index of the moment `t` (truncating) and back.
  static std::uint64_t FrameAt(Time t);
  static Time TimeOfFrame(std::uint64_t frame);

 private:
  Board& board_;
  std::vector<AudioSink*> sinks_;
  std::uint64_t rendered_ = 0;
  std::vector<std::int16_t> opl_;
  std::vector<std::int16_t> mix_;
};

}  // namespace pc
