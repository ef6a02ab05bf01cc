// Feeds arbitrary text to the reader of SKYRIG_WIND: a wind it takes lies
// within the setting's ranges and is not talked about; one it refuses is
// said on one line, with no control character of the text in it and never
// longer than the message with the longest text a message shows.
#include <stdio.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "flight/Wind.h"
#include "platform/dos/Printable.h"
#include "shell/SimState.h"
#include "shell/Startup.h"

namespace {

// What the reader says of SKYRIG_WIND=text on standard error. It goes to
// memory: the stream stderr names is swapped for the call, while the
// sanitizers and the fuzzer keep descriptor 2.
std::string SaidOf(const std::string& text) {
  if (setenv("SKYRIG_WIND", text.c_str(), 1) != 0) std::abort();
  sim.wind = Wind{};
  char* said = nullptr;
  std::size_t length = 0;
  FILE* memory = open_memstream(&said, &length);
  if (!memory) std::abort();
  FILE* const terminal = stderr;
  stderr = memory;
  ReadWindSetting();
  stderr = terminal;
  std::fclose(memory);
  std::string message(said, length);
  std::free(said);
  return message;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The longest a message may be: the one for a refused letter, with the
  // longest text a message shows in its place (characters of up to four
  // bytes each) and "...".
  static const std::size_t longest = SaidOf("x").size() - 1 + 4 * pc::kPrintableLength + 3;
  // An environment variable ends at its first NUL.
  const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  const std::string message = SaidOf(text);

  const WindSetting& w = sim.wind.setting;
  if (w.speed < 0 || w.speed > kMaxWindSpeed || w.direction < 0 || w.direction >= 360 || w.gusts < 0 ||
      w.gusts > kMaxGustLevel || w.thermals < 0 || w.thermals > kMaxThermalLevel)
    std::abort();
  WindSetting parsed;
  if (text.empty() || ParseWind(text.c_str(), parsed)) {
    if (!message.empty()) std::abort();
    return 0;
  }
  // Refused: one line, the text in it escaped and cut.
  if (message.empty() || message.back() != '\n' || message.find('\n') != message.size() - 1) std::abort();
  for (std::size_t i = 0; i + 1 < message.size(); ++i) {
    const auto c = static_cast<unsigned char>(message[i]);
    if (c < 0x20 || c == 0x7F) std::abort();
  }
  if (message.size() > longest) std::abort();
  return 0;
}
