// The logo sequence end to end, headless: what the display shows at chosen
// moments, a key that cuts the banner short, -q, the pictures it cannot do
// without, the engine over it, and two runs that give the same picture and
// sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "SkyrigRun.h"
#include "WavAnalysis.h"

namespace {

using e2e::ColourOf;
using e2e::ReadPng;
using e2e::Rgb;
using e2e::RunSkyrig;

// Moments of the sequence in virtual milliseconds (the wipe ends at about
// 156, the dissolve at 1155, the first fly-past runs from 2062 to 4051, the
// second from 6353 to 8346, the plate has darkened at 11414, the banner
// scroll ends at 21422 and the flight shows from about 23500).
constexpr int kAfterWipe = 162;
constexpr int kLogoHalf = 655;
constexpr int kLogoDone = 1500;
constexpr int kFlyPast = 3050;
constexpr int kSecondFlyPast = 7350;
constexpr int kBeforePlate = 9500;
constexpr int kPlateDark = 11450;
constexpr int kScrolling = 16400;
constexpr int kFlying = 26000;

constexpr int kLogoLeft = 60, kLogoTop = 30, kLogoWidth = 200, kLogoHeight = 128;
constexpr int kPlateLeft = 100, kPlateTop = 60, kPlate = 108;

std::string Shot(int at, const std::string& name) { return "at " + std::to_string(at) + " screenshot " + name + "\n"; }

bool Same(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool InLogo(int x, int y) {
  return x >= kLogoLeft && x < kLogoLeft + kLogoWidth && y >= kLogoTop && y < kLogoTop + kLogoHeight;
}

bool LogoOpaque(int x, int y) {
  static const std::vector<std::uint8_t> logo = support::LogoPixels();
  return logo[(y - kLogoTop) * kLogoWidth + (x - kLogoLeft)] != 255;
}

// Screen pixels of one palette colour inside a rectangle.
int Count(const Rgb& pic, int colour, int x0, int y0, int x1, int y1) {
  const auto rgb = ColourOf(colour);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += pic.is(x, y, rgb.data());
  return n;
}

// The columns a palette colour covers in a band of rows: first and last, -1
// without any.
std::pair<int, int> Columns(const Rgb& pic, int colour, int y0, int y1) {
  const auto rgb = ColourOf(colour);
  int first = -1, last = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (pic.is(x, y, rgb.data())) {
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
  return {first, last};
}

// A screen colour darkened as the DAC does it: the 6-bit intensity times
// tenths/10, shown again at 8 bits.
void Darken(const std::uint8_t* rgb, int tenths, std::uint8_t* out) {
  for (int k = 0; k < 3; ++k) {
    const int six = static_cast<int>(std::lround(rgb[k] * 63.0 / 255.0));
    out[k] = static_cast<std::uint8_t>(six * tenths / 10 * 255 / 63);
  }
}

TEST(IntroRun, TheFieldTheLogoAndTheFlyPastsAsTheyAreShown) {
  support::FlyingField field;
  const e2e::Run run =
      RunSkyrig(field, "",
                Shot(kAfterWipe, "wiped.png") + Shot(kLogoHalf, "half.png") + Shot(kLogoDone, "logo.png") +
                    Shot(kFlyPast, "fly1.png") + Shot(kSecondFlyPast, "fly2.png") + "at 27000 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const Rgb wiped = ReadPng(field.path("wiped.png")), half = ReadPng(field.path("half.png")),
            logo = ReadPng(field.path("logo.png")), fly1 = ReadPng(field.path("fly1.png")),
            fly2 = ReadPng(field.path("fly2.png"));
  ASSERT_FALSE(wiped.empty() || half.empty() || logo.empty() || fly1.empty() || fly2.empty());

  // The field: black margins of 8 columns, the sky upside down above the
  // horizon at row 120, the ground below the backdrop's rows.
  const auto black = ColourOf(0), ground = ColourOf(support::kGround);
  const std::vector<std::uint8_t> sky = support::SkyPixels();
  int wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x : {0, 7, 312, 319}) wrong += !wiped.is(x, y, black.data());
    for (int x = 8; x < 312; ++x) {
      if (y >= 135 && !InLogo(x, y)) wrong += !wiped.is(x, y, ground.data());
      if (y >= 8 && y < kLogoTop) wrong += !wiped.is(x, y, ColourOf(sky[(120 - y) * 320 + x - 8]).data());
    }
  }
  EXPECT_EQ(wrong, 0);
  // At most the first retrace's share of the logo is there yet.
  EXPECT_LE(Count(wiped, support::kLogo, 0, 0, 320, 200), 366);

  // The logo builds up at random: about half of it, then all of it; its
  // transparent pixels are never written, the rest of the picture stays.
  int opaque = 0, halfShown = 0, doneShown = 0, changed = 0;
  const auto logoRgb = ColourOf(support::kLogo);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      if (InLogo(x, y) && LogoOpaque(x, y)) {
        ++opaque;
        halfShown += half.is(x, y, logoRgb.data());
        doneShown += logo.is(x, y, logoRgb.data());
      } else {
        changed += !Same(logo.at(x, y), wiped.at(x, y)) + !Same(half.at(x, y), wiped.at(x, y));
      }
    }
  EXPECT_EQ(opaque, 200 * 128 / 2);
  EXPECT_GT(halfShown, opaque * 40 / 100);
  EXPECT_LT(halfShown, opaque * 60 / 100);
  EXPECT_EQ(doneShown, opaque);
  EXPECT_EQ(changed, 0);

  // First fly-past, right to left at row 60, halfway across: rc2 in front,
  // rc4 right behind it, each exactly one airplane long (no trail), rows
  // 61 to 74 (the first and last rows are transparent).
  const auto [left2, right2] = Columns(fly1, support::kPlane2, 0, 200);
  const auto [left4, right4] = Columns(fly1, support::kPlane4, 0, 200);
  EXPECT_GE(left2, 140);
  EXPECT_LE(left2, 170);
  EXPECT_EQ(right2 - left2, 79);
  EXPECT_EQ(left4, left2 - 80);
  EXPECT_EQ(right4, left2 - 1);
  EXPECT_EQ(Count(fly1, support::kPlane2, 0, 61, 320, 75), 80 * 14);
  EXPECT_EQ(Count(fly1, support::kPlane2, 0, 0, 320, 200), 80 * 14);

  // Second fly-past, left to right at row 80: rc2 descends (one row per
  // three columns past x = 20), rc3 keeps its row, 80 columns ahead.
  const auto [left2b, right2b] = Columns(fly2, support::kPlane2, 0, 200);
  const auto [left3, right3] = Columns(fly2, support::kPlane3, 81, 95);
  ASSERT_GT(left2b, 20);
  EXPECT_EQ(right2b - left2b, 79);
  EXPECT_EQ(left3, left2b + 80);
  EXPECT_EQ(Count(fly2, support::kPlane3, 0, 81, 320, 95), std::min(80, 320 - left3) * 14);
  const int sink = (left2b - 20) / 3;
  EXPECT_EQ(Count(fly2, support::kPlane2, 0, 81 + sink, 320, 95 + sink), 80 * 14);
}

TEST(IntroRun, ThePlateDarkensIntoItsBevelAndTheBannerRollsThroughIt) {
  support::FlyingField field;
  const e2e::Run run =
      RunSkyrig(field, "",
                Shot(kBeforePlate, "before.png") + Shot(kPlateDark, "plate.png") + Shot(kScrolling, "banner.png") +
                    Shot(kFlying, "flight.png") + "at 27000 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const Rgb before = ReadPng(field.path("before.png")), plate = ReadPng(field.path("plate.png")),
            banner = ReadPng(field.path("banner.png")), flight = ReadPng(field.path("flight.png"));
  ASSERT_FALSE(before.empty() || plate.empty() || banner.empty() || flight.empty());

  // The plate: a light edge (7/10) at the top and left, a dark one (5/10) at
  // the bottom and right, four pixels wide, the face at 6/10; the rest of
  // the picture keeps its colours. (The banner's first row comes in at the
  // bottom of its window.)
  int wrong = 0, outsideChanged = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const int px = x - kPlateLeft, py = y - kPlateTop;
      if (px < 0 || px >= kPlate || py < 0 || py >= kPlate) {
        outsideChanged += !Same(plate.at(x, y), before.at(x, y));
        continue;
      }
      if (py >= 100) continue;
      const int ring = std::min(std::min(px, py), std::min(kPlate - 1 - px, kPlate - 1 - py));
      int tenths = 6;
      if (ring < 4) tenths = (py == ring || (px == ring && py < kPlate - 1 - ring)) ? 7 : 5;
      std::uint8_t want[3];
      Darken(before.at(x, y), tenths, want);
      wrong += !Same(plate.at(x, y), want);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(outsideChanged, 0);

  // The banner in its window: its bands of back and text colour, and the
  // darkened plate where it is transparent; the bevel stays as it was.
  const auto back = ColourOf(support::kBannerBack), text = ColourOf(support::kBannerText);
  int backRows = 0, textRows = 0, plateRows = 0, bevelChanged = 0;
  for (int y = kPlateTop + 4; y < kPlateTop + 104; ++y) {
    int b = 0, t = 0, p = 0;
    for (int x = kPlateLeft + 4; x < kPlateLeft + 104; ++x) {
      std::uint8_t dark[3];
      Darken(before.at(x, y), 6, dark);
      b += banner.is(x, y, back.data());
      t += banner.is(x, y, text.data());
      p += Same(banner.at(x, y), dark);
    }
    backRows += b == 100;
    textRows += t == 100;
    plateRows += p == 100;
  }
  for (int y = kPlateTop; y < kPlateTop + kPlate; ++y)
    for (int x = kPlateLeft; x < kPlateLeft + kPlate; ++x)
      if (x < kPlateLeft + 4 || y < kPlateTop + 4 || x >= kPlateLeft + 104 || y >= kPlateTop + 104)
        bevelChanged += !Same(banner.at(x, y), plate.at(x, y));
  EXPECT_EQ(backRows + textRows + plateRows, 100);
  EXPECT_GE(backRows, 30);
  EXPECT_GE(textRows, 30);
  EXPECT_GE(plateRows, 30);
  EXPECT_EQ(bevelChanged, 0);

  // In flight every colour on the screen is one of the simulator's own,
  // below entry 128, and the flying field is there.
  std::set<std::vector<std::uint8_t>> own;
  for (int i = 0; i < 128; ++i) own.insert(ColourOf(i));
  int foreign = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) foreign += !own.count({flight.at(x, y), flight.at(x, y) + 3});
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(Count(flight, support::kGround, 0, 8, 320, 200), 5000);
  EXPECT_GT(Count(flight, 66, 0, 0, 320, 8), 50);  // the title line
}

TEST(IntroRun, AKeyPressedBeforeTheBannerEndsItAtOnceAndTheFlightBegins) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "",
                                 "at 5000 key Space\n" + Shot(kBeforePlate, "before.png") + Shot(11300, "plate.png") +
                                     Shot(14500, "flight.png") + "at 15000 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Thank you for flying with SKYRIG."), std::string::npos) << run.out;
  const Rgb before = ReadPng(field.path("before.png")), plate = ReadPng(field.path("plate.png")),
            flight = ReadPng(field.path("flight.png"));
  ASSERT_FALSE(before.empty() || plate.empty() || flight.empty());
  // The plate still came (its darkening is under way), but no banner.
  EXPECT_LT(plate.at(150, 100)[0] + plate.at(150, 100)[1] + plate.at(150, 100)[2],
            before.at(150, 100)[0] + before.at(150, 100)[1] + before.at(150, 100)[2]);
  EXPECT_EQ(Count(plate, support::kBannerBack, kPlateLeft, kPlateTop, kPlateLeft + kPlate, kPlateTop + kPlate), 0);
  EXPECT_EQ(Count(plate, support::kBannerText, kPlateLeft, kPlateTop, kPlateLeft + kPlate, kPlateTop + kPlate), 0);
  EXPECT_GT(Count(flight, 66, 0, 0, 320, 8), 50);
  EXPECT_GT(Count(flight, support::kGround, 0, 8, 320, 200), 5000);
}

