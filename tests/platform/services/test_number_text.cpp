// The decimal text of doubles against the C++ library's own from_chars and
// to_chars: the same values, the same texts, the same errors, so that the
// WebAssembly build (whose library lacks them) reads and writes as the
// desktop does.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "platform/dos/NumberText.h"

namespace {

// Called without a format, to_chars gives the shortest text that reads back as the same double, at
// most 24 characters, so 64 are enough. It writes no closing zero; the length comes from the
// returned pointer.
std::string Std(double v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

// Comparing bits tells -0.0 from 0.0, which == does not. The copy through memcpy avoids reading a
// double through a pointer of another type.
std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Compares three things: the error, how many characters were used and the value. Both values start
// as 12345, so if from_chars fails and leaves its target alone, ours must have done the same.
void ExpectSameRead(const std::string& text) {
  double want = 12345.0, got = 12345.0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto w = std::from_chars(first, last, want, std::chars_format::general);
  const auto g = pc::DecimalFromChars(first, last, got);
  EXPECT_EQ(g.ec, w.ec) << '"' << text << '"';
  EXPECT_EQ(g.ptr - first, w.ptr - first) << '"' << text << '"';
  // A NaN has many bit patterns, so only its being a NaN is compared.
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << text;
  else
    EXPECT_EQ(Bits(got), Bits(want)) << '"' << text << '"';
}

// Many texts are valid only in part: 1e reads as 1 and stops before the e, and 0x10 reads as 0 and
// stops before the x. Others sit on a rounding limit: 9007199254740993 is 2^53 + 1, halfway
// between two doubles, and the two values near 2.47e-324 lie on either side of half the smallest
// double.
TEST(NumberText, ReadsEveryKindOfTextAsFromChars) {
  for (const char* text : {"0",
                           "-0",
                           "1",
                           "1.5",
                           ".5",
                           "5.",
                           ".",
                           "-",
                           "+1",
                           " 1",
                           "1e5",
                           "1E5",
                           "1e+5",
                           "1e-5",
                           "1e",
                           "1e+",
                           "2.5e-3x",
                           "123456789012345678901234567890",
                           "0.1",
                           "0.30000000000000004",
                           "1.7976931348623157e308",
                           "1.8e308",
                           "1e309",
                           "4.9406564584124654e-324",
                           "2.4703282292062328e-324",
                           "2.4703282292062327e-324",
                           "1e-400",
                           "0e-400",
                           "2.2250738585072011e-308",
                           "2.2250738585072014e-308",
                           "inf",
                           "-inf",
                           "Infinity",
                           "INFINITYx",
                           "infin",
                           "nan",
                           "NaN",
                           "nan(123)",
                           "nan(",
                           "nan(1",
                           "-nan",
                           "x",
                           "",
                           "00012.0300",
                           "9007199254740993",
                           "0x10",
                           "1.e3",
                           "1..2"})
    ExpectSameRead(text);
}

// The list crosses the points where the shorter notation changes: 0.001 stays as it is because
// 1e-03 is no shorter, while 0.0001 becomes 1e-04. It also takes in both zeros, the infinities and
// the ends of the range.
TEST(NumberText, WritesTheShortestTextAsToChars) {
  const double d = std::numeric_limits<double>::denorm_min();
  for (double v : {0.0,
                   -0.0,
                   1.0,
                   -1.0,
                   0.1,
                   0.3,
                   1.0 / 3,
                   2.0 / 3,
                   100.0,
                   1e15,
                   1e16,
                   1e17,
                   1e21,
                   1e22,
                   1e23,
                   123456.0,
                   1234567.0,
                   0.001,
                   0.0001,
                   1e-5,
                   1e-7,
                   5e-324,
                   d * 3,
                   1.7976931348623157e308,
                   2.2250738585072014e-308,
                   9007199254740993.0,
                   0.1 + 0.2,
                   299792458.0,
                   6.02214076e23,
                   -2.5e-10,
                   std::ldexp(1.0, 1023),
                   std::ldexp(1.0, -1022),
                   std::ldexp(1.0, 60),
                   std::ldexp(1.0, -60),
                   std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(pc::ShortestDecimal(v), Std(v)) << Bits(v);
}

// Random bit patterns over every exponent, the powers of two (where the
// interval that reads back is lopsided) and their neighbours, written and
// read back.
TEST(NumberText, AgreesOnManyDoubles) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937_64 random(36);
  int mismatches = 0;
  auto check = [&](double v) {
    // Random bits can also form an infinity or a NaN; those are left to the tests above.
    if (!std::isfinite(v)) return;
    const std::string text = pc::ShortestDecimal(v);
    // The count goes up for every mismatch, but only the first nine are printed, so a broken
    // conversion does not flood the log. The read-back check below shares the same count.
    if (text != Std(v) && ++mismatches < 10) ADD_FAILURE() << text << " vs " << Std(v) << " for " << Bits(v);
    double back = 0;
    const auto r = pc::DecimalFromChars(text.data(), text.data() + text.size(), back);
    if ((r.ec != std::errc() || Bits(back) != Bits(v)) && ++mismatches < 10)
      ADD_FAILURE() << text << " reads back wrong";
  };
  for (int i = 0; i < 100000; ++i) {
    double v;
    const std::uint64_t b = random();
    std::memcpy(&v, &b, sizeof v);
    check(v);
  }
  // From 2^-1074, the smallest double above zero, to 2^1023, the largest power of two that fits.
  for (int e = -1074; e <= 1023; ++e) {
    const double p = std::ldexp(1.0, e);
    check(p);
    check(std::nextafter(p, 0.0));
    // The second argument only gives the direction. At the top exponent 2 * p is infinity, yet the
    // neighbour is still finite and gets checked.
    check(std::nextafter(p, 2 * p));
  }
  // Fails the test even if mismatches went unprinted, and gives their full number.
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
