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
#include "video/Blocks.h"
#include "video/Screen.h"

FrameLoopState frameLoop;

namespace {

constexpr int kBackdropLeft = 8;
constexpr int kBackdropWidth = 304;
constexpr int kWindowTop = 8;
constexpr int kLastRow = 199;
constexpr int kSkyRepeatRows = 198;
constexpr int kMountainRows = 65;
constexpr int kHorizonInBackdrop = 50;

// Calls one of the three routines of every object, in list order.
void ForEachObject(ObjectProc Object::*proc) {
  Object* obj = displayList.first();
  for (int i = 0; i < displayList.objectCount && obj; ++i) {
    Object* next = obj->next;
    if (obj->*proc) (obj->*proc)(*obj);
    obj = next;
  }
}

// A bar of value units from the bottom row upwards, black above it.
void Bar(int left, double value, int colour) {
  const int h = std::max(pc::TruncToInt32(199.0 - value), 0);
  TheScreen.Box(left, h, left + 2, kLastRow, colour, 1);
  TheScreen.Box(left, 0, left + 2, h, 0, 1);
}

}  // namespace

int HorizonRow(double cameraPitch) { return pc::TruncToInt32(80.0 + cameraPitch * 80.0 / 140.0); }

int BackdropScroll(double cameraYaw) {
  int x = pc::TruncToInt32(cameraYaw / 3600.0 * 1280.0) % kSurfaceWidth;
  if (x < 0) x += kSurfaceWidth;  // only a yaw below 0 gets here; keep inside the picture
  return x;
}

void DrawBackdrop(double cameraYaw, double cameraPitch) {
  std::uint8_t* gb = TheScreen.graphBuffer;
  if (!gb) return;
  const int h = HorizonRow(cameraPitch);
  const int x = BackdropScroll(cameraYaw);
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

  const std::int16_t ref = pc::TruncToInt16(700.0 - 50.0 * viewState.zoom);
  if (pc::TruncToInt32(ref - e) > -125) loop.cameraPitch = ref - e;
  loop.cameraYaw = px >= 0 ? 900.0 - a : 2700.0 - a;

  SetRotation(sim.camera.rotation, 0, pc::TruncToInt16(-loop.cameraYaw), 0);
  RotateX(sim.camera.rotation, pc::TruncToInt16(-loop.cameraPitch));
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
  TheScreen.ShowWindow();
  if (loop.timeDump && loop.timer) loop.dumpTime = static_cast<std::int32_t>(loop.timer->Elapsed() - t0);

  if (sim.hud.frames > 0) {
    PrintAt(5, 2, kHudColour, sim.hud.text);
    --sim.hud.frames;
  }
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
  do {
    RunFramePass(loop);
  } while (!sim.requests.quit);
}
