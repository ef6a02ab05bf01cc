#pragma once
// A video file written through FFmpeg's libraries: frames of the display,
// one a retrace, and the machine's sound, muxed into the container the
// kind names (VideoFrame.h). The bytes go to a temporary file beside the
// target (OutputFile); finish() gives the file its name only when all of it
// was written, so the name holds a whole video or what it held before.
// Not thread-safe: one thread feeds one encoder.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/VideoFrame.h"

namespace pc {

class VideoEncoder {
 public:
  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Makes the temporary file and sets up the encoders; false, with the
  // reason in `error`. `threads`: how many the encoders may use, 0 for as
  // many as there are cores.
  bool open(const std::string& path, VideoKind kind, VideoSize size, int threads, std::string* error);
  bool isOpen() const;
  // The next frame (width * height pixels, 0x00RRGGBB, rows packed); it
  // lasts one retrace. False once writing has failed.
  bool writeFrame(const std::uint32_t* pixels);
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
