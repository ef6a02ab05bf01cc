// The simulator's command line: [-qtds?h] [modelname].
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The modelName buffer: at most 29 characters and the terminating zero.
constexpr std::size_t kModelNameSize = 30;

// The start-up options, held by the entry routine for the whole run.
struct StartupOptions {
  std::int16_t quickStart = 0;  // q: skip the intro
  std::int16_t useTimer = 0;    // t (and d): time every frame
  std::int16_t timeDump = 0;    // d: also time the graph-buffer dump
  std::int16_t setupFirst = 0;  // s: run the setup screens first
  char modelName[kModelNameSize] = "TRAINER.POL";
};

enum class CommandLineResult {
  Fly,          // the options are set; go on with the start-up
  UsageShown,   // -? or -h: the usage text was printed; end with status 0
  NameTooLong,  // the model name does not fit; a message was printed
};

// Reads arguments 1 to argc - 1 into options. Option letters come grouped
// after "-" or "/"; any other argument is the model name (the last one wins),
// which gets ".POL" when it has no ".". On "?" or "h" the usage text is
// printed at once and the remaining arguments are not looked at. A model name
// longer than modelName holds is refused with a message. Texts go to out.
CommandLineResult ParseCommandLine(int argc, const char* const* argv, StartupOptions& options, std::FILE* out = stdout);

// The usage text.
void PrintUsage(std::FILE* out = stdout);
