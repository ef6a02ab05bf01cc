// The setup screens at start-up, end to end: the first start without
// skyrig.cfg shows the main menu, scripted keys choose and save, the next
// start flies at once and -s shows the menu again; invalid files lead to
// the setup screens and are left as they were. The screenshots of the text
// screen are compared, pixel for pixel, with the menu drawn here from its
// layout in the platform's font and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SkyrigRun.h"
#include "platform/board/Vga.h"
#include "platform/services/Font.h"
#include "support/SetupFixture.h"

namespace {

using e2e::RunSkyrig;

const std::string kFarewell =
    "\n\nThank you for flying with SKYRIG.\n\n"
    "We hope you enjoyed the flight and that\n"
    "you will fly with us again.\n\n";

constexpr int kBlue = 1;
constexpr int kGrey = 7;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// A text screen of 80 x 25 cells, blank on blue.
struct TextScreen {
  unsigned char ch[25][80];
  unsigned char attr[25][80];
  TextScreen() {
    std::memset(ch, ' ', sizeof ch);
    std::memset(attr, kBlue << 4, sizeof attr);
  }
  // Column x, row y from 1.
  void put(int x, int y, const std::string& text, int fg, int bg) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      ch[y - 1][x - 1 + static_cast<int>(i)] = static_cast<unsigned char>(text[i]);
      attr[y - 1][x - 1 + static_cast<int>(i)] = static_cast<unsigned char>(fg | (bg << 4));
    }
  }
  // The picture the display shows for these cells: 640 x 400.
  std::vector<std::uint8_t> render() const {
    std::vector<std::uint8_t> px(640 * 400 * 3);
    const auto& ega = pc::Vga::EgaPalette();
    auto rgb = [&](int colour, std::uint8_t* out) {
      const pc::Rgb c = ega[static_cast<std::size_t>(colour)];
      out[0] = static_cast<std::uint8_t>(c.r * 255 / 63);
      out[1] = static_cast<std::uint8_t>(c.g * 255 / 63);
      out[2] = static_cast<std::uint8_t>(c.b * 255 / 63);
    };
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        std::uint8_t fg[3], bg[3];
        rgb(attr[row][column] & 0x0F, fg);
        rgb((attr[row][column] >> 4) & 0x07, bg);
        for (int r = 0; r < 16; ++r)
          for (int x = 0; x < 8; ++x) {
            const bool on = pc::kFont8x16[ch[row][column]][r] & (0x80 >> x);
            std::memcpy(&px[3 * static_cast<std::size_t>((row * 16 + r) * 640 + column * 8 + x)], on ? fg : bg, 3);
          }
      }
    return px;
  }
};

// The main menu with the cursor on "Keyboard Only", the control mode and
// the sound choice marked.
TextScreen MainMenu(int modeItem, int soundItem) {
  TextScreen s;
  s.put(30, 2, "SKYRIG 1.3 Setup", kWhite, kBlue);
  const char* items[16] = {"Main Flight Controls",
                           "Keyboard Only",
                           "Joystick + Keyboard",
                           "Mouse + Keyboard",
                           "RC-Radio + Keyboard",
                           " ",
                           " ",
                           " ",
                           "Sound Options",
                           "None",
                           "PC Speaker",
                           "Adlib/Sound Blaster",
                           " ",
                           " ",
                           "Save Setup",
                           "Exit"};
  for (int i = 0; i < 16; ++i) {
    const bool heading = i == 0 || (i >= 5 && i <= 8) || i == 12 || i == 13;
    if (heading) {
      s.put(28, 5 + i, items[i], kYellow, kBlue);
    } else {
      s.put(28, 5 + i, (i == modeItem || i == soundItem) ? "\xAF" : " ", kWhite, kBlue);
      s.put(30, 5 + i, items[i], kWhite, i == 1 ? kGrey : kBlue);
    }
  }
  return s;
}

