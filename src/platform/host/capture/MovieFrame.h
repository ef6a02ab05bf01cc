#pragma once
// What a video file of a run holds, before any encoder: the kind of file
// its name asks for, the frame size, the rate of the display's retrace,
// and each picture of the display made a frame of that size, scaled as the
// window scales it (4:3, every row and column equally large, see
// AreaScaler) and centred between black bars when the frame is not 4:3.
// None of this needs the encoder's libraries.
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "platform/board/Vga.h"
#include "platform/host/capture/AreaScaler.h"
#include "platform/services/DisplayService.h"

namespace pc {

enum class MovieKind {
  Mp4,   // H.264 and AAC
  Mkv,   // lossless: FFV1 and FLAC
  WebM,  // VP9 and Opus
};

// The kind a file name asks for by its extension (any case); false, with
// the reason in `error`, for a name with none of them.
bool MovieKindOf(const std::string& path, MovieKind* kind, std::string* error);

struct MovieSize {
  int width = 960;
  int height = 720;
};
constexpr int kVideoMinWidth = 64, kVideoMinHeight = 48;
constexpr int kVideoMaxWidth = 7680, kVideoMaxHeight = 4320;
// "WxH": whole even numbers of pixels within the limits above; false, with
// the reason in `error`, otherwise.
bool ParseVideoSize(const std::string& text, MovieSize* size, std::string* error);

// The display's retrace rate as a fraction: frames per second, exactly
// (25.175 MHz / 800 clocks a line / 449 lines = 125875 / 1796, 70.086 Hz).
constexpr std::uint64_t kRetraceRateCommon = std::gcd(Vga::kPixelHz, Vga::kLineClocks* Vga::kFrameLines);
constexpr int kRetraceRateNumerator = static_cast<int>(Vga::kPixelHz / kRetraceRateCommon);
constexpr int kRetraceRateDenominator = static_cast<int>(Vga::kLineClocks * Vga::kFrameLines / kRetraceRateCommon);

// Where a picture of 4:3 lands in a frame: the largest 4:3 rectangle that
// fits, centred.
struct FrameArea {
  int x = 0, y = 0, width = 0, height = 0;
};
FrameArea PictureArea(int frameWidth, int frameHeight);

// Converts a frame (0x00RRGGBB, rows packed, even width and height) to
// Y'CbCr 4:2:0 in BT.709's coefficients and video range (Y' 16..235, Cb
// and Cr 16..240), as H.264 and VP9 take it: a luma sample a pixel, a
// chroma sample for each 2 x 2 block from the block's mean colour (sited
// at its centre). Each plane's rows are `stride` bytes apart.
void ToYuv420(const std::uint32_t* pixels, int width, int height, std::uint8_t* y, int yStride, std::uint8_t* cb,
              int cbStride, std::uint8_t* cr, int crStride);

// Makes pictures of the display frames of one size. A frame's pixels are
// 32 bits, 0x00RRGGBB (bytes B, G, R, 0 in memory), rows packed.
class MovieFramer {
 public:
  MovieFramer(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The frame of `picture` (any of the display's sizes); the result stays
  // valid until the next call.
  const std::vector<std::uint32_t>& frame(const Picture& picture);

 private:
  int width_, height_;
  FrameArea area_;
  AreaScaler scaler_;
  std::vector<std::uint32_t> source_;
  std::vector<std::uint32_t> frame_;
};

}  // namespace pc
