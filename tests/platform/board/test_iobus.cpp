/*
 * Checks that an I/O bus routes port reads and writes to the mapped device, and that a mapping
 * holds its ports only while it lives. Devices are told apart by the mark their reads return.
 * Where mappings overlap, the newest live one answers, and ending it uncovers the one beneath.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/board/IoBus.h"

namespace {

// A device that answers every read with its own mark.
class Marker : public pc::PortDevice {
 public:
  explicit Marker(std::uint8_t mark) : mark_(mark) {}
  std::uint8_t in(std::uint16_t) override { return mark_; }
  // Kept apart from the mark, so a write never changes what later reads return.
  void out(std::uint16_t, std::uint8_t value) override { last = value; }
  std::uint8_t last = 0;

 private:
  std::uint8_t mark_;
};

TEST(IoBusTest, PortsOfNoDeviceReadFFAndIgnoreWrites) {
  pc::IoBus bus;
  bus.write(0x300, 0x12);
  EXPECT_EQ(bus.read(0x300), 0xFF);
}

TEST(IoBusTest, AMappingHoldsItsPortsUntilItGoesAway) {
  pc::IoBus bus;
  Marker chip(0x11);
  {
    pc::PortMapping m = bus.map(0x40, 0x43, &chip);
    EXPECT_EQ(bus.read(0x40), 0x11);
    EXPECT_EQ(bus.read(0x43), 0x11);
    // Both bounds are inclusive: 40h to 43h covers four ports, and 44h is the first one outside.
    EXPECT_EQ(bus.read(0x44), 0xFF);
    bus.write(0x42, 7);
    EXPECT_EQ(chip.last, 7);
  }
  EXPECT_EQ(bus.read(0x40), 0xFF);
}

TEST(IoBusTest, ALaterMappingLiesOverAnEarlierOneAndGivesThePortsBack) {
  pc::IoBus bus;
  Marker chip(0x11), spy(0x22);
  pc::PortMapping chipPorts = bus.map(0x388, 0x389, &chip);
  {
    pc::PortMapping spyPorts = bus.map(0x389, 0x389, &spy);
    EXPECT_EQ(bus.read(0x388), 0x11);
    EXPECT_EQ(bus.read(0x389), 0x22);
  }
  EXPECT_EQ(bus.read(0x389), 0x11);
}

TEST(IoBusTest, MappingsGoneOutOfOrderLeaveNoStaleDevice) {
  pc::IoBus bus;
  Marker chip(0x11);
  auto first = std::make_unique<Marker>(0x22);
  auto second = std::make_unique<Marker>(0x33);
  pc::PortMapping chipPorts = bus.map(0x201, 0x201, &chip);
  // Optionals let the test end each mapping by hand; plain locals would always go newest first.
  std::optional<pc::PortMapping> a(bus.map(0x201, 0x201, first.get()));
  std::optional<pc::PortMapping> b(bus.map(0x201, 0x201, second.get()));
  a.reset();  // the older spy goes first: the newer one keeps the port
  // Freed before the next read, so a pointer left behind in the bus would reach a destroyed
  // device.
  first.reset();
  EXPECT_EQ(bus.read(0x201), 0x33);
  b.reset();
  second.reset();
  EXPECT_EQ(bus.read(0x201), 0x11);
}

TEST(IoBusTest, AMappingMayOutliveItsBus) {
  auto bus = std::make_unique<pc::IoBus>();
  Marker chip(0x11);
  pc::PortMapping m = bus->map(0x20, 0x21, &chip);
  bus.reset();
  m.release();  // nothing left to give back to, and no harm done
}

TEST(IoBusTest, AMovedMappingIsGivenBackOnce) {
  pc::IoBus bus;
  Marker chip(0x11);
  pc::PortMapping outer;
  {
    pc::PortMapping inner = bus.map(0x378, 0x37A, &chip);
    // The moved-from inner dies at the brace, which must not take the ports away from outer.
    outer = std::move(inner);
  }
  EXPECT_EQ(bus.read(0x37A), 0x11);
  outer.release();
  EXPECT_EQ(bus.read(0x37A), 0xFF);
}

}  // namespace
