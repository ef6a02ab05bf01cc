// Cosine in steps of a tenth of a degree over the first quadrant.
#pragma once

#include <array>
#include <cstddef>

#include "engine3d/Fixed.h"

constexpr std::size_t kCosTableSize = 901;

// Entry n is the integer nearest to 65536 * cos(n * 0.1 degrees); entry 0 is
// 65536, entry 450 is 46341, entry 900 is 0.
extern const std::array<Fixed, kCosTableSize> CosTable;
