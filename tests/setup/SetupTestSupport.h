// What the setup tests share: a scratch folder made the current one, the
// setup back at its defaults, and a fresh virtual PC whose keyboard takes
// the test's keys; the text cells; the file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/Display.h"
#include "platform/machine/Machine.h"
#include "platform/services/Keyboard.h"
#include "setup/SetupConfig.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"
#include "support/SetupFixture.h"

// When the test's keys have run out, the window "closes": a screen that
// waits for one more key gets Esc instead of waiting for ever.
class KeysRunOut : public pc::Frontend {
 public:
  void idle(pc::Machine& m) override { m.console.requestClose(); }
};

class SetupTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    m().setFrontend(&keysRunOut_);
    setupConfig = DefaultSetup();
  }
  void TearDown() override {
    setupConfig = DefaultSetup();
    support::MachineTest::TearDown();
  }

  // Keys by their script names, into the key buffer (15 at most).
  static void Press(std::initializer_list<const char*> keys) {
    for (const char* name : keys) {
      const auto code = pc::KeyCodeForName(name);
      ASSERT_TRUE(code) << name;
      ASSERT_TRUE(pc::Machine::get().console.keyboard.push(*code)) << "key buffer full at " << name;
    }
  }

 public:
  // The character and the attribute at column x, row y, counted from 1.
  static int Char(int x, int y) { return pc::TextCells()[2 * (80 * (y - 1) + (x - 1))]; }
  static int Attr(int x, int y) { return pc::TextCells()[2 * (80 * (y - 1) + (x - 1)) + 1]; }
  static std::string Text(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(Char(x + i, y));
    return s;
  }
  static constexpr int Colours(int text, int background) { return text | (background << 4); }

 protected:
  static std::vector<std::uint8_t> FileBytes(const std::string& name = kSetupFileName) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = kSetupFileName) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  support::ScratchDir scratch_;
  KeysRunOut keysRunOut_;
};
