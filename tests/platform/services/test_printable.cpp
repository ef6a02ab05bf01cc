// Outside text in a message: nothing that could drive a terminal gets
// through as it is, and everything else does.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos/Printable.h"

namespace {

TEST(Printable, EscapesWhatCouldDriveATerminalAndKeepsTheRest) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"TRAINER.FM", "TRAINER.FM"},
      {"a b~\\c", "a b~\\c"},
      {std::string("\x1b[2J\x07\t\n\r", 8), "\\x1b[2J\\x07\\x09\\x0a\\x0d"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x7f", "\\x7f"},
      // UTF-8 stays: e acute, the euro sign, a four-byte emoji.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xa9", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xa9"},
      // A C1 control (CSI, U+009B), raw or as UTF-8.
      {"\x9b"
       "2J",
       "\\x9b"
       "2J"},
      {"\xc2\x9b"
       "2J",
       "\\xc2\\x9b"
       "2J"},
      // Not UTF-8: a lone continuation byte, a cut sequence, an overlong
      // slash, a surrogate, past U+10FFFF.
      {"\x80", "\\x80"},
      {"\xe2\x82", "\\xe2\\x82"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::Printable(c.text), c.shown) << c.shown;
}

// Long outside text is cut where it passes the length, with "...", at a
// whole character or escape: the message stays readable and the terminal
// is never left in the middle of a sequence.
TEST(Printable, CutsLongTextAtAWholeCharacter) {
  const struct {
    std::string text;
    std::size_t length;
    std::string shown;
  } cases[] = {
      {"abcdef", 6, "abcdef"},
      {"abcdefg", 6, "abcdef..."},
      {"", 0, ""},
      {"a", 0, "..."},
      // An escape counts its four characters and is never split.
      {"ab\x1b", 6, "ab\\x1b"},
      {"abc\x1b"
       "d",
       6, "abc..."},
      {"ab\x1b", 5, "ab..."},
      {"\x1b\x07\n", 8, "\\x1b\\x07..."},
      // A UTF-8 character counts one and is never split.
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},
      {"\xf0\x9f\x9b\xa9x", 1, "\xf0\x9f\x9b\xa9..."},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::Printable(c.text, c.length), c.shown) << c.shown;

  // The default: a hundred thousand digits come out as the first of them.
  const std::string digits(100000, '7');
  const std::string shown = pc::Printable(digits);
  EXPECT_EQ(shown, digits.substr(0, pc::kPrintableLength) + "...");
  // Control bytes all the way: escapes up to the length, nothing raw.
  const std::string controls(1000, '\x1b');
  const std::string escaped = pc::Printable(controls);
  EXPECT_LE(escaped.size(), pc::kPrintableLength + 3);
  EXPECT_EQ(escaped.find('\x1b'), std::string::npos);
  EXPECT_EQ(escaped.substr(escaped.size() - 7), "\\x1b...");
}

}  // namespace
