#include "platform/dos/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod on a copy that ends where the number ends: correctly rounded in
// the C locale, like from_chars.
double ReadExact(const char* first, const char* last) {
  std::string text(first, last);
  return std::strtod(text.c_str(), nullptr);
}

// A decimal number: `digits` times ten to the `exponent`.
struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;
};

bool ReadsBackAs(Decimal d, double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(d.digits), d.exponent);
  return std::strtod(text, nullptr) == value;
}

// The shortest decimal that reads back as the finite, positive `value`;
// of two as short, the nearer to it.
Decimal Shortest(double value) {
  for (int precision = 1; precision <= 17; ++precision) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
    Decimal nearest;
    const char* p = text;
    for (; *p && *p != 'e'; ++p)
      if (IsDigit(*p)) nearest.digits = nearest.digits * 10 + static_cast<std::uint64_t>(*p - '0');
    nearest.exponent = std::atoi(p + 1) - (precision - 1);
    if (ReadsBackAs(nearest, value)) return nearest;
    // The interval that reads back as the value is lopsided at a power of
    // two: the neighbour on its wide side may be in it when the nearest
    // decimal is not.
    for (std::int64_t step : {-1, 1}) {
      Decimal next = nearest;
      next.digits = static_cast<std::uint64_t>(static_cast<std::int64_t>(nearest.digits) + step);
      if (next.digits > 0 && ReadsBackAs(next, value)) return next;
    }
  }
  Decimal exact;  // never reached: 17 digits always read back
  return exact;
}

// The length of `word` at p, any case; 0 when it is not there.
std::size_t WordAt(const char* p, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - p) < n) return 0;
  for (std::size_t i = 0; i < n; ++i)
    if ((p[i] | 0x20) != word[i]) return 0;
  return n;
}

}  // namespace

std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (std::size_t n = WordAt(p, last, "inf")) {
    p += n;
    if (std::size_t more = WordAt(p, last, "inity")) p += more;
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return {p, std::errc()};
  }
  if (std::size_t n = WordAt(p, last, "nan")) {
    p += n;
    // "nan(chars)": letters, digits and "_" between the brackets.
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (IsDigit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::nan("") : std::nan("");
    return {p, std::errc()};
  }
  const char* number = p;
  int digits = 0;
  bool nonZero = false;
  while (p != last && IsDigit(*p)) nonZero |= *p++ != '0', ++digits;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && IsDigit(*p)) nonZero |= *p++ != '0', ++digits;
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && IsDigit(*q)) {
      while (q != last && IsDigit(*q)) ++q;
      p = q;
    }
  }
  const double read = ReadExact(number, p);
  if (std::isinf(read) || (read == 0 && nonZero)) return {p, std::errc::result_out_of_range};
  value = negative ? -read : read;
  return {p, std::errc()};
}

std::string ShortestDecimal(double value) {
  if (std::isnan(value)) return "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  const Decimal d = Shortest(std::fabs(value));
  const std::string digits = std::to_string(d.digits);
  const int count = static_cast<int>(digits.size());
  // Scientific: one digit, the rest after the point, the exponent signed
  // and at least two digits long.
  const int exponent = d.exponent + count - 1;
  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  scientific += tail;
  // Fixed: every digit, zeros where the exponent puts the point beyond them.
  std::string fixed;
  if (d.exponent > 0) {
    // A whole number beyond its shortest digits is written exactly, as
    // to_chars does: as long as the digits and their zeros.
    char whole[320];
    std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
    fixed = whole;
  } else if (d.exponent == 0) {
    fixed = digits;
  } else if (-d.exponent < count) {
    fixed = digits.substr(0, static_cast<std::size_t>(count + d.exponent)) + "." +
            digits.substr(static_cast<std::size_t>(count + d.exponent));
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-d.exponent - count), '0') + digits;
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace pc
