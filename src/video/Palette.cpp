#include "video/Palette.h"

#include <cstring>

#include "platform/dos/Conio.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"

Palette palette;

namespace {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kRetraceBit = 0x08;
constexpr int kHalf = kPaletteBytes / 2;  // 128 entries, 384 data writes
constexpr int kSteps = 64;

// One animation: 64 steps, each writing the lower half of the table right
// after one retrace and the upper half after the next, with interrupts off
// only while a half is computed and written. step(i, pass) returns the
// component to write for byte i of the table in step `pass` (0..63).
template <typename Step>
// A program ending (its window closed) does not sit out the animation.
void Animate(Step step) {
  for (int pass = 0; pass < kSteps && !pc::CloseRequested(); ++pass) {
    Palette::WaitRetrace();
    pc::outp(kDacWriteIndex, 0);
    pc::disable();
    for (int i = 0; i < kHalf; ++i) pc::outp(kDacData, step(i, pass));
    pc::enable();
    Palette::WaitRetrace();
    pc::disable();
    for (int i = kHalf; i < kPaletteBytes; ++i) pc::outp(kDacData, step(i, pass));
    pc::enable();
  }
}

}  // namespace

void Palette::WaitRetrace() {
  while (!(pc::inp(kInputStatus) & kRetraceBit)) {
  }
  while (pc::inp(kInputStatus) & kRetraceBit) {
  }
}

void Palette::GetColour(int index, std::uint8_t* rgb) {
  pc::outp(kDacReadIndex, static_cast<std::uint8_t>(index));
  for (int i = 0; i < 3; ++i) rgb[i] = pc::inp(kDacData);
}

void Palette::CopyIn(const std::uint8_t* src) { std::memcpy(colours, src, kPaletteBytes); }

void Palette::CopyOut(std::uint8_t* dst) const { std::memcpy(dst, colours, kPaletteBytes); }

void Palette::ReadDac() {
  pc::outp(kDacReadIndex, 0);
  for (auto& c : colours) c = pc::inp(kDacData);
}

void Palette::WriteDac() const {
  pc::outp(kDacWriteIndex, 0);
  for (auto c : colours) pc::outp(kDacData, c);
}

void Palette::FadeOut() {
  ReadDac();
  std::uint8_t work[kPaletteBytes];
  std::memcpy(work, colours, kPaletteBytes);
  Animate([&work](int i, int) {
    if (work[i] > 0) --work[i];
    return work[i];
  });
}

void Palette::CrossFade(const std::uint8_t* target) {
  Animate([this, target](int i, int pass) {
    const int limit = kSteps - pass;  // 64, 63, ..., 1
    const int d = colours[i] - target[i];
    if (d >= limit)
      --colours[i];
    else if (-d >= limit)
      ++colours[i];
    return colours[i];
  });
}
