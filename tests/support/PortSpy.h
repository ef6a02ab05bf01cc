#pragma once
// A device laid over a range of ports that logs every access and passes it
// on to the chip that owned the ports (or answers FFh when there is none).
// It also keeps the last value written to each register of an index/data
// pair such as the OPL2's 388h/389h. The ports go back to their chip when
// the spy goes away.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/board/IoBus.h"
#include "platform/machine/Machine.h"

namespace support {

struct PortAccess {
  bool write;
  std::uint16_t port;
  std::uint8_t value;
  pc::Time at;
};

class PortSpy : public pc::PortDevice {
 public:
  // Takes ports first..last over; `owner` keeps hearing them.
  PortSpy(std::uint16_t first, std::uint16_t last, pc::PortDevice* owner) : first_(first), owner_(owner) {
    mapping_ = pc::Machine::get().bus.map(first, last, this);
  }
  PortSpy(const PortSpy&) = delete;
  PortSpy& operator=(const PortSpy&) = delete;

  std::uint8_t in(std::uint16_t port) override {
    std::uint8_t value = owner_ ? owner_->in(port) : 0xFF;
    log.push_back({false, port, value, pc::Machine::get().now()});
    return value;
  }
  void out(std::uint16_t port, std::uint8_t value) override {
    log.push_back({true, port, value, pc::Machine::get().now()});
    if (port == first_) index_ = value;
    if (port == first_ + 1) {
      registers[index_] = value;
      written[index_] = true;
      registerWrites.push_back({index_, value});
    }
    if (owner_) owner_->out(port, value);
  }

  std::size_t writes() const {
    std::size_t n = 0;
    for (const auto& a : log) n += a.write;
    return n;
  }
  void clear() {
    log.clear();
    registerWrites.clear();
  }

  std::vector<PortAccess> log;
  // (register, value) for every data write after an index write.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> registerWrites;
  std::array<std::uint8_t, 256> registers{};
  std::array<bool, 256> written{};

 private:
  pc::PortMapping mapping_;
  std::uint16_t first_;
  pc::PortDevice* owner_;
  std::uint8_t index_ = 0;
};

}  // namespace support
