/*
 * Serves keys, text, delays and the speaker in machine time. The key calls and wait move the
 * board's clock on and then give the frontend a turn, so a blocked program still lets the host
 * side run. Text goes through put, which takes its position from the BIOS cursor of page 0 and
 * stores the new one back. A close request is only a flag here: readKey turns it into a single
 * Esc, and wait can end early on it.
 */
#include "platform/services/Console.h"

#include <algorithm>
#include <cstring>

#include "platform/board/Board.h"
#include "platform/dos/Ports.h"
#include "platform/services/BiosService.h"
#include "platform/services/Frontend.h"

namespace pc {

namespace {
// What one look at the key buffer costs: a BIOS call and a little work.
constexpr Time kKeyPollCost = 20;
// A blocked getch or a delay checks back this often.
constexpr Time kWaitSlice = kPitHz / 1000;

struct Screen {
  int columns;
  int rows;
};

Screen ScreenOf(int mode) {
  switch (mode) {
    case Vga::kModeGraphics: return {40, 25};
    case Vga::kModeVga16: return {80, 30};
    default: return {Vga::kTextColumns, Vga::kTextRows};
  }
}
}  // namespace

// Each look costs clock time, so a program that polls in a loop still sees time pass. The second
// half of an extended key and an Esc not yet delivered count as waiting keys; nothing is taken.
bool Console::keyWaiting() {
  board_.spend(kKeyPollCost);
  frontend_.idle();
  return pendingScan_ >= 0 || !keyboard.empty() || (closeRequested_ && !closeEscDelivered_);
}

// An extended key takes two calls. Code 0x4800 returns 0 first and leaves 0x48 in pendingScan_,
// which the next call returns before it looks at the buffer.
int Console::readKey() {
  if (pendingScan_ >= 0) {
    int scan = pendingScan_;
    pendingScan_ = -1;
    return scan;
  }
  board_.spend(kKeyPollCost);
  waitingForKey_ = true;
  // Keys already in the buffer come before the closing Esc. Once that Esc has been delivered, an
  // empty buffer blocks again.
  while (keyboard.empty() && !(closeRequested_ && !closeEscDelivered_)) {
    board_.advanceTo(board_.now() + kWaitSlice);
    frontend_.idle();
  }
  waitingForKey_ = false;
  // With no key in the buffer, only the close request can have ended the loop.
  if (keyboard.empty()) {
    closeEscDelivered_ = true;
    return 27;
  }
  KeyCode code = keyboard.pop();
  int ch = code & 0xFF;
  if (ch == 0 || ch == 0xE0) {
    pendingScan_ = code >> 8;
    return 0;
  }
  return ch;
}

void Console::requestClose() { closeRequested_ = true; }

void Console::clear() {
  const int mode = board_.vga.mode();
  if (mode == Vga::kModeText) {
    std::uint8_t* cells = board_.vga.text(0);
    for (int i = 0; i < Vga::kTextColumns * Vga::kTextRows; ++i) {
      cells[2 * i] = ' ';
      cells[2 * i + 1] = attribute_;
    }
  } else if (mode == Vga::kModeGraphics) {
    std::memset(board_.vga.graphics(), 0, Vga::kGraphicsBytes);
  } else if (mode == Vga::kModeVga16) {
    // Mode 12h holds one colour a byte, so the background nibble is the fill value: attribute 0x1F
    // clears to colour 1.
    std::memset(board_.vga.vga16(), (attribute_ >> 4) & 0x07,
                static_cast<std::size_t>(Vga::kVga16Width) * Vga::kVga16Height);
  }
  bios_.setCursor(0, 0, 0);
}

void Console::gotoXY(int x, int y) {
  const Screen s = ScreenOf(board_.vga.mode());
  // As the console library does, a place off the screen is ignored.
  if (x < 1 || y < 1 || x > s.columns || y > s.rows) return;
  // Callers count from 1 and give the column first; the BIOS cursor counts from 0 and takes the
  // row first.
  bios_.setCursor(0, y - 1, x - 1);
}

int Console::x() const { return bios_.cursorColumn(0) + 1; }
int Console::y() const { return bios_.cursorRow(0) + 1; }

// Moves the picture up one text line and blanks the last. The source and target overlap, hence
// memmove. The cursor is left to the caller.
void Console::scrollUp() {
  const int mode = board_.vga.mode();
  if (mode == Vga::kModeText) {
    std::uint8_t* cells = board_.vga.text(0);
    const std::size_t line = 2 * Vga::kTextColumns;
    std::memmove(cells, cells + line, line * (Vga::kTextRows - 1));
    std::uint8_t* last = cells + line * (Vga::kTextRows - 1);
    for (int i = 0; i < Vga::kTextColumns; ++i) {
      last[2 * i] = ' ';
      last[2 * i + 1] = attribute_;
    }
  } else if (mode == Vga::kModeGraphics) {
    std::uint8_t* p = board_.vga.graphics();
    const std::size_t line = static_cast<std::size_t>(Vga::kWidth) * 8;
    std::memmove(p, p + line, Vga::kGraphicsBytes - line);
    std::memset(p + Vga::kGraphicsBytes - line, 0, line);
  } else if (mode == Vga::kModeVga16) {
    std::uint8_t* p = board_.vga.vga16();
    const std::size_t all = static_cast<std::size_t>(Vga::kVga16Width) * Vga::kVga16Height;
    const std::size_t line = static_cast<std::size_t>(Vga::kVga16Width) * 16;
    std::memmove(p, p + line, all - line);
    std::memset(p + all - line, (attribute_ >> 4) & 0x07, line);
  }
}

void Console::put(unsigned char ch) {
  const int mode = board_.vga.mode();
  const Screen s = ScreenOf(mode);
  // The stored cursor is not checked when it is set, so it is brought onto the screen before use.
  int row = std::clamp(bios_.cursorRow(0), 0, s.rows - 1);
  int column = std::clamp(bios_.cursorColumn(0), 0, s.columns - 1);
  switch (ch) {
    case '\n': ++row; break;  // a line feed only, as the console library does
    case '\r': column = 0; break;
    case '\b':
      if (column > 0) --column;
      break;
    case '\a': break;
    default: {
      // writeCharAttr draws at the stored cursor, so the clamped position must go back first.
      bios_.setCursor(0, row, column);
      int attribute = attribute_;
      // Mode 13h takes the attribute as a whole palette index, so the background bits are removed:
      // 0x1F draws in colour 15, not 31.
      if (mode == Vga::kModeGraphics) attribute = attribute_ & 0x0F;
      if (mode == Vga::kModeVga16) {
        // The cell's background first, then the glyph over it.
        bios_.writeCharAttr(0xDB, 0, (attribute_ >> 4) & 0x07, 1);
        // XOR with background ^ foreground turns the background just painted into the foreground.
        // For 0x1F the background is 1, the XOR value 14, and 1 ^ 14 = 15.
        bios_.writeCharAttr(ch, 0, 0x80 | (((attribute_ >> 4) ^ attribute_) & 0x0F), 1);
      } else {
        bios_.writeCharAttr(ch, 0, attribute, 1);
      }
      // The wrap comes right after the last column is filled, so a character in the bottom right
      // cell scrolls the screen at once.
      if (++column >= s.columns) {
        column = 0;
        ++row;
      }
    }
  }
  if (row >= s.rows) {
    scrollUp();
    row = s.rows - 1;
  }
  bios_.setCursor(0, row, column);
}

void Console::write(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) put(static_cast<unsigned char>(text[i]));
}

