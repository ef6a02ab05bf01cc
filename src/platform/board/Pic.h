#pragma once
// The 8259 interrupt controller of the PC (master only: IRQ 0 to 7).
// Request, mask and in-service registers as the chip keeps them; what is
// pending is recomputed from request AND NOT mask every time, and a line in
// service blocks itself and every lower-priority line until the end of
// interrupt on port 20h.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"

namespace pc {

class Pic : public PortDevice {
 public:
  static constexpr std::uint8_t kVectorBase = 0x08;  // IRQ 0 is interrupt 08h

  // Takes ports 20h (commands) and 21h (mask) on `bus`.
  explicit Pic(IoBus& bus) {
    reset();
    ports_ = bus.map(0x20, 0x21, this);
  }
  void reset();

  // An edge on line `irq` at time `when`. While the request is still
  // waiting, further edges on that line are lost, as on the chip; the
  // request keeps the time of its first edge.
  void request(int irq, Time when);

  // True when some request is not masked: only then can deliverable()
  // find one.
  bool anyUnmasked() const { return (irr_ & static_cast<std::uint8_t>(~imr_)) != 0; }
  // The highest-priority request that may be delivered now, if any.
  std::optional<int> deliverable() const;
  Time requestTime(int irq) const { return requestTime_[irq]; }
  // The CPU takes the interrupt: request cleared, line in service.
  void acknowledge(int irq);

  std::uint8_t irr() const { return irr_; }
  std::uint8_t imr() const { return imr_; }
  std::uint8_t isr() const { return isr_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  std::uint8_t irr_ = 0;
  std::uint8_t imr_ = 0;
  std::uint8_t isr_ = 0;
  bool readIsr_ = false;
  std::array<Time, 8> requestTime_{};
};

}  // namespace pc
