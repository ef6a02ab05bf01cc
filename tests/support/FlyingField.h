// A ready-to-fly folder of our own for the tests: a resource archive with a
// small sky, mountains and palette, the pictures of the logo sequence, and
// a small box-bodied airplane as the trainer (with the shipped trainer's
// flight model), in a scratch folder that is removed afterwards, with a
// setup file that flies with the keyboard and sound on. Parts can be left
// out to see the start-up fail or the setup screens open.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/SetupFixture.h"
#include "video/Image.h"
#include "video/ResourceFile.h"

namespace support {

// Palette indices of the test art.
inline constexpr int kSkyLow = 1;     // sky 1 .. 10, lighter towards the top
inline constexpr int kMountain = 40;  // mountains 40 and 41
inline constexpr int kGround = 50;
inline constexpr int kFuselage = 81;
// The logo sequence's pictures: the logo, the three airplanes (rc2, rc3,
// rc4); the banner is drawn in entries 6 (a sky colour here) and 106 (a
// grey).
inline constexpr int kLogo = 90;
inline constexpr int kPlane2 = 91;
inline constexpr int kPlane3 = 92;
inline constexpr int kPlane4 = 93;
inline constexpr int kBannerBack = 6;
inline constexpr int kBannerText = 106;

struct FieldParts {
  bool sky = true;
  bool mount = true;
  bool palette = true;
  bool model = true;
  bool setup = true;  // skyrig.cfg: keyboard only, AdLib/Sound Blaster
  bool rc1a = true;
  bool rc2 = true;
  bool rc3 = true;
  bool rc4 = true;
  bool banner = true;
  bool joystickPictures = false;  // the calibration screen's pictures
};

inline std::vector<std::uint8_t> SkyPixels() {
  std::vector<std::uint8_t> p(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      // Row 0 lies on the horizon; a band of cloud every 40 rows.
      int c = kSkyLow + (y / 20) % 10;
      if ((y % 40) < 3 && ((x / 16) % 3) == 0) c = 20;
      p[y * 320 + x] = static_cast<std::uint8_t>(c);
    }
  return p;
}

inline std::vector<std::uint8_t> MountPixels() {
  std::vector<std::uint8_t> p(320 * 50, 255);
  for (int x = 0; x < 320; ++x) {
    const int peak = 10 + (x * 7) % 23 + ((x / 40) % 2) * 8;  // top row of the ridge
    for (int y = peak; y < 50; ++y) p[y * 320 + x] = static_cast<std::uint8_t>(y < 30 ? kMountain : kMountain + 1);
  }
  return p;
}

// The logo, 200 x 128: colour kLogo with transparent squares of 8 x 8 in
// a checkerboard.
inline std::vector<std::uint8_t> LogoPixels() {
  std::vector<std::uint8_t> p(200 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 200; ++x) p[y * 200 + x] = ((x / 8 + y / 8) % 2) ? 255 : kLogo;
  return p;
}

// An airplane, 80 x 16, of one colour; its first and last rows are
// transparent.
inline std::vector<std::uint8_t> PlanePixels(int colour) {
  std::vector<std::uint8_t> p(80 * 16, static_cast<std::uint8_t>(colour));
  for (int x = 0; x < 80; ++x) p[x] = p[15 * 80 + x] = 255;
  return p;
}

// The banner, 100 x 400: bands of 10 rows of 0 (back), 1 (text) and 255
// (left alone) in turn.
inline std::vector<std::uint8_t> BannerPixels() {
  std::vector<std::uint8_t> p(100 * 400);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 100; ++x) p[y * 100 + x] = static_cast<std::uint8_t>((y / 10) % 3 == 2 ? 255 : (y / 10) % 3);
  return p;
}

// The calibration screen's pictures: help text (176 x 60), the names of
// stick 1 and 2 (100 x 25) and the cursor (16 x 16, a cross on the key
// colour 255), in colours of their own.
inline constexpr int kHelpColour = 94;
inline constexpr int kStickNameColour = 95;
inline constexpr int kCursorColour = 96;

inline std::vector<std::uint8_t> JoystickPicture(int w, int h, int stick) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t c = 0;
      if (stick == 0) c = ((x / 8 + y / 6) % 2) ? kHelpColour : 0;                    // a chequer of "text"
      if (stick > 0) c = (x < 20 * stick && y > 4 && y < 20) ? kStickNameColour : 0;  // a bar as long as the number
      if (stick < 0) c = (x == 7 || x == 8 || y == 7 || y == 8) ? kCursorColour : 255;
      p[y * w + x] = c;
    }
  return p;
}

