// The environment of the program, as DOS keeps it: the variables that SET
// gave before the program started.
#pragma once

namespace pc {

// The value of the variable `name`, or nullptr when it is not set. The text
// stays valid until the program ends or the environment changes.
const char* GetEnvironment(const char* name);

}  // namespace pc
