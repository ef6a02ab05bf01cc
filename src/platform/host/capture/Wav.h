#pragma once
// A sink that writes the machine's sound to a WAV file: 16-bit mono PCM at
// 44100 Hz. The samples go to a temporary file beside the target; close()
// (and the destructor) fills in the header's sizes and only then gives the
// file its name, so the name holds a complete WAV or what it held before.
// To a pipe or a device (a name such as /dev/stdout, see OutputFile) the
// WAV goes as a stream: its header, written first, gives the largest sizes
// (0xFFFFFFFF), as streamed WAVs do, and is never gone back to.
#include <cstdint>
#include <string>

#include "platform/board/Audio.h"
#include "platform/dos/Files.h"

namespace pc {

class WavWriter : public AudioSink {
 public:
  WavWriter() = default;
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // False, with the reason in `error`, when the file cannot be made.
  bool open(const std::string& path, std::string* error);
  void write(const std::int16_t* mono, std::size_t frames) override;
  // Writes the final sizes, closes the file and gives it its name; false,
  // with the reason in `error`, when writing failed (the name then keeps
  // what it held).
  bool close(std::string* error = nullptr);
  bool isOpen() const { return out_.isOpen(); }
  std::uint64_t frames() const { return frames_; }

 private:
  void writeHeader(std::uint32_t dataBytes, std::uint32_t riffBytes);

  OutputFile out_;
  std::uint64_t frames_ = 0;
};

}  // namespace pc
