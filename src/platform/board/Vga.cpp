/*
 * Models the VGA as display memory, a 256-entry DAC and a status register, with no running state
 * for the beam. Retrace and blanking are computed from virtual time: a time becomes a pixel clock
 * count, whose remainder within a frame gives line and column. A mode set optionally blanks that
 * mode's memory and then reloads the DAC from a default table built once. Programs reach the DAC
 * through ports that step through red, green and blue, with separate positions for reading and
 * writing.
 */
#include "platform/board/Vga.h"

#include <algorithm>

#include "platform/board/Board.h"

namespace pc {

namespace {

constexpr std::uint64_t kPixelHz = Vga::kPixelHz;
constexpr std::uint64_t kLineClocks = Vga::kLineClocks;
constexpr std::uint64_t kFrameLines = Vga::kFrameLines;
constexpr std::uint64_t kFramePixels = kLineClocks * kFrameLines;
constexpr std::uint64_t kShownLines = 400;
constexpr std::uint64_t kShownColumns = 640;
constexpr std::uint64_t kRetraceFirstLine = 412;
constexpr std::uint64_t kRetraceLines = 2;

using Wide = unsigned __int128;

// The pixel clock running at virtual time t.
std::uint64_t PixelAt(Time t) { return static_cast<std::uint64_t>(static_cast<Wide>(t) * kPixelHz / kPitHz); }

// The first virtual time whose pixel clock has reached p.
Time TimeOfPixel(std::uint64_t p) {
  // Rounds up where PixelAt rounds down, so PixelAt of the result is at least p and one tick
  // earlier is still below it. The retrace searches rely on this pairing.
  return static_cast<Time>((static_cast<Wide>(p) * kPitHz + kPixelHz - 1) / kPixelHz);
}

std::array<Rgb, 256> MakeDefaultDac() {
  std::array<Rgb, 256> dac{};
  const auto& ega = Vga::EgaPalette();
  std::copy(ega.begin(), ega.end(), dac.begin());
  for (int i = 0; i < 16; ++i) {
    // Adding 7 before dividing by 15 rounds to the nearest level: i = 8 gives 511 / 15 = 34, and i
    // = 15 gives exactly 63.
    auto v = static_cast<std::uint8_t>((i * 63 + 7) / 15);
    dac[16 + i] = {v, v, v};
  }
  // Nine hue circles: for each intensity (the brightest component) three
  // saturations (the dimmest component). Each circle walks the six edges of
  // the colour hexagon blue - magenta - red - yellow - green - cyan in four
  // steps each.
  struct Circle {
    int high, low;
  };
  const Circle circles[9] = {{63, 0}, {63, 31}, {63, 45}, {28, 0}, {28, 14}, {28, 20}, {16, 0}, {16, 8}, {16, 11}};
  int index = 32;
  for (const Circle& c : circles) {
    auto level = [&](int step) {  // step 0..4 from low to high
      // Multiplies before dividing, so only the final step truncates: low 45 and high 63 give 45,
      // 49, 54, 58, 63.
      return static_cast<std::uint8_t>(c.low + (c.high - c.low) * step / 4);
    };
    // Which component rises (+) or falls (-) along each edge.
    const int edges[6][2] = {{0, +1}, {2, -1}, {1, +1}, {0, -1}, {2, +1}, {1, -1}};
    int comp[3] = {0, 0, 4};  // blue: r, g low; b high (in steps)
    for (const auto& edge : edges) {
      for (int s = 0; s < 4; ++s) {
        // The colour is stored before the component moves, so an edge writes its starting corner
        // and leaves its end to the next edge. That makes 6 * 4 = 24 entries without repeats, and
        // nine circles fill 32 to 247.
        dac[index++] = {level(comp[0]), level(comp[1]), level(comp[2])};
        comp[edge[0]] += edge[1];
      }
    }
  }
  // 248..255 stay black.
  return dac;
}

}  // namespace

const std::array<Rgb, 16>& Vga::EgaPalette() {
  static const std::array<Rgb, 16> palette = {{
      {0, 0, 0},
      {0, 0, 42},
      {0, 42, 0},
      {0, 42, 42},
      {42, 0, 0},
      {42, 0, 42},
      {42, 21, 0},
      {42, 42, 42},
      {21, 21, 21},
      {21, 21, 63},
      {21, 63, 21},
      {21, 63, 63},
      {63, 21, 21},
      {63, 21, 63},
      {63, 63, 21},
      {63, 63, 63},
  }};
  return palette;
}

const std::array<Rgb, 256>& Vga::DefaultDac() {
  static const std::array<Rgb, 256> dac = MakeDefaultDac();
  return dac;
}

Vga::Vga(Board& board)
    : board_(board),
      graphics_(0x10000, 0),
      textMemory_(kTextPageBytes * kTextPages, 0),
      vga16_(static_cast<std::size_t>(kVga16Width) * kVga16Height, 0) {
  // Needs the memory vectors already sized, since it fills the text pages; the ports are mapped
  // only once mode and DAC are set.
  setMode(kModeText);
  dacPorts_ = board_.bus.map(0x3C6, 0x3C9, this);
  statusPort_ = board_.bus.map(0x3DA, 0x3DA, this);
}

bool Vga::setMode(int mode, bool clear) {
  // Checked before anything is touched, so a refused mode leaves memory and DAC alone.
  if (mode != kModeText && mode != kModeGraphics && mode != kModeVga16) return false;
  mode_ = mode;
  if (clear) {
    switch (mode) {
      case kModeText:
        for (std::size_t i = 0; i < textMemory_.size(); i += 2) {
          textMemory_[i] = ' ';
          textMemory_[i + 1] = 0x07;
        }
        break;
      case kModeGraphics: std::fill(graphics_.begin(), graphics_.end(), 0); break;
      case kModeVga16: std::fill(vga16_.begin(), vga16_.end(), 0); break;
    }
  }
  // Runs even when clear is false, so a palette the program loaded is lost on a mode set that
  // keeps the picture.
  resetDac();
  return true;
}

void Vga::setDac(int index, Rgb colour) {
  dac_[index & 0xFF] = {static_cast<std::uint8_t>(colour.r & 0x3F), static_cast<std::uint8_t>(colour.g & 0x3F),
                        static_cast<std::uint8_t>(colour.b & 0x3F)};
}

void Vga::resetDac() {
  dac_ = DefaultDac();
  readIndex_ = writeIndex_ = 0;
  readComponent_ = writeComponent_ = 0;
}

bool Vga::inVerticalRetrace(Time t) const {
  std::uint64_t line = PixelAt(t) % kFramePixels / kLineClocks;
  return line >= kRetraceFirstLine && line < kRetraceFirstLine + kRetraceLines;
}

bool Vga::displayDisabled(Time t) const {
  std::uint64_t pos = PixelAt(t) % kFramePixels;
  return pos / kLineClocks >= kShownLines || pos % kLineClocks >= kShownColumns;
}

Time Vga::NextRetraceStart(Time t) {
  std::uint64_t frame = PixelAt(t) / kFramePixels;
  Time start = TimeOfPixel(frame * kFramePixels + kRetraceFirstLine * kLineClocks);
  // Equality moves on to the next frame, so a caller waiting from the very start of a retrace
  // still advances.
  if (start <= t) {
    start = TimeOfPixel((frame + 1) * kFramePixels + kRetraceFirstLine * kLineClocks);
  }
  return start;
}

Time Vga::RetraceEnd(Time t) {
  std::uint64_t frame = PixelAt(t) / kFramePixels;
  Time end = TimeOfPixel(frame * kFramePixels + (kRetraceFirstLine + kRetraceLines) * kLineClocks);
  // During a retrace this frame's end is still ahead and is returned; from the end onwards the
  // next frame's is.
  if (end <= t) {
    end = TimeOfPixel((frame + 1) * kFramePixels + (kRetraceFirstLine + kRetraceLines) * kLineClocks);
  }
  return end;
}

std::uint8_t Vga::inputStatus(Time t) const {
  std::uint8_t status = 0;
  if (inVerticalRetrace(t)) status |= 0x08;
  if (displayDisabled(t)) status |= 0x01;
  return status;
}

std::uint8_t Vga::in(std::uint16_t port) {
  switch (port) {
    case 0x3C6: return 0xFF;                             // pixel mask: every bit passes
    case 0x3C7: return lastIndexWasRead_ ? 0x03 : 0x00;  // DAC state
    case 0x3C8: return writeIndex_;
    case 0x3C9: {
      const Rgb& c = dac_[readIndex_];
      std::uint8_t v = readComponent_ == 0 ? c.r : readComponent_ == 1 ? c.g : c.b;
      if (++readComponent_ == 3) {
        readComponent_ = 0;
        readIndex_ = static_cast<std::uint8_t>(readIndex_ + 1);
      }
      return v;
    }
    case 0x3DA: return inputStatus(board_.now());
    default: return 0xFF;
  }
}

void Vga::out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case 0x3C7:
      readIndex_ = value;
      readComponent_ = 0;
      lastIndexWasRead_ = true;
      break;
    case 0x3C8:
      writeIndex_ = value;
      writeComponent_ = 0;
      lastIndexWasRead_ = false;
      break;
    case 0x3C9:
      // Components wait here until the third arrives, so the DAC never holds a half-written
      // colour. Writing 5 to 3C8h, then 63, 0, 0 here, sets entry 5 to red and moves on to entry
      // 6; a new index drops an unfinished triple.
      pendingWrite_[static_cast<std::size_t>(writeComponent_)] = value & 0x3F;
      if (++writeComponent_ == 3) {
        writeComponent_ = 0;
        dac_[writeIndex_] = {pendingWrite_[0], pendingWrite_[1], pendingWrite_[2]};
        writeIndex_ = static_cast<std::uint8_t>(writeIndex_ + 1);
      }
      break;
    default: break;  // the pixel mask and status 1 take no writes here
  }
}

}  // namespace pc
