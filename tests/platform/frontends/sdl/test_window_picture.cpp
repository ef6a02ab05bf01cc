// The window against the golden pictures, on a virtual X server (Xvfb):
// display memory that shows a golden picture, drawn into the real window
// and read back from the X server, is the golden picture scaled to the
// window by the window's own even scaling, pixel for pixel. So is text
// mode and mode 12h against the display's own snapshot. The window's
// colours and the screenshots' (and so every golden test's) cannot drift
// apart. Skipped when Xvfb or Xlib is not there.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if defined(SKYRIG_HAVE_X11)
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "platform/dos/Bios.h"
#include "platform/frontends/sdl/WindowPicture.h"
#include "platform/host/capture/AreaScaler.h"
#include "platform/host/capture/MovieFrame.h"
#include "platform/host/capture/Png.h"
#include "platform/machine/Machine.h"
#include "platform/services/DisplayPicture.h"
#include "support/FreshState.h"
#include "support/Xvfb.h"

namespace {

using pc::Machine;
using pc::Picture;

// An environment variable set for the test and put back after it.
class EnvSetting {
 public:
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~EnvSetting() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  EnvSetting(const EnvSetting&) = delete;
  EnvSetting& operator=(const EnvSetting&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// The picture scaled to `width` x `height` as the window scales it.
Picture Scaled(const Picture& p, int width, int height) {
  std::vector<std::uint32_t> source(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = std::uint32_t{p.rgb[3 * i]} << 16 | std::uint32_t{p.rgb[3 * i + 1]} << 8 | p.rgb[3 * i + 2];
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
  pc::AreaScaler scaler;
  scaler.configure(p.width, p.height, width, height);
  scaler.scale(source.data(), nullptr, out.data(), width * 4, nullptr);
  Picture s;
  s.width = width;
  s.height = height;
  for (std::uint32_t v : out) s.rgb.insert(s.rgb.end(), {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
  return s;
}

// The first pixel where two pictures differ, for the message of a check
// that failed; "" when they are the same.
std::string FirstDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height)
    return std::to_string(a.width) + " x " + std::to_string(a.height) + " against " + std::to_string(b.width) + " x " +
           std::to_string(b.height);
  std::size_t differing = 0, first = a.rgb.size();
  for (std::size_t i = 0; i < a.rgb.size(); i += 3)
    if (std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0 && differing++ == 0) first = i;
  if (!differing) return "";
  const std::size_t at = first / 3;
  auto rgb = [first](const Picture& p) {
    return "(" + std::to_string(p.rgb[first]) + ", " + std::to_string(p.rgb[first + 1]) + ", " +
           std::to_string(p.rgb[first + 2]) + ")";
  };
  return std::to_string(differing) + " pixels differ, the first at (" + std::to_string(at % a.width) + ", " +
         std::to_string(at / a.width) + "): " + rgb(a) + " against " + rgb(b);
}

// Mode 13h memory and a DAC that show `p` (at most 256 colours, each
// channel a 6-bit level expanded); false when it cannot be shown so.
bool ShowInMode13h(Machine& m, const Picture& p, std::string* why) {
  if (p.width != pc::Vga::kWidth || p.height != pc::Vga::kHeight) {
    *why = "not 320 x 200";
    return false;
  }
  pc::BiosSetVideoMode(0x13);
  auto level = [](std::uint8_t eight) -> std::optional<std::uint8_t> {
    const auto six = static_cast<std::uint8_t>((eight * 63 + 127) / 255);
    if (pc::ExpandDacLevel(six) != eight) return std::nullopt;
    return six;
  };
  std::map<std::uint32_t, int> index;
  for (std::size_t i = 0; i < pc::Vga::kGraphicsBytes; ++i) {
    const std::uint8_t* c = &p.rgb[3 * i];
    const std::uint32_t key = std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
    auto found = index.find(key);
    if (found == index.end()) {
      const auto r = level(c[0]), g = level(c[1]), b = level(c[2]);
      if (!r || !g || !b || index.size() == 256) {
        *why = "a colour the DAC cannot show, or more than 256";
        return false;
      }
      const int next = static_cast<int>(index.size());
      m.vga.setDac(next, {*r, *g, *b});
      found = index.emplace(key, next).first;
    }
    m.vga.graphics()[i] = static_cast<std::uint8_t>(found->second);
  }
  return true;
}

class WindowPictureOnX : public support::MachineTest {
 protected:
  void SetUp() override {
#if !defined(SKYRIG_HAVE_X11)
    GTEST_SKIP() << "built without Xlib";
#endif
    if (!support::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(x_.start()) << "Xvfb did not start" << x_.log();
    display_.emplace("DISPLAY", x_.display().c_str());
    driver_.emplace("SDL_VIDEODRIVER", "x11");
    authority_.emplace("XAUTHORITY", "/dev/null");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError() << x_.log();
    sdl_ = true;
    support::MachineTest::SetUp();
  }
  void TearDown() override {
    support::MachineTest::TearDown();
    if (sdl_) SDL_Quit();
  }

  // What the X server shows in the window, read back from it.
  static Picture ReadBack(SDL_Window* window) {
    Picture p;
#if defined(SKYRIG_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return p;
    ::Display* x = info.info.x11.display;
    XSync(x, False);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    XImage* image = XGetImage(x, info.info.x11.window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return p;
    auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
      }
      return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    p.width = w;
    p.height = h;
    p.rgb.reserve(3 * static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x0 = 0; x0 < w; ++x0) {
        const unsigned long pixel = XGetPixel(image, x0, y);
        p.rgb.insert(p.rgb.end(), {channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                                   channel(pixel, image->blue_mask)});
      }
    XDestroyImage(image);
#else
    (void)window;
#endif
    return p;
  }

  // The window at its default size shows what the display shows now; the
  // picture's part of what the X server holds for it, read back.
  Picture WindowShot(std::string* error) {
    pc::sdl::WindowPicture window;
    if (!window.open("golden", pc::sdl::WindowPicture::kDefaultScale, false, error)) return {};
    if (window.accelerated()) {
      *error = "a renderer on a virtual X server: the window is not drawn on its surface";
      return {};
    }
    // Until the server has mapped the window, what is drawn into it is
    // lost: draw it again until two readings agree.
    Picture shot, last;
    for (int attempt = 0; attempt < 20; ++attempt) {
      SDL_PumpEvents();
      window.invalidate();
      window.show(Machine::get());
      shot = ReadBack(window.window());
      if (shot.width > 0 && shot.rgb == last.rgb) break;
      last = shot;
      SDL_Delay(50);
    }
    if (shot.width <= 0) {
      *error = "nothing read back from the X server";
      return {};
    }
    const pc::FrameArea a = pc::PictureArea(shot.width, shot.height);
    Picture part;
    part.width = a.width;
    part.height = a.height;
    for (int y = a.y; y < a.y + a.height; ++y) {
      const auto* row = &shot.rgb[3 * (static_cast<std::size_t>(y) * shot.width + a.x)];
      part.rgb.insert(part.rgb.end(), row, row + 3 * a.width);
    }
    return part;
  }

  support::Xvfb x_;
  std::optional<EnvSetting> display_, driver_, authority_;
  bool sdl_ = false;
};

class WindowShowsTheGolden : public WindowPictureOnX, public testing::WithParamInterface<const char*> {};

TEST_P(WindowShowsTheGolden, PictureScaled) {
  const std::string path = std::string(SKYRIG_GOLDEN_DIR "/") + GetParam();
  Picture golden;
  std::string error;
  ASSERT_TRUE(pc::ReadPng(path, golden, &error)) << error;
  Machine& m = Machine::get();
  ASSERT_TRUE(ShowInMode13h(m, golden, &error)) << path << ": " << error;
  // The screenshots' path shows it as it is.
  ASSERT_EQ(FirstDifference(m.display.snapshot(), golden), "");

  const Picture shot = WindowShot(&error);
  ASSERT_GT(shot.width, 0) << error << x_.log();
  EXPECT_EQ(shot.width, 960);
  EXPECT_EQ(shot.height, 720);
  EXPECT_EQ(FirstDifference(shot, Scaled(golden, shot.width, shot.height)), "")
      << "the window differs from " << path << " scaled";
}

INSTANTIATE_TEST_SUITE_P(Goldens, WindowShowsTheGolden, testing::Values("first.png", "flight.png", "calibration.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Text mode (every character in every colour pair) and mode 12h (every
// colour): the window shows the display's snapshot scaled.
class WindowShowsTheSnapshot : public WindowPictureOnX, public testing::WithParamInterface<int> {};

TEST_P(WindowShowsTheSnapshot, PictureScaled) {
  Machine& m = Machine::get();
  pc::BiosSetVideoMode(GetParam());
  if (GetParam() == 0x03) {
    std::uint8_t* cells = m.vga.text(0);
    for (int i = 0; i < pc::Vga::kTextColumns * pc::Vga::kTextRows; ++i) {
      cells[2 * i] = static_cast<std::uint8_t>(i);
      cells[2 * i + 1] = static_cast<std::uint8_t>(i * 7 / 3);
    }
  } else {
    std::uint8_t* pixels = m.vga.vga16();
    for (int i = 0; i < pc::Vga::kVga16Width * pc::Vga::kVga16Height; ++i)
      pixels[i] = static_cast<std::uint8_t>((i / 7) ^ (i / pc::Vga::kVga16Width));
  }
  const Picture snapshot = m.display.snapshot();
  std::string error;
  const Picture shot = WindowShot(&error);
  ASSERT_GT(shot.width, 0) << error << x_.log();
  EXPECT_EQ(FirstDifference(shot, Scaled(snapshot, shot.width, shot.height)), "")
      << "the window differs from the snapshot scaled";
}

INSTANTIATE_TEST_SUITE_P(Modes, WindowShowsTheSnapshot, testing::Values(0x03, 0x12),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0x03 ? "Text" : "Mode12h");
                         });

}  // namespace
