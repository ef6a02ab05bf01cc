#pragma once
// The first joystick or gamepad on the host (USB transmitters and their
// dongles show up as one) drives the game port: its first four axes are
// the four one-shots (an axis the device does not have stays absent, its
// bit never falls), its first four buttons the port's buttons. Devices
// plugged in or out while the program runs are picked up.
#include <SDL2/SDL.h>

#include <array>
#include <string>

namespace pc {
class InputRecorder;
class Machine;
}  // namespace pc

namespace pc::sdl {

class HostJoystick {
 public:
  HostJoystick() = default;
  ~HostJoystick();
  HostJoystick(const HostJoystick&) = delete;
  HostJoystick& operator=(const HostJoystick&) = delete;

  // Starts SDL's joystick support and opens the first device, if any.
  void open(Machine& m);
  // Hot-plug, axis and button events.
  void handle(Machine& m, const SDL_Event& e);

  bool connected() const { return joystick_ != nullptr; }
  // The device's name, empty without one.
  std::string name() const;
  // The device's first four axes (-1.0 .. 1.0) and buttons as they are now.
  std::array<double, 4> axes() const { return axes_; }
  std::array<bool, 4> buttons() const { return buttons_; }
  int axisCount() const { return axisCount_; }
  // True when the device is a gamepad with a known layout; its axes are
  // then left X, left Y, right X, right Y.
  bool isGamepad() const { return controller_ != nullptr; }
  // Notes what the device gives the game port (--record).
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

 private:
  void attach(Machine& m, int deviceIndex);
  void detach(Machine& m);
  void readAll(Machine& m);
  void setAxis(Machine& m, int axis, Sint16 value);

  bool started_ = false;
  SDL_Joystick* joystick_ = nullptr;
  SDL_GameController* controller_ = nullptr;
  SDL_JoystickID id_ = -1;
  int axisCount_ = 0;
  std::array<double, 4> axes_{};
  std::array<bool, 4> buttons_{};
  InputRecorder* recorder_ = nullptr;
};

}  // namespace pc::sdl
