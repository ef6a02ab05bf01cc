/*
 * Passes the state of one host device on to the machine's game port. open() must succeed before
 * handle() does anything; from then on events decide when a device is attached, read or detached.
 * Motion and button events serve only as a nudge: readAll() asks SDL for the whole state and
 * writes it to the port, to the copies the accessors return and to the recorder, if one is set.
 */
#include "platform/frontends/sdl/HostJoystick.h"

#include <algorithm>
#include <cstdio>

#include "platform/host/script/InputRecorder.h"
#include "platform/machine/Machine.h"

namespace pc::sdl {

namespace {
constexpr SDL_GameControllerAxis kPadAxes[4] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
constexpr SDL_GameControllerButton kPadButtons[4] = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                                                     SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y};
}  // namespace

HostJoystick::~HostJoystick() {
  // With a gamepad, joystick_ is borrowed from controller_ and closed along with it, so only one
  // of the two is closed.
  if (controller_)
    SDL_GameControllerClose(controller_);
  else if (joystick_)
    SDL_JoystickClose(joystick_);
}

std::string HostJoystick::name() const {
  if (!joystick_) return {};
  const char* name = SDL_JoystickName(joystick_);
  return name ? name : "(unnamed)";
}

void HostJoystick::open(Machine& m) {
#ifdef __EMSCRIPTEN__
  // A page never hears of the focus its canvas has: the Gamepad API gives
  // the pad only to the page in front anyway.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
#endif
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "No joystick support (SDL: %s): the game port stays empty.\n", SDL_GetError());
    return;
  }
  started_ = true;
  // Until a device attaches, all four axes read as absent.
  for (int i = 0; i < 4; ++i) m.gamePort.setAxisPresent(i, false);
  if (SDL_NumJoysticks() > 0) attach(m, 0);
}

void HostJoystick::attach(Machine& m, int deviceIndex) {
  if (SDL_IsGameController(deviceIndex)) {
    controller_ = SDL_GameControllerOpen(deviceIndex);
    joystick_ = controller_ ? SDL_GameControllerGetJoystick(controller_) : nullptr;
  }
  // A device without a gamepad mapping, or one that failed to open as a gamepad, is tried as a
  // plain joystick. The null controller_ then makes readAll() use raw axis and button numbers.
  if (!joystick_) {
    controller_ = nullptr;
    joystick_ = SDL_JoystickOpen(deviceIndex);
  }
  if (!joystick_) return;
  id_ = SDL_JoystickInstanceID(joystick_);
  // A joystick with three axes gives 3 here, so axis 3 stays absent and setAxis() ignores it.
  axisCount_ = controller_ ? 4 : std::min(SDL_JoystickNumAxes(joystick_), 4);
  for (int i = 0; i < 4; ++i) m.gamePort.setAxisPresent(i, i < axisCount_);
  std::fprintf(stderr, "Joystick: %s\n", SDL_JoystickName(joystick_) ? SDL_JoystickName(joystick_) : "(unnamed)");
  // Events tell only of changes, so the starting positions have to be read.
  readAll(m);
}

void HostJoystick::detach(Machine& m) {
  if (controller_)
    SDL_GameControllerClose(controller_);
  else if (joystick_)
    SDL_JoystickClose(joystick_);
  controller_ = nullptr;
  joystick_ = nullptr;
  id_ = -1;
  axisCount_ = 0;
  axes_ = {};
  buttons_ = {};
  // Without this a button held down while the device is unplugged would stay pressed for the
  // program.
  for (int i = 0; i < 4; ++i) {
    m.gamePort.setAxisPresent(i, false);
    m.gamePort.setAxis(i, 0.0);
    m.gamePort.setButton(i, false);
    if (recorder_) {
      recorder_->axis(m.now(), i, 0.0);
      recorder_->button(m.now(), i, false);
    }
  }
}

void HostJoystick::setAxis(Machine& m, int axis, Sint16 value) {
  if (axis < 0 || axis >= axisCount_) return;
  // SDL's range is lopsided: 32767 gives 1.0, but -32768 gives slightly less than -1.0 and is
  // clamped.
  double position = std::clamp(value / 32767.0, -1.0, 1.0);
  axes_[axis] = position;
  m.gamePort.setAxis(axis, position);
  if (recorder_) recorder_->axis(m.now(), axis, position);
}

void HostJoystick::readAll(Machine& m) {
  for (int i = 0; i < axisCount_; ++i)
    setAxis(m, i,
            controller_ ? SDL_GameControllerGetAxis(controller_, kPadAxes[i]) : SDL_JoystickGetAxis(joystick_, i));
  int buttons = controller_ ? 4 : std::min(SDL_JoystickNumButtons(joystick_), 4);
  for (int i = 0; i < buttons; ++i) {
    bool down =
        controller_ ? SDL_GameControllerGetButton(controller_, kPadButtons[i]) : SDL_JoystickGetButton(joystick_, i);
    buttons_[i] = down;
    m.gamePort.setButton(i, down);
    if (recorder_) recorder_->button(m.now(), i, down);
  }
}

void HostJoystick::handle(Machine& m, const SDL_Event& e) {
  if (!started_) return;
  switch (e.type) {
    case SDL_JOYDEVICEADDED:
      // Here `which` is a device index; in the other events it is the instance id that id_ holds.
      if (!joystick_) attach(m, e.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      if (joystick_ && e.jdevice.which == id_) {
        std::fprintf(stderr, "Joystick removed.\n");
        detach(m);
        if (SDL_NumJoysticks() > 0) attach(m, 0);
      }
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // These event types all have `which` in the same place, so jaxis serves for each of them.
      if (joystick_ && e.jaxis.which == id_) readAll(m);
      break;
    default: break;
  }
}

}  // namespace pc::sdl