TEST(IntroRun, AWindowClosedOnTheSetupScreensSkipsTheSequence) {
  support::FlyingField field({.setup = false});
  const e2e::Run run = RunSkyrig(field, "", "at 300 quit\n" + Shot(3000, "late.png"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("Thank you for flying with SKYRIG."), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(field.path("late.png")));  // it had ended by then
}

TEST(IntroRun, QuickStartShowsTheFlightAtOnce) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q", Shot(300, "first.png") + "at 500 key Esc\n");
  ASSERT_EQ(run.status, 0);
  const Rgb first = ReadPng(field.path("first.png"));
  ASSERT_FALSE(first.empty());
  EXPECT_GT(Count(first, 66, 0, 0, 320, 8), 50);
  EXPECT_EQ(Count(first, support::kLogo, 0, 0, 320, 200), 0);
}

// An archive of the real pictures packed by skyres in a scratch folder,
// with one picture left out or replaced by bytes that are no picture, and
// a setup file that flies with the keyboard.
class ScratchArchive {
 public:
  ScratchArchive(const std::string& left, bool corrupt) {
    char pattern[] = "/tmp/skyrig-intro-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made ? made : "";
    const std::string pictures = SKYRIG_ASSETS "/pictures/";
    std::string command = "cd '" + dir_ + "' && " + skyres("addpal skyrig.res palette '" + pictures + "palette.gpl'");
    for (const char* name : {"sky", "mount", "rc1a", "rc2", "rc3", "rc4", "banner"}) {
      if (left != name)
        command += " && " + skyres(std::string("addpng skyrig.res ") + name + " '" + pictures + name + ".png'");
      else if (corrupt)
        command += " && printf 'no picture' >junk.bin && " + skyres("add skyrig.res " + left + " junk.bin");
    }
    for (const char* model : {"TRAINER.POL", "TRAINER.FM"})
      command += std::string(" && cp '" SKYRIG_FLY_DIR "/") + model + "' .";
    ok_ = std::system(command.c_str()) == 0 &&
          support::WriteSetupFile(dir_, support::kKeyboardOnly, support::kSoundFmChoice);
  }
  ~ScratchArchive() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& dir() const { return dir_; }

