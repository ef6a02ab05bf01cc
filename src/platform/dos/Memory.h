#pragma once
// Free-memory figures, as the DOS heap queries gave them: the small-object
// heap and the large-block heap. Both are read from the host's available
// memory and clamped into their types.

namespace pc {

unsigned coreleft();
unsigned long farcoreleft();

}  // namespace pc
