// The palette against the virtual PC's DAC: transfers, the fade to black
// and the cross-fade, watched at the start of every vertical retrace.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "video/Palette.h"

namespace {

using pc::Machine;
using pc::Rgb;

// Records the DAC at the start of every vertical retrace, i.e. what each
// refresh shows, from now on until the recorder is destroyed.
class RetraceRecorder {
 public:
  RetraceRecorder() { scheduleNext(Machine::get().now()); }
  ~RetraceRecorder() { *alive_ = false; }
  const std::vector<std::array<Rgb, 256>>& frames() const { return frames_; }

 private:
  void scheduleNext(pc::Time after) {
    auto alive = alive_;
    const pc::Time at = pc::Vga::NextRetraceStart(after);
    Machine::get().clock.schedule(at, [this, alive, at] {
      if (!*alive) return;
      frames_.push_back(Machine::get().vga.dacTable());
      scheduleNext(at);
    });
  }
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::array<Rgb, 256>> frames_;
};

// Runs the machine into the next retrace, so the recorder sees what the
// last writes of an animation show.
void ShowNextRefresh() { Machine::get().advanceTo(pc::Vga::NextRetraceStart(Machine::get().now()) + 1); }

void FillDac(Rgb colour) {
  for (int i = 0; i < 256; ++i) Machine::get().vga.setDac(i, colour);
}

using PaletteTest = support::MachineTest;

TEST_F(PaletteTest, WriteDacThenReadDacAndGetColourRoundTrip) {
  Palette out;
  for (int i = 0; i < kPaletteBytes; ++i) out.colours[i] = static_cast<std::uint8_t>((i * 5) & 63);
  out.WriteDac();
  EXPECT_EQ(Machine::get().vga.dac(1), (Rgb{15, 20, 25}));
  Palette in;
  in.ReadDac();
  for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(in.colours[i], out.colours[i]) << i;
  std::uint8_t rgb[3];
  Palette::GetColour(200, rgb);
  EXPECT_EQ(rgb[0], out.colours[600]);
  EXPECT_EQ(rgb[1], out.colours[601]);
  EXPECT_EQ(rgb[2], out.colours[602]);
  std::uint8_t copy[kPaletteBytes];
  in.CopyOut(copy);
  Palette third;
  third.CopyIn(copy);
  for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(third.colours[i], out.colours[i]);
}

TEST_F(PaletteTest, CrossFadeRedToBlueMovesInStraightLines) {
  // Entry 0 (lower half) and entry 200 (upper half) go from (63, 0, 0) to
  // (0, 0, 63); everything else stays (10, 20, 30).
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    palette.colours[3 * i] = 10;
    palette.colours[3 * i + 1] = 20;
    palette.colours[3 * i + 2] = 30;
  }
  std::uint8_t target[kPaletteBytes];
  palette.CopyOut(target);
  for (int e : {0, 200}) {
    palette.colours[3 * e] = 63, palette.colours[3 * e + 1] = 0, palette.colours[3 * e + 2] = 0;
    target[3 * e] = 0, target[3 * e + 1] = 0, target[3 * e + 2] = 63;
  }
  palette.WriteDac();

  const pc::Time start = Machine::get().now();
  RetraceRecorder recorder;
  palette.CrossFade(target);
  const pc::Time elapsed = Machine::get().now() - start;
  ShowNextRefresh();

  // 128 retraces: each step writes the lower half after one retrace and
  // the upper half after the next.
  const double frame = pc::kPitHz / 70.09;
  EXPECT_GT(elapsed, 127 * frame);
  EXPECT_LT(elapsed, 129.5 * frame);
  const auto& frames = recorder.frames();
  ASSERT_GE(frames.size(), 129u);

