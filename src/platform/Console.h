#pragma once
// The console library: keys from the BIOS key buffer, colour text output at
// the cursor, delays and the speaker tone. Waiting goes through the
// machine's clock, so interrupts get in and headless time moves.
#include <cstdint>

#include "platform/Keyboard.h"

namespace pc {

class Machine;

// --- the program's view
int kbhit();
// One key without echo; an extended key comes as 0, then its scan code.
int getch();
void clrscr();
void textcolor(int colour);
void textbackground(int colour);
// Column x, row y, counted from 1.
void gotoxy(int x, int y);
int wherex();
int wherey();
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int cputs(const char* text);
void delay(unsigned milliseconds);
void sound(unsigned hertz);
void nosound();

// The user asked the program to end (the window closed, a script's quit).
// Programs may poll it; besides, kbhit/getch deliver one Esc (27) after a
// close request, so programs that only read keys end their normal way.
bool CloseRequested();
void RequestClose();

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}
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

  void wait(unsigned milliseconds);
  void tone(unsigned hertz);
  void silence();

 private:
  void put(unsigned char ch);
  void scrollUp();

  Machine& machine_;
  std::uint8_t attribute_ = 0x07;
  bool closeRequested_ = false;
  bool closeEscDelivered_ = false;
  bool waitingForKey_ = false;
  int pendingScan_ = -1;
};

}  // namespace pc
