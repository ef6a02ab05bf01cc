/*
 * Routes each port through a table of device pointers, while a list of mappings in order of age
 * lets the table be rebuilt when one is released.
 */
#include "platform/board/IoBus.h"

#include <algorithm>

namespace pc {

PortMapping& PortMapping::operator=(PortMapping&& other) noexcept {
  if (this != &other) {
    release();
    bus_ = std::move(other.bus_);
    id_ = other.id_;
    other.bus_.reset();
    other.id_ = 0;
  }
  return *this;
}

void PortMapping::release() {
  if (auto bus = bus_.lock()) (*bus)->unmap(id_);
  bus_.reset();
  id_ = 0;
}

PortMapping IoBus::map(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  std::uint64_t id = nextId_++;
  mappings_.push_back({id, first, last, device});
  // The counter is 32 bits wide: a 16-bit one would wrap and never end when last is FFFFh.
  for (std::uint32_t p = first; p <= last; ++p) devices_[p] = device;
  return PortMapping(self_, id);
}

void IoBus::unmap(std::uint64_t id) {
  auto it = std::find_if(mappings_.begin(), mappings_.end(), [id](const Entry& e) { return e.id == id; });
  if (it == mappings_.end()) return;
  Entry gone = *it;
  mappings_.erase(it);
  for (std::uint32_t p = gone.first; p <= gone.last; ++p) devices_[p] = nullptr;
  // Oldest first, so where mappings overlap the newest remaining one is written last and wins.
  for (const Entry& e : mappings_) {
    std::uint32_t from = std::max<std::uint32_t>(e.first, gone.first);
    std::uint32_t to = std::min<std::uint32_t>(e.last, gone.last);
    for (std::uint32_t p = from; p <= to; ++p) devices_[p] = e.device;
  }
}

}  // namespace pc
