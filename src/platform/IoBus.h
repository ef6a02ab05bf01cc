#pragma once
// The ISA bus: 8-bit ports routed to the chip that owns them.
#include <array>
#include <cstdint>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

class IoBus {
 public:
  IoBus() { devices_.fill(nullptr); }
  // Gives ports first..last to `device`; a later mapping replaces an earlier one.
  void map(std::uint16_t first, std::uint16_t last, PortDevice* device);

  // An unknown port reads FFh and ignores writes.
  std::uint8_t read(std::uint16_t port) {
    PortDevice* d = devices_[port];
    return d ? d->in(port) : 0xFF;
  }
  void write(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = devices_[port]) d->out(port, value);
  }

 private:
  std::array<PortDevice*, 0x10000> devices_;
};

}  // namespace pc
