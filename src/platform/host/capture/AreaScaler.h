#pragma once
// Even scaling of a picture to any size: each output pixel takes the
// colours of the source pixels it covers, in proportion to how much of it
// each covers (area sampling). Every source row and column so becomes the
// same share of the output, to 1/256 of a pixel: at 200 rows to 720 each
// row is 3.6 rows high, three whole ones and a blend with its neighbour at
// the edge, never 3 beside 4, and edges stay sharp. Pixels are 32 bits of
// four 8-bit channels in any order; each channel is mixed on its own.
//
// A graphics processor does the same with its own means (sharp bilinear):
// the picture enlarged by the largest whole factor that fits, then
// bilinearly to the size; WholeFactor gives that factor.
#include <cstdint>
#include <utility>
#include <vector>

namespace pc {

// Where one output pixel of an axis takes its colour: source pixel `first`,
// mixed with `second` by `weight` of 256 (0: `first` alone).
struct ScaleTap {
  int first = 0;
  int second = 0;
  int weight = 0;
};

// The largest whole factor of `source` that fits in `output`, at least 1.
int WholeFactor(int source, int output);
// The taps of an axis of `source` pixels scaled to `output`: output pixel
// i covers source [i * source / output, (i + 1) * source / output). When
// it covers more than two source pixels (a picture made smaller), the
// first and the last of them stand for it.
std::vector<ScaleTap> AreaTaps(int source, int output);

// Mixes two pixels channel by channel, `weight` of 256 of `b`.
inline std::uint32_t MixPixels(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  const std::uint32_t keep = 256 - weight;
  std::uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
  return rb | ag;
}

class AreaScaler {
 public:
  // A run of output rows [first, first + count) that scale() wrote.
  using RowSpan = std::pair<int, int>;

  // Sets the source and output sizes (each at least 1).
  void configure(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight);
  int sourceWidth() const { return sourceWidth_; }
  int sourceHeight() const { return sourceHeight_; }
  int outputWidth() const { return static_cast<int>(columns_.size()); }
  int outputHeight() const { return static_cast<int>(rows_.size()); }

  // Scales `source` (sourceWidth x sourceHeight, rows packed) into `out`,
  // whose rows are `pitch` bytes apart. With `changed` (one flag a source
  // row) only the output rows made from a changed row are written. The
  // rows written go to `written` as runs, in order, when it is given.
  void scale(const std::uint32_t* source, const std::vector<bool>* changed, std::uint32_t* out, int pitch,
             std::vector<RowSpan>* written);

 private:
  // The source row `row` scaled across, kept in one of two buffers (the
  // row asked for before it stays in the other).
  const std::uint32_t* across(const std::uint32_t* source, int row);

  int sourceWidth_ = 0, sourceHeight_ = 0;
  std::vector<ScaleTap> columns_, rows_;
  bool plainColumns_ = false;  // no column mixes two source pixels
  std::vector<std::uint32_t> buffer_[2];
  int bufferRow_[2] = {-1, -1};
  int lastUsed_ = 0;
};

}  // namespace pc
