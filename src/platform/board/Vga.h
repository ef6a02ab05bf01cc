#pragma once
// The VGA: display memory for mode 13h (64000 bytes at A000h), the 80 x 25
// text cells (character, attribute) at B800h, a byte-per-pixel picture for
// the 640 x 480 16-colour mode 12h, the DAC with its ports 3C7h-3C9h, and
// input status 1 (3DAh) whose retrace bits are worked out from the clock.
//
// Timing is that of the 400-line modes (3 and 13h): a 25.175 MHz pixel
// clock, 800 pixel clocks a line, 449 lines a frame (70.09 Hz). Lines 0-399
// are shown; the vertical retrace (bit 3, and bit 0) lasts lines 412 and
// 413; bit 0 is also set in each line's horizontal blanking (pixels
// 640-799). Frame 0 begins at power-on.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"

namespace pc {

class Board;

struct Rgb {
  std::uint8_t r, g, b;  // 6 bits each, 0..63
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Vga : public PortDevice {
 public:
  // Frame timing of the 400-line modes, in pixel clocks: 70.086 frames a
  // second.
  static constexpr std::uint64_t kPixelHz = 25175000;
  static constexpr std::uint64_t kLineClocks = 800;
  static constexpr std::uint64_t kFrameLines = 449;

  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr std::size_t kGraphicsBytes = 64000;
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr std::size_t kTextPageBytes = 0x1000;  // one page of cells
  static constexpr int kTextPages = 8;
  static constexpr int kVga16Width = 640;
  static constexpr int kVga16Height = 480;

  static constexpr int kModeText = 0x03;
  static constexpr int kModeGraphics = 0x13;
  static constexpr int kModeVga16 = 0x12;

  explicit Vga(Board& board);

  // --- modes and memory
  int mode() const { return mode_; }
  // Switches to mode 3, 13h or 12h and reloads the default DAC; with
  // `clear` the new mode's memory is blanked (text cells to space on
  // light grey on black). Another mode number changes nothing and returns
  // false.
  bool setMode(int mode, bool clear = true);

  // Mode 13h: pixel (x, y) at offset 320 * y + x; the segment is 64 KiB,
  // of which 64000 bytes are shown.
  std::uint8_t* graphics() { return graphics_.data(); }
  const std::uint8_t* graphics() const { return graphics_.data(); }
  // Text cells of page `page` (0..7): cell (row, column) at byte
  // 2 * (80 * row + column), character then attribute.
  std::uint8_t* text(int page = 0) { return textMemory_.data() + pageOffset(page); }
  const std::uint8_t* text(int page = 0) const { return textMemory_.data() + pageOffset(page); }
  // Mode 12h: one byte per pixel, colour 0..15, pixel (x, y) at 640 * y + x.
  std::uint8_t* vga16() { return vga16_.data(); }
  const std::uint8_t* vga16() const { return vga16_.data(); }

  // --- the DAC
  Rgb dac(int index) const { return dac_[index & 0xFF]; }
  void setDac(int index, Rgb colour);
  const std::array<Rgb, 256>& dacTable() const { return dac_; }
  // The DAC contents after a mode set: the 16 EGA colours, a grey ramp and
  // nine 24-colour hue circles at three intensities and saturations.
  void resetDac();
  static const std::array<Rgb, 256>& DefaultDac();
  // The 16 colours of modes 3 and 12h.
  static const std::array<Rgb, 16>& EgaPalette();

  // --- retrace, worked out from the clock
  bool inVerticalRetrace(Time t) const;
  bool displayDisabled(Time t) const;  // bit 0: any blanking
  // The start of the first vertical retrace strictly after `t`.
  static Time NextRetraceStart(Time t);
  Time nextRetraceStart(Time t) const { return NextRetraceStart(t); }
  // The end of the vertical retrace that begins at or before `t`, or of
  // the next one.
  static Time RetraceEnd(Time t);
  std::uint8_t inputStatus(Time t) const;

  // --- ports 3C7h-3C9h, 3DAh
  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping dacPorts_;    // 3C6h-3C9h
  PortMapping statusPort_;  // 3DAh
  static std::size_t pageOffset(int page) { return static_cast<std::size_t>(page & (kTextPages - 1)) * kTextPageBytes; }

  Board& board_;
  int mode_ = kModeText;
  std::vector<std::uint8_t> graphics_;
  std::vector<std::uint8_t> textMemory_;
  std::vector<std::uint8_t> vga16_;
  std::array<Rgb, 256> dac_{};
  std::uint8_t readIndex_ = 0;
  std::uint8_t writeIndex_ = 0;
  int readComponent_ = 0;
  int writeComponent_ = 0;
  std::array<std::uint8_t, 3> pendingWrite_{};
  bool lastIndexWasRead_ = false;
};

}  // namespace pc
