#pragma once
// The ISA bus: 8-bit ports routed to the chip that owns them. A chip takes
// its ports with map() and holds them through the PortMapping it gets back;
// when that goes away the ports fall back to whatever mapping had them
// before (or to nothing: FFh on reads, writes ignored).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t in(std::uint16_t port) = 0;
  virtual void out(std::uint16_t port, std::uint8_t value) = 0;
};

class IoBus;

// Ports first..last given to one device for as long as this object lives.
class PortMapping {
 public:
  PortMapping() = default;
  PortMapping(PortMapping&& other) noexcept { *this = std::move(other); }
  PortMapping& operator=(PortMapping&& other) noexcept;
  PortMapping(const PortMapping&) = delete;
  PortMapping& operator=(const PortMapping&) = delete;
  ~PortMapping() { release(); }

  // Gives the ports back now.
  void release();

 private:
  friend class IoBus;
  PortMapping(std::weak_ptr<IoBus*> bus, std::uint64_t id) : bus_(std::move(bus)), id_(id) {}

  std::weak_ptr<IoBus*> bus_;  // expires with the bus
  std::uint64_t id_ = 0;
};

class IoBus {
 public:
  IoBus() { devices_.fill(nullptr); }
  IoBus(const IoBus&) = delete;
  IoBus& operator=(const IoBus&) = delete;

  // Gives ports first..last to `device` until the mapping goes away; a later
  // mapping lies over an earlier one.
  [[nodiscard]] PortMapping map(std::uint16_t first, std::uint16_t last, PortDevice* device);

  // An unknown port reads FFh and ignores writes.
  std::uint8_t read(std::uint16_t port) {
    PortDevice* d = devices_[port];
    return d ? d->in(port) : 0xFF;
  }
  void write(std::uint16_t port, std::uint8_t value) {
    if (PortDevice* d = devices_[port]) d->out(port, value);
  }

 private:
  friend class PortMapping;
  struct Entry {
    std::uint64_t id;
    std::uint16_t first;
    std::uint16_t last;
    PortDevice* device;
  };
  void unmap(std::uint64_t id);

  std::array<PortDevice*, 0x10000> devices_;
  std::vector<Entry> mappings_;  // in the order they were made
  std::uint64_t nextId_ = 1;
  std::shared_ptr<IoBus*> self_ = std::make_shared<IoBus*>(this);
};

}  // namespace pc