inline std::vector<std::uint8_t> PaletteBytes() {
  std::vector<std::uint8_t> pal(768);
  for (int i = 0; i < 256; ++i) {  // a spread of greys for everything not named
    pal[3 * i] = pal[3 * i + 1] = pal[3 * i + 2] = static_cast<std::uint8_t>((i * 63) / 255);
  }
  auto set = [&](int i, int r, int g, int b) {
    pal[3 * i] = static_cast<std::uint8_t>(r);
    pal[3 * i + 1] = static_cast<std::uint8_t>(g);
    pal[3 * i + 2] = static_cast<std::uint8_t>(b);
  };
  set(0, 0, 0, 0);
  for (int k = 0; k < 10; ++k) set(kSkyLow + k, 20 + k * 3, 30 + k * 3, 63);
  set(20, 60, 60, 63);
  set(16, 40, 40, 40);
  set(22, 63, 63, 0);
  set(31, 63, 0, 0);
  set(38, 0, 40, 63);
  set(kMountain, 30, 24, 40);
  set(kMountain + 1, 22, 18, 30);
  set(kGround, 10, 40, 10);
  set(52, 63, 40, 0);
  set(66, 63, 63, 63);
  set(80, 63, 55, 0);
  set(kFuselage, 55, 5, 5);
  set(82, 15, 15, 15);
  set(83, 45, 0, 0);
  set(84, 35, 0, 0);
  set(103, 0, 63, 0);
  set(118, 63, 0, 63);
  set(123, 63, 63, 20);
  set(kLogo, 63, 50, 10);
  set(kPlane2, 63, 20, 20);
  set(kPlane3, 20, 63, 20);
  set(kPlane4, 40, 20, 63);
  set(12, 10, 10, 10);
  set(15, 63, 63, 63);
  set(kHelpColour, 0, 0, 40);
  set(kStickNameColour, 40, 0, 40);
  set(kCursorColour, 63, 20, 0);
  return pal;
}

class FlyingField {
 public:
  explicit FlyingField(FieldParts parts = {}) {
    char pattern[] = "/tmp/skyrig-field-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "";
    if (dir_.empty()) return;
    const std::string res = path("skyrig.res");
    if (parts.sky) addImage(res, "sky", 320, 200, SkyPixels());
    if (parts.mount) addImage(res, "mount", 320, 50, MountPixels());
    if (parts.palette) addBytes(res, "palette", PaletteBytes());
    if (parts.joystickPictures) {
      addImage(res, "jstick", 176, 60, JoystickPicture(176, 60, 0));
      addImage(res, "jstick1", 100, 25, JoystickPicture(100, 25, 1));
      addImage(res, "jstick2", 100, 25, JoystickPicture(100, 25, 2));
      addImage(res, "jstick3", 16, 16, JoystickPicture(16, 16, -1));
    }
    if (parts.setup) WriteSetupFile(dir_, kKeyboardOnly, kSoundFmChoice);
    if (parts.rc1a) addImage(res, "rc1a", 200, 128, LogoPixels());
    if (parts.rc2) addImage(res, "rc2", 80, 16, PlanePixels(kPlane2));
    if (parts.rc3) addImage(res, "rc3", 80, 16, PlanePixels(kPlane3));
    if (parts.rc4) addImage(res, "rc4", 80, 16, PlanePixels(kPlane4));
    if (parts.banner) addImage(res, "banner", 100, 400, BannerPixels());
    if (parts.model) {
      const std::string fixtures = SKYRIG_SUPPORT_FIXTURES;
      std::filesystem::copy_file(fixtures + "/BOXPLANE.POL", path("TRAINER.POL"));
      std::filesystem::copy_file(std::string(SKYRIG_MODELS_DIR) + "/TRAINER.FM", path("TRAINER.FM"));
      // The same airplane with a lively elevator and little pitch damping:
      // it can be put into a steep dive.
      std::filesystem::copy_file(fixtures + "/BOXPLANE.POL", path("DIVER.POL"));
      std::filesystem::copy_file(fixtures + "/DIVER.FM", path("DIVER.FM"));
    }
  }
  ~FlyingField() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  FlyingField(const FlyingField&) = delete;
  FlyingField& operator=(const FlyingField&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  void addBytes(const std::string& res, const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::string data = path("part.bin");
    {
      std::ofstream out(data, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ResourceFile archive;
    archive.Add(res.c_str(), name, data.c_str());
    std::filesystem::remove(data);
  }
  void addImage(const std::string& res, const char* name, int w, int h, const std::vector<std::uint8_t>& px) {
    addBytes(res, name, MakeImageResource(w, h, px.data()));
  }

  std::string dir_;
};

}  // namespace support
