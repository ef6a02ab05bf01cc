/*
 * Reads the kind and size of a video from command-line text, and turns pictures of the display
 * into frames and frames into Y'CbCr planes. The two parsers write their result only on success
 * and otherwise explain themselves through an optional error string. A MovieFramer works out once
 * where the 4:3 picture lies in its frame, then packs each picture's bytes into 32-bit pixels and
 * has the scaler write them into that area. ToYuv420 keeps no state and works on any packed frame,
 * in integer arithmetic on constants fixed at compile time.
 */
#include "platform/host/capture/MovieFrame.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/dos/Printable.h"

namespace pc {

bool MovieKindOf(const std::string& path, MovieKind* kind, std::string* error) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The extension of the file's own name, not of a folder's, and not a
  // name that is all extension (".mp4").
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::string extension;
  // In "/a.b/clip" the last dot is at 2 and the name starts at 5, so the extension stays empty and
  // the name is refused below.
  if (dot != std::string::npos && dot > name) extension = path.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char holds for bytes above 127, hence
  // the cast first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "mp4") {
    *kind = MovieKind::Mp4;
  } else if (extension == "mkv") {
    *kind = MovieKind::Mkv;
  } else if (extension == "webm") {
    *kind = MovieKind::WebM;
  } else {
    if (error)
      *error = "--video-out=" + Printable(path) +
               ": the kind of video follows the name: .mp4 (H.264 and AAC), .mkv (lossless: FFV1 and FLAC) or "
               ".webm (VP9 and Opus)";
    return false;
  }
  return true;
}

bool ParseVideoSize(const std::string& text, MovieSize* size, std::string* error) {
  const std::size_t x = text.find('x');
  int w = 0, h = 0;
  bool ok = x != std::string::npos;
  if (ok) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    // Each number must use up its whole side: in "640x480x2" the second one stops at the second x,
    // short of the end, and the text is refused. from_chars skips no blanks and takes no plus
    // sign, so those fail too.
    ok = x > 0 && ew == std::errc() && pw == begin + x && eh == std::errc() && ph == end && ph != begin + x + 1;
  }
  // Even sides let the 2 x 2 chroma blocks cover the frame exactly. A minus sign does parse, and
  // is caught by the lower limits here.
  ok = ok && w >= kVideoMinWidth && w <= kVideoMaxWidth && h >= kVideoMinHeight && h <= kVideoMaxHeight && w % 2 == 0 &&
       h % 2 == 0;
  if (!ok) {
    if (error)
      *error = "--video-size must be WIDTHxHEIGHT in even numbers of pixels, from 64x48 to 7680x4320 (not " +
               Printable(text) + ")";
    return false;
  }
  size->width = w;
  size->height = h;
  return true;
}

FrameArea PictureArea(int frameWidth, int frameHeight) {
  FrameArea a{0, 0, frameWidth, frameHeight};
  // Compares the ratios by cross-multiplying, without fractions. For 1920 x 1080, 5760 > 4320: the
  // area is 1440 wide and starts at x = 240. An exact 4:3 frame takes the other branch and gets
  // bars of height 0.
  if (frameWidth * 3 > frameHeight * 4) {
    a.width = frameHeight * 4 / 3;
    a.x = (frameWidth - a.width) / 2;
  } else {
    a.height = frameWidth * 3 / 4;
    a.y = (frameHeight - a.height) / 2;
  }
  return a;
}

