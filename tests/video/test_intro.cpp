// The logo sequence on the virtual PC: the plate's colour map and bevel,
// and the whole sequence with the packed pictures, its pace at the retrace,
// its engine calls, a key that cuts the banner short and what it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/Conio.h"
#include "platform/machine/Machine.h"
#include "platform/services/Keyboard.h"
#include "support/FreshState.h"
#include "video/Intro.h"
#include "video/Palette.h"
#include "video/ResourceFile.h"
#include "video/Screen.h"

namespace {

const std::string kArchive = std::string(SKYRIG_FLY_DIR) + "/skyrig.res";

// A DAC whose every entry is a colour of its own.
void DistinctDac() {
  Palette p;
  for (int i = 0; i < 256; ++i) {
    p.colours[3 * i] = static_cast<std::uint8_t>(i % 64);
    p.colours[3 * i + 1] = static_cast<std::uint8_t>((i / 4) % 64);
    p.colours[3 * i + 2] = static_cast<std::uint8_t>(63 - i % 64);
  }
  p.WriteDac();
}

std::vector<std::uint8_t> DacEntry(int i) {
  const pc::Rgb c = pc::Machine::get().vga.dac(i);
  return {c.r, c.g, c.b};
}

std::vector<std::uint8_t> Entry(const std::uint8_t* colours, int i) {
  return {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
}

std::vector<std::uint8_t> Scaled(std::vector<std::uint8_t> rgb, int tenths) {
  for (auto& c : rgb) c = static_cast<std::uint8_t>(c * tenths / 10);
  return rgb;
}

class PlateTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    DistinctDac();
  }
  void TearDown() override {
    std::memset(palette.colours, 0, kPaletteBytes);
    support::MachineTest::TearDown();
  }
  std::vector<std::uint8_t> plate = std::vector<std::uint8_t>(kPlateSize * kPlateSize);
};

TEST_F(PlateTest, TenColoursTakeEntries128To157InTheOrderTheyAreMet) {
  // Ten bands of rows; the first colour met in row order is 77.
  const int colours[10] = {77, 3, 200, 15, 128, 0, 255, 99, 130, 42};
  for (int i = 0; i < kPlateSize * kPlateSize; ++i)
    plate[i] = static_cast<std::uint8_t>(colours[(i / kPlateSize) / 11]);
  auto pc = std::make_unique<PlateColours>();
  MapPlateColours(plate.data(), *pc);
  for (int k = 0; k < 10; ++k) {
    const int v = colours[k], s = 128 + 3 * k;
    ASSERT_EQ(pc->map[v], s) << v;
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(Entry(pc->full, s + slot), DacEntry(v)) << v;
      EXPECT_EQ(Entry(pc->dim, s + slot), Scaled(DacEntry(v), 7 - slot)) << v;
    }
  }
  int mapped = 0;
  for (int v = 0; v < 256; ++v) mapped += pc->map[v] != 0;
  EXPECT_EQ(mapped, 10);
  // Entries below 128 and from 158 on are the DAC's.
  for (int i : {0, 1, 127, 158, 200, 255}) {
    EXPECT_EQ(Entry(pc->full, i), DacEntry(i)) << i;
    EXPECT_EQ(Entry(pc->dim, i), DacEntry(i)) << i;
  }
}

TEST_F(PlateTest, PastFortyTwoColoursTheSlotsPileUpAtTheLastEntries) {
  // Fifty colours, met in the order 10, 11, ..., 59.
  for (int i = 0; i < kPlateSize * kPlateSize; ++i) plate[i] = static_cast<std::uint8_t>(10 + std::min(i, 49));
  auto pc = std::make_unique<PlateColours>();
  MapPlateColours(plate.data(), *pc);
  for (int k = 0; k < 42; ++k) EXPECT_EQ(pc->map[10 + k], 128 + 3 * k) << k;
  EXPECT_EQ(pc->map[52], 254);
  for (int v = 53; v < 60; ++v) EXPECT_EQ(pc->map[v], 255) << v;
  // The 43rd colour keeps entry 254; 255 holds the last colour met.
  EXPECT_EQ(Entry(pc->full, 254), DacEntry(52));
  EXPECT_EQ(Entry(pc->dim, 254), Scaled(DacEntry(52), 7));
  EXPECT_EQ(Entry(pc->full, 255), DacEntry(59));
  EXPECT_EQ(Entry(pc->dim, 255), Scaled(DacEntry(59), 7));

  // Such a colour's face and dark edge wrap round to entries 0 and 1.
  std::vector<std::uint8_t> bevel(kPlateSize * kPlateSize, 59);
  BevelPlate(bevel.data(), pc->map);
  EXPECT_EQ(bevel[0], 255);
  EXPECT_EQ(bevel[50 * kPlateSize + 50], 0);
  EXPECT_EQ(bevel[kPlateSize * kPlateSize - 1], 1);
}