  // What the refresh after step s shows: the lower half at frame 2s - 1,
  // the upper half at frame 2s.
  auto afterStep = [&](int entry, int s) { return frames[entry < 128 ? 2 * s - 1 : 2 * s][entry]; };
  for (int entry : {0, 200}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(afterStep(entry, 1), (Rgb{63, 0, 0}));  // the first step changes nothing
    for (int s = 2; s <= 64; ++s)
      ASSERT_EQ(afterStep(entry, s), (Rgb{std::uint8_t(64 - s), 0, std::uint8_t(s - 1)})) << s;
    EXPECT_EQ(afterStep(entry, 32), (Rgb{32, 0, 31}));
    EXPECT_EQ(afterStep(entry, 64), (Rgb{0, 0, 63}));
    EXPECT_EQ(afterStep(entry, 63), (Rgb{1, 0, 62}));
  }
  EXPECT_EQ(Machine::get().vga.dac(5), (Rgb{10, 20, 30}));
  for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(palette.colours[i], target[i]) << i;
  EXPECT_TRUE(Machine::get().interruptsEnabled());
}

TEST_F(PaletteTest, CrossFadeToItselfChangesNothing) {
  Palette palette;
  for (int i = 0; i < kPaletteBytes; ++i) palette.colours[i] = static_cast<std::uint8_t>(i % 64);
  std::uint8_t same[kPaletteBytes];
  palette.CopyOut(same);
  palette.WriteDac();
  RetraceRecorder recorder;
  palette.CrossFade(same);
  for (const auto& f : recorder.frames())
    for (int e = 0; e < 256; ++e) ASSERT_EQ(f[e], (Rgb{same[3 * e], same[3 * e + 1], same[3 * e + 2]}));
  for (int i = 0; i < kPaletteBytes; ++i) ASSERT_EQ(palette.colours[i], same[i]);
}

TEST_F(PaletteTest, FadeOutDimsBrightestLastAndKeepsTheShownPalette) {
  FillDac(Rgb{0, 0, 0});
  Machine::get().vga.setDac(3, Rgb{63, 10, 1});
  Machine::get().vga.setDac(250, Rgb{40, 63, 0});
  Palette palette;  // colours start black: FadeOut must read the DAC itself
  RetraceRecorder recorder;
  palette.FadeOut();
  ShowNextRefresh();
  const auto& frames = recorder.frames();
  ASSERT_GE(frames.size(), 129u);
  auto afterStep = [&](int entry, int s) { return frames[entry < 128 ? 2 * s - 1 : 2 * s][entry]; };
  EXPECT_EQ(afterStep(3, 1), (Rgb{62, 9, 0}));
  EXPECT_EQ(afterStep(3, 10), (Rgb{53, 0, 0}));
  EXPECT_EQ(afterStep(250, 40), (Rgb{0, 23, 0}));
  EXPECT_EQ(afterStep(3, 63), (Rgb{0, 0, 0}));
  EXPECT_EQ(afterStep(3, 62), (Rgb{1, 0, 0}));
  for (int e = 0; e < 256; ++e) ASSERT_EQ(Machine::get().vga.dac(e), (Rgb{0, 0, 0})) << e;
  EXPECT_EQ(palette.colours[9], 63);
  EXPECT_EQ(palette.colours[10], 10);
  EXPECT_EQ(palette.colours[751], 63);
  // WriteDac brings the picture back at once.
  palette.WriteDac();
  EXPECT_EQ(Machine::get().vga.dac(250), (Rgb{40, 63, 0}));
}

TEST_F(PaletteTest, FadeOutOfABlackScreenStillTakes128Retraces) {
  FillDac(Rgb{0, 0, 0});
  Palette palette;
  const pc::Time start = Machine::get().now();
  palette.FadeOut();
  const double frame = pc::kPitHz / 70.09;
  const pc::Time elapsed = Machine::get().now() - start;
  EXPECT_GT(elapsed, 127 * frame);
  EXPECT_LT(elapsed, 129.5 * frame);
  for (auto c : palette.colours) ASSERT_EQ(c, 0);
}

}  // namespace
