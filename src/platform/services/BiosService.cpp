#include "platform/services/BiosService.h"

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "platform/services/Font.h"

namespace pc {

namespace {
// The cost of a software interrupt into the BIOS, about that of a port access.
constexpr Time kBiosCallCost = kPortAccessCost;

struct Geometry {
  int columns;
  int rows;
  int cellHeight;
};

Geometry GeometryOf(int mode) {
  switch (mode) {
    case Vga::kModeGraphics: return {40, 25, 8};
    case Vga::kModePlanar: return {80, 30, 16};
    default: return {Vga::kTextColumns, Vga::kTextRows, 16};
  }
}
}  // namespace

void Bios::powerOn() { machine_.setVector(0x08, &Bios::TimerHandler); }

void Bios::setVideoMode(int mode) {
  if (!machine_.vga.setMode(mode)) return;
  cursor_.fill(Cursor{});
}

int Bios::videoMode() const { return machine_.vga.mode(); }

void Bios::setCursor(int page, int row, int column) {
  cursor_[static_cast<std::size_t>(page & 7)] = Cursor{row, column};
}

void Bios::writeCharAttr(unsigned char ch, int page, int attribute, int count) {
  const Cursor c = cursor_[static_cast<std::size_t>(page & 7)];
  const int mode = videoMode();
  const Geometry g = GeometryOf(mode);
  if (c.row < 0 || c.row >= g.rows || c.column < 0) return;
  int last = c.column + (count > 0 ? count : 0);
  if (last > g.columns) last = g.columns;
  for (int column = c.column; column < last; ++column) {
    if (mode == Vga::kModeText) {
      std::uint8_t* cell = machine_.vga.text(page) + 2 * (Vga::kTextColumns * c.row + column);
      cell[0] = ch;
      cell[1] = static_cast<std::uint8_t>(attribute);
    } else if (page == 0) {
      drawGlyph(column, c.row, ch, attribute);
    }
  }
}

void Bios::drawGlyph(int cellX, int cellY, unsigned char ch, int attribute) {
  const int mode = videoMode();
  if (mode == Vga::kModeGraphics) {
    std::uint8_t* base = machine_.vga.graphics() + Vga::kWidth * (cellY * 8) + cellX * 8;
    const std::uint8_t colour = static_cast<std::uint8_t>(attribute);
    for (int r = 0; r < 8; ++r) {
      const std::uint8_t bits = kFont8x8[ch][r];
      std::uint8_t* row = base + Vga::kWidth * r;
      for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? colour : 0;
    }
  } else if (mode == Vga::kModePlanar) {
    std::uint8_t* base = machine_.vga.planar() + Vga::kPlanarWidth * (cellY * 16) + cellX * 8;
    const std::uint8_t colour = static_cast<std::uint8_t>(attribute & 0x0F);
    const bool xorMode = (attribute & 0x80) != 0;
    for (int r = 0; r < 16; ++r) {
      const std::uint8_t bits = kFont8x16[ch][r];
      std::uint8_t* row = base + Vga::kPlanarWidth * r;
      for (int x = 0; x < 8; ++x) {
        const bool set = (bits & (0x80 >> x)) != 0;
        if (xorMode) {
          if (set) row[x] = static_cast<std::uint8_t>((row[x] ^ colour) & 0x0F);
        } else {
          row[x] = set ? colour : 0;
        }
      }
    }
  }
}

bool Bios::takeMidnight() {
  bool passed = midnight_;
  midnight_ = false;
  return passed;
}

void Bios::tick() {
  if (++ticks_ >= kTicksPerDay) {
    ticks_ = 0;
    midnight_ = true;
  }
}

void Bios::TimerHandler() {
  Machine::get().bios.tick();
  outp(0x20, 0x20);
}

// --- the program's view

void BiosSetVideoMode(int mode) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.setVideoMode(mode);
}

int BiosGetVideoMode() {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  return m.bios.videoMode();
}

void BiosSetCursor(int page, int row, int column) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.setCursor(page, row, column);
}

void BiosGetCursor(int page, int* row, int* column) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  if (row) *row = m.bios.cursorRow(page);
  if (column) *column = m.bios.cursorColumn(page);
}

void BiosWriteCharAttr(unsigned char ch, int page, int attribute, int count) {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  m.bios.writeCharAttr(ch, page, attribute, count);
}

std::uint32_t BiosTicks() {
  Machine& m = Machine::get();
  m.spend(kBiosCallCost);
  return m.bios.ticks();
}

}  // namespace pc
