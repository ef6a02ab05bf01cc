#pragma once
// The 256-colour VGA palette: a copy of the DAC's colour table in memory,
// moved to and from the DAC and blocks of memory, and the two palette
// animations: a fade to black and a cross-fade to another palette, each
// 64 steps of two retraces.
#include <cstdint>

constexpr int kPaletteBytes = 768;

class Palette {
 public:
  // Waits for the end of a vertical retrace (bit 3 of 3DAh set, then clear).
  static void WaitRetrace();
  // Reads one DAC entry into rgb[0..2].
  static void GetColour(int index, std::uint8_t* rgb);

  void CopyIn(const std::uint8_t* src);
  void CopyOut(std::uint8_t* dst) const;
  // All 256 DAC entries into colours.
  void ReadDac();
  // colours to all 256 DAC entries at once, without waiting for a retrace.
  void WriteDac() const;
  // Fades the display to black; colours keeps the palette that was showing.
  void FadeOut();
  // Moves the DAC from colours to target in straight lines; afterwards
  // colours equals target (for intensities 0..63).
  void CrossFade(const std::uint8_t* target);

  std::uint8_t colours[kPaletteBytes] = {};
};

// The program's one palette.
extern Palette palette;
