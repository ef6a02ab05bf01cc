// The simulator's main loop: each pass prepares and draws the airplane and
// its shadow over the scrolling backdrop, shows the picture, reads the
// controls, aims the camera at the airplane, draws the instrument bars, sets
// the engine pitch, rebuilds the view matrix and moves the objects on; and
// it measures the frame time the flight model steps by.
#pragma once

#include <cstdint>

class HiResTimer;

// Palette indices of the loop's drawing.
inline constexpr int kHeightBarColour = 52;
inline constexpr int kDistanceBarColour = 38;
inline constexpr int kAirspeedBarColour = 103;
inline constexpr int kPowerBarColour = 118;
inline constexpr int kHudColour = 123;

// Passes before the frame time is worked out from the BIOS ticks (no timer);
// until then sim.frameTime keeps kStartFrameTime.
inline constexpr std::int16_t kFrameCountdown = 60;

struct FrameLoopState {
  double cameraYaw = 0;       // tenths of a degree, 0 <= yaw < 3600 once aimed
  double cameraPitch = 0;     // tenths of a degree, above -125 unless mended
  double distance = 0;        // airplane from the pilot, model units
  double groundDistance = 0;  // the same over the ground
  double prevDistance = 0;    // distance of the previous pass
  std::int32_t frames = 0;    // passes completed
  std::int16_t frameCountdown = kFrameCountdown;
  std::int32_t dumpTime = 0;     // microseconds of the last ShowWindow (-d)
  std::uint32_t startTicks = 0;  // BIOS ticks when the flight began
  HiResTimer* timer = nullptr;   // with -t or -d
  bool timeDump = false;         // -d: time the window copy too
  bool mendingAim = false;       // the pitch is held to keep the airplane in view
};

// The loop's state for the run.
extern FrameLoopState frameLoop;

// Runs passes until one of them has seen Esc.
void RunFrameLoop(FrameLoopState& loop);
// One pass of the loop.
void RunFramePass(FrameLoopState& loop);

// The ground, the sky and the mountains into columns 8 .. 311 of the graph
// buffer, scrolled by the camera angles (tenths of a degree).
void DrawBackdrop(double cameraYaw, double cameraPitch);
// The horizon row and the horizontal scroll of the backdrop for the angles.
int HorizonRow(double cameraPitch);
int BackdropScroll(double cameraYaw);

// Turns the camera towards sim.plane.world and rebuilds sim.camera.rotation.
// With the automatic zoom it sets the zoom too and puts the airplane in the
// middle of the picture.
void AimCamera(FrameLoopState& loop);
// Mends the aim's pitch when it leaves the airplane, seen from the eye at
// `elevation` (tenths of a degree), outside the picture.
void KeepInView(FrameLoopState& loop, double elevation);

// The automatic zoom: the model keeps the size it has at kAutoZoomDistance
// (model units) under the pilot's zoom, from the widest of the zoom keys to
// a long lens.
inline constexpr double kAutoZoomDistance = 10.0 * 250.0;
inline constexpr double kAutoZoomWidest = -1.0;
inline constexpr double kAutoZoomNarrowest = -50.0;
// The zoom for the pilot's zoom and the airplane's distance from the eye.
double AutoZoom(double pilotZoom, double eyeDistance);
// The view and the controls of a new flight.
void ResetView(FrameLoopState& loop);
// The message line straight onto the display while the message is due: for
// its passes, and at least kHudHoldMicros of frame time. Whether it was.
bool ShowHudMessage();
// Height, distance, airspeed and power bars at the picture's sides.
void DrawBars(const FrameLoopState& loop);
// The frame time after a pass: timed, or worked out once from the ticks.
void UpdateFrameTime(FrameLoopState& loop);
