#pragma once
// The logo sequence played once at start-up: the flying field wiped in, the
// logo dissolved onto it pixel by pixel, two pairs of model airplanes flying
// across to a rising and falling engine, then a darkened, bevelled plate in
// the middle of the picture with a banner of text rolling up through it
// until a key is pressed.
//
// The sequence draws with the Screen, the Sprites, the Palette and the
// archive's Images. Its sounds belong to the sound module, which sits on
// the same layer as this one: the caller passes them in (IntroSound), so
// video depends on nothing but the platform.
#include <cstdint>

#include "video/Palette.h"

struct IntroSound {
  void (*engineStart)();
  void (*enginePitch)(float pitch);
  void (*engineStop)();
  // Channels 1-3, volume 0-63.
  void (*carrierVolume)(int channel, int volume);
};

// What start-up has prepared: the sky picture (rows of 320 bytes, row 0 at
// the horizon, at least 113 rows) and the backdrop (75 rows of 320 bytes).
struct IntroPictures {
  const std::uint8_t* sky;
  const std::uint8_t* backdrop;
};

// How long the unpaced parts take: the dissolve shows this many more logo
// positions at each retrace (70 retraces, about 1 s, for the 25600 of the
// logo), and each fly-past is spread evenly over this many retraces (2 s).
inline constexpr int kDissolvePerRetrace = 366;
inline constexpr int kFlyPastRetraces = 140;

// Plays the sequence on the program's screen, whose graph buffer is the
// target, with the colours of its palette on the DAC. Returns null when it ran to its end
// (see the state it leaves below), or the message of the failure that
// stopped it: the caller ends the program with it.
//
// Afterwards: the display shows the last banner frame; the graph buffer is
// cleared to 0; the DAC and the program's palette hold the plate's darkened palette
// (entries from 128 up to the last slot used); the engine is stopped with
// the carrier volume of channels 1 to 3 at 63; a key that ended the scroll
// is still waiting.
const char* PlayIntro(const char* archive, const IntroPictures& pictures, const IntroSound& sound);

// The plate: 108 x 108 pixels whose corner lies at (100, 60).
inline constexpr int kPlateSize = 108;
inline constexpr int kPlateLeft = 100;
inline constexpr int kPlateTop = 60;
inline constexpr int kFirstPlateSlot = 128;

// The plate's colours: each colour index met in the plate, in row order,
// gets three palette entries from 128 up (map[v] is the first, 0 for a
// colour not in the plate). full repeats the colour in all three; dim holds
// it at 7/10 (the light edge), 6/10 (the face) and 5/10 (the dark edge).
// The colours come from the DAC; entries that are not slots keep what the
// DAC holds. Past 42 colours the slots pile up at 254 and 255; entries past
// 255 are not written.
struct PlateColours {
  std::uint16_t map[256] = {};
  std::uint8_t full[kPaletteBytes] = {};
  std::uint8_t dim[kPaletteBytes] = {};
};
void MapPlateColours(const std::uint8_t* plate, PlateColours& colours);

// Recolours the plate in place as a bevel four pixels wide: the top and
// left edges take map[v], the bottom and right edges map[v] + 2, the inside
// map[v] + 1, each index taken modulo 256.
void BevelPlate(std::uint8_t* plate, const std::uint16_t* map);
