#include "engine3d/Object.h"

std::int16_t ModelLowestY = kNoModelLowestY;
