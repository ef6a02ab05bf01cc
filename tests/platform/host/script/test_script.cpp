// The input script: every event kind, and a clear message naming the line
// for every kind of mistake.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/host/script/Script.h"

namespace {

using Kind = pc::ScriptEvent::Kind;

// Runs the parser on a string instead of a file. The name "run.txt" is just a label that the
// parser puts in front of its messages, so the error tests below expect text such as "run.txt:2:
// ".
std::optional<pc::Script> Parse(const std::string& text, std::string* error) {
  std::istringstream in(text);
  return pc::Script::Parse(in, "run.txt", error);
}

TEST(ScriptTest, ParsesEveryEventKind) {
  // Thirteen lines, of which the comment and the blank one yield no event, so eleven events are
  // expected. The trailing comment and the leading spaces must not disturb the lines they are on.
  const std::string text =
      "# a run\n"
      "\n"
      "at 1500 key Esc          # the Esc key\n"
      "at 1500 key F1\n"
      "at 1600 text qwe\n"
      "   at 2000 joystick 3 -0.5\n"
      "at 2000 button 1 down\n"
      "at 2001 button 0 up\n"
      "at 2100 mouse 12 -4\n"
      "at 2200 ppm 1500 1500 1000 1500 1500 1500 1500 1500\n"
      "at 2300 ppm\n"
      "at 2500 screenshot out.png\n"
      "at 9000 quit\n";
  std::string error;
  auto script = Parse(text, &error);
  // Must be an ASSERT: the result is dereferenced next, and on failure the parser's own message
  // explains why.
  ASSERT_TRUE(script) << error;
  const auto& e = script->events();
  ASSERT_EQ(e.size(), 11u);
  EXPECT_EQ(e[0].kind, Kind::Key);
  EXPECT_EQ(e[0].atMs, 1500u);
  EXPECT_EQ(e[0].line, 3);
  // Scan code 1 and character 27 combine to 0x011B; F1 below has character 0, giving 0x3B00.
  EXPECT_EQ(e[0].keys, std::vector<pc::KeyCode>{pc::MakeKey(1, 27)});
  EXPECT_EQ(e[1].keys, std::vector<pc::KeyCode>{pc::MakeKey(59, 0)});
  EXPECT_EQ(e[2].kind, Kind::Text);
  ASSERT_EQ(e[2].keys.size(), 3u);
  // A text line is one event holding one key per character. The mask keeps the low byte, the
  // character, and drops the scan code.
  EXPECT_EQ(e[2].keys[2] & 0xFF, 'e');
  EXPECT_EQ(e[3].kind, Kind::Joystick);
  EXPECT_EQ(e[3].index, 3);
  EXPECT_DOUBLE_EQ(e[3].position, -0.5);
  EXPECT_EQ(e[4].kind, Kind::Button);
  EXPECT_EQ(e[4].index, 1);
  EXPECT_TRUE(e[4].down);
  EXPECT_FALSE(e[5].down);
  EXPECT_EQ(e[6].kind, Kind::Mouse);
  EXPECT_EQ(e[6].dx, 12);
  EXPECT_EQ(e[6].dy, -4);
  EXPECT_EQ(e[7].kind, Kind::Ppm);
  EXPECT_EQ(e[7].intervals, (std::vector<int>{1500, 1500, 1000, 1500, 1500, 1500, 1500, 1500}));
  // A ppm line without intervals is valid and gives an empty list, not an error.
  EXPECT_TRUE(e[8].intervals.empty());
  EXPECT_EQ(e[9].kind, Kind::Screenshot);
  EXPECT_EQ(e[9].path, "out.png");
  EXPECT_EQ(e[10].kind, Kind::Quit);
  EXPECT_EQ(script->lastMs(), 9000u);
}

TEST(ScriptTest, KeyNamesGiveTheCodesTheBiosQueues) {
  // Scan code in the high byte, character in the low byte (0 for an
  // extended key), as the US keyboard gives them.
  const struct {
    const char* name;
    // Shift changes the character but not the scan code: "a" is 0x1E61 and "A" is 0x1E41, both
    // from key 0x1E.
    pc::KeyCode code;
  } cases[] = {
      {"Esc", 0x011B},  {"Enter", 0x1C0D}, {"Space", 0x3920}, {"Tab", 0x0F09},  {"Backspace", 0x0E08}, {"Up", 0x4800},
      {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00},       {"PgUp", 0x4900},
      {"PgDn", 0x5100}, {"Ins", 0x5200},   {"Del", 0x5300},   {"F1", 0x3B00},   {"F4", 0x3E00},        {"F10", 0x4400},
      {"F11", 0x8500},  {"F12", 0x8600},   {"KP5", 0x4C00},   {"a", 0x1E61},    {"A", 0x1E41},         {"1", 0x0231},
      {"!", 0x0221},    {"+", 0x0D2B},     {"-", 0x0C2D},     {",", 0x332C},    {".", 0x342E},         {"z", 0x2C7A},
      {"x", 0x2D78},    {"?", 0x353F},     {"`", 0x2960},     {"\\", 0x2B5C},
  };
  for (const auto& c : cases) {
    auto code = pc::KeyCodeForName(c.name);
    ASSERT_TRUE(code) << c.name;
    EXPECT_EQ(*code, c.code) << c.name;
  }
  // Names match exactly, including case, and a name of several characters must be a listed one, so
  // "ab" is not read as "a".
  for (const char* unknown : {"Escape", "esc", "F13", "KP6", "ab", ""})
    EXPECT_FALSE(pc::KeyCodeForName(unknown)) << unknown;
}

TEST(ScriptTest, AnEmptyScriptHasNoEvents) {
  std::string error;
  auto script = Parse("# nothing\n\n   \n", &error);
  ASSERT_TRUE(script);
  EXPECT_TRUE(script->events().empty());
  // With no last event to take a time from, the result is 0.
  EXPECT_EQ(script->lastMs(), 0u);
}

// One faulty line and a fragment that its message must contain; the rest of the wording is left
// free.
struct BadLine {
  const char* text;
  const char* says;
};

TEST(ScriptTest, AMalformedLineNamesItsLineAndTheProblem) {
  // The times probe the edges: 1000000001 is one past the limit, and 18446744073709551616 is 2^64,
  // which must be reported as too late rather than wrap to 0. "nan" needs its own case because
  // comparisons with it are false, so a plain test for below -1 or above 1 would let it through.
  const BadLine cases[] = {
      {"press 10 key Esc", "expected \"at <milliseconds> <event>\""},
      {"at", "whole milliseconds"},
      {"at -5 key Esc", "whole milliseconds"},
      {"at 1.23456 key Esc", "up to four decimals"},
      {"at 1. key Esc", "up to four decimals"},
      {"at 1000000001 key Esc", "time 1000000001 is later than the latest a script may name, 1000000000 ms"},
      {"at 15460126010709.5 key Esc", "is later than the latest a script may name"},
      {"at 18446744073709551616 key Esc", "is later than the latest a script may name"},
      {"at 100", "no event"},
      {"at 100 jump", "unknown event \"jump\""},
      {"at 100 key", "\"key\" takes 1 argument, found 0"},
      {"at 100 key Esc Enter", "\"key\" takes 1 argument, found 2"},
      {"at 100 key Escape", "unknown key \"Escape\""},
      {"at 100 text caf\xc3\xa9", "printable ASCII"},
      {"at 100 joystick 4 0.0", "axis must be 0 to 3"},
      {"at 100 joystick 0 1.5", "-1.0 to 1.0"},
      {"at 100 joystick 0 nan", "-1.0 to 1.0"},
      {"at 100 joystick 0", "takes 2 arguments"},
      {"at 100 button 1 pressed", "\"down\" or \"up\""},
      {"at 100 button -1 up", "button must be 0 to 3"},
      {"at 100 mouse 1", "takes 2 arguments"},
      {"at 100 mouse 1 x", "whole numbers of mickeys"},
      {"at 100 mouse 99999 0", "whole numbers of mickeys"},
      {"at 100 ppm 1500 0", "ppm interval \"0\""},
      {"at 100 ppm 1500 abc", "ppm interval \"abc\""},
      {"at 100 ppm 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "at most 16"},
      {"at 100 screenshot", "takes 1 argument"},
      {"at 100 quit now", "takes 0 arguments"},
  };
  for (const BadLine& c : cases) {
    // A fresh string for each case, so that a message left by the previous one cannot satisfy the
    // checks.
    std::string error;
    // The faulty line comes third, between valid lines, so the expected number is 3 for each case.
    auto script = Parse(std::string("at 5 key a\n# fine so far\n") + c.text + "\nat 200 quit\n", &error);
    EXPECT_FALSE(script) << c.text;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("run.txt:3: ", 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(ScriptTest, LinesOutOfTimeOrderAreAnError) {
  std::string error;
  // Equal times are allowed; just a step backwards, such as 10 to 9, is refused.
  EXPECT_TRUE(Parse("at 10 key a\nat 10 key b\n", &error));
  EXPECT_FALSE(Parse("at 10 key a\nat 9 key b\n", &error));
  EXPECT_EQ(error, "run.txt:2: time 9 is before the previous line's 10; lines must be in time order");
}

TEST(ScriptTest, ControlBytesOfAScriptAreEscapedInItsMessages) {
  // A key name that would retitle and clear the terminal, were it echoed.
  std::string error;
  // The first message shows the rule: control bytes become \x and two hex digits, while printable
  // ones such as "]0;owned" stay as they are. In the next case the literal is split after \x9b
  // because a hex escape would otherwise take in the digit 2.
  EXPECT_FALSE(Parse("at 100 key \x1b]0;owned\x07\x1b[2J\n", &error));
  EXPECT_EQ(error, "run.txt:1: unknown key \"\\x1b]0;owned\\x07\\x1b[2J\"");
  EXPECT_FALSE(
      Parse("at 100 \x9b"
            "2J\n",
            &error));
  EXPECT_EQ(error,
            "run.txt:1: unknown event \"\\x9b"
            "2J\"");
  // The file's own name is outside text too.
  EXPECT_FALSE(pc::Script::Load("no/such/\x1b[2J.txt", &error));
  // A file that cannot be opened has no line to name, so the message starts with the path alone,
  // escaped in the same way.
  EXPECT_EQ(error, "no/such/\\x1b[2J.txt: cannot open the input script");
}

TEST(ScriptTest, AMissingFileIsAClearError) {
  std::string error;
  EXPECT_FALSE(pc::Script::Load("no/such/script.txt", &error));
  EXPECT_EQ(error, "no/such/script.txt: cannot open the input script");
}

}  // namespace
