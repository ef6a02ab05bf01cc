// The simulator's entry routine.
#include <cstdio>

#include "shell/CommandLine.h"

int DosMain(int argc, char** argv) {
  StartupOptions options;
  switch (ParseCommandLine(argc, argv, options)) {
    case CommandLineResult::UsageShown: return 0;
    case CommandLineResult::NameTooLong: return 1;
    case CommandLineResult::Fly: break;
  }
  std::printf("Flying %s\n", options.modelName);
  return 0;
}
