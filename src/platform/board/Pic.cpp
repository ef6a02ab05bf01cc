#include "platform/board/Pic.h"

namespace pc {

void Pic::reset() {
  irr_ = 0;
  isr_ = 0;
  // As the BIOS leaves it: timer, keyboard and cascade open, the rest masked.
  imr_ = 0xF8;
  readIsr_ = false;
  requestTime_.fill(0);
}

void Pic::request(int irq, Time when) {
  std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
  if (irr_ & bit) return;
  irr_ |= bit;
  requestTime_[irq] = when;
}

std::optional<int> Pic::deliverable() const {
  std::uint8_t pending = irr_ & static_cast<std::uint8_t>(~imr_);
  if (!pending) return std::nullopt;
  for (int irq = 0; irq < 8; ++irq) {
    std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    if (isr_ & bit) return std::nullopt;  // this and every lower priority wait
    if (pending & bit) return irq;
  }
  return std::nullopt;
}

void Pic::acknowledge(int irq) {
  std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
  irr_ &= static_cast<std::uint8_t>(~bit);
  isr_ |= bit;
}

std::uint8_t Pic::in(std::uint16_t port) {
  if (port == 0x21) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x21) {
    imr_ = value;
    return;
  }
  // Port 20h: OCW2 and OCW3; the initialisation words are not modelled.
  if ((value & 0x18) == 0x08) {  // OCW3: select IRR or ISR for reads
    if (value & 0x02) readIsr_ = (value & 0x01) != 0;
    return;
  }
  if ((value & 0x18) != 0) return;  // ICW1: ignored
  if ((value & 0xE0) == 0x20) {     // non-specific end of interrupt
    for (int irq = 0; irq < 8; ++irq) {
      std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
      if (isr_ & bit) {
        isr_ &= static_cast<std::uint8_t>(~bit);
        return;
      }
    }
  } else if ((value & 0xE0) == 0x60) {  // specific end of interrupt
    isr_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
  }
}

}  // namespace pc