// How many pixels of a screenshot differ from the expected screen; -1 when
// it is not a text screen.
long DifferingPixels(const e2e::Rgb& shot, const TextScreen& expected) {
  if (shot.width != 640 || shot.height != 400) return -1;
  const std::vector<std::uint8_t> want = expected.render();
  long differ = 0;
  for (std::size_t i = 0; i < want.size(); i += 3)
    if (std::memcmp(&want[i], &shot.px[i], 3) != 0) ++differ;
  return differ;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(SetupStart, FirstStartShowsTheMenuAndTheSavedSetupFliesNextTime) {
  support::FlyingField field({.setup = false});
  const std::string cfg = field.path("skyrig.cfg");

  // No setup file: the main menu. Mouse + Keyboard, Save Setup, Exit; then
  // a short flight.
  e2e::Run run = RunSkyrig(field, "-q",
                           "at 200 screenshot first.png\n"
                           "at 300 key Down\nat 350 key Down\nat 400 key Enter\n"
                           "at 500 key Down\nat 550 key Down\nat 600 key Down\nat 650 key Down\nat 700 key Down\n"
                           "at 800 key Enter\nat 900 key Down\nat 950 key Enter\n"
                           "at 1200 screenshot flight.png\nat 2000 key Esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFarewell);
  EXPECT_EQ(DifferingPixels(e2e::ReadPng(field.path("first.png")), MainMenu(1, 9)), 0);
  EXPECT_EQ(e2e::ReadPng(field.path("flight.png")).width, 320) << "flying after the setup";
  const std::vector<std::uint8_t> mouse = support::SetupFileBytes({.controlMode = support::kMouseMode});
  EXPECT_EQ(Bytes(cfg), mouse);
  EXPECT_EQ(Bytes(cfg).size(), 84u);

  // The next start flies at once.
  run = RunSkyrig(field, "-q", "at 200 screenshot second.png\nat 1000 key Esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFarewell);
  const e2e::Rgb second = e2e::ReadPng(field.path("second.png"));
  EXPECT_EQ(second.width, 320);
  EXPECT_EQ(second.height, 200);

  // -s shows the menu again, with the mouse chosen; Esc leaves it unsaved.
  run = RunSkyrig(field, "-qs", "at 200 screenshot third.png\nat 300 key Esc\nat 1300 key Esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFarewell);
  EXPECT_EQ(DifferingPixels(e2e::ReadPng(field.path("third.png")), MainMenu(3, 9)), 0);
  EXPECT_EQ(Bytes(cfg), mouse);
}

TEST(SetupStart, AnInvalidSetupFileLeadsToTheSetupScreensAndNothingElse) {
  std::vector<std::uint8_t> version1 = support::SetupFileBytes({.controlMode = support::kMouseMode});
  version1[4] = 1;
  std::vector<std::uint8_t> random(84);
  unsigned seed = 2026;
  for (auto& b : random) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"version 1", version1},
      {"short", {0xDE, 0xAD, 0xBE}},
      {"random bytes", random},
  };
  for (const Case& c : cases) {
    support::FlyingField field({.setup = false});
    {
      std::ofstream out(field.path("skyrig.cfg"), std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    std::set<std::string> before = Entries(field.dir());
    const e2e::Run run = RunSkyrig(field, "-q", "at 200 screenshot menu.png\nat 300 key Esc\nat 1300 key Esc\n");
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.out, kFarewell) << c.what;
    EXPECT_EQ(DifferingPixels(e2e::ReadPng(field.path("menu.png")), MainMenu(1, 9)), 0) << c.what;
    EXPECT_EQ(Bytes(field.path("skyrig.cfg")), c.bytes) << c.what;
    for (const char* made : {"flight.txt", "stderr.txt", "menu.png"}) before.insert(made);
    EXPECT_EQ(Entries(field.dir()), before) << c.what;
  }
}

TEST(SetupStart, ClosingTheWindowOnTheSetupScreensEndsTheProgramItsNormalWay) {
  const char* scripts[] = {
      "at 300 quit\n",                                                                       // the main menu
      "at 200 key Down\nat 250 key Enter\nat 300 quit\n",                                    // the joystick options
      "at 200 key Down\nat 220 key Down\nat 240 key Down\nat 250 key Enter\nat 300 quit\n",  // the channels
  };
  for (const char* script : scripts) {
    support::FlyingField field({.setup = false});
    const e2e::Run run = RunSkyrig(field, "-q", script);
    EXPECT_EQ(run.status, 0) << script;
    EXPECT_EQ(run.out, kFarewell) << script;
    EXPECT_FALSE(std::filesystem::exists(field.path("skyrig.cfg"))) << script;
  }
}

}  // namespace