 private:
  static std::string skyres(const std::string& args) { return "'" SKYRES_BIN "' " + args + " >/dev/null"; }
  std::string dir_;
  bool ok_ = false;
};

TEST(IntroRun, AMissingOrCorruptPictureEndsTheProgramWithItsName) {
  struct Case {
    const char* left;
    bool corrupt;
    const char* message;
  };
  const Case cases[] = {
      {"rc1a", false, "Missing or corrupt resource : RC1A"},     {"rc3", false, "Missing or corrupt resource : RC3"},
      {"rc4", false, "Missing or corrupt resource : RC4"},       {"rc2", false, "Missing or corrupt resource : RC2"},
      {"banner", false, "Missing or corrupt resource : BANNER"}, {"rc3", true, "Missing or corrupt resource : RC3"},
      {"banner", true, "Missing or corrupt resource : BANNER"},
  };
  for (const Case& c : cases) {
    ScratchArchive archive(c.left, c.corrupt);
    ASSERT_TRUE(archive.ok()) << c.left;
    const std::string command =
        "cd '" + archive.dir() + "' && '" SKYRIG_FLY_DIR "/skyrig' --headless --watchdog=40 >out.txt 2>err.txt";
    const int raw = std::system(command.c_str());
    std::ifstream in(archive.dir() + "/out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(WEXITSTATUS(raw), 1) << c.message;
    EXPECT_EQ(out, std::string("\n\nError : ") + c.message + "\n\n");
  }
}

TEST(IntroRun, TheEngineRunsUpFliesPastAndFades) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "", "at 12000 key Space\nat 16000 key Esc\n", "--audio-out=intro.wav");
  ASSERT_EQ(run.status, 0);
  int rate = 0;
  const std::vector<std::int16_t> s = e2e::ReadWav(field.path("intro.wav"), &rate);
  ASSERT_EQ(rate, 44100);
  ASSERT_GT(s.size(), static_cast<std::size_t>(10 * rate));
  // Silent until the run-up; its volume rises in its first half second.
  EXPECT_LT(e2e::Rms(s, rate, 0.2, 1.1), 50);
  const double soft = e2e::Rms(s, rate, 1.17, 1.27), loud = e2e::Rms(s, rate, 1.7, 2.0);
  EXPECT_GT(loud, 3 * soft) << "soft " << soft << ", loud " << loud;
  // The pitch falls as the first pair passes and goes on falling as it
  // fades; the second run-up starts high again and falls as it passes.
  const double runUp = e2e::CentreHz(s, rate, 1.6, 2.0);
  const double passing = e2e::CentreHz(s, rate, 2.6, 3.0);
  const double gone = e2e::CentreHz(s, rate, 3.6, 4.0);
  const double again = e2e::CentreHz(s, rate, 5.6, 6.0);
  const double landing = e2e::CentreHz(s, rate, 7.8, 8.2);
  EXPECT_GT(runUp, passing);
  EXPECT_GT(passing, gone);
  EXPECT_GT(again, gone);
  EXPECT_GT(again, landing);
  // Between the two fly-pasts the engine fades out.
  EXPECT_LT(e2e::Rms(s, rate, 5.0, 5.35), loud / 10);
}

