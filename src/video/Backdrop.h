#pragma once
// The flying field's picture as the logo sequence and the frame loop both
// draw it: the ground's palette index, the index the art leaves
// see-through, and the columns the backdrop fills (8 to 311 of a row's
// 320).
#include <cstdint>

inline constexpr int kGroundColour = 50;
inline constexpr std::uint8_t kTransparent = 255;
inline constexpr int kBackdropLeft = 8;
inline constexpr int kBackdropWidth = 304;