TEST_F(PlateTest, TheBevelRecoloursEveryPixelOnce) {
  // Colour 5 maps to 128; the map sends 128..130 elsewhere, so a pixel
  // recoloured twice would show it.
  std::uint16_t map[256] = {};
  map[5] = 128;
  map[128] = map[129] = map[130] = 40;
  std::vector<std::uint8_t> bevel(kPlateSize * kPlateSize, 5);
  BevelPlate(bevel.data(), map);
  auto at = [&](int row, int column) { return bevel[row * kPlateSize + column]; };
  for (int row = 0; row < kPlateSize; ++row)
    for (int column = 0; column < kPlateSize; ++column) {
      const int ring = std::min(std::min(row, column), std::min(kPlateSize - 1 - row, kPlateSize - 1 - column));
      int want = 129;
      if (ring < 4) want = (row == ring || (column == ring && row < kPlateSize - 1 - ring)) ? 128 : 130;
      ASSERT_EQ(at(row, column), want) << row << "," << column;
    }
  // The corners: the top row runs to the right edge, the bottom row from
  // the left edge.
  EXPECT_EQ(at(0, 107), 128);
  EXPECT_EQ(at(107, 0), 130);
  EXPECT_EQ(at(3, 104), 128);
  EXPECT_EQ(at(4, 104), 130);
}

// One call of the intro's engine, with the retraces shown and the time.
struct SoundCall {
  enum Kind { Start, Pitch, Stop, Volume } kind;
  float value;
  int channel;
  std::uint64_t frames;
  pc::Time at;
};
std::vector<SoundCall> calls;

void Record(SoundCall::Kind kind, float value, int channel) {
  pc::Machine& m = pc::Machine::get();
  calls.push_back({kind, value, channel, m.display.framesPresented(), m.now()});
}
const IntroSound kRecorder = {
    [] { Record(SoundCall::Start, 0, 0); },
    [](float pitch) { Record(SoundCall::Pitch, pitch, 0); },
    [] { Record(SoundCall::Stop, 0, 0); },
    [](int channel, int volume) { Record(SoundCall::Volume, static_cast<float>(volume), channel); },
};

double Seconds(pc::Time t) { return static_cast<double>(t) / 1193182.0; }

class IntroSequence : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    calls.clear();
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.SelectTarget(1);
    screen.SetWindow(0, 8, 320, 200);
    screen.SetGraphMode();
    ResourceFile rf;
    std::uint32_t size = 0;
    loaded.reset(rf.Read(kArchive.c_str(), "palette", &size));
    ASSERT_TRUE(loaded && size == kPaletteBytes);
    palette.CopyIn(loaded.get());
    palette.WriteDac();
    for (int i = 0; i < 320 * 200; ++i) sky[i] = static_cast<std::uint8_t>(1 + i / 3200);
    std::fill(std::begin(backdrop), std::end(backdrop), std::uint8_t{50});
  }
  void TearDown() override {
    delete[] screen.graphBuffer;
    screen.graphBuffer = nullptr;
    screen.SelectTarget(0);
    screen.SetWindow(0, 0, 320, 200);
    std::memset(palette.colours, 0, kPaletteBytes);
    calls.clear();
    support::MachineTest::TearDown();
  }
  const char* Play() { return PlayIntro(kArchive.c_str(), {sky, backdrop}, kRecorder); }
  std::vector<SoundCall> Pitches() const {
    std::vector<SoundCall> p;
    for (const SoundCall& c : calls)
      if (c.kind == SoundCall::Pitch) p.push_back(c);
    return p;
  }

  std::unique_ptr<std::uint8_t[]> loaded;
  std::uint8_t sky[320 * 200];
  std::uint8_t backdrop[320 * 75];
};

TEST_F(IntroSequence, TheDissolveAndTheFlyPastsArePacedByTheRetrace) {
  const pc::Time start = pc::Machine::get().now();
  ASSERT_EQ(Play(), nullptr);
  const std::vector<SoundCall> p = Pitches();
  ASSERT_EQ(p.size(), 1u + 500 + 300 + 300 + 440 + 300);
  // The dissolve: 70 pictures, about a second after the wipe's eleven
  // retraces.
  EXPECT_EQ(p[0].frames, 70u);
  EXPECT_NEAR(Seconds(p[0].at - start), 0.16 + 1.0, 0.03);
  // Each fly-past: 140 pictures, 2 s, from its first step to the first
  // step after it.
  const SoundCall& fly1 = p[1];
  const SoundCall& fade1 = p[501];
  const SoundCall& fly2 = p[1101];
  const SoundCall& fade2 = p[1541];
  EXPECT_EQ(fade1.frames - fly1.frames, 140u);
  EXPECT_NEAR(Seconds(fade1.at - fly1.at), 2.0, 0.02);
  EXPECT_EQ(fade2.frames - fly2.frames, 140u);
  EXPECT_NEAR(Seconds(fade2.at - fly2.at), 2.0, 0.02);
  // The run-ups and fades keep their 3 ms a step; nothing is presented.
  EXPECT_EQ(fly2.frames, fade1.frames);
  EXPECT_NEAR(Seconds(fly2.at - fade1.at), 0.9 + 0.4 + 0.9, 0.06);
}

