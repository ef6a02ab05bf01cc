#include "platform/IoBus.h"

namespace pc {

void IoBus::map(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  for (std::uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

std::uint8_t IoBus::read(std::uint16_t port) {
  PortDevice* d = devices_[port];
  return d ? d->in(port) : 0xFF;
}

void IoBus::write(std::uint16_t port, std::uint8_t value) {
  if (PortDevice* d = devices_[port]) d->out(port, value);
}

}  // namespace pc
