// The flight model's per-frame cost: one FlightStep (derivatives, five table
// lookups, ten sines and cosines, the Euler step) in flight and on the ground;
// and a step in flight with the air's work around it (the gradient, the
// turbulence's filters, three thermals) against the bare step.
#include <benchmark/benchmark.h>

#include "flight/FlightDynamics.h"
#include "flight/Wind.h"

namespace {

FlightState Cruising() {
  FlightState fs;
  fs.state.vt = 15;
  fs.state.alpha = 0.05f;
  fs.state.beta = 0.02f;
  fs.state.phi = 0.3f;
  fs.state.theta = 0.1f;
  fs.state.psi = 1.5707964f;
  fs.state.pos_x = 5;
  fs.state.pos_z = 50;
  fs.throttleInput = 60;
  fs.aileronInput = -5;
  fs.elevatorInput = -3;
  return fs;
}

void BM_FlightStepInFlight(benchmark::State& state) {
  const FlightState start = Cruising();
  FlightState fs = start;
  GroundContact air;
  air.onGround = 0;
  int steps = 0;
  for (auto _ : state) {
    FlightStep(0.025, fs, air, FlightParams{});
    benchmark::DoNotOptimize(fs);
    if (++steps == 400) {  // keep the flight near its start, ten seconds at a time
      fs = start;
      steps = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlightStepInFlight);

void BM_FlightStepInWindGustsAndThermals(benchmark::State& state) {
  const FlightState start = Cruising();
  FlightState fs = start;
  GroundContact air;
  air.onGround = 0;
  Wind wind;
  wind.setting = {5, 270, kMaxGustLevel, kMaxThermalLevel};
  int steps = 0;
  for (auto _ : state) {
    const WindStep step = WindBeforeStep(wind, fs, false, FlightParams{}.WingSpan, 0.025);
    FlightStep(0.025, fs, air, FlightParams{});
    WindAfterStep(wind, step, fs, 0.025);
    benchmark::DoNotOptimize(fs);
    if (++steps == 400) {
      fs = start;
      RestartWind(wind);
      steps = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlightStepInWindGustsAndThermals);

void BM_FlightStepOnTheGround(benchmark::State& state) {
  FlightState fs;
  fs.state.vt = 2;
  fs.state.pos_x = 5;
  fs.state.psi = 1.5707964f;
  fs.throttleInput = 100;
  GroundContact ground;
  ground.contactMin = -100;
  ground.contactMax = 100;
  ground.modelLowestY = -50;
  for (auto _ : state) {
    FlightStep(0.025, fs, ground, FlightParams{});
    benchmark::DoNotOptimize(fs);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlightStepOnTheGround);

}  // namespace
