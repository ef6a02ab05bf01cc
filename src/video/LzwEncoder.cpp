#include "video/LzwEncoder.h"

#include "video/Lzw.h"

namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(int code, int width) {
    buffer_ |= std::uint32_t(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      out_.push_back(std::uint8_t(buffer_));
      buffer_ >>= 8;
      bits_ -= 8;
    }
  }
  void Flush() {
    if (bits_ > 0) out_.push_back(std::uint8_t(buffer_));
    buffer_ = 0;
    bits_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

// The dictionary as a hash table from (prefix code, byte) to code.
class Dictionary {
 public:
  Dictionary() : keys_(kSlots, kEmpty), codes_(kSlots, 0) {}
  void Clear() { keys_.assign(kSlots, kEmpty); }
  int Find(int prefix, int byte) const {
    std::uint32_t key = Key(prefix, byte);
    for (std::size_t i = Slot(key);; i = (i + 1) & (kSlots - 1)) {
      if (keys_[i] == kEmpty) return -1;
      if (keys_[i] == key) return codes_[i];
    }
  }
  void Insert(int prefix, int byte, int code) {
    std::uint32_t key = Key(prefix, byte);
    std::size_t i = Slot(key);
    while (keys_[i] != kEmpty) i = (i + 1) & (kSlots - 1);
    keys_[i] = key;
    codes_[i] = std::uint16_t(code);
  }

 private:
  static constexpr std::size_t kSlots = 16384;
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  static std::uint32_t Key(int prefix, int byte) { return std::uint32_t(prefix) << 8 | std::uint32_t(byte); }
  static std::size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 18; }
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint16_t> codes_;
};

}  // namespace

std::vector<std::uint8_t> LzwEncode(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  BitWriter writer(out);
  Dictionary dict;
  // next is the encoder's next free code. The decoder runs one entry
  // behind (it defines an entry when it reads the code after), so a code
  // is written with the width the decoder has for next - 1.
  int next = kLzwFirstFree;
  auto width = [&]() {
    int known = next - 1 < kLzwFirstFree ? kLzwFirstFree : next - 1;
    int w = 9;
    while (w < 12 && known >= (1 << w)) ++w;
    return w;
  };

  if (size > 0) {
    int current = data[0];
    for (std::size_t i = 1; i < size; ++i) {
      int byte = data[i];
      int found = dict.Find(current, byte);
      if (found >= 0) {
        current = found;
        continue;
      }
      writer.Put(current, width());
      dict.Insert(current, byte, next);
      ++next;
      if (next == kLzwMaxCodes) {
        writer.Put(kLzwClear, width());
        dict.Clear();
        next = kLzwFirstFree;
      }
      current = byte;
    }
    writer.Put(current, width());
    ++next;  // the decoder defines one more entry on reading this code
  }
  if (next > kLzwMaxCodes) next = kLzwMaxCodes;
  writer.Put(kLzwEnd, width());
  writer.Flush();
  return out;
}
