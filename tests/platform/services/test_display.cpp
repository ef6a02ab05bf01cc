// Frame pacing and what the display shows.
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/DisplayService.h"
#include "platform/services/Font.h"
#include "support/FreshState.h"

namespace {

// Counts the frames handed to it and notes the machine time of the latest, so a test can tell when
// it was called and not only that it was.
class CountingFrontend : public pc::Frontend {
 public:
  void present(pc::Machine& m) override {
    ++presented;
    at = m.now();
  }
  int presented = 0;
  pc::Time at = 0;
};

using DisplayTest = support::MachineTest;

TEST_F(DisplayTest, PresentFrameReturnsAtTheNextRetraceAfterTheFrontendShowedIt) {
  CountingFrontend frontend;
  m().setFrontend(&frontend);
  pc::BiosSetVideoMode(0x13);
  pc::Time last = 0;
  for (int i = 0; i < 5; ++i) {
    // Uses up 0 to 4000 clocks, each less than a frame of about 17,024. However long the drawing
    // took, the frame must still end on the very next retrace.
    m().spend(1000 * i);  // some drawing
    const pc::Time before = m().now();
    pc::PresentFrame();
    EXPECT_EQ(m().now(), pc::Vga::NextRetraceStart(before));
    EXPECT_TRUE(m().vga.inVerticalRetrace(m().now()));
    EXPECT_EQ(frontend.presented, i + 1);
    // The front end is called at the retrace itself, and no further time passes before
    // PresentFrame returns.
    EXPECT_EQ(frontend.at, m().now());
    // The first turn has no frame before it to measure from. Later ones may differ by two clocks,
    // as the frame time is not a whole number of them.
    if (i > 0) {
      // 70 frames a second.
      EXPECT_NEAR(static_cast<double>(m().now() - last), pc::kPitHz / 70.09, 2.0);
    }
    last = m().now();
  }
  EXPECT_EQ(m().display.framesPresented(), 5u);
}

TEST_F(DisplayTest, Mode13hSnapshotGoesThroughTheDac) {
  pc::BiosSetVideoMode(0x13);
  // DAC levels run from 0 to 63 and the snapshot stretches them to 0 to 255 in whole numbers,
  // rounding down: 31 becomes 125, 32 becomes 129 and 62 becomes 250.
  m().vga.setDac(5, {63, 0, 31});
  m().vga.setDac(6, {1, 62, 32});
  pc::DisplayMemory()[0] = 5;
  pc::DisplayMemory()[320 * 199 + 319] = 6;
  pc::Picture p = m().display.snapshot();
  ASSERT_EQ(p.width, 320);
  ASSERT_EQ(p.height, 200);
  EXPECT_EQ(p.rgb[0], 255);
  EXPECT_EQ(p.rgb[1], 0);
  EXPECT_EQ(p.rgb[2], 31 * 255 / 63);
  // Three bytes a pixel, so the last of the 64,000 starts at byte 191,997. Checking both ends of
  // the screen catches a wrong row length.
  const std::size_t last = 3 * (320 * 200 - 1);
  EXPECT_EQ(p.rgb[last], 1 * 255 / 63);
  EXPECT_EQ(p.rgb[last + 1], 62 * 255 / 63);
  EXPECT_EQ(p.rgb[last + 2], 32 * 255 / 63);
}

TEST_F(DisplayTest, TextSnapshotDrawsCellsWithThe8x16Font) {
  pc::BiosSetVideoMode(3);
  std::uint8_t* cells = pc::TextCells();
  // Row 1, column 2 counted from 0, so the glyph's top left pixel is at (16, 16).
  cells[2 * (80 * 1 + 2)] = 'A';
  cells[2 * (80 * 1 + 2) + 1] = 0x1F;  // white on blue
  pc::Picture p = m().display.snapshot();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 400);
  const auto& ega = pc::Vga::EgaPalette();
  for (int r = 0; r < 16; ++r) {
    for (int x = 0; x < 8; ++x) {
      // The highest bit of a font row is its leftmost pixel. Set bits take the low half of the
      // attribute, colour 15, and clear bits the high half, colour 1.
      const bool set = pc::kFont8x16['A'][r] & (0x80 >> x);
      const pc::Rgb c = set ? ega[15] : ega[1];
      const std::size_t at = 3 * static_cast<std::size_t>((16 + r) * 640 + 16 + x);
      ASSERT_EQ(p.rgb[at + 2], c.b * 255 / 63) << r << "," << x;
    }
  }
  // An empty cell is its background: black.
  EXPECT_EQ(p.rgb[0] + p.rgb[1] + p.rgb[2], 0);
}

TEST_F(DisplayTest, Mode12hSnapshotIs640x480InTheSixteenColours) {
  pc::BiosSetVideoMode(0x12);
  m().vga.vga16()[640 * 479 + 639] = 14;
  pc::Picture p = m().display.snapshot();
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  const pc::Rgb yellow = pc::Vga::EgaPalette()[14];
  // The last pixel on the screen is the last triple in the picture, so its red byte is three from
  // the end.
  EXPECT_EQ(p.rgb[p.rgb.size() - 3], yellow.r * 255 / 63);
}

}  // namespace