TEST_F(IntroSequence, TheEngineFallsAsEachPairPassesAndItsVolumeRisesAndFalls) {
  ASSERT_EQ(Play(), nullptr);
  const std::vector<SoundCall> p = Pitches();
  ASSERT_EQ(p.size(), 1841u);
  EXPECT_EQ(calls.front().kind, SoundCall::Start);
  // 460 for the run-up; the first pass 460 down to 411 and its fade on to
  // 381; the second run-up 460 down to 430, its pass 430 to 387, its fade
  // to 357.
  const std::pair<int, float> marks[] = {{0, 460},    {1, 460},    {500, 411},  {501, 410},  {800, 381}, {801, 460},
                                         {1100, 430}, {1101, 430}, {1540, 387}, {1541, 386}, {1840, 357}};
  for (const auto& [i, pitch] : marks) EXPECT_EQ(p[static_cast<std::size_t>(i)].value, pitch) << i;
  for (std::size_t i = 1; i < p.size(); ++i)
    if (i != 801) {
      EXPECT_LE(p[i].value, p[i - 1].value) << i;
    }

  // Channel 1's volume: silent, up to 62 in the run-up, down from 63 in the
  // fade, the same again, and full once the engine has stopped.
  std::vector<int> volume;
  for (const SoundCall& c : calls)
    if (c.kind == SoundCall::Volume && c.channel == 1) volume.push_back(static_cast<int>(c.value));
  std::vector<int> want = {0};
  for (int pass = 0; pass < 2; ++pass) {
    for (int v = 0; v <= 62; ++v) want.push_back(v);
    for (int v = 63; v >= 1; --v) want.push_back(v);
  }
  want.push_back(63);
  EXPECT_EQ(volume, want);
  // The three channels move together; the stop comes after the last pitch.
  int perChannel[4] = {};
  for (const SoundCall& c : calls)
    if (c.kind == SoundCall::Volume) ++perChannel[c.channel];
  EXPECT_EQ(perChannel[2], perChannel[1]);
  EXPECT_EQ(perChannel[3], perChannel[1]);
  ASSERT_GE(calls.size(), 4u);
  const SoundCall& stop = calls[calls.size() - 4];
  EXPECT_EQ(stop.kind, SoundCall::Stop);
  EXPECT_NEAR(Seconds(stop.at - p.back().at), 0.3, 0.01);
}

TEST_F(IntroSequence, ItLeavesTheDarkenedPlatePaletteAndAClearedBuffer) {
  const pc::Time start = pc::Machine::get().now();
  ASSERT_EQ(Play(), nullptr);
  // The banner's ten seconds are part of it.
  EXPECT_NEAR(Seconds(pc::Machine::get().now() - start), 21.6, 0.2);
  for (int i = 0; i < kSurfaceBytes; ++i) ASSERT_EQ(screen.graphBuffer[i], 0) << i;
  // The DAC holds what the palette holds; below 128 the loaded colours,
  // from 128 up darker ones (the plate's face is 6/10 of the original).
  for (int i = 0; i < 256; ++i) ASSERT_EQ(DacEntry(i), Entry(palette.colours, i)) << i;
  for (int i = 0; i < 128; ++i) ASSERT_EQ(Entry(palette.colours, i), Entry(loaded.get(), i)) << i;
  int changed = 0;
  for (int i = 128; i < 256; ++i) changed += Entry(palette.colours, i) != Entry(loaded.get(), i);
  EXPECT_GT(changed, 30);
  EXPECT_EQ(pc::kbhit(), 0);
}

TEST_F(IntroSequence, AKeyWaitingBeforeTheScrollEndsItAtOnceAndStaysWaiting) {
  const pc::KeyCode key = *pc::KeyCodeForName("x");
  pc::Machine::get().console.keyboard.push(key);
  const pc::Time start = pc::Machine::get().now();
  ASSERT_EQ(Play(), nullptr);
  // Everything but the banner's ten seconds.
  EXPECT_NEAR(Seconds(pc::Machine::get().now() - start), 11.6, 0.2);
  ASSERT_EQ(pc::kbhit(), 1);
  EXPECT_EQ(pc::getch(), 'x');
  // The plate came all the same.
  int changed = 0;
  for (int i = 128; i < 256; ++i) changed += Entry(palette.colours, i) != Entry(loaded.get(), i);
  EXPECT_GT(changed, 30);
}

}  // namespace
