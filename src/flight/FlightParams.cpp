#include "flight/FlightParams.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "platform/dos/Files.h"
#include "platform/dos/NumberText.h"
#include "platform/dos/Printable.h"

FlightParams flightParams;

namespace {

// A line is read as at most this many characters, up to and including its end.
constexpr std::size_t kLineChars = 79;

// What the flight model needs of a key's value beyond being finite.
enum class Need {
  Any,
  Divisor,   // it divides by the value
  Positive,  // a size or a weight: above 0, and it may divide by it
};

// The keys in the order they are read, each with its field.
struct KeyField {
  const char* key;
  double FlightParams::*field;
  Need need;
};

constexpr KeyField kKeys[] = {
    {"Gravity", &FlightParams::Gravity, Need::Divisor},
    {"Weight", &FlightParams::Weight, Need::Positive},
    {"PitchRate", &FlightParams::PitchRate, Need::Any},
    {"RollRate", &FlightParams::RollRate, Need::Any},
    {"YawRate", &FlightParams::YawRate, Need::Any},
    {"Engine", &FlightParams::Engine, Need::Any},
    {"WingSpan", &FlightParams::WingSpan, Need::Positive},
    {"MeanChord", &FlightParams::MeanChord, Need::Positive},
    {"RollFromRudder", &FlightParams::RollFromRudder, Need::Any},
    {"YawFromAileron", &FlightParams::YawFromAileron, Need::Any},
    {"LiftFactor", &FlightParams::LiftFactor, Need::Any},
    {"DragFactor", &FlightParams::DragFactor, Need::Any},
    {"RollDamper", &FlightParams::RollDamper, Need::Any},
    {"PitchDamper", &FlightParams::PitchDamper, Need::Any},
    {"YawDamper", &FlightParams::YawDamper, Need::Any},
    {"LiftDamper", &FlightParams::LiftDamper, Need::Any},
    {"DragDamper", &FlightParams::DragDamper, Need::Any},
};

char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWith(const char* p, const char* word) {
  while (*word != '\0') {
    if (*p++ != *word++) return false;
  }
  return true;
}

// The value of an unsigned decimal number text that from_chars found out of
// range: infinity when it is too large, zero when it is too small.
double OutOfRange(const char* first, const char* last) {
  long position = 0;  // decimal exponent of the first non-zero digit, plus one
  bool seenNonZero = false;
  bool afterPoint = false;
  const char* p = first;
  for (; p != last && (IsDigit(*p) || *p == '.'); ++p) {
    if (*p == '.') {
      afterPoint = true;
    } else if (!seenNonZero) {
      if (*p != '0') {
        seenNonZero = true;
        if (!afterPoint) position = 1;
      } else if (afterPoint) {
        --position;
      }
    } else if (!afterPoint) {
      ++position;
    }
  }
  long exponent = 0;
  if (p != last && *p == 'e') {
    ++p;
    bool negative = false;
    if (p != last && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    for (; p != last && IsDigit(*p); ++p) {
      if (exponent < 1000000) exponent = exponent * 10 + (*p - '0');
    }
    if (negative) exponent = -exponent;
  }
  return position + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// Reads a number as the formatted input of a double does, on lower-case text:
// an optional sign, digits with an optional decimal point and fraction, an
// optional exponent; also the words "inf", "infinity" and "nan". Returns false
// when the text does not begin with a number.
bool ScanNumber(const char* p, double& out) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');

  double value = 0;
  if (StartsWith(p, "inf")) {
    value = std::numeric_limits<double>::infinity();
  } else if (StartsWith(p, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else {
    const char* first = p;
    int digits = 0;
    while (IsDigit(*p)) ++p, ++digits;
    if (*p == '.') {
      ++p;
      while (IsDigit(*p)) ++p, ++digits;
    }
    if (digits == 0) return false;
    if (*p == 'e') {
      const char* q = p + 1;
      if (*q == '+' || *q == '-') ++q;
      if (IsDigit(*q)) {
        while (IsDigit(*q)) ++q;
        p = q;
      }
    }
    const auto result = pc::DecimalFromChars(first, p, value);
    if (result.ec == std::errc::result_out_of_range) {
      value = OutOfRange(first, p);
    } else if (result.ec != std::errc()) {
      return false;
    }
  }
  out = negative ? -value : value;
  return true;
}

// Matches one lower-case line against "key =%lf": the key from the first
// column, any white space, "=", any white space, a number. Returns 1 when the
// number was converted, -1 when the line ended before the number, 0 on a
// mismatch.
int ScanEntry(const char* line, const std::string& key, double& value) {
  const char* p = line;
  for (char k : key) {
    if (*p == '\0') return -1;
    if (*p != k) return 0;
    ++p;
  }
  while (IsSpace(*p)) ++p;
  if (*p == '\0') return -1;
  if (*p != '=') return 0;
  ++p;
  while (IsSpace(*p)) ++p;
  if (*p == '\0') return -1;
  return ScanNumber(p, value) ? 1 : 0;
}

// Reads the next line as a fixed-size line buffer does: at most kLineChars
// characters, up to and including the line end. Returns false at the end of
// the file. The line ends at its first NUL character, if any.
bool ReadLine(std::istream& in, std::string& line) {
  line.clear();
  char c;
  while (line.size() < kLineChars && in.get(c)) {
    line.push_back(c);
    if (c == '\n') break;
  }
  if (line.empty()) return false;
  const auto nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return true;
}

std::string FormatValue(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return pc::ShortestDecimal(value);  // shortest exact form
}

// Whether the flight model can work with this value of the key.
bool Usable(const KeyField& key, double value) {
  if (!std::isfinite(value)) return false;
  if (key.need == Need::Positive && !(value > 0)) return false;
  return key.need == Need::Any || std::isfinite(1.0 / value);
}

}  // namespace

std::string FlightParamError::Message() const {
  if (!problem.empty()) return pc::Printable(file) + ": " + problem;
  return pc::Printable(file) + ": " + key + " = " + FormatValue(value) + " would stop the flight model";
}

namespace {

// Scans the text of a .FM file for the key, as ReadParam describes; *line,
// when given, becomes the line (from 1) of the last one that converted a
// number.
std::int16_t ScanParam(const std::string& text, const char* key, double& value, std::size_t* lineOf = nullptr) {
  std::string pattern;
  for (const char* k = key; *k != '\0'; ++k) pattern.push_back(ToLower(*k));
  std::istringstream in(text);
  std::int16_t found = 0;
  std::string line;
  std::size_t lineNumber = 1;
  while (ReadLine(in, line)) {
    const bool ends = !line.empty() && line.back() == '\n';
    for (char& c : line) c = ToLower(c);
    const int scanned = ScanEntry(line.c_str(), pattern, value);
    if (scanned != 0) found = 1;
    if (scanned == 1 && lineOf != nullptr) *lineOf = lineNumber;
    if (ends) ++lineNumber;
  }
  return found;
}

}  // namespace

std::int16_t ReadParam(const char* fileName, const char* key, double& value) {
  std::string text;
  if (pc::ReadWholeFile(pc::HostPath(fileName), kMaxFlightParamBytes, text) != pc::FileReadStatus::Ok) return 0;
  return ScanParam(text, key, value);
}

int LoadFlightParams(const char* fileName, FlightParams& params, FlightParamError* error) {
  std::string text;
  const pc::FileReadStatus status = pc::ReadWholeFile(pc::HostPath(fileName), kMaxFlightParamBytes, text);
  if (status == pc::FileReadStatus::CannotOpen) return 1;  // no file: the values stay
  if (status != pc::FileReadStatus::Ok) {
    if (error != nullptr) {
      *error = FlightParamError{fileName, "", 0, 0, ""};
      error->problem = pc::FileReadProblem(status, kMaxFlightParamBytes, "a flight-model file");
    }
    return 0;
  }
  for (const KeyField& key : kKeys) {
    double value = params.*key.field;
    std::size_t line = 0;
    if (ScanParam(text, key.key, value, &line) != 0 && !Usable(key, value)) {
      if (error != nullptr) *error = FlightParamError{fileName, key.key, value, line, ""};
      return 0;
    }
    params.*key.field = value;
  }
  return 1;
}

std::vector<FlightParamError> RefusedFlightParams(const char* fileName) {
  std::vector<FlightParamError> refused;
  std::string text;
  const pc::FileReadStatus status = pc::ReadWholeFile(pc::HostPath(fileName), kMaxFlightParamBytes, text);
  if (status == pc::FileReadStatus::CannotOpen) return refused;
  if (status != pc::FileReadStatus::Ok) {
    refused.push_back(FlightParamError{fileName, "", 0, 0, ""});
    refused.back().problem = pc::FileReadProblem(status, kMaxFlightParamBytes, "a flight-model file");
    return refused;
  }
  const FlightParams defaults;
  for (const KeyField& key : kKeys) {
    double value = defaults.*key.field;
    std::size_t line = 0;
    if (ScanParam(text, key.key, value, &line) != 0 && !Usable(key, value))
      refused.push_back(FlightParamError{fileName, key.key, value, line, ""});
  }
  return refused;
}

int LoadFlightParams(const char* fileName, FlightParamError* error) {
  return LoadFlightParams(fileName, flightParams, error);
}
