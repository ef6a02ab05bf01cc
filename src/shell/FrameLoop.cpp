#include "shell/FrameLoop.h"

#include <algorithm>
#include <cmath>

#include "engine3d/DisplayList.h"
#include "flight/FlightState.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Display.h"
#include "platform/dos/Truncate.h"
#include "shell/Controls.h"
#include "shell/FatalError.h"
#include "shell/SimState.h"
#include "shell/Windsock.h"
#include "sound/Sound.h"
#include "timing/HiResTimer.h"
#include "video/Backdrop.h"
#include "video/Blocks.h"
#include "video/Screen.h"

FrameLoopState frameLoop;

namespace {

constexpr int kWindowTop = 8;
constexpr int kLastRow = 199;
constexpr int kSkyRepeatRows = 198;
constexpr int kMountainRows = 65;
constexpr int kHorizonInBackdrop = 50;

// Calls one of the three routines of every object, in list order.
void ForEachObject(ObjectProc Object::*proc) {
  Object* obj = displayList.first();
  for (int i = 0; i < displayList.objectCount && obj; ++i) {
    // Read before the call, so a routine that relinks its own object does not disturb the walk.
    Object* next = obj->next;
    if (obj->*proc) (obj->*proc)(*obj);
    obj = next;
  }
}

// A bar of value units from the bottom row upwards, black above it.
void Bar(int left, double value, int colour) {
  const int h = std::max(pc::TruncToInt32(199.0 - value), 0);
  screen.Box(left, h, left + 2, kLastRow, colour, 1);
  screen.Box(left, 0, left + 2, h, 0, 1);
}

// A camera that looks down far enough to put the horizon above the window
// (it does so only to keep a near airplane in view): ground all over, and
// the foot of the mountains where their rows still reach into the window.
void DrawBackdropLookingDown(std::uint8_t* gb, int h, int x) {
  const int mountainTop = std::max(h - kHorizonInBackdrop, kWindowTop);
  const int mountainBottom = std::min(h - kHorizonInBackdrop + kMountainRows - 1, kLastRow);
  for (int y = kWindowTop; y <= kLastRow; ++y) {
    if (y >= mountainTop && y <= mountainBottom)
      CopyBlock(gb + y * kSurfaceWidth + kBackdropLeft,
                sim.pictures.backdrop + (y - h + kHorizonInBackdrop) * kSurfaceWidth + x, kBackdropWidth);
    else
      FillBlock(gb + y * kSurfaceWidth + kBackdropLeft, kGroundColour, kBackdropWidth);
  }
}

constexpr double kTenthsPerRadian = 572.96;
constexpr double kPi = 3.14159265358979323846;

// The pilot's eye as the camera's translation holds it, model units.
struct Eye {
  double x, y, z;
};
Eye EyeInUse() {
  const Vector& t = sim.camera.translation[3];
  return {-t.x / 65536.0, -t.y / 65536.0, -t.z / 65536.0};
}

// The airplane's angle above the level seen from the eye, tenths of a degree,
// and its distance from the eye.
double ElevationFromEye(const Eye& eye, double* distance) {
  const double dx = sim.plane.world.x - eye.x;
  const double dy = sim.plane.world.y - eye.y;
  const double dz = sim.plane.world.z - eye.z;
  const double level = std::sqrt(dx * dx + dz * dz);
  *distance = std::sqrt(level * level + dy * dy);
  return std::atan2(dy, level) * kTenthsPerRadian;
}

// The focal length of a zoom, in pixels.
double FocalLength(double zoom) { return -zoom * 160.0; }

// The row at which the aim's pitch puts the airplane's reference point; far
// outside the picture when the airplane lies behind the camera.
double RowOfAirplane(double elevation, double pitch, double zoom) {
  const double off = (elevation - pitch) / kTenthsPerRadian;
  if (std::fabs(off) >= kPi / 2) return off > 0 ? -1e9 : 1e9;
  return 100.0 - FocalLength(zoom) * std::tan(off);
}

// The pitch that puts the airplane's reference point on `row`.
double PitchForRow(double elevation, double row, double zoom) {
  return elevation - std::atan((100.0 - row) / FocalLength(zoom)) * kTenthsPerRadian;
}

// Rows of the picture the airplane's reference point may take when the aim
// has to be mended: a margin inside the window, so that a near airplane
// shows most of itself.
constexpr double kFirstRowInView = kWindowTop;
constexpr double kLastRowInView = kLastRow;
constexpr double kMendMargin = 24.0;

}  // namespace

// Pitch 0 puts the horizon on row 80 and 140 tenths move it 80 rows. AimCamera's bound of -125
// gives 8.57, row 8, the top of the window.
int HorizonRow(double cameraPitch) { return pc::TruncToInt32(80.0 + cameraPitch * 80.0 / 140.0); }

