/*
 * Starts the input devices over by assigning newly constructed objects to the globals.
 */
#include "input/Devices.h"

#include "input/CalibrationScreen.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"

void ResetDevices() {
  TheJoystick = Joystick{};
  // The temporary has Looked false, so its destructor does not reset the mouse driver.
  TheMouse = Mouse{};
  TheRcRadio = RcRadio{};
  calibrationCursor = CalibrationCursor{};
}
