#pragma once
// 8-bit port access as the program sees it. Each access costs about one
// microsecond of virtual time, as on the ISA bus.
#include <cstdint>

namespace pc {
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
}  // namespace pc
