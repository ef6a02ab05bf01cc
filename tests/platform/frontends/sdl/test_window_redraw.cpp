// The window's picture on SDL's dummy display, straight into the window's
// surface: after rows and colours change, the window holds what a fresh
// drawing of the same display holds (only the changed rows were redrawn,
// none forgotten), and a window of another shape shows the 4:3 picture
// centred between black bars.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/Bios.h"
#include "platform/frontends/sdl/WindowPicture.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;

class WindowPictureTest : public support::MachineTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    support::MachineTest::SetUp();
    pc::BiosSetVideoMode(0x13);
    std::uint8_t* screen = Machine::get().vga.graphics();
    for (int i = 0; i < 64000; ++i) screen[i] = static_cast<std::uint8_t>((i / 320) ^ (i % 320));
  }
  void TearDown() override {
    support::MachineTest::TearDown();
    SDL_Quit();
  }
  static std::vector<std::uint32_t> Pixels(const pc::sdl::WindowPicture& v) {
    SDL_Surface* s = SDL_GetWindowSurface(v.window());
    std::vector<std::uint32_t> out;
    if (!s || s->format->BytesPerPixel != 4) return out;
    for (int y = 0; y < s->h; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
      out.insert(out.end(), row, row + s->w);
    }
    return out;
  }
};

TEST_F(WindowPictureTest, AfterChangesTheWindowHoldsWhatAFreshDrawingHolds) {
  Machine& m = Machine::get();
  pc::sdl::WindowPicture shown;
  std::string error;
  ASSERT_TRUE(shown.open("shown", 3, false, &error)) << error;
  ASSERT_FALSE(shown.accelerated());
  shown.show(m);
  // A row, a pixel at the last row and a colour that appears everywhere.
  std::memset(m.vga.graphics() + 320 * 10, 7, 320);
  m.vga.graphics()[64000 - 1] = 200;
  shown.show(m);
  m.vga.setDac(7, {63, 0, 31});
  shown.show(m);
  m.vga.graphics()[320 * 100 + 5] = 9;
  shown.show(m);

  pc::sdl::WindowPicture fresh;
  ASSERT_TRUE(fresh.open("fresh", 3, false, &error)) << error;
  fresh.show(m);
  const std::vector<std::uint32_t> a = Pixels(shown), b = Pixels(fresh);
  ASSERT_EQ(a.size(), 960u * 720u);
  EXPECT_TRUE(a == b) << "the window differs from a fresh drawing of the same display";
}

TEST_F(WindowPictureTest, AnotherShapeShowsThePictureAt4To3BetweenBlackBars) {
  Machine& m = Machine::get();
  std::memset(m.vga.graphics(), 15, 64000);  // white
  pc::sdl::WindowPicture picture;
  std::string error;
  ASSERT_TRUE(picture.open("wide", 3, false, &error)) << error;
  picture.show(m);
  SDL_SetWindowSize(picture.window(), 1200, 720);
  picture.invalidate();
  picture.show(m);
  SDL_Surface* s = SDL_GetWindowSurface(picture.window());
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->w, 1200);
  auto at = [s](int x, int y) {
    Uint8 r, g, b;
    SDL_GetRGB(
        *reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + 4 * x),
        s->format, &r, &g, &b);
    return (r << 16) | (g << 8) | b;
  };
  // 960 wide, from 120 to 1079.
  EXPECT_EQ(at(119, 360), 0);
  EXPECT_EQ(at(120, 360), 0xFFFFFF);
  EXPECT_EQ(at(1079, 360), 0xFFFFFF);
  EXPECT_EQ(at(1080, 360), 0);
  EXPECT_EQ(at(600, 0), 0xFFFFFF);
  EXPECT_EQ(at(600, 719), 0xFFFFFF);
}

}  // namespace