namespace {
// BT.709: Kr 0.2126, Kb 0.0722; video range: 219 steps of luma, 224 of
// chroma. In 16-bit fixed point.
constexpr double kKr = 0.2126, kKb = 0.0722, kKg = 1 - kKr - kKb;
// The cast cuts towards zero, so the half is added away from zero to round either sign to the
// nearest: kYr is 11965.95 before it and 11966 after.
constexpr std::int32_t Fixed(double v) { return static_cast<std::int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
// Blue minus luma reaches 1 - kKb at most, so dividing by twice that brings chroma to half its
// range either way: 112 steps around 128.
constexpr double kY = 219.0 / 255.0, kCb = 224.0 / 255.0 / (2 * (1 - kKb)), kCr = 224.0 / 255.0 / (2 * (1 - kKr));
constexpr std::int32_t kYr = Fixed(kY * kKr), kYg = Fixed(kY * kKg), kYb = Fixed(kY * kKb);
constexpr std::int32_t kCbR = Fixed(-kCb * kKr), kCbG = Fixed(-kCb * kKg), kCbB = Fixed(kCb * (1 - kKb));
constexpr std::int32_t kCrR = Fixed(kCr * (1 - kKr)), kCrG = Fixed(-kCr * kKg), kCrB = Fixed(-kCr * kKb);

}  // namespace

// Made twice on x86-64, the processor's wider instructions chosen at run
// time where it has them: eight pixels at a time there, a third of the time.
#if defined(__x86_64__)
#define SKYRIG_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SKYRIG_WIDE_CLONES
#endif
SKYRIG_WIDE_CLONES void ToYuv420(const std::uint32_t* pixels, int width, int height, std::uint8_t* y, int yStride,
                                 std::uint8_t* cb, int cbStride, std::uint8_t* cr, int crStride) {
  // Plain loops over plain arrays, for the compiler to make wide.
  for (int row = 0; row < height; ++row) {
    const std::uint32_t* in = pixels + static_cast<std::size_t>(row) * width;
    std::uint8_t* out = y + static_cast<std::ptrdiff_t>(row) * yStride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = in[x];
      const std::int32_t r = static_cast<std::int32_t>((p >> 16) & 0xFF),
                         g = static_cast<std::int32_t>((p >> 8) & 0xFF), b = static_cast<std::int32_t>(p & 0xFF);
      // 32768 is half of the 16-bit fraction, for rounding. White sums to 219 steps and gives 235,
      // black gives 16.
      out[x] = static_cast<std::uint8_t>(16 + ((kYr * r + kYg * g + kYb * b + 32768) >> 16));
    }
  }
  for (int row = 0; row + 1 < height; row += 2) {
    const std::uint32_t* top = pixels + static_cast<std::size_t>(row) * width;
    const std::uint32_t* bottom = top + width;
    std::uint8_t* u = cb + static_cast<std::ptrdiff_t>(row / 2) * cbStride;
    std::uint8_t* v = cr + static_cast<std::ptrdiff_t>(row / 2) * crStride;
    for (int x = 0; x < width / 2; ++x) {
      const std::uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      // The block's four pixels summed: four times the mean. Each channel
      // pair of the sum fits its 16 bits.
      const std::uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) + (d & 0x00FF00FFu);
      const std::uint32_t gs = ((a >> 8) & 0xFFu) + ((b >> 8) & 0xFFu) + ((c >> 8) & 0xFFu) + ((d >> 8) & 0xFFu);
      const std::int32_t r = static_cast<std::int32_t>(rb >> 16), g = static_cast<std::int32_t>(gs),
                         bl = static_cast<std::int32_t>(rb & 0xFFFFu);
      // Arithmetic shifts of the signed sums, rounded: 128 + the offset.
      u[x] = static_cast<std::uint8_t>(128 + ((kCbR * r + kCbG * g + kCbB * bl + (1 << 17)) >> 18));
      // The shift by 18 removes the 16 fraction bits and divides the sum of four pixels by 4; 1 <<
      // 17 is half of that. A pure red block has r = 1020 and gives 128 + 112 = 240.
      v[x] = static_cast<std::uint8_t>(128 + ((kCrR * r + kCrG * g + kCrB * bl + (1 << 17)) >> 18));
    }
  }
}

MovieFramer::MovieFramer(int width, int height)
    : width_(width),
      height_(height),
      area_(PictureArea(width, height)),
      frame_(static_cast<std::size_t>(width) * height, 0) {}

const std::vector<std::uint32_t>& MovieFramer::frame(const Picture& picture) {
  // A picture without pixels, or whose bytes don't match its size, becomes a black frame, so the
  // loop below can't read past its data.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != 3 * static_cast<std::size_t>(picture.width) * picture.height) {
    std::fill(frame_.begin(), frame_.end(), 0u);
    return frame_;
  }
  if (scaler_.sourceWidth() != picture.width || scaler_.sourceHeight() != picture.height ||
      scaler_.outputWidth() != area_.width || scaler_.outputHeight() != area_.height)
    scaler_.configure(picture.width, picture.height, area_.width, area_.height);
  source_.resize(static_cast<std::size_t>(picture.width) * picture.height);
  const std::uint8_t* c = picture.rgb.data();
  for (std::uint32_t& p : source_) {
    // The bytes 0x12, 0x34, 0x56 become 0x00123456.
    p = static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
    c += 3;
  }
  // The bars stay black: only the picture's area is written.
  std::uint32_t* origin = frame_.data() + static_cast<std::size_t>(area_.y) * width_ + area_.x;
  // The row step is the whole frame's, in bytes, not the area's: in a 1920-wide frame each row of
  // the picture starts 7680 bytes after the last, beyond both side bars.
  scaler_.scale(source_.data(), nullptr, origin, width_ * 4, nullptr);
  return frame_;
}

}  // namespace pc
