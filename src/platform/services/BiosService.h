#pragma once
// The BIOS of the virtual PC: the video service of interrupt 10h (mode set,
// mode read, cursor, write character with attribute) and the time of day of
// interrupt 1Ah, counted by the tick handler on interrupt 08h that the BIOS
// installs at power-on.
#include <array>
#include <cstdint>

#include "platform/dos/Bios.h"

namespace pc {

class Board;

class Bios {
 public:
  static constexpr std::uint32_t kTicksPerDay = 0x1800B0;

  explicit Bios(Board& board) : board_(board) {}
  Bios(const Bios&) = delete;
  Bios& operator=(const Bios&) = delete;

  // Installs the tick handler on interrupt 08h (the machine calls this
  // once its vectors exist).
  void powerOn();

  void setVideoMode(int mode);
  int videoMode() const;
  void setCursor(int page, int row, int column);
  int cursorRow(int page) const { return cursor_[page & 7].row; }
  int cursorColumn(int page) const { return cursor_[page & 7].column; }
  void writeCharAttr(unsigned char ch, int page, int attribute, int count);

  std::uint32_t ticks() const { return ticks_; }
  void setTicks(std::uint32_t ticks) { ticks_ = ticks % kTicksPerDay; }
  // Set when the count passed midnight; cleared by reading it.
  bool takeMidnight();
  // One time-of-day tick (what the interrupt 08h handler does before its
  // end of interrupt).
  void tick();

  // The handler installed on interrupt 08h.
  static void TimerHandler();

 private:
  struct Cursor {
    int row = 0;
    int column = 0;
  };
  void drawGlyph(int cellX, int cellY, unsigned char ch, int attribute);

  Board& board_;
  std::array<Cursor, 8> cursor_{};
  std::uint32_t ticks_ = 0;
  bool midnight_ = false;
};

}  // namespace pc
