#pragma once
// Decimal text of doubles, the same on every system the programs are built
// for: what std::from_chars and std::to_chars give for doubles, for C++
// libraries that have them for integers only.
#include <charconv>
#include <string>

namespace pc {

// Reads a double from [first, last) as std::from_chars does in
// chars_format::general: an optional "-" (never "+"), then digits with an
// optional decimal point and fraction and an optional exponent ("e", an
// optional sign, digits), or "inf", "infinity", "nan" in any case. The
// nearest double; a number too big for a double, or so small that it
// becomes zero, is std::errc::result_out_of_range with `value` unchanged (a
// subnormal one is taken). ptr is past the number read; at `first` with
// std::errc::invalid_argument when there is none.
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value);

// The shortest text that reads back as `value`, as std::to_chars(value)
// writes it: fixed or scientific, whichever is shorter (fixed on a tie),
// the exponent signed and at least two digits long; "inf", "-inf", "nan".
std::string ShortestDecimal(double value);

}  // namespace pc
