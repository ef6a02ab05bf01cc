// The DOS environment is the host's: a variable set before the program
// started is seen by it as a SET variable.
#include "platform/dos/Environment.h"

#include <cstdlib>

namespace pc {

const char* GetEnvironment(const char* name) {
  if (name == nullptr || *name == '\0') return nullptr;
  return std::getenv(name);
}

}  // namespace pc
