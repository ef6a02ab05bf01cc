#include "txtest/TxtestProgram.h"

#include <cstdio>

#include "platform/dos/Bgi.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "platform/dos/Ports.h"
#include "platform/dos/Truncate.h"

std::int16_t poscount = 0;
std::int16_t adjustvalue = -3600;
std::int16_t values[8] = {};
std::int16_t ovalues[8] = {};
std::uint16_t ocount = 0;
std::uint16_t icount = 0;
pc::InterruptHandler oldint = nullptr;

namespace {

constexpr int kVector = 0x0F;  // IRQ 7, the parallel port
// Intervals that decode above this (after the offset) are sync gaps.
constexpr int kSyncThreshold = 10000;
constexpr int kKeyUp = 0x48;    // the UP arrow, or a typed "H"
constexpr int kKeyDown = 0x50;  // the DOWN arrow, or a typed "P"
// "ADJUSTVALUE = " and the widest number, -32768.
constexpr int kAdjustFieldWidth = 20;

// Text as DOS's standard output puts it on the screen: a line feed begins a
// new line, a tab moves on to the next multiple of eight columns.
void WriteText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      pc::cputs("\r\n");
    } else if (*p == '\t') {
      do pc::cputs(" ");
      while ((pc::wherex() - 1) % 8 != 0);
    } else {
      const char one[2] = {*p, '\0'};
      pc::cputs(one);
    }
  }
}

// The offset at column 1, row 18; blanks after it wipe the digits of a
// longer number shown before.
void ShowAdjustValue() {
  pc::gotoxy(1, 18);
  int written = pc::cprintf("ADJUSTVALUE = %d", adjustvalue);
  for (; written < kAdjustFieldWidth; ++written) pc::cputs(" ");
}

void DrawBoxes() {
  pc::rectangle(50, 50, 250, 250);   // outer box, channels 3 and 4
  pc::rectangle(300, 50, 500, 250);  // outer box, channels 1 and 2
  for (int i = 0; i < 4; ++i)        // bars, channels 5 to 8
    pc::rectangle(525 + 20 * i, 50, 535 + 20 * i, 250);
  pc::rectangle(80, 80, 220, 220);   // inner box, channels 3 and 4
  pc::rectangle(330, 80, 470, 220);  // inner box, channels 1 and 2
}

void DrawDots() {
  {  // channels 1 and 2
    const std::int16_t a = values[0];
    const std::int16_t b = values[1];
    mypixel(400 - ovalues[0] / 16, 150 + ovalues[1] / 16, 0);
    mypixel(400 - a / 16, 150 + b / 16, 14);
    ovalues[0] = a;
    ovalues[1] = b;
  }
  {  // channels 3 and 4
    const std::int16_t a = values[2];
    const std::int16_t b = values[3];
    mypixel(150 - ovalues[3] / 16, 150 + ovalues[2] / 16, 0);
    mypixel(150 - b / 16, 150 + a / 16, 14);
    ovalues[2] = a;
    ovalues[3] = b;
  }
  for (int i = 4; i < 8; ++i) {  // channels 5 to 8
    const int x = 530 + 20 * (i - 4);
    const std::int16_t v = values[i];
    mypixel(x, 150 + ovalues[i] / 16, 0);
    mypixel(x, 150 + v / 16, 14);
    ovalues[i] = v;
  }
}

}  // namespace

void newint() {
  pc::outp(0x43, 0x00);  // latch channel 0
  const std::uint8_t low = pc::inp(0x40);
  const std::uint8_t high = pc::inp(0x40);
  icount = static_cast<std::uint16_t>(low | (high << 8));
  // The count falls with time; in 16 bits the difference comes out right
  // across the counter's reload.
  const std::int16_t diff = pc::WrapToInt16(ocount - icount + adjustvalue);
  ocount = icount;
  if (diff <= kSyncThreshold)
    values[poscount] = diff;
  else
    poscount = -1;  // a sync gap: the next interval is channel 1's
  if (++poscount == 8) poscount = 0;
  pc::outp(0x20, 0x20);  // end of interrupt; the previous handler is not called
}

void mypixel(int x, int y, int c) {
  for (int i = x - 1; i <= x + 1; ++i)
    for (int j = y - 2; j <= y + 1; ++j) pc::putpixel(i, j, c);
}

void ResetState() {
  poscount = 0;
  adjustvalue = -3600;
  for (int i = 0; i < 8; ++i) values[i] = ovalues[i] = 0;
  ocount = icount = 0;
  oldint = nullptr;
}

int TxTestMain() {
  int gdriver = pc::DETECT;
  int gmode = 0;
  pc::initgraph(&gdriver, &gmode, "");
  const int errorcode = pc::graphresult();
  if (errorcode != pc::grOk) {
    std::printf("Graphics error: %s\n", pc::grapherrormsg(errorcode));
    std::printf("Press any key to halt:");
    std::fflush(stdout);
    pc::getch();
    return 1;
  }

  pc::setcolor(13);
  WriteText("       Ch 3 & 4                       Ch 1 & 2                  Ch 5,6,7 & 8");
  ShowAdjustValue();
  pc::gotoxy(1, 20);
  WriteText("Swirl the sticks and note the movement.\n");
  WriteText("With the trims in center position, you should be able to just touch\n");
  WriteText("the edges of the inner rectangles. With the trims in min/max positions,\n");
  WriteText("the edges of the outer rectangles should be touched. \n\n");
  WriteText("Don't worry if the control throws are in the wrong direction, you can\n");
  WriteText("adjust that in the simulator program.\n");
  WriteText("Use the UP and DOWN arrow keys to adjust the ADJUSTVALUE so the dots are\n");
  WriteText("centered when you release the sticks. NOTE this value, as you need it to\n");
  WriteText("path SKYRIG13.EXE.\n");
  WriteText("\t\t\t\t\t\t\tPress any key to exit.");

  oldint = pc::getvect(kVector);
  pc::setvect(kVector, newint);
  pc::outp(0x21, static_cast<std::uint8_t>(pc::inp(0x21) & 0x7F));  // IRQ 7 unmasked
  pc::outp(0x37A, 0x14);                                            // the port's interrupt enabled

  bool done = false;
  while (!done) {
    DrawBoxes();
    DrawDots();
    if (pc::kbhit()) {
      int ch = pc::getch();
      if (ch == 0) ch = pc::getch();
      if (ch == kKeyUp || ch == kKeyDown) {
        adjustvalue = pc::WrapToInt16(adjustvalue + (ch == kKeyUp ? 10 : -10));
        ShowAdjustValue();
      } else {
        done = true;
      }
    }
    // One pass a retrace: the picture is complete. Pulses that arrive while
    // it waits are decoded at their own moments.
    pc::PresentFrame();
  }

  pc::outp(0x37A, 0x04);
  pc::outp(0x21, static_cast<std::uint8_t>(pc::inp(0x21) | 0x80));  // IRQ 7 masked
  pc::setvect(kVector, oldint);
  pc::closegraph();
  return 0;
}
