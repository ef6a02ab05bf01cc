/*
 * Checks the video options given as text and turns pictures of 8-bit RGB into whole video frames.
 * Both parsers write their result only on success and fill the error text only when the caller
 * passes one. A VideoFramer fixes its 4:3 area at construction; each frame() call then packs the
 * picture into 32-bit pixels and has the scaler write them straight into that area of one kept
 * buffer, so the next call overwrites the frame returned before.
 */
#include "platform/host/VideoFrame.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/dos/Printable.h"

namespace pc {

bool VideoKindOf(const std::string& path, VideoKind* kind, std::string* error) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // The extension of the file's own name, not of a folder's, and not a
  // name that is all extension (".mp4").
  const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
  std::string extension;
  if (dot != std::string::npos && dot > name) extension = path.substr(dot + 1);
  // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
  // char may hold for bytes above 127.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "mp4") {
    *kind = VideoKind::Mp4;
  } else if (extension == "mkv") {
    *kind = VideoKind::Mkv;
  } else if (extension == "webm") {
    *kind = VideoKind::WebM;
  } else {
    if (error)
      *error = "--video-out=" + Printable(path) +
               ": the kind of video follows the name: .mp4 (H.264 and AAC), .mkv (lossless: FFV1 and FLAC) or "
               ".webm (VP9 and Opus)";
    return false;
  }
  return true;
}

bool ParseVideoSize(const std::string& text, VideoSize* size, std::string* error) {
  const std::size_t x = text.find('x');
  int w = 0, h = 0;
  bool ok = x != std::string::npos;
  if (ok) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [pw, ew] = std::from_chars(begin, begin + x, w);
    auto [ph, eh] = std::from_chars(begin + x + 1, end, h);
    // from_chars stops at the first character it cannot use, so each number must end exactly at
    // the x or at the end of the text: "640x480" passes, "640x480p" and "640 x480" do not.
    ok = x > 0 && ew == std::errc() && pw == begin + x && eh == std::errc() && ph == end && ph != begin + x + 1;
  }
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
  // Cross-multiplied to compare with 4:3 without fractions. 1920x1080 gives 5760 > 4320, so the
  // area is 1440 wide at x = 240; 1280x1024 gives 3840 < 4096, so it is 960 high at y = 32.
  if (frameWidth * 3 > frameHeight * 4) {
    a.width = frameHeight * 4 / 3;
    a.x = (frameWidth - a.width) / 2;
  } else {
    a.height = frameWidth * 3 / 4;
    a.y = (frameHeight - a.height) / 2;
  }
  return a;
}

VideoFramer::VideoFramer(int width, int height)
    : width_(width),
      height_(height),
      area_(PictureArea(width, height)),
      frame_(static_cast<std::size_t>(width) * height, 0) {}

const std::vector<std::uint32_t>& VideoFramer::frame(const Picture& picture) {
  // The packing loop reads three bytes for each pixel without checking, so a picture whose byte
  // count does not match its size becomes a black frame instead.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != 3 * static_cast<std::size_t>(picture.width) * picture.height) {
    std::fill(frame_.begin(), frame_.end(), 0u);
    return frame_;
  }
  // Configuring rebuilds the scaler's tables, so it happens only when a size changes. A new scaler
  // reports zero sizes, which makes the first picture configure it.
  if (scaler_.sourceWidth() != picture.width || scaler_.sourceHeight() != picture.height ||
      scaler_.outputWidth() != area_.width || scaler_.outputHeight() != area_.height)
    scaler_.configure(picture.width, picture.height, area_.width, area_.height);
  source_.resize(static_cast<std::size_t>(picture.width) * picture.height);
  const std::uint8_t* c = picture.rgb.data();
  for (std::uint32_t& p : source_) {
    p = static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
    c += 3;
  }
  // The bars stay black: only the picture's area is written.
  std::uint32_t* origin = frame_.data() + static_cast<std::size_t>(area_.y) * width_ + area_.x;
  // The pitch is that of the whole frame, not of the area, so each row starts below the last and
  // skips the side bars.
  scaler_.scale(source_.data(), nullptr, origin, width_ * 4, nullptr);
  return frame_;
}

}  // namespace pc
