// Fixtures that give each test the state a fresh process starts with, so
// that tests pass in any order and leave nothing behind: they reset before
// the test and again after it.
#pragma once

#include <gtest/gtest.h>

#include "platform/machine/Machine.h"

namespace support {

// For the platform's tests: a new virtual PC before the test, and after it
// the frontend the test set taken away and a new PC again.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::Machine::reset(); }
  void TearDown() override {
    m().setFrontend(nullptr);
    pc::Machine::reset();
  }
  static pc::Machine& m() { return pc::Machine::get(); }
};

// A new virtual PC, the screen and the palette as at program start, and an
// empty scene (display list, loaded objects, lowest model point, view).
void FreshScene();
// A new virtual PC and the simulator's state as ResetProgramState gives it (its
// shared records, the frame loop, the airplane update, the flight state,
// the setup, the devices, the sound, the scene, the screen, the palette).
void FreshSimulator();
// The simulator started as a quick start does (-q) in the field, flying the
// model file given (TRAINER.POL without one), before its first frame pass.
void StartInTheField(const char* modelFile = nullptr);

// For the 3D engine's tests.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshScene(); }
  void TearDown() override { FreshScene(); }
};

// For the simulator's tests.
class SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshSimulator(); }
  void TearDown() override { FreshSimulator(); }
};

}  // namespace support