int BackdropScroll(double cameraYaw) {
  // A full turn is 1280 pixels, so yaw 450 gives 160 before the remainder.
  int x = pc::TruncToInt32(cameraYaw / 3600.0 * 1280.0) % kSurfaceWidth;
  if (x < 0) x += kSurfaceWidth;  // only a yaw below 0 gets here; keep inside the picture
  return x;
}

void DrawBackdrop(double cameraYaw, double cameraPitch) {
  std::uint8_t* gb = screen.graphBuffer;
  if (!gb) return;
  const int h = HorizonRow(cameraPitch);
  const int x = BackdropScroll(cameraYaw);
  if (h < kWindowTop) {
    DrawBackdropLookingDown(gb, h, x);
    return;
  }
  const int hc = std::clamp(h, kWindowTop, kLastRow);

  // The mountains' rows of the backdrop (first to last - 1) land on rows
  // h - 50 + r; the sky and the ground under them are covered whole, so
  // only the rows outside mountainTop..mountainBottom get those.
  int first = 0;
  int last = 0;
  if (h < 240) {
    last = kMountainRows;
    if (hc < 50) first = 50 - hc;
    if (h + 15 >= 200) last = 250 - h;
  }
  const int mountainTop = std::max(h - kHorizonInBackdrop + first, 0);
  const int mountainBottom = std::min(h - kHorizonInBackdrop + last - 1, kLastRow);
  auto underMountains = [&](int y) { return y >= mountainTop && y <= mountainBottom; };

  for (int y = hc; y <= kLastRow; ++y)
    if (!underMountains(y)) FillBlock(gb + y * kSurfaceWidth + kBackdropLeft, kGroundColour, kBackdropWidth);

  // The sky picture's row 0 lies on the horizon; it repeats upwards.
  int j = std::max(h - hc, 0);
  for (int y = hc; y >= kWindowTop; --y, ++j)
    if (!underMountains(y))
      CopyBlock(gb + y * kSurfaceWidth + kBackdropLeft, sim.pictures.sky + (j % kSkyRepeatRows) * kSurfaceWidth + x,
                kBackdropWidth);

  for (int row = mountainTop; row <= mountainBottom; ++row)
    CopyBlock(gb + row * kSurfaceWidth + kBackdropLeft,
              sim.pictures.backdrop + (row - h + kHorizonInBackdrop) * kSurfaceWidth + x, kBackdropWidth);
}

void ResetView(FrameLoopState& loop) {
  sim.controls = PilotControls{};
  sim.plane.world = WorldPosition{};
  // Both camera matrices are copied from this identity, so it has to be set first.
  SetIdentity(viewState.matrix);
  sim.camera.translation = viewState.matrix;
  sim.camera.rotation = viewState.matrix;
  sim.camera.translation[3].x = FixedNeg(sim.camera.eye.x);
  sim.camera.translation[3].y = FixedNeg(sim.camera.eye.y);
  sim.camera.translation[3].z = FixedNeg(sim.camera.eye.z);
  loop.prevDistance = 0;
  sim.plane.airspeed = 0;
}

void AimCamera(FrameLoopState& loop) {
  if (sim.plane.world.y < 0) sim.plane.world.y = 0;
  const double px = sim.plane.world.x;
  const double py = sim.plane.world.y;
  const double pz = sim.plane.world.z;

  const double a = std::atan(-pz / (px + 0.00001)) * 572.96;
  loop.groundDistance = std::sqrt(pz * pz + px * px);
  loop.distance = std::sqrt(py * py + pz * pz + px * px);
  const double e = std::acos(py / (loop.distance + 0.00001)) * 572.96;

  double eyeDistance = 0;
  const double elevation = ElevationFromEye(EyeInUse(), &eyeDistance);
  // Until the airplane's update has placed it (the first pass of a flight),
  // its position is the pilot's own: nothing to keep in view yet.
  const bool placed = px != 0 || py != 0 || pz != 0;
  if (sim.camera.autoZoom) {
    if (placed) {
      viewState.zoom = AutoZoom(sim.camera.pilotZoom, eyeDistance);
      loop.cameraPitch = elevation;  // the model in the middle of the picture
    }
  } else {
    const std::int16_t ref = pc::TruncToInt16(700.0 - 50.0 * viewState.zoom);
    if (pc::TruncToInt32(ref - e) > -125) loop.cameraPitch = ref - e;
    if (placed) KeepInView(loop, elevation);
  }
  loop.cameraYaw = px >= 0 ? 900.0 - a : 2700.0 - a;

  SetRotation(sim.camera.rotation, 0, pc::TruncToInt16(-loop.cameraYaw), 0);
  RotateX(sim.camera.rotation, pc::TruncToInt16(-loop.cameraPitch));
}

