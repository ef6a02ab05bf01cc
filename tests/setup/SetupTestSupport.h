// What the setup tests share: a scratch folder made the current one, the
// setup back at its defaults, and a fresh virtual PC; and the file's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/machine/Machine.h"
#include "setup/SetupConfig.h"
#include "support/ScratchDir.h"
#include "support/SetupFixture.h"

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::Machine::reset();
    setupConfig = DefaultSetup();
  }
  void TearDown() override { setupConfig = DefaultSetup(); }

  static std::vector<std::uint8_t> FileBytes(const std::string& name = kSetupFileName) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteBytes(const std::vector<std::uint8_t>& bytes, const std::string& name = kSetupFileName) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  support::ScratchDir scratch_;
};
