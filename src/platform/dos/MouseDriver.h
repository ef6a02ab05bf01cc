#pragma once
// The DOS mouse driver as the program reaches it: interrupt 33h.
#include "platform/dos/Interrupts.h"

namespace pc {

// Function 00h, reset and status: FFFFh with the button count in `*buttons`
// when a driver is installed, 0 (and 0 buttons) otherwise. `buttons` may be
// null.
int MouseReset(int* buttons);
// Function 0Bh, read motion counters: mickeys since the last call (y
// positive downwards); the counters are cleared.
void MouseMotion(int* dx, int* dy);

// A handler that only returns: a vector pointing at it counts as "first
// byte is IRET", the way a DOS without a mouse driver leaves 33h.
void IretHandler();
// True when `handler` is such a bare IRET.
bool IsIret(InterruptHandler handler);

}  // namespace pc
