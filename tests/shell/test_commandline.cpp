/*
 * Checks how command line arguments become startup options, which result each line yields and what
 * is printed. The table tests pass their rows through Parse, which runs the parser under
 * CaptureOutput and keeps result, options and text together for comparison. The usage text is
 * checked twice, through the help options and by calling PrintUsage directly.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Capture.h"
#include "UsageText.h"

namespace {

struct Parsed {
  CommandLineResult result;
  StartupOptions options;
  std::string output;
};

// Puts a program name in front, so the tables list only what the user would type. The vector is a
// copy, which leaves the caller's row unchanged. No null pointer follows the last argument: the
// count alone bounds the array.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "SKYRIG");
  Parsed p{};
  // If no temporary file can be made, the parser never runs and output holds CaptureOutput's
  // placeholder, so a check for empty output fails instead of passing by accident.
  p.output = CaptureOutput(
      [&](std::FILE* f) { p.result = ParseCommandLine(static_cast<int>(args.size()), args.data(), p.options, f); });
  return p;
}

// The numbers are the expected quickStart, useTimer, timeDump and setupFirst, in that order.
struct OptionCase {
  std::vector<const char*> args;
  int q, t, d, s;
  const char* model;
};

TEST(ParseCommandLine, OptionsAndModelNames) {
  const OptionCase cases[] = {
      {{}, 0, 0, 0, 0, "TRAINER.POL"},
      {{"-qt"}, 1, 1, 0, 0, "TRAINER.POL"},
      {{"/q/t"}, 1, 1, 0, 0, "TRAINER.POL"},
      {{"-q", "/s"}, 1, 0, 0, 1, "TRAINER.POL"},
      {{"-Q"}, 0, 0, 0, 0, "TRAINER.POL"},  // letters are case-sensitive
      {{"-qs"}, 1, 0, 0, 1, "TRAINER.POL"},
      {{"-d"}, 0, 1, 1, 0, "TRAINER.POL"},  // -d forces -t
      {{"-xyz-", "-", "/"}, 0, 0, 0, 0, "TRAINER.POL"},
      {{"-q t"}, 1, 0, 0, 0, "TRAINER.POL"},  // a blank ends the group
      {{"CESSNA"}, 0, 0, 0, 0, "CESSNA.POL"},
      {{"CESSNA.X"}, 0, 0, 0, 0, "CESSNA.X"},
      {{"CUB", "-q", "CESSNA"}, 1, 0, 0, 0, "CESSNA.POL"},                           // the last name wins
      {{"q"}, 0, 0, 0, 0, "q.POL"},                                                  // no dash: a model name
      {{"ABCDEFGHIJKLMNOPQRSTUVWXY"}, 0, 0, 0, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY.POL"},  // 29 in all
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    std::string what;
    for (const char* a : c.args) what += std::string(a) + " ";
    EXPECT_EQ(p.result, CommandLineResult::Fly) << what;
    EXPECT_EQ(p.options.quickStart, c.q) << what;
    EXPECT_EQ(p.options.useTimer, c.t) << what;
    EXPECT_EQ(p.options.timeDump, c.d) << what;
    EXPECT_EQ(p.options.setupFirst, c.s) << what;
    EXPECT_STREQ(p.options.modelName, c.model) << what;
    EXPECT_EQ(p.output, "") << what;
  }
}

struct UsageCase {
  std::vector<const char*> args;
  int quickStart;  // letters before the ? or h still count
};

TEST(ParseCommandLine, HelpPrintsUsageAndStopsAtOnce) {
  const UsageCase cases[] = {
      {{"-?"}, 0},
      {{"-h"}, 0},
      {{"/h"}, 0},
      {{"-?", "-q", "CESSNA"}, 0},
      {{"-qh"}, 1},
      {{"CESSNA", "-h", "-q"}, 0},
      // The help ends the parse before a too-long name is looked at.
      {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "-?"}, 0},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.args);
    // The first argument labels a failure, so a row here needs at least one.
    EXPECT_EQ(p.result, CommandLineResult::UsageShown) << c.args[0];
    EXPECT_EQ(p.output, kUsageText) << c.args[0];
    EXPECT_EQ(p.options.quickStart, c.quickStart) << c.args[0];
    // Holds even for CESSNA before -h: a name met before the help option does not reach the
    // options.
    EXPECT_STREQ(p.options.modelName, "TRAINER.POL") << c.args[0];
  }
}

TEST(ParseCommandLine, RefusesNamesThatDoNotFit) {
  const char* tooLong[] = {
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ",        // 26 + .POL = 30
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123.X",  // 32 with its own dot
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ012.",    // 30
      "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ",
  };
  for (const char* name : tooLong) {
    const Parsed p = Parse({"-q", name});
    EXPECT_EQ(p.result, CommandLineResult::NameTooLong) << name;
    EXPECT_NE(p.output.find("Model name too long : " + std::string(name)), std::string::npos) << p.output;
    EXPECT_STREQ(p.options.modelName, "TRAINER.POL") << name;
  }
  // Exactly 29 characters fit, with or without the added extension.
  const char* fits[] = {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01.", "A.B"};
  // The second name is 26 + 2 + 1 = 29: its closing dot counts as an extension, so .POL is not
  // added.
  for (const char* name : fits) EXPECT_EQ(Parse({name}).result, CommandLineResult::Fly) << name;
  // A later name that fits replaces one that does not.
  const Parsed p = Parse({"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "CUB"});
  EXPECT_EQ(p.result, CommandLineResult::Fly);
  EXPECT_STREQ(p.options.modelName, "CUB.POL");
}

TEST(PrintUsage, TextByteForByte) {
  EXPECT_EQ(CaptureOutput([](std::FILE* f) { PrintUsage(f); }), kUsageText);
}

}  // namespace
