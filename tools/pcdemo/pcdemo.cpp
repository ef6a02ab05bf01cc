// pcdemo: draws a test picture in mode 13h, writes a title through the
// BIOS, beeps on the speaker, plays a note on the FM chip, waits for a key
// and goes back to text mode. "pcdemo animate" and "pcdemo stripes" show
// test pictures of their own (below).
//
// What it plays (the end-to-end tests listen for these):
//   speaker 880 Hz from 100 ms to 400 ms, then silence;
//   FM      440 Hz from 500 ms to 800 ms, then key off.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/dos/Bios.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "platform/dos/DosMain.h"
#include "platform/dos/Ports.h"

namespace {

constexpr int kSpeakerHz = 880;
// FM frequency number and block for 440 Hz: f = fnum * 49716 / 2^(20 - block).
constexpr int kFmNumber = 580;
constexpr int kFmBlock = 4;

void WriteDac(int first, const std::uint8_t (*rgb)[3], int count) {
  pc::outp(0x3C8, static_cast<std::uint8_t>(first));
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) pc::outp(0x3C9, rgb[i][c]);
}

void LoadPalette() {
  // 0 black, 1 red, 2 green, 3 blue, 4 white, 16..79 a grey ramp.
  const std::uint8_t fixed[][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {63, 63, 63}};
  WriteDac(0, fixed, 5);
  std::uint8_t ramp[64][3];
  for (int i = 0; i < 64; ++i) ramp[i][0] = ramp[i][1] = ramp[i][2] = static_cast<std::uint8_t>(i);
  WriteDac(16, ramp, 64);
}

void Draw() {
  std::uint8_t* screen = pc::DisplayMemory();
  std::memset(screen, 0, 64000);
  for (int y = 16; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      std::uint8_t c;
      if (y < 80)
        c = static_cast<std::uint8_t>(1 + x / 107);  // red, green, blue bands
      else if (y < 140)
        c = static_cast<std::uint8_t>(16 + x / 5);  // grey ramp
      else
        c = 0;
      screen[320 * y + x] = c;
    }
  }
  for (int y = 150; y < 190; ++y)  // a white box
    for (int x = 140; x < 180; ++x) screen[320 * y + x] = 4;
  pc::PresentFrame();
}

void PrintAt(int column, int row, int colour, const char* text) {
  for (int i = 0; text[i]; ++i) {
    pc::BiosSetCursor(0, row - 1, column - 1 + i);
    pc::BiosWriteCharAttr(static_cast<unsigned char>(text[i]), 0, colour, 1);
  }
}

void FmWrite(int reg, int value) {
  pc::outp(0x388, static_cast<std::uint8_t>(reg));
  for (int i = 0; i < 6; ++i) pc::inp(0x388);
  pc::outp(0x389, static_cast<std::uint8_t>(value));
  for (int i = 0; i < 35; ++i) pc::inp(0x388);
}

void WaitUntil(std::uint32_t ms, std::uint32_t& now) {
  if (ms > now) pc::delay(ms - now);
  now = ms > now ? ms : now;
}

void PlaySounds() {
  std::uint32_t now = 0;  // what the demo has waited so far, in ms (drawing is short)
  WaitUntil(100, now);
  pc::sound(kSpeakerHz);
  WaitUntil(400, now);
  pc::nosound();
  // Channel 0: the modulator silenced, the carrier a plain sine that holds.
  for (int reg = 0x20; reg <= 0xF5; ++reg) FmWrite(reg, 0);
  FmWrite(0x20, 0x21);
  FmWrite(0x40, 0x3F);
  FmWrite(0x60, 0xF0);
  FmWrite(0x80, 0x0F);
  FmWrite(0x23, 0x21);
  FmWrite(0x43, 0x00);
  FmWrite(0x63, 0xF0);
  FmWrite(0x83, 0x0F);
  FmWrite(0xC0, 0x01);
  WaitUntil(500, now);
  FmWrite(0xA0, kFmNumber & 0xFF);
  FmWrite(0xB0, 0x20 | (kFmBlock << 2) | (kFmNumber >> 8));
  WaitUntil(800, now);
  FmWrite(0xB0, (kFmBlock << 2) | (kFmNumber >> 8));
}

// "pcdemo animate": a new picture every retrace (the white box moves)
// until a key, for measuring what showing frames costs the host.
void Animate() {
  std::uint8_t* screen = pc::DisplayMemory();
  static std::uint8_t frame[64000];
  std::memcpy(frame, screen, sizeof frame);
  for (int n = 0; !pc::kbhit(); ++n) {
    std::uint8_t picture[64000];
    std::memcpy(picture, frame, sizeof picture);
    int left = n % 280;
    for (int y = 150; y < 190; ++y)
      for (int x = left; x < left + 40; ++x) picture[320 * y + x] = 4;
    std::memcpy(screen, picture, sizeof picture);
    pc::PresentFrame();
  }
}

// "pcdemo stripes": white rows one pixel high on black, every fourth row
// from row 1, across the whole picture, until a key (the window's scaling
// is judged by them).
void Stripes() {
  std::uint8_t* screen = pc::DisplayMemory();
  for (int y = 0; y < 200; ++y) std::memset(screen + 320 * y, y % 4 == 1 ? 4 : 0, 320);
  pc::PresentFrame();
}

}  // namespace

const char* const kDosProgramOptions = "takes one word of its own: animate or stripes, for other test pictures.";
const char* const* const kDosStartVariables = kDosStartNone;
const char* const* const kDosStartFiles = kDosStartNone;

// The demonstration reads and keeps no file.
const char* const kDosProgramFiles[] = {nullptr};

int DosMain(int argc, char** argv) {
  pc::BiosSetVideoMode(0x13);
  LoadPalette();
  if (argc > 1 && std::strcmp(argv[1], "stripes") == 0) {
    Stripes();
    int key = pc::getch();
    pc::BiosSetVideoMode(3);
    std::printf("pcdemo: key %d\n", key);
    return 0;
  }
  Draw();
  if (argc > 1 && std::strcmp(argv[1], "animate") == 0) {
    for (int y = 150; y < 190; ++y) std::memset(pc::DisplayMemory() + 320 * y + 140, 0, 40);
    Animate();
  }
  PrintAt(5, 1, 4, "PCDEMO");
  PlaySounds();
  PrintAt(5, 25, 4, "Press a key");
  int key = pc::getch();
  if (key == 0) key = 256 + pc::getch();
  pc::BiosSetVideoMode(3);
  pc::textcolor(7);
  pc::cprintf("pcdemo: key %d\r\n", key);
  std::printf("pcdemo: key %d\n", key);
  return 0;
}
