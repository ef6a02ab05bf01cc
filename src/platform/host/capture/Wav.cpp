#include "platform/host/capture/Wav.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace pc {

namespace {
// A WAV's sizes are 32-bit: the data stops growing short of 4 GiB.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
// The sizes of a WAV written to a pipe or a device, which cannot be gone
// back to: the largest there is, which readers of a stream take for "up to
// the end".
constexpr std::uint32_t kStreamSizes = 0xFFFFFFFF;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, std::string* error) {
  close();
  std::string why;
  if (!out_.open(path, OutputFile::Mode::Replace, &why)) {
    if (error) *error = why + " (the WAV file cannot be written)";
    return false;
  }
  frames_ = 0;
  if (out_.isStream())
    writeHeader(kStreamSizes, kStreamSizes);
  else
    writeHeader(0, 36);
  return true;
}

void WavWriter::writeHeader(std::uint32_t dataBytes, std::uint32_t riffBytes) {
  std::uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, riffBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 1);  // mono
  Put32(h + 24, Audio::kSampleRate);
  Put32(h + 28, Audio::kSampleRate * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
  std::fwrite(h, 1, sizeof h, out_.stream());
}

void WavWriter::write(const std::int16_t* mono, std::size_t frames) {
  if (!out_.isOpen()) return;
  const std::uint64_t room = kMaxDataBytes / 2 - frames_;
  frames = static_cast<std::size_t>(std::min<std::uint64_t>(frames, room));
  std::vector<std::uint8_t> bytes(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) Put16(&bytes[2 * i], static_cast<std::uint16_t>(mono[i]));
  std::fwrite(bytes.data(), 1, bytes.size(), out_.stream());
  frames_ += frames;
}

bool WavWriter::close(std::string* error) {
  if (!out_.isOpen()) return true;
  if (out_.isStream()) return out_.commit(error);  // its header is written already, for good
  if (std::fseek(out_.stream(), 0, SEEK_SET) == 0) {
    const auto dataBytes = static_cast<std::uint32_t>(2 * frames_);
    writeHeader(dataBytes, 36 + dataBytes);
    return out_.commit(error);
  }
  // The samples still buffered could not be written.
  if (error) *error = out_.path() + ": writing it failed (" + std::strerror(errno) + ")";
  out_.discard();
  return false;
}

}  // namespace pc
