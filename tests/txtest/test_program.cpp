// The whole program on a headless machine, driven by a script: which keys
// move the offset and which end the run, and that the parallel port, the
// interrupt controller and the vector are as they were afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/host/script/Script.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "txtest/TxtestProgram.h"

namespace {

void Previous() {}

struct Outcome {
  int status = -1;
  int adjustvalue = 0;
  pc::Time endedAt = 0;
  std::uint64_t frames = 0;  // pictures presented
};

// Runs TEST with `script` and leaves the machine as the program left it.
Outcome RunTest(const std::string& script) {
  pc::Machine::reset();
  ResetState();
  pc::Machine& m = pc::Machine::get();
  std::istringstream in(script);
  std::string error;
  auto parsed = pc::Script::Parse(in, "script", &error);
  EXPECT_TRUE(parsed) << error;
  if (!parsed) return {};
  pc::HeadlessFrontend frontend(m, std::make_unique<pc::ScriptPlayer>(m, std::move(*parsed)), 5 * pc::kPitHz);
  m.setFrontend(&frontend);
  frontend.start();
  m.setVector(0x0F, Previous);
  Outcome out;
  out.status = TxTestMain();
  out.adjustvalue = adjustvalue;
  out.endedAt = m.now();
  out.frames = m.display.framesPresented();
  m.setFrontend(nullptr);
  return out;
}

class ProgramTest : public support::MachineTest {
 protected:
  void TearDown() override {
    ResetState();
    support::MachineTest::TearDown();
  }
};

TEST_F(ProgramTest, UpAndDownAndTypedHAndPMoveTheOffsetByTen) {
  const std::pair<const char*, int> cases[] = {
      {"", -3600},
      {"at 100 key Up\n", -3590},
      {"at 100 key Up\nat 200 key Down\n", -3600},
      {"at 100 key Down\n", -3610},
      {"at 100 text H\n", -3590},
      {"at 100 text P\n", -3610},
      {"at 100 key Up\nat 150 key Up\nat 200 text H\nat 250 text HHP\n", -3560},
  };
  for (const auto& [keys, expected] : cases) {
    SCOPED_TRACE(keys);
    const Outcome out = RunTest(std::string(keys) + "at 900 key Esc\n");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.adjustvalue, expected);
  }
}

TEST_F(ProgramTest, AnyOtherKeyEndsTheRunWithThePortAndTheControllerAsTheyWere) {
  const char* const keys[] = {"key Esc", "key Enter", "text q", "text h", "text p", "key Space", "key Left", "key F1"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const Outcome out = RunTest(std::string("at 500 ") + key + "\n");
    pc::Machine& m = pc::Machine::get();
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.adjustvalue, -3600);
    EXPECT_LT(out.endedAt, pc::ClocksFromMilliseconds(530)) << "the key ends the run at once";
    EXPECT_EQ(m.lpt.control(), 0x04) << "the port's interrupt disabled";
    EXPECT_EQ(m.pic.imr(), 0xF8) << "IRQ 7 masked again, the other lines untouched";
    EXPECT_EQ(m.vector(0x0F), &Previous);
    EXPECT_EQ(m.vga.mode(), 3) << "back in text mode";
  }
}

TEST_F(ProgramTest, OnePassARetrace) {
  // Esc at 2 s: 70 retraces a second, one picture each.
  const Outcome out = RunTest("at 2000 key Esc\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_NEAR(static_cast<double>(out.frames), 2 * 70.09, 2);
}

TEST_F(ProgramTest, WhileItRunsThePulsesAreHeardAndDecoded) {
  // 1978 us is 4720 counts: channel 2 at +1120.
  const Outcome out = RunTest("at 50 ppm 1509 1978 1509 1509 1509 1509 1509 1509\nat 400 key Esc\n");
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(values[1] / 16, 70);
  for (int i : {0, 2, 3, 4, 5, 6, 7}) EXPECT_EQ(values[i] / 16, 0) << i;
}

}  // namespace