bool Console::wait(unsigned milliseconds, bool endOnClose) {
  const Time end = board_.now() + ClocksFromMilliseconds(milliseconds);
  // The end of a wait is known: the frontend sleeps up to it and no
  // further, where a polling program's idling would overshoot each slice.
  while (board_.now() < end) {
    if (endOnClose && closeRequested_) return false;
    // The last slice is cut short so that the clock is not asked to go past `end`.
    board_.advanceTo(std::min(end, board_.now() + kWaitSlice));
    frontend_.synchronise();
  }
  // A request that arrives during the last slice is still reported.
  return !(endOnClose && closeRequested_);
}

void Console::tone(unsigned hertz) {
  if (hertz == 0) {
    silence();
    return;
  }
  // 440 Hz gives 2711, or 0x0A97, sent as 0x97 and then 0x0A. The control word has to come first,
  // since it tells the timer to expect two bytes in that order.
  std::uint32_t divisor = static_cast<std::uint32_t>(kPitHz / hertz);
  if (divisor > 0xFFFF) divisor = 0;  // 0 counts 65536: the lowest tone
  // Mode 3 cannot count from 1.
  if (divisor == 1) divisor = 2;
  outp(0x43, 0xB6);  // channel 2, low then high byte, mode 3
  outp(0x42, static_cast<std::uint8_t>(divisor & 0xFF));
  outp(0x42, static_cast<std::uint8_t>(divisor >> 8));
  // Bits 0 and 1 open the timer's gate and the speaker; the port's other bits are kept.
  outp(0x61, static_cast<std::uint8_t>(inp(0x61) | 0x03));
}

void Console::silence() { outp(0x61, static_cast<std::uint8_t>(inp(0x61) & ~0x03)); }

}  // namespace pc
