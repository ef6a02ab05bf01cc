#pragma once
// The console behind the conio calls: the BIOS key buffer, text output at
// the cursor in the current attribute, delays and the speaker tone.
#include <cstdint>

#include "platform/dos/Conio.h"
#include "platform/services/Keyboard.h"

namespace pc {

class Bios;
class Board;
class FrontendSlot;

// The host side asks the program to end (the window closed, a script's
// quit): CloseRequested() turns true and one Esc is delivered.
void RequestClose();

class Console {
 public:
  Console(Board& board, Bios& bios, FrontendSlot& frontend) : board_(board), bios_(bios), frontend_(frontend) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Keyboard keyboard;

  bool keyWaiting();
  int readKey();
  void requestClose();
  bool closeRequested() const { return closeRequested_; }
  // True while getch is blocked waiting for a key.
  bool waitingForKey() const { return waitingForKey_; }

  void clear();
  void setColour(int colour) { attribute_ = static_cast<std::uint8_t>((attribute_ & 0xF0) | (colour & 0x0F)); }
  void setBackground(int colour) {
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x0F) | ((colour & 0x07) << 4));
  }
  std::uint8_t attribute() const { return attribute_; }
  void gotoXY(int x, int y);
  int x() const;
  int y() const;
  void write(const char* text, std::size_t length);

  // Waits, or with `endOnClose` stops at a close request (false then).
  bool wait(unsigned milliseconds, bool endOnClose = false);
  void tone(unsigned hertz);
  void silence();

 private:
  void put(unsigned char ch);
  void scrollUp();

  Board& board_;
  Bios& bios_;
  FrontendSlot& frontend_;
  std::uint8_t attribute_ = 0x07;
  bool closeRequested_ = false;
  bool closeEscDelivered_ = false;
  bool waitingForKey_ = false;
  int pendingScan_ = -1;
};

}  // namespace pc