double AutoZoom(double pilotZoom, double eyeDistance) {
  const double zoom = pilotZoom * eyeDistance / kAutoZoomDistance;
  return std::clamp(zoom, kAutoZoomNarrowest, kAutoZoomWidest);
}

// The aim looks past the airplane by a fixed angle, from the foot of the
// pilot rather than from the eye: at close range below the eye, at the
// narrow zooms, or with the pitch held at its limit, that can leave the
// airplane outside the picture. Only then the pitch is mended, just enough
// to bring it back inside, and held so until the aim's own pitch shows it
// again: where the aim shows the airplane, nothing changes.
void KeepInView(FrameLoopState& loop, double elevation) {
  const double zoom = viewState.zoom;
  const double row = RowOfAirplane(elevation, loop.cameraPitch, zoom);
  const double top = kFirstRowInView + kMendMargin;
  const double bottom = kLastRowInView - kMendMargin;
  const bool outside = row < kFirstRowInView || row > kLastRowInView;
  if (!outside && !(loop.mendingAim && (row < top || row > bottom))) {
    loop.mendingAim = false;
    return;
  }
  loop.mendingAim = true;
  loop.cameraPitch = PitchForRow(elevation, std::clamp(row, top, bottom), zoom);
}

bool ShowHudMessage() {
  // A message stays for its passes, and where passes are quick until it has
  // been up long enough to be read.
  if (sim.hud.frames <= 0 && sim.hud.shownMicros >= kHudHoldMicros) return false;
  PrintAt(5, 2, kHudColour, sim.hud.text);
  if (sim.hud.frames > 0) --sim.hud.frames;
  sim.hud.shownMicros = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{sim.hud.shownMicros} + std::max(sim.frameTime, 1), kHudHoldMicros));
  return true;
}

void DrawBars(const FrameLoopState& loop) {
  Bar(0, sim.plane.world.y / 50.0, kHeightBarColour);
  Bar(4, loop.groundDistance / 50.0, kDistanceBarColour);
  Bar(313, sim.plane.airspeed * 10.0, kAirspeedBarColour);
  Bar(317, flightState.state.power * 2.0, kPowerBarColour);
}

void UpdateFrameTime(FrameLoopState& loop) {
  if (loop.timer) {
    sim.frameTime = static_cast<std::int32_t>(loop.timer->Stop());
    return;
  }
  // Without a timer the time is worked out once, when the countdown ends: 55 ticks over 60 frames
  // give 50366 microseconds. Later passes return here and keep it.
  if (loop.frameCountdown <= 0) return;
  if (--loop.frameCountdown > 0 || loop.frames <= 0) return;
  // Ticks since midnight: a flight across midnight counts backwards.
  const auto ticks = static_cast<std::int32_t>(pc::BiosTicks() - loop.startTicks);
  sim.frameTime = pc::TruncToInt32(ticks * 1000000.0 / 18.2) / loop.frames;
}

void RunFramePass(FrameLoopState& loop) {
  if (loop.timer) loop.timer->Start();

  KeepWindsock();
  ForEachObject(&Object::prepareProc);
  DrawBackdrop(loop.cameraYaw, loop.cameraPitch);
  displayList.Resort();
  ForEachObject(&Object::drawProc);
  if (sim.hud.showSticks) DrawSticks();

  std::uint32_t t0 = 0;
  if (loop.timeDump && loop.timer) t0 = loop.timer->Elapsed();
  screen.ShowWindow();
  if (loop.timeDump && loop.timer) loop.dumpTime = static_cast<std::int32_t>(loop.timer->Elapsed() - t0);

  ShowHudMessage();
  if (sim.hud.showSticks) PrintWindBesideSticks();
  // The picture is complete with its HUD line: it is shown at the next
  // retrace, and the pass goes on from there.
  pc::PresentFrame();

  ReadControls();
  if (sim.requests.restart)
    ResetView(loop);  // the airplane's update finishes the restart
  else
    AimCamera(loop);

  DrawBars(loop);

  EnginePitch(static_cast<float>(flightState.state.power * 2.0 + 90.0 + sim.plane.airspeed * 8.0 +
                                 (loop.prevDistance - loop.distance) / 15.0));
  loop.prevDistance = loop.distance;

  Matrix view;
  MatrixMultiply(sim.camera.translation, sim.camera.rotation, view);
  viewState.matrix = view;

  ForEachObject(&Object::updateProc);
  ++loop.frames;
  UpdateFrameTime(loop);
}

void RunFrameLoop(FrameLoopState& loop) {
  // Esc is tested after a complete pass, so at least one runs.
  do {
    RunFramePass(loop);
  } while (!sim.requests.quit);
}
