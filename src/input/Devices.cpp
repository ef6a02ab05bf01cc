/*
 * Assigns default-constructed objects over the globals; the Mouse temporary's destructor skips the
 * driver, its Looked being false.
 */
#include "input/Devices.h"

#include "input/CalibrationScreen.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"

void ResetDevices() {
  joystick = Joystick{};
  mouse = Mouse{};
  rcRadio = RcRadio{};
  calibrationCursor = CalibrationCursor{};
}
