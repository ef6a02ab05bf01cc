// Feeds arbitrary bytes to the setup reader as skyrig.cfg: it must never
// read or write out of bounds, every channel function it leaves is one the
// tables know, the menus draw whatever states it read, and what it read is
// saved and read back unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "setup/SetupConfig.h"
#include "setup/SetupScreen.h"

namespace {

char folder[] = "/tmp/fuzz_setupfile_XXXXXX";

void RemoveFolder() {
  std::remove((std::string(folder) + "/" + kSetupFileName).c_str());
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A folder of its own, made the current one once and removed at the end.
  static const bool inFolder = [] {
    if (!mkdtemp(folder)) return false;
    std::atexit(RemoveFolder);
    return chdir(folder) == 0;
  }();
  if (!inFolder) return 0;
  // An odd first byte puts a good magic and version in front of the rest,
  // so that the states and the channel tables get read too.
  if (FILE* f = std::fopen(kSetupFileName, "wb")) {
    static const std::uint8_t header[6] = {0xDE, 0xAD, 0xBE, 0xEF, 0x02, 0x00};
    if (size > 0 && (data[0] & 1)) {
      std::fwrite(header, 1, sizeof header, f);
      ++data;
      --size;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  setupConfig = DefaultSetup();
  LoadSetup();
  for (std::int16_t function : setupConfig.ChannelFunction)
    if (function < 0 || function >= kFunctionCount) std::abort();
  if (SetupFileValid() && (JoystickOptions() & kJoystickCalibrate)) std::abort();
  DrawMenu(setupConfig.MainTable, 1);
  DrawMenu(setupConfig.JoystickTable, 1);

  const SetupConfig read = setupConfig;
  if (!SaveSetup()) std::abort();
  setupConfig = DefaultSetup();
  LoadSetup();
  for (int i = 0; i < kMainItems; ++i)
    if (setupConfig.MainTable[i].State != read.MainTable[i].State) std::abort();
  for (int i = 0; i < kJoystickItems; ++i)
    if (setupConfig.JoystickTable[i].State != read.JoystickTable[i].State) std::abort();
  if (std::memcmp(setupConfig.ChannelFunction, read.ChannelFunction, sizeof read.ChannelFunction) != 0) std::abort();
  if (std::memcmp(setupConfig.ChannelReversed, read.ChannelReversed, sizeof read.ChannelReversed) != 0) std::abort();
  std::remove(kSetupFileName);
  return 0;
}
