/*
 * Scales pictures in two passes driven by tables worked out in advance. configure() builds one
 * list of taps for the columns and one for the rows; scale() then goes down the output rows, gets
 * the one or two source rows each needs from across(), already scaled to the output's width, and
 * copies or blends them. across() keeps its last two results, so neighbouring output rows made
 * from the same source rows do not repeat the work. configure() must come before scale(), as the
 * output size is simply the length of the two lists.
 */
#include "platform/host/capture/AreaScaler.h"

#include <algorithm>
#include <cstring>

namespace pc {

int WholeFactor(int source, int output) { return source > 0 ? std::max(1, output / source) : 1; }

std::vector<ScaleTap> AreaTaps(int source, int output) {
  std::vector<ScaleTap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (source <= 0 || output <= 0) return taps;
  // In units of 1 / output of a source pixel: output pixel i covers
  // [i * source, (i + 1) * source).
  for (int i = 0; i < output; ++i) {
    const long from = static_cast<long>(i) * source, to = from + source;
    ScaleTap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = static_cast<int>(from / output);
    // The range is half-open, hence to - 1: one that ends exactly on a pixel's edge does not reach
    // into the next pixel.
    tap.second = static_cast<int>((to - 1) / output);
    if (tap.second == tap.first) continue;
    // The share of the last source pixel it covers.
    const long last = to - static_cast<long>(tap.second) * output;
    // Rounded to the nearest 1/256. From 200 to 720, output pixel 3 covers 600 to 800: first is 0,
    // second is 1, last is 80, and the weight is (80 * 256 + 100) / 200 = 102.
    tap.weight = static_cast<int>((last * 256 + source / 2) / source);
    // A share that rounds to nothing or to the whole leaves a single source pixel, stored with
    // weight 0, so the plain copy paths can take it.
    if (tap.weight == 0) {
      tap.second = tap.first;
    } else if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

void AreaScaler::configure(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) {
  sourceWidth_ = std::max(sourceWidth, 1);
  sourceHeight_ = std::max(sourceHeight, 1);
  columns_ = AreaTaps(sourceWidth_, std::max(outputWidth, 1));
  rows_ = AreaTaps(sourceHeight_, std::max(outputHeight, 1));
  plainColumns_ = std::all_of(columns_.begin(), columns_.end(), [](const ScaleTap& t) { return t.weight == 0; });
  for (auto& b : buffer_) b.assign(columns_.size(), 0);
  bufferRow_[0] = bufferRow_[1] = -1;
}

const std::uint32_t* AreaScaler::across(const std::uint32_t* source, int row) {
  for (int i = 0; i < 2; ++i)
    if (bufferRow_[i] == row) {
      lastUsed_ = i;
      return buffer_[i].data();
    }
  // The other buffer: the row asked for just before stays.
  const int use = lastUsed_ ^ 1;
  lastUsed_ = use;
  bufferRow_[use] = row;
  std::uint32_t* out = buffer_[use].data();
  const std::uint32_t* src = source + static_cast<std::size_t>(row) * sourceWidth_;
  const std::size_t n = columns_.size();
  if (plainColumns_) {
    for (std::size_t x = 0; x < n; ++x) out[x] = src[columns_[x].first];
  } else {
    for (std::size_t x = 0; x < n; ++x) {
      const ScaleTap& t = columns_[x];
      out[x] = t.weight ? MixPixels(src[t.first], src[t.second], static_cast<std::uint32_t>(t.weight)) : src[t.first];
    }
  }
  return out;
}

void AreaScaler::scale(const std::uint32_t* source, const std::vector<bool>* changed, std::uint32_t* out, int pitch,
                       std::vector<RowSpan>* written) {
  // The rows scaled across belong to the last picture.
  bufferRow_[0] = bufferRow_[1] = -1;
  const std::size_t width = columns_.size();
  const std::size_t bytes = width * sizeof(std::uint32_t);
  auto isChanged = [changed](int row) {
    // Without flags every row counts as changed; a row past the end of the flags counts as
    // unchanged.
    return !changed || (static_cast<std::size_t>(row) < changed->size() && (*changed)[static_cast<std::size_t>(row)]);
  };
  for (int y = 0; y < static_cast<int>(rows_.size()); ++y) {
    const ScaleTap& t = rows_[static_cast<std::size_t>(y)];
    if (!isChanged(t.first) && !(t.weight && isChanged(t.second))) continue;
    // The pitch is in bytes, so the step is taken on a byte pointer.
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + static_cast<long>(y) * pitch);
    const std::uint32_t* a = across(source, t.first);
    if (t.weight == 0) {
      std::memcpy(row, a, bytes);
    } else {
      const std::uint32_t* b = across(source, t.second);
      const auto w = static_cast<std::uint32_t>(t.weight);
      for (std::size_t x = 0; x < width; ++x) row[x] = MixPixels(a[x], b[x], w);
    }
    if (written) {
      // A row right after the last run lengthens it: rows 4, 5 and 9 give (4, 2) and (9, 1). Runs
      // already in the list are kept.
      if (!written->empty() && written->back().first + written->back().second == y)
        ++written->back().second;
      else
        written->emplace_back(y, 1);
    }
  }
}

}  // namespace pc
