#pragma once
// A sink that writes the machine's sound to a WAV file: 16-bit mono PCM at
// 44100 Hz. The header's sizes are filled in by close() (and the
// destructor), so a file cut short still plays up to its last flush.
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/machine/Audio.h"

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
  // Writes the final sizes and closes the file; false when writing failed.
  bool close();
  bool isOpen() const { return out_.is_open(); }
  std::uint64_t frames() const { return frames_; }

 private:
  void writeHeader(std::uint32_t dataBytes);

  std::ofstream out_;
  std::uint64_t frames_ = 0;
};

}  // namespace pc
