/*
 * Stores a 64-bit world position in an object, exact in farPosition whenever an axis exceeds a
 * Fixed.
 */
#include "engine3d/Object.h"

#include <algorithm>

std::int16_t ModelLowestY = kNoModelLowestY;

namespace {

bool FitsFixed(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

Fixed NearestFixed(std::int64_t v) { return static_cast<Fixed>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void SetWorldPosition(Object& obj, const WideVector& position) {
  obj.far = !(FitsFixed(position.x) && FitsFixed(position.y) && FitsFixed(position.z));
  obj.farPosition = obj.far ? position : WideVector();
  // Clamped, 40000.0 becomes just under 32768.0; a plain cast would wrap it to -25536.0.
  obj.matrix[3].x = NearestFixed(position.x);
  obj.matrix[3].y = NearestFixed(position.y);
  obj.matrix[3].z = NearestFixed(position.z);
}
