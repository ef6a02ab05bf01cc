// The program's three control devices together: the joystick, the mouse
// and the RC receiver, and the calibration's cursor.
#pragma once

// Each back to a new one, as before the program's start: the joystick
// uncalibrated with no axis found, a mouse that has not looked for its
// driver, a receiver not installed that has seen no pulse, the calibration
// cursor in the middle of its box. Touches no machine: a receiver still
// hooked into one is left there.
void ResetDevices();
