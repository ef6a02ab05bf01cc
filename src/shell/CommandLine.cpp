/*
 * Turns the argument list into start-up options and holds the usage text. The loop sets the option
 * flags as it meets their letters but merely remembers a model name; the name is measured, copied
 * and given its extension after the loop, so a usage request returns before modelName is touched.
 * Flags set before an early return stay set in the caller's options.
 */
#include "shell/CommandLine.h"

#include <cstring>

namespace {

constexpr const char* kVersion = "1.3";
constexpr const char* kVersionSuffix = "13";
constexpr const char* kDefaultExtension = ".POL";

}  // namespace

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "\n\n");
  std::fprintf(out, "SKYRIG Version %s command line options.\n\n", kVersion);
  std::fprintf(out, "syntax:\n");
  std::fprintf(out, "\tSKYRIG%s [-qtds?h] [modelname] \n\n", kVersionSuffix);
  std::fprintf(out, "The following options are available : \n");
  std::fprintf(out, "\t-q\t\tQuick Start, skips the logo sequence.\n");
  std::fprintf(out, "\t-t\t\tUse High-Res timer (will reduce framerate).\n");
  std::fprintf(out, "\t-d\t\tTime GraphBuffer dump (forces -t).\n");
  std::fprintf(out, "\t-s\t\tStartup with Setup screen.\n");
  std::fprintf(out, "\t-? -h\tDisplay this help.\n");
  std::fprintf(out, "\n");
  std::fprintf(out, "modelname is the name of a optional airplane model.\n");
  std::fprintf(out, "NOTE that there MUST be both a .POL and a .FM file for an optional model.\n");
  std::fprintf(out, "\n");
  std::fprintf(out, "See documentation for details about the different options.\n");
  std::fprintf(out, "\n\n");
}

CommandLineResult ParseCommandLine(int argc, const char* const* argv, StartupOptions& options, std::FILE* out) {
  const char* model = nullptr;  // the last model argument, if any

  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-' || arg[0] == '/') {
      // The scan takes in the leading sign itself and stops at a blank or tab, so "-qs" sets two
      // flags and a lone "-" sets none.
      for (const char* p = arg; *p != '\0' && *p != ' ' && *p != '\t'; ++p) {
        switch (*p) {
          case 'q': options.quickStart = 1; break;
          case 't': options.useTimer = 1; break;
          case 'd': options.timeDump = 1; break;
          case 's': options.setupFirst = 1; break;
          case '?':
          case 'h': PrintUsage(out); return CommandLineResult::UsageShown;
          default: break;  // the "-" or "/" itself and unknown letters
        }
      }
    } else {
      model = arg;
    }
  }

  if (model != nullptr) {
    const std::size_t length = std::strlen(model);
    const bool addExtension = std::strchr(model, '.') == nullptr;
    // The extension is counted in before the copy, because neither the copy nor the append below
    // checks the size. 25 characters without a dot make 29 and fit; 26 make 30 and are refused, as
    // the zero needs a byte.
    const std::size_t total = length + (addExtension ? std::strlen(kDefaultExtension) : 0);
    if (total >= kModelNameSize) {
      std::fprintf(out, "\n\nError : Model name too long : %s\n", model);
      std::fprintf(out,
                   "A model name has at most %zu characters, counting the %s added "
                   "to a name without \".\".\n\n",
                   kModelNameSize - 1, kDefaultExtension);
      return CommandLineResult::NameTooLong;
    }
    std::memcpy(options.modelName, model, length + 1);
  }
  if (std::strchr(options.modelName, '.') == nullptr) std::strcat(options.modelName, kDefaultExtension);

  // RunFramePass measures the dump with the frame timer, so -d alone must bring it in.
  if (options.timeDump) options.useTimer = 1;
  return CommandLineResult::Fly;
}
