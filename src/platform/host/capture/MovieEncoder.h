#pragma once
// A video file written through FFmpeg's libraries: frames of the display,
// one a retrace, and the machine's sound, muxed into the container the
// kind names (MovieFrame.h). The bytes go to a temporary file beside the
// target (OutputFile); finish() gives the file its name only when all of it
// was written, so the name holds a whole video or what it held before. To a
// pipe or a device (OutputFile) the video goes as a stream: Matroska and
// WebM as they are, an MP4 as fragments.
// One thread writes; another may prepare the frames (prepare() touches
// nothing the writing does), so that converting a frame and encoding the
// one before go on side by side.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/capture/MovieFrame.h"

namespace pc {

// A frame converted to the encoder's own pixels, ready to be written.
struct PreparedFrame;
struct PreparedFrameDeleter {
  void operator()(PreparedFrame* frame) const;
};
using Prepared = std::unique_ptr<PreparedFrame, PreparedFrameDeleter>;

class MovieEncoder {
 public:
  MovieEncoder();
  ~MovieEncoder();
  MovieEncoder(const MovieEncoder&) = delete;
  MovieEncoder& operator=(const MovieEncoder&) = delete;

  // Makes the temporary file and sets up the encoders; false, with the
  // reason in `error`. `threads`: how many the encoders may use, 0 for as
  // many as there are cores.
  bool open(const std::string& path, MovieKind kind, MovieSize size, int threads, std::string* error);
  bool isOpen() const;
  // A frame of width * height pixels (0x00RRGGBB, rows packed) made ready
  // for the encoder; null when that failed (writeFrame then fails).
  Prepared prepare(const std::uint32_t* pixels) const;
  // The next frame; it lasts one retrace. False once writing has failed.
  bool writeFrame(Prepared frame);
  bool writeFrame(const std::uint32_t* pixels) { return writeFrame(prepare(pixels)); }
  // The frame before, once more (a picture that did not change).
  bool repeatFrame();
  // Mono 16-bit samples at the mixer's rate (44100 Hz).
  bool writeSamples(const std::int16_t* mono, std::size_t frames);
  // Drains the encoders, writes the file's end and gives it its name;
  // false, with the reason in `error`, when anything failed (the name then
  // keeps what it held).
  bool finish(std::string* error);
  // Drops what was written; the name keeps what it held.
  void discard();
  bool failed() const;
  std::uint64_t framesWritten() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace pc
