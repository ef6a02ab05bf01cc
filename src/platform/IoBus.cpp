/*
 * Fills the table through which IoBus routes port reads and writes.
 */
#include "platform/IoBus.h"

namespace pc {

void IoBus::map(std::uint16_t first, std::uint16_t last, PortDevice* device) {
  // The counter is wider than a port number, so the loop still ends when last is FFFFh.
  for (std::uint32_t p = first; p <= last; ++p) devices_[p] = device;
}

}  // namespace pc
