/*
 * Checks the reading of flight parameters from .FM files, both one key at a time with ReadParam
 * and as a whole set with LoadFlightParams. Two tables drive most of it: lines that load, where a
 * key that is absent or has no usable number leaves the value alone, and values that are refused,
 * where the load returns 0 and fills a FlightParamError. The remaining tests pin the defaults, the
 * message text and which zeros are allowed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "flight/FlightParams.h"

namespace {

// The shipped trainer's flight model, or a file of the fixtures.
std::string Fixture(const char* name) {
  // The "/" joins the macro by literal concatenation at compile time, so both directory macros
  // must expand to string literals.
  if (std::string(name) == "TRAINER.FM") return std::string(SKYRIG_MODELS_DIR "/") + name;
  return std::string(SKYRIG_TEST_DATA "/fixtures/") + name;
}

// The member pointer lets one row check the value ReadParam returns and the field LoadFlightParams
// fills, so key and field must name the same parameter.
struct LineCase {
  const char* file;
  const char* key;
  double FlightParams::*field;
  bool matched;                  // what ReadParam reports
  std::optional<double> expect;  // nullopt: the value stays as it was
};

// A match and a value are separate results. An indented key is no match at all, while a key
// without a number, as in no_number.fm, counts as matched and still leaves the value as it was.
const LineCase kLineCases[] = {
    {"nospace.fm", "Gravity", &FlightParams::Gravity, true, 3.7},
    {"wide.fm", "Gravity", &FlightParams::Gravity, true, 3.7},
    {"indented.fm", "Gravity", &FlightParams::Gravity, false, std::nullopt},
    {"upper_exp.fm", "Gravity", &FlightParams::Gravity, true, 10.0},
    {"letters.fm", "Gravity", &FlightParams::Gravity, false, std::nullopt},
    {"twice.fm", "Weight", &FlightParams::Weight, true, 3.0},
    {"longer_key.fm", "RollRate", &FlightParams::RollRate, false, std::nullopt},
    {"trailing.fm", "MeanChord", &FlightParams::MeanChord, true, 0.3},
    {"later_bad.fm", "Weight", &FlightParams::Weight, true, 3.0},
    {"crlf.fm", "Gravity", &FlightParams::Gravity, true, 3.7},
    {"crlf.fm", "Weight", &FlightParams::Weight, true, 2.75},
    {"no_number.fm", "Weight", &FlightParams::Weight, true, std::nullopt},
    {"key_only_eof.fm", "Weight", &FlightParams::Weight, true, std::nullopt},
    {"number_forms.fm", "Engine", &FlightParams::Engine, true, 0.75},
    {"number_forms.fm", "YawRate", &FlightParams::YawRate, true, -2.0},
    {"number_forms.fm", "RollRate", &FlightParams::RollRate, true, 0.15},
    {"split_entry.fm", "Engine", &FlightParams::Engine, true, 0.7},
    {"split_number.fm", "Weight", &FlightParams::Weight, true, std::nullopt},
    {"TRAINER.FM", "PitchRate", &FlightParams::PitchRate, true, 1.2},
    {"TRAINER.FM", "YawRate", &FlightParams::YawRate, true, 0.8},
    {"TRAINER.FM", "RollDamper", &FlightParams::RollDamper, false, std::nullopt},
    {"no_such_file.fm", "Gravity", &FlightParams::Gravity, false, std::nullopt},
};

class FmLine : public testing::TestWithParam<LineCase> {};

TEST_P(FmLine, ReadParamAndLoadFlightParamsAgree) {
  const LineCase& c = GetParam();
  const std::string path = Fixture(c.file);

  // No row expects 123.25, so finding it afterwards proves that ReadParam did not write to the
  // value.
  constexpr double kSentinel = 123.25;
  double value = kSentinel;
  EXPECT_EQ(ReadParam(path.c_str(), c.key, value) != 0, c.matched);
  EXPECT_DOUBLE_EQ(value, c.expect.value_or(kSentinel));

  FlightParams params;
  const double before = params.*c.field;
  // Loading succeeds for every row, even the missing file, because an absent key just keeps its
  // default. For no_number.fm, ReadParam leaves 123.25 in value and the load leaves Weight at 2.5.
  EXPECT_EQ(LoadFlightParams(path.c_str(), params), 1);
  EXPECT_DOUBLE_EQ(params.*c.field, c.expect.value_or(before));
}

// GoogleTest wants unique names of letters, digits and underscores. The key is part of the name
// because crlf.fm and others appear in several rows; crlf.fm with Weight becomes crlf_fm_Weight.
INSTANTIATE_TEST_SUITE_P(Lines, FmLine, testing::ValuesIn(kLineCases), [](const auto& info) {
  std::string name = std::string(info.param.file) + "_" + info.param.key;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

// All seventeen fields with their defaults, compared one by one.
void ExpectParams(const FlightParams& got, const FlightParams& want) {
  // A field missing from this list would differ unnoticed, so a new parameter needs a row here and
  // an entry in both arrays of the defaults test.
  const std::pair<const char*, double FlightParams::*> fields[] = {
      {"Gravity", &FlightParams::Gravity},
      {"Weight", &FlightParams::Weight},
      {"PitchRate", &FlightParams::PitchRate},
      {"RollRate", &FlightParams::RollRate},
      {"YawRate", &FlightParams::YawRate},
      {"Engine", &FlightParams::Engine},
      {"WingSpan", &FlightParams::WingSpan},
      {"MeanChord", &FlightParams::MeanChord},
      {"RollFromRudder", &FlightParams::RollFromRudder},
      {"YawFromAileron", &FlightParams::YawFromAileron},
      {"LiftFactor", &FlightParams::LiftFactor},
      {"DragFactor", &FlightParams::DragFactor},
      {"RollDamper", &FlightParams::RollDamper},
      {"PitchDamper", &FlightParams::PitchDamper},
      {"YawDamper", &FlightParams::YawDamper},
      {"LiftDamper", &FlightParams::LiftDamper},
      {"DragDamper", &FlightParams::DragDamper},
  };
  for (const auto& [name, field] : fields) EXPECT_DOUBLE_EQ(got.*field, want.*field) << name;
}

TEST(FlightParams, DefaultsAreTheBuiltInValues) {
  const FlightParams p;
  // Paired with got by position, so both must keep the same order; a failure prints only the
  // index, such as 13 for PitchDamper.
  const double want[] = {9.81,  2.5, 1.0, 1.0,  1.0,   0.5,  1.4,   0.25, 0.03,
                         -0.01, 1.0, 2.0, -2.4, -35.0, -1.4, -15.0, 2.0};
  const double got[] = {p.Gravity,    p.Weight,      p.PitchRate,      p.RollRate,       p.YawRate,    p.Engine,
                        p.WingSpan,   p.MeanChord,   p.RollFromRudder, p.YawFromAileron, p.LiftFactor, p.DragFactor,
                        p.RollDamper, p.PitchDamper, p.YawDamper,      p.LiftDamper,     p.DragDamper};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_DOUBLE_EQ(got[i], want[i]) << i;
}

TEST(FlightParams, ExampleFileChangesOnlyWhatDiffersFromTheDefaults) {
  FlightParams params;
  ASSERT_EQ(LoadFlightParams(Fixture("TRAINER.FM").c_str(), params), 1);
  FlightParams want;
  want.PitchRate = 1.2;
  want.YawRate = 0.8;
  ExpectParams(params, want);
}

TEST(FlightParams, MissingFileKeepsEveryDefaultAndSucceeds) {
  FlightParams params;
  FlightParamError error;
  EXPECT_EQ(LoadFlightParams(Fixture("no_such_file.fm").c_str(), params, &error), 1);
  ExpectParams(params, FlightParams{});
}

struct BadCase {
  const char* file;
  const char* key;
  double FlightParams::*field;
  const char* valueText;  // the value as the message shows it
};

// Refusal goes beyond plain zero. Minus zero and negative values fail for these keys, and so does
// 1e-320: it is not zero, but 1 / 1e-320 overflows a double. Infinity and NaN are refused even for
// Engine, which may be zero.
const BadCase kBadCases[] = {
    {"zero_weight.fm", "Weight", &FlightParams::Weight, "0"},
    {"zero_gravity.fm", "Gravity", &FlightParams::Gravity, "0"},
    {"zero_wingspan.fm", "WingSpan", &FlightParams::WingSpan, "-0"},
    {"tiny_weight.fm", "Weight", &FlightParams::Weight, "1e-320"},
    {"inf_engine.fm", "Engine", &FlightParams::Engine, "inf"},
    {"nan_lift.fm", "LiftFactor", &FlightParams::LiftFactor, "nan"},
    {"neginf_drag.fm", "DragDamper", &FlightParams::DragDamper, "-inf"},
    {"huge_weight.fm", "Weight", &FlightParams::Weight, "inf"},
    {"zero_chord.fm", "MeanChord", &FlightParams::MeanChord, "0"},
    {"negative_weight.fm", "Weight", &FlightParams::Weight, "-2.5"},
    {"negative_wingspan.fm", "WingSpan", &FlightParams::WingSpan, "-1.4"},
};

class FmRefused : public testing::TestWithParam<BadCase> {};

TEST_P(FmRefused, LoadingFailsAndNamesFileKeyAndValue) {
  const BadCase& c = GetParam();
  const std::string path = Fixture(c.file);

  FlightParams params;
  const double before = params.*c.field;
  FlightParamError error;
  EXPECT_EQ(LoadFlightParams(path.c_str(), params, &error), 0);
  EXPECT_DOUBLE_EQ(params.*c.field, before) << "a refused value is not taken";
  EXPECT_EQ(error.file, path);
  EXPECT_EQ(error.key, c.key);
  EXPECT_EQ(error.Message(), path + ": " + c.key + " = " + c.valueText + " would stop the flight model");

  // The error record is optional, and leaving it out must not turn a refusal into success.
  FlightParams again;
  EXPECT_EQ(LoadFlightParams(path.c_str(), again), 0) << "also without an error record";
}

// The file name alone is enough here, since no file appears twice in the table.
INSTANTIATE_TEST_SUITE_P(Values, FmRefused, testing::ValuesIn(kBadCases), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
});

TEST(FlightParams, MessageReadsAsTheUserSeesIt) {
  const FlightParamError error{"TRAINER.FM", "Weight", 0.0, 0, ""};
  EXPECT_EQ(error.Message(), "TRAINER.FM: Weight = 0 would stop the flight model");
}

TEST(FlightParams, OnlyTheLastLineOfAKeyIsJudged) {
  FlightParams params;
  EXPECT_EQ(LoadFlightParams(Fixture("zero_then_good.fm").c_str(), params), 1);
  // 3.0 differs from the default of 2.5, so the later line was really taken and not just the zero
  // skipped.
  EXPECT_DOUBLE_EQ(params.Weight, 3.0);
}

TEST(FlightParams, ZeroIsAcceptedWhereTheModelDoesNotDivideByIt) {
  FlightParams params;
  EXPECT_EQ(LoadFlightParams(Fixture("zero_harmless.fm").c_str(), params), 1);
  // The defaults are 1.0 and 0.5, so zeros here show that the file's values were stored, not
  // ignored.
  EXPECT_EQ(params.PitchRate, 0.0);
  EXPECT_EQ(params.Engine, 0.0);
}

}  // namespace
