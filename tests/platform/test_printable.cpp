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

}  // namespace