// The whole sequence with the real pictures, twice: the same pictures and
// the same sound, byte for byte.
TEST(IntroRun, TwoRunsGiveTheSamePicturesAndTheSameSound) {
  std::string shots;
  for (int at : {kAfterWipe, kLogoHalf, kFlyPast, kSecondFlyPast, kPlateDark, kScrolling, kFlying})
    shots += Shot(at, "at" + std::to_string(at) + ".png");
  std::vector<std::string> files[2];
  for (auto& run : files) {
    support::FlyingField field;
    std::filesystem::copy_file(SKYRIG_FLY_DIR "/skyrig.res", field.path("skyrig.res"),
                               std::filesystem::copy_options::overwrite_existing);
    const e2e::Run r = RunSkyrig(field, "", shots + "at 26500 key Esc\n", "--audio-out=intro.wav");
    ASSERT_EQ(r.status, 0);
    for (const std::string& name : {std::string("intro.wav"), std::string("at162.png"), std::string("at655.png"),
                                    std::string("at3050.png"), std::string("at7350.png"), std::string("at11450.png"),
                                    std::string("at16400.png"), std::string("at26000.png")}) {
      std::ifstream in(field.path(name), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      run.push_back(bytes.str());
      EXPECT_GT(run.back().size(), 100u) << name;
    }
  }
  ASSERT_EQ(files[0].size(), files[1].size());
  for (std::size_t i = 0; i < files[0].size(); ++i) EXPECT_TRUE(files[0][i] == files[1][i]) << "file " << i;
}

}  // namespace
