// The DOS-facing API (platform/dos) on the machine in use: each call finds
// the machine, charges the call's virtual time and hands the work to the
// board or to a service. The interrupt handlers the BIOS installs reach it
// the same way.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos/Bgi.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/MouseDriver.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"

namespace pc {

namespace {
// The cost of a software interrupt into the BIOS, about that of a port access.
constexpr Time kBiosCallCost = kPortAccessCost;
// What one graphics call costs the program, about that of a BIOS call.
constexpr Time kCallCost = kPortAccessCost;
constexpr Time kDriverCallCost = 10;  // a few microseconds in the driver
}  // namespace

// --- ports and interrupts

std::uint8_t inp(std::uint16_t port) {
  Machine& m = Machine::get();
  m.spend(kPortAccessCost);
  std::uint8_t value = m.bus.read(port);
  return value;
}

void outp(std::uint16_t port, std::uint8_t value) {
  Machine& m = Machine::get();
  m.spend(kPortAccessCost);
  m.bus.write(port, value);
  m.deliverInterrupts();  // an unmask or an end of interrupt may open a line
}

InterruptHandler getvect(int vector) { return Machine::get().vector(vector); }
void setvect(int vector, InterruptHandler handler) { Machine::get().setVector(vector, handler); }
void disable() { Machine::get().disableInterrupts(); }
void enable() { Machine::get().enableInterrupts(); }

// --- the BIOS

void Bios::TimerHandler() {
  Machine::get().bios.tick();
  outp(0x20, 0x20);
}

void BiosSetVideoMode(int mode) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.setVideoMode(mode);
}

int BiosGetVideoMode() {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  return m.bios.videoMode();
}

void BiosSetCursor(int page, int row, int column) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.setCursor(page, row, column);
}

void BiosGetCursor(int page, int* row, int* column) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  if (row) *row = m.bios.cursorRow(page);
  if (column) *column = m.bios.cursorColumn(page);
}

void BiosWriteCharAttr(unsigned char ch, int page, int attribute, int count) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.writeCharAttr(ch, page, attribute, count);
}

std::uint32_t BiosTicks() {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  return m.bios.ticks();
}

// --- the console

int kbhit() { return Machine::get().console.keyWaiting() ? 1 : 0; }
int getch() { return Machine::get().console.readKey(); }
void clrscr() { Machine::get().console.clear(); }
void textcolor(int colour) { Machine::get().console.setColour(colour); }
void textbackground(int colour) { Machine::get().console.setBackground(colour); }
void gotoxy(int x, int y) { Machine::get().console.gotoXY(x, y); }
int wherex() { return Machine::get().console.x(); }
int wherey() { return Machine::get().console.y(); }

int cprintf(const char* format, ...) {
  char small[256];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return n;
  }
  if (static_cast<std::size_t>(n) < sizeof small) {
    va_end(again);
    Machine::get().console.write(small, static_cast<std::size_t>(n));
    return n;
  }
  std::vector<char> big(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  Machine::get().console.write(big.data(), static_cast<std::size_t>(n));
  return n;
}

int cputs(const char* text) {
  std::size_t n = std::strlen(text);
  Machine::get().console.write(text, n);
  return n ? static_cast<unsigned char>(text[n - 1]) : 0;
}

void delay(unsigned milliseconds) { Machine::get().console.wait(milliseconds); }
void sound(unsigned hertz) { Machine::get().console.tone(hertz); }
void nosound() { Machine::get().console.silence(); }

bool CloseRequested() { return Machine::get().console.closeRequested(); }
bool DelayUnlessClosed(unsigned milliseconds) { return Machine::get().console.wait(milliseconds, true); }
void RequestClose() { Machine::get().console.requestClose(); }

// --- the graphics library

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
  Machine& m = Machine::get();
  // Detection asks the display first: a window that cannot be opened must
  // be known before the clock moves.
  m.bgi.init(graphdriver, graphmode);
  m.spend(kCallCost);
}

int graphresult() { return Machine::get().bgi.takeResult(); }

const char* grapherrormsg(int errorcode) { return Bgi::ErrorMessage(errorcode); }

void setcolor(int color) {
  Machine& m = Machine::get();
  m.spend(kCallCost);
  m.bgi.setColour(color);
}

int getcolor() { return Machine::get().bgi.colour(); }
int getmaxx() { return Bgi::kWidth - 1; }
int getmaxy() { return Bgi::kHeight - 1; }

void rectangle(int left, int top, int right, int bottom) {
  Machine& m = Machine::get();
  m.spend(kCallCost);
  m.bgi.rectangle(left, top, right, bottom);
}

void putpixel(int x, int y, int color) {
  Machine& m = Machine::get();
  m.spend(kCallCost);
  m.bgi.putPixel(x, y, color);
}

void closegraph() {
  Machine& m = Machine::get();
  m.spend(kCallCost);
  m.bgi.close();
}

// --- the display

std::uint8_t* DisplayMemory() { return Machine::get().vga.graphics(); }

void PresentFrame() { Machine::get().display.presentFrame(); }

std::uint8_t* TextCells(int page) { return Machine::get().vga.text(page); }

// --- the mouse driver

int MouseReset(int* buttons) {
  Machine& m = Machine::get();
  m.spend(kDriverCallCost);
  if (buttons) *buttons = 0;
  if (!m.mouse.installed()) return 0;  // no driver answers: AX comes back 0
  int count = m.mouse.reset();
  if (buttons) *buttons = count;
  return 0xFFFF;
}

void MouseMotion(int* dx, int* dy) {
  Machine& m = Machine::get();
  m.spend(kDriverCallCost);
  if (!m.mouse.installed()) {
    if (dx) *dx = 0;
    if (dy) *dy = 0;
    return;
  }
  m.mouse.readMotion(dx, dy);
}

}  // namespace pc
