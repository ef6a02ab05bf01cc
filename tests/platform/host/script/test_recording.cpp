// Recordings of live runs: exact times that read back as the same PIT
// clock, the lines only a recording holds, the recorder's text read back
// by the script parser event for event, transmitter pulses kept a frame at
// a time with repeats, and a headless replay that hands each event over at
// its moment and catches the clock up as the live clock did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/Conio.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/host/script/InputRecorder.h"
#include "platform/host/script/Script.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "support/TextFile.h"

namespace {

using Kind = pc::ScriptEvent::Kind;

std::optional<pc::Script> Parse(const std::string& text, std::string* error) {
  std::istringstream in(text);
  return pc::Script::Parse(in, "rec.txt", error);
}

TEST(RecordingTest, ExactTimesReadBackAsTheSameClock) {
  for (pc::Time clocks : {pc::Time(0), pc::Time(1), pc::Time(1193), pc::Time(3579), pc::Time(1193181),
                          pc::Time(1193182), pc::Time(123456789), pc::Time(1000000000000ull)}) {
    const std::string text = "at " + pc::ScriptTime(clocks) + " quit\n";
    std::string error;
    auto script = Parse(text, &error);
    ASSERT_TRUE(script) << text << error;
    EXPECT_EQ(script->events()[0].at, clocks) << text;
  }
  // Whole milliseconds and the same with decimals are one moment.
  std::string error;
  auto script = Parse("at 3 quit\nat 3.0000 quit\nat 3.5 quit\n", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->events()[0].at, pc::ClocksFromMilliseconds(3));
  EXPECT_EQ(script->events()[1].at, pc::ClocksFromMilliseconds(3));
  EXPECT_EQ(script->events()[2].at, pc::Time(4176));  // 3.5 ms, truncated
  EXPECT_EQ(script->events()[2].atMs, 3u);
}

TEST(RecordingTest, ParsesTheLinesOfARecording) {
  std::string error;
  auto script = Parse(
      "at 0 recording\n"
      "at 10.5 catchup 12.25\n"
      "at 12.25 key 0x2300\n"
      "at 13 pulses 20.0000 1790 2000 repeat 3 every 26850\n"
      "at 14 ppm 1500 1600 from 30\n"
      "at 15 ppm\n"
      "at 16 pulses 20.0000 1790\n",
      &error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->recorded());
  const auto& e = script->events();
  EXPECT_EQ(e[0].kind, Kind::Recording);
  EXPECT_EQ(e[1].kind, Kind::Catchup);
  EXPECT_EQ(e[1].to, pc::Time(12250) * pc::kPitHz / 1000000);
  EXPECT_EQ(e[2].keys, std::vector<pc::KeyCode>{0x2300});
  EXPECT_EQ(e[3].kind, Kind::Pulses);
  EXPECT_EQ(e[3].from, pc::ClocksFromMilliseconds(20));
  EXPECT_EQ(e[3].intervals, (std::vector<int>{1790, 2000}));
  EXPECT_EQ(e[3].repeat, 3);
  EXPECT_EQ(e[3].every, pc::Time(26850));
  EXPECT_EQ(e[3].end(), pc::ClocksFromMilliseconds(20) + 3790 + 3 * 26850);
  EXPECT_EQ(e[4].from, pc::ClocksFromMilliseconds(30));
  EXPECT_EQ(e[5].from, e[5].at);
  EXPECT_EQ(e[6].intervals, std::vector<int>{1790});
  EXPECT_EQ(e[6].repeat, 0);
  EXPECT_TRUE(e[6].then.empty());
  EXPECT_EQ(e[6].end(), pc::ClocksFromMilliseconds(20) + 1790);
  EXPECT_EQ(script->lastTime(), e[3].end());
  EXPECT_FALSE(Parse("at 5 quit\n", &error)->recorded());
}

TEST(RecordingTest, AMalformedRecordingLineNamesItsProblem) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"at 5 recording", "belongs at time 0"},
      {"at 5 catchup 4", "not before the line's own"},
      {"at 5 catchup", "takes 1 argument"},
      {"at 5 pulses 4 100", "no earlier than the line's own"},
      {"at 5 pulses 6 0", "pulse interval \"0\""},
      {"at 5 pulses 6 70000", "pulse interval \"70000\""},
      {"at 5 pulses 6 100 200 repeat 2 every 300", "must end before the next one starts"},
      {"at 5 pulses 6 100 repeat 0 every 3000", "repeat N every C"},
      {"at 5 pulses 6 100 200 every 3000", "\"every C\" without \"repeat N\" needs \"then\""},
      {"at 5 pulses 6 100 200 then ,,", "needs \"every C\" or \"repeat N every C\" before it"},
      {"at 5 pulses 6 100 200 repeat 2 every 3000 then", "at least one frame after it"},
      {"at 5 pulses 6 100 200 every 0 then ,,", "\"every C\" needs the clocks"},
      {"at 5 pulses 6 100 200 every 3000 then ,, 1,2",
       "\"then\" word 2 \"1,2\" holds 2 numbers; a frame of 2 "
       "intervals takes 3"},
      {"at 5 pulses 6 100 every 3000 then ,,", "\"then\" word 1 \",,\" holds 3 numbers"},
      {"at 5 pulses 6 100 200 every 3000 then ,x,", "\"then\" word 1 \",x,\": \"x\" is not a whole number"},
      {"at 5 pulses 6 100 200 every 3000 then ,+1,", "\"+1\" is not a whole number"},
      {"at 5 pulses 6 100 200 every 3000 then ,99999999999,", "\"99999999999\" is not a whole number"},
      {"at 5 pulses 6 100 200 every 3000 then ,-99, ,-1,", "word 2 \",-1,\" makes interval 1 0 clocks"},
      {"at 5 pulses 6 100 200 every 3000 then ,,65336", "makes interval 2 65536 clocks; it must be from 1 to 65535"},
      // The first word's gap against C, the next against the first's.
      {"at 5 pulses 6 100 200 every 3000 then -2700,,",
       "starts its frame 300 clocks after the frame before began, not after that one's end"},
      {"at 5 pulses 6 100 200 repeat 1 every 3000 then -2000,,500 -690,,", "word 2 \"-690,,\" starts its frame 310"},
      {"at 5 pulses 6 100 200 every 1193182 then 1,,",
       "1193183 clocks after the frame before began, more than a second"},
      {"at 5 catchup 6 then", "at least one catch-up after it"},
      {"at 5 catchup 6 cycle 2", "needs \"then\""},
      {"at 5 catchup 6 cycle 0 then ,", "1 to 8"},
      {"at 5 catchup 6 cycle 9 then ,", "1 to 8"},
      {"at 5 catchup 6 7", "takes only \"then\""},
      {"at 5 catchup 6 then 1", "word 1 \"1\" must be two comma-separated numbers"},
      {"at 5 catchup 6 then 1,2,3", "word 1 \"1,2,3\" must be two"},
      {"at 5 catchup 6 then ,x", "\"x\" is not a whole number"},
      {"at 5 catchup 6 then -1,5", "comes before the catch-up before it ended"},
      {"at 5 catchup 6 then 5,-1195", "moves the clock back"},
      // Against the catch-up before: the line's own is 1193 clocks long.
      {"at 5 catchup 6 then 0,-1190 ,-5", "word 2 \",-5\" moves the clock back"},
      {"at 5 catchup 6 then 1,1 1193182000000000,", "later than the latest a script may name"},
      {"at 5 catchup 6 then ,99999999999999999999", "is not a whole number"},
      {"at 5 key 0x12g4", "unknown key \"0x12g4\""},
      {"at 5 ppm 1500 from 4", "no earlier than the line's own"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(std::string("at 1 key a\n") + c.text + "\n", &error)) << c.text;
    EXPECT_EQ(error.rfind("rec.txt:2: ", 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(Parse("at 0 key a\nat 0 recording\n", &error));
  EXPECT_NE(error.find("on the first line"), std::string::npos) << error;
  // A catchup line starts after the end of the last catch-up of the one
  // before, a line's own catch-up or the last after its "then".
  const struct {
    const char* text;
    const char* says;  // empty: accepted
  } overlaps[] = {
      {"at 100 catchup 200\nat 150 catchup 160\n",
       "rec.txt:2: catchup at 150 comes before the end of the last catch-up of line 1, at 199.9997 ms"},
      {"at 100 catchup 200\nat 199.999 catchup 300\n", "rec.txt:2: catchup at 199.999 comes before the end"},
      {"at 100 catchup 200\nat 200 catchup 300\n", ""},
      {"at 5 catchup 6 then 2386,\nat 6 key a\nat 6.5 catchup 7\n",
       "rec.txt:3: catchup at 6.5 comes before the end of the last catch-up of line 1, at 9.0004 ms"},
      {"at 5 catchup 6 then 2386,\nat 8.5 catchup 9\n", "rec.txt:2: catchup at 8.5 comes before the end"},
      {"at 5 catchup 6 then 2386,\nat 9.0004 catchup 9.5\n", ""},
  };
  for (const auto& c : overlaps) {
    const bool accepted = Parse(c.text, &error).has_value();
    EXPECT_EQ(accepted, *c.says == 0) << c.text << " -> " << error;
    if (*c.says) {
      EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.text << " -> " << error;
    }
  }
}

TEST(RecordingTest, CatchupsAfterThenChangeTheCatchupTheyLookBackTo) {
  std::string error;
  // The line's own catch-up is 1194 clocks long. Against the one before:
  // 100 clocks later, 7 longer; the same again; 5 sooner, 7 longer still.
  // With "cycle 2", against the one two before: the first word against
  // nothing, the second against the line's own, the third against the
  // first word's.
  auto script = Parse(
      "at 5 catchup 6 then 100,7 , -5,7\n"
      "at 100 catchup 101 cycle 2 then 50,3000 ,2 1,\n",
      &error);
  ASSERT_TRUE(script) << error;
  const pc::Time t5 = pc::ClocksFromMilliseconds(5), t6 = pc::ClocksFromMilliseconds(6);
  const pc::ScriptEvent& e = script->events()[0];
  const std::vector<pc::Time> first{t6 + 100,         t6 + 100 + 1201, t6 + 1301 + 100,
                                    t6 + 1401 + 1201, t6 + 2602 + 95,  t6 + 2697 + 1208};
  EXPECT_EQ(t6 - t5, pc::Time(1194));
  EXPECT_EQ(e.catchups, first);
  EXPECT_EQ(e.end(), t6 + 2697);
  const pc::Time t100 = pc::ClocksFromMilliseconds(100), t101 = pc::ClocksFromMilliseconds(101);
  const pc::Time length = t101 - t100;
  const pc::ScriptEvent& f = script->events()[1];
  const std::vector<pc::Time> second{t101 + 50,
                                     t101 + 50 + 3000,
                                     t101 + 3050,
                                     t101 + 3050 + length + 2,
                                     t101 + 3050 + length + 2 + 51,
                                     t101 + 3050 + length + 2 + 51 + 3000};
  EXPECT_EQ(f.catchups, second);
  EXPECT_EQ(script->lastTime(), f.end());
}

// A window's frame loop as the clock catches up in it: twice a frame, once
// after the late start and once when the picture is complete, each a few
// tens of clocks off the frame before, the first now and then after a key.
std::vector<std::pair<pc::Time, pc::Time>> FeedFrameLoop(pc::InputRecorder& r, int frames) {
  std::vector<std::pair<pc::Time, pc::Time>> fed;
  std::uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<pc::Time>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  pc::Time retrace = 100000;
  for (int frame = 0; frame < frames; ++frame, retrace += 17045 + (frame % 2)) {
    const pc::Time a1 = retrace + 12, t1 = a1 + 12000 + next(60);
    const pc::Time a2 = t1 + 1000 + next(4), t2 = a2 + 100 + next(40);
    if (frame % 50 == 7) r.key(a1, pc::MakeKey(0x1e, 'a'));
    r.catchup(a1, t1);
    r.catchup(a2, t2);
    fed.emplace_back(a1, t1);
    fed.emplace_back(a2, t2);
  }
  return fed;
}

TEST(RecordingTest, TheClocksCatchupsOfAFrameLoopTakeAFewBytesEachAndReadBackExactly) {
  pc::InputRecorder r;
  const int frames = 700;  // ten seconds at the retrace rate
  const auto fed = FeedFrameLoop(r, frames);
  const std::string text = r.text();
  std::string error;
  auto script = Parse(text, &error);
  ASSERT_TRUE(script) << error << "\n" << text;
  std::vector<std::pair<pc::Time, pc::Time>> read;
  int keys = 0;
  for (const pc::ScriptEvent& e : script->events()) {
    keys += e.kind == Kind::Key;
    if (e.kind != Kind::Catchup) continue;
    read.emplace_back(e.at, e.to);
    for (std::size_t i = 0; i < e.catchups.size(); i += 2) read.emplace_back(e.catchups[i], e.catchups[i + 1]);
  }
  EXPECT_TRUE(read == fed) << text;
  EXPECT_EQ(keys, frames / 50);
  // Where a line a catch-up took some 33 bytes, a word takes a few (with
  // this much wander, some 900 bytes a second at two catch-ups a frame): a
  // line a second, and one more after each key, which came first at its
  // moment.
  EXPECT_LT(text.size(), 8u * fed.size()) << text;
  EXPECT_LE(support::Occurrences(text, " catchup "), 10 + 1 + keys) << text;
}

TEST(RecordingTest, APulsesLineWhoseLastPulseLiesPastTheLatestTimeIsRefused) {
  // The watchdog counts from the last pulse: a line that plays on for
  // longer than a script's times could name would keep a run going.
  const struct {
    const char* text;
    const char* says;  // empty: accepted
  } cases[] = {
      {"at 0 pulses 0 1000 repeat 100000000 every 1193182",
       "the last pulse, at 100000000000.8381 ms, is later than the latest a script may name, 1000000000 ms"},
      // Its last frame starts at 1000000000 ms, its last pulse 1000 clocks on.
      {"at 999999000 pulses 999999000 1000 repeat 1 every 1193182", ""},
      {"at 999999000 pulses 999999000 1000 repeat 2 every 1193182", "the last pulse, at 1000001000.8381 ms"},
      // The frames after "then" count too.
      {"at 999999000 pulses 999999000 1000 repeat 1 every 1193182 then 0,", "the last pulse, at 1000001000.8381 ms"},
      {"at 999999999 pulses 1000000000.9999 1", "the last pulse, at 1000000001.0007 ms"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto script = Parse(std::string("at 1 key a\n") + c.text + "\n", &error);
    if (*c.says == 0) {
      EXPECT_TRUE(script) << c.text << " -> " << error;
      continue;
    }
    EXPECT_FALSE(script) << c.text;
    EXPECT_EQ(error.rfind("rec.txt:2: ", 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(RecordingTest, TheRecordersTextReadsBackEventForEvent) {
  pc::InputRecorder r;
  r.catchup(1000, 5000);
  r.key(5000, pc::MakeKey(0x04, '#'));  // "#" would start a comment
  r.key(5000, pc::MakeKey(62, 0));      // F4
  r.key(5000, pc::MakeKey(0x2D, 0));    // Alt+X: no name
  r.axis(6000, 1, 0.123456789012345);
  r.axis(6001, 1, 0.123456789012345);  // no news
  r.button(7000, 2, true);
  r.button(7001, 2, true);  // no news
  r.mouse(8000, 40000, -3);
  r.pulseTrain(9000, {1500, 1600}, 12000);
  r.screenshot(10000, "skyrig-shot0001.png");
  r.quit(11000);
  std::string error;
  auto script = Parse(r.text(), &error);
  ASSERT_TRUE(script) << error << "\n" << r.text();
  ASSERT_TRUE(script->recorded());
  const auto& e = script->events();
  ASSERT_EQ(e.size(), 12u) << r.text();
  EXPECT_EQ(e[1].kind, Kind::Catchup);
  EXPECT_EQ(e[1].at, pc::Time(1000));
  EXPECT_EQ(e[1].to, pc::Time(5000));
  EXPECT_EQ(e[2].keys[0], pc::MakeKey(0x04, '#'));
  EXPECT_EQ(e[3].keys[0], pc::MakeKey(62, 0));
  EXPECT_EQ(e[4].keys[0], pc::MakeKey(0x2D, 0));
  EXPECT_EQ(e[5].kind, Kind::Joystick);
  EXPECT_EQ(e[5].position, 0.123456789012345);  // exactly
  EXPECT_EQ(e[6].kind, Kind::Button);
  EXPECT_EQ(e[6].at, pc::Time(7000));
  EXPECT_EQ(e[7].dx, 32767);
  EXPECT_EQ(e[8].dx, 40000 - 32767);
  EXPECT_EQ(e[8].dy, 0);
  EXPECT_EQ(e[7].dy, -3);
  EXPECT_EQ(e[9].intervals, (std::vector<int>{1500, 1600}));
  EXPECT_EQ(e[9].from, pc::Time(12000));
  EXPECT_EQ(e[10].path, "skyrig-shot0001.png");
  EXPECT_EQ(e[11].kind, Kind::Quit);
  EXPECT_EQ(e[11].at, pc::Time(11000));
}

// Each kind of line, read and written again: a line as the writer makes it
// reads back to itself, and one as a person might write it (whole
// milliseconds, a text) to the writer's form of it.
TEST(RecordingTest, EachKindOfLineReadsBackToTheLineWritten) {
  const struct {
    Kind kind;
    const char* given;    // after "at 0 recording"
    const char* written;  // null: as given
  } cases[] = {
      {Kind::Recording, "at 0.0000 recording", nullptr},
      // A time as the shortest decimals that name its clock.
      {Kind::Key, "at 1 key Esc", "at 0.9999 key Esc"},
      {Kind::Key, "at 0.9999 key 0x2d00", nullptr},  // Alt+X: no name
      {Kind::Key, "at 0.9999 key 0x0423", nullptr},  // "#" would start a comment
      {Kind::Text, "at 2 text qw", "at 1.9997 key q\nat 1.9997 key w"},
      {Kind::Joystick, "at 2.9996 joystick 1 -0.5", nullptr},
      {Kind::Joystick, "at 2.9996 joystick 0 0.1", "at 2.9996 joystick 0 0.10000000000000001"},
      {Kind::Button, "at 3.9994 button 2 down", nullptr},
      {Kind::Button, "at 3.9994 button 0 up", nullptr},
      {Kind::Mouse, "at 4.9993 mouse 12 -4", nullptr},
      {Kind::Ppm, "at 6.0000 ppm 1500 1600 from 6.9998", nullptr},
      {Kind::Ppm, "at 6 ppm 1500 from 6", "at 6.0000 ppm 1500"},
      {Kind::Ppm, "at 6.0000 ppm", nullptr},
      {Kind::Screenshot, "at 6.9998 screenshot shot.png", nullptr},
      {Kind::Quit, "at 7.9997 quit", nullptr},
      {Kind::Catchup, "at 8.9995 catchup 9.4999", nullptr},
      {Kind::Catchup, "at 8.9995 catchup 9.4999 then 1000,1 ,", nullptr},
      {Kind::Catchup, "at 8.9995 catchup 9.4999 cycle 2 then 5,3 1000, , ,", nullptr},
      {Kind::Pulses, "at 9.9994 pulses 10.4997 1790 2000 repeat 3 every 26850", nullptr},
      {Kind::Pulses, "at 9.9994 pulses 10.4997 1790 every 26850 then 5,-1 ,", nullptr},
      {Kind::Pulses, "at 9.9994 pulses 10.4997 1790 2000 repeat 1 every 30000 then 5,-1,2 ,, ,,", nullptr},
      {Kind::Pulses, "at 9.9994 pulses 10.4997 every 26850 then 5 0", nullptr},  // frames of one pulse
      {Kind::Arguments, "at 0.0000 arguments \"-q\" \"two\\x20words\"", nullptr},
      {Kind::Arguments, "at 0.0000 arguments", nullptr},
      {Kind::Environment, "at 0.0000 environment SKYRIG_WIND \"6,90,3\"", nullptr},
      {Kind::Environment, "at 0 environment SKYRIG_WIND unset", "at 0.0000 environment SKYRIG_WIND unset"},
      {Kind::File, "at 0.0000 file skyrig.cfg \"\\xde\\xad\"", nullptr},
      {Kind::File, "at 0.0000 file joycal.cfg absent", nullptr},
  };
  // The lines after the first of a recording, as the writer writes them.
  const auto written = [](const pc::Script& script) {
    std::string lines;
    const auto& e = script.events();
    for (std::size_t i = e.size() > 1 ? 1 : 0; i < e.size(); ++i) {
      if (!lines.empty()) lines += '\n';
      lines += pc::ScriptLine(e[i]);
    }
    return lines;
  };
  unsigned kindsSeen = 0;
  for (const auto& c : cases) {
    const std::string given = c.kind == Kind::Recording ? c.given : std::string("at 0 recording\n") + c.given;
    const std::string expected = c.written ? c.written : c.given;
    std::string error;
    auto script = Parse(given + "\n", &error);
    ASSERT_TRUE(script) << c.given << ": " << error;
    EXPECT_EQ(script->events().back().kind, c.kind) << c.given;
    EXPECT_EQ(written(*script), expected) << c.given;
    // What was written reads back to itself.
    const std::string again = c.kind == Kind::Recording ? expected : "at 0 recording\n" + expected;
    auto reread = Parse(again + "\n", &error);
    ASSERT_TRUE(reread) << expected << ": " << error;
    EXPECT_EQ(written(*reread), expected) << c.given;
    kindsSeen |= 1u << static_cast<unsigned>(c.kind);
  }
  // Every kind the table knows has its case here.
  EXPECT_EQ(kindsSeen, (1u << (static_cast<unsigned>(Kind::File) + 1)) - 1);
}

TEST(RecordingTest, FramesAfterThenChangeTheFrameBeforeAndKeepEachPulsesTime) {
  std::string error;
  // Frame 0 at 1193 clocks, its repeat 3000 later; then a frame 5 clocks
  // later than that gap, interval 1 one clock shorter, interval 2 two
  // longer; one unchanged (the same gap again); one with the gap back.
  auto script = Parse(
      "at 0 pulses 1.0000 100 200 repeat 1 every 3000 then 5,-1,2 ,, -5,,\n"
      "at 9 pulses 9.0000 400 every 2000 then , ,7\n"
      "at 20 pulses 20.0000 every 2000 then 0 -3\n",
      &error);
  ASSERT_TRUE(script) << error;
  const pc::ScriptEvent& e = script->events()[0];
  EXPECT_EQ(e.repeat, 1);
  EXPECT_EQ(e.every, pc::Time(3000));
  EXPECT_EQ(e.thenFrames(), 3u);
  EXPECT_EQ(e.then, (std::vector<int>{3005, 99, 202, 3005, 99, 202, 3000, 99, 202}));
  EXPECT_EQ(e.end(), pc::Time(1193 + 3000 + 3005 + 3005 + 3000 + 99 + 202));
  // Without "repeat N", "every C" is the first word's reference only.
  const pc::ScriptEvent& f = script->events()[1];
  EXPECT_EQ(f.repeat, 0);
  EXPECT_EQ(f.then, (std::vector<int>{2000, 400, 2000, 407}));
  EXPECT_EQ(f.end(), pc::ClocksFromMilliseconds(9) + 4000 + 407);
  // A frame of one pulse: a word of one number.
  const pc::ScriptEvent& g = script->events()[2];
  EXPECT_EQ(g.then, (std::vector<int>{2000, 1997}));
  EXPECT_EQ(g.end(), pc::ClocksFromMilliseconds(20) + 3997);
  EXPECT_EQ(script->lastTime(), g.end());
}

// A transmitter's frames as the line input finds them: so many intervals
// and a sync gap every 22.5 ms, each pulse placed between samples so that
// it comes 0 to 2 * `wander` clocks late; the stick moves channel 0 by
// `stickStep` clocks a frame, back to the centre past 600.
struct Flight {
  const char* name;
  std::vector<int> channels;  // the channel count, a stretch of `frames` each
  int frames;
  int wander;
  int stickStep;
  double atMostOf;  // the most the text may be of one line a frame
};

class PulseFeed {
 public:
  explicit PulseFeed(const Flight& f) : f_(f) {}
  // Feeds `r` and returns the times fed; oneLineAFrame counts the bytes
  // the frames would take at a line each.
  std::vector<pc::Time> feed(pc::InputRecorder& r) {
    std::vector<pc::Time> sent;
    double start = 100000.0;  // the true frame start, in clocks
    int stick = 0;
    for (int channels : f_.channels) {
      for (int k = 0; k < f_.frames; ++k, start += 22500.0 * pc::kPitHz / 1e6) {
        stick += f_.stickStep;
        if (stick > 600 || stick < -600) stick = 0;
        std::vector<pc::Time> frame;
        double t = start;
        for (int i = 0; i <= channels; ++i) {
          frame.push_back(static_cast<pc::Time>(t) + static_cast<pc::Time>(wander()));
          t += 1790.0 + 123.4 * i + (i == 0 ? stick : 0);
        }
        pc::ScriptEvent line;  // the frame on a line of its own
        line.kind = Kind::Pulses;
        line.at = frame[0] - 30000;
        line.from = frame[0];
        for (pc::Time p : frame) {
          r.pulse(frame[0] - 30000, p);
          if (p != frame[0]) line.intervals.push_back(static_cast<int>(p - sent.back()));
          sent.push_back(p);
        }
        oneLineAFrame += pc::ScriptLine(line).size() + 1;
      }
    }
    return sent;
  }
  std::size_t oneLineAFrame = 0;

 private:
  // 0 to 2 * wander, the same run after run.
  int wander() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int>((seed_ >> 16) % static_cast<unsigned>(2 * f_.wander + 1));
  }
  const Flight& f_;
  std::uint32_t seed_ = 1;
};

std::vector<pc::Time> g_pulses;
void PulseHandler() {
  g_pulses.push_back(pc::Machine::get().now());
  pc::outp(0x20, 0x20);
}
void TickHandler() { pc::outp(0x20, 0x20); }

// The times of the pulses that `script`, played on a fresh machine, puts
// into the parallel port (its interrupt enabled).
std::vector<pc::Time> Played(pc::Script script) {
  pc::Machine::reset();
  g_pulses.clear();
  pc::setvect(0x08, TickHandler);
  pc::setvect(0x0F, PulseHandler);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  pc::outp(0x37A, 0x14);
  pc::Machine& m = pc::Machine::get();
  const pc::Time last = script.lastTime();
  {
    pc::ScriptPlayer player(m, std::move(script));
    player.start();
    while (m.now() <= last + 1000) m.spend(1000);
  }
  pc::Machine::reset();
  return std::move(g_pulses);
}

TEST(RecordingTest, PulsesOfAnUnchangedFrameAreWrittenOnceWithARepeat) {
  pc::InputRecorder r;
  std::vector<pc::Time> sent;
  const std::vector<int> frameA = {1790, 1800, 2100};
  const std::vector<int> frameB = {1790, 1850, 2100};
  auto frame = [&](pc::Time start, const std::vector<int>& intervals) {
    pc::Time t = start;
    r.pulse(start - 40000, t);
    sent.push_back(t);
    for (int c : intervals) {
      r.pulse(start - 40000, t += static_cast<pc::Time>(c));
      sent.push_back(t);
    }
  };
  pc::Time start = 100000;
  for (int i = 0; i < 200; ++i, start += 26847) frame(start, frameA);  // four seconds of one frame
  start += 3;                                                          // the stick moves, the
  for (int i = 0; i < 3; ++i, start += 26847) frame(start, frameB);    // frame a little later
  start += 5;                                                          // and later once more
  for (int i = 0; i < 100; ++i, start += 26847) frame(start, frameB);
  std::string error;
  auto script = Parse(r.text(), &error);
  ASSERT_TRUE(script) << error;
  std::vector<pc::ScriptEvent> lines;
  for (const auto& e : script->events())
    if (e.kind == Kind::Pulses) lines.push_back(e);
  ASSERT_EQ(lines.size(), 2u) << r.text();
  EXPECT_EQ(lines[0].repeat, 199);
  EXPECT_EQ(lines[0].every, pc::Time(26847));
  // The frames that differ follow as words after "then", as many as a
  // line holds; the rest, unchanged, count up a new line's repeat.
  EXPECT_EQ(lines[0].thenFrames(), pc::InputRecorder::kMaxThenFrames);
  EXPECT_NE(r.text().find(" repeat 199 every 26847 then 3,,50, -3,,, ,,, 5,,, -5,,, ,,, "), std::string::npos)
      << r.text();
  EXPECT_EQ(lines[1].intervals, frameB);
  EXPECT_EQ(lines[1].repeat, 103 - 64 - 1);
  EXPECT_TRUE(lines[1].then.empty());
  // Each pulse keeps its own time.
  EXPECT_EQ(Played(std::move(*script)), sent);
}

// A long live run as the frontend hands it over: a transmitter's frames
// that wander by a clock or two, now and then a key, a stick movement, a
// mouse motion and a catch-up, into `r`; `between` runs after each second.
template <typename Between>
void LongRun(pc::InputRecorder& r, int seconds, Between between) {
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  pc::Time start = 100000;
  for (int second = 0; second < seconds; ++second) {
    for (int frame = 0; frame < 44; ++frame, start += 26847 + static_cast<pc::Time>(next(3))) {
      const pc::Time now = start - 20000;
      pc::Time t = start;
      r.pulse(now, t);
      for (int c = 0; c < 8; ++c) r.pulse(now, t += static_cast<pc::Time>(1700 + next(4) + 100 * c));
      if (next(20) == 0) r.key(now, pc::MakeKey(0x1e, 'a'));
      if (next(10) == 0) r.axis(now, next(2), next(200) / 100.0 - 1.0);
      if (next(30) == 0) r.mouse(now, next(9) - 4, next(9) - 4);
      if (next(40) == 0) r.catchup(now, now + 50);
    }
    between();
  }
}

TEST(RecordingTest, EventsOfOneMomentKeepTheOrderTheyHappenedInThoughAFrameOfPulsesEndsLater) {
  // A frame of pulses begins at a moment, the clock catches up at that
  // same moment before the frame is complete: the pulses come first, or a
  // replay would catch up past them. Streamed to a file and held whole.
  const std::string path = "recording_one_moment.txt";
  std::remove(path.c_str());
  pc::InputRecorder streamed, whole;
  std::string error;
  ASSERT_TRUE(streamed.open(path, &error)) << error;
  for (pc::InputRecorder* r : {&streamed, &whole}) {
    pc::Time t = 5000;
    for (int c = 0; c < 9; ++c) r->pulse(1000, t += 1500);
    r->catchup(1000, 2000);
    r->key(2000, pc::MakeKey(0x1e, 'a'));
    t = 40000;
    for (int c = 0; c < 7; ++c) r->pulse(2000, t += 1700);  // fewer channels: a line of its own
    r->catchup(2000, 3000);
  }
  const std::string text = whole.text();
  ASSERT_TRUE(streamed.finish(&error)) << error;
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  std::remove(path.c_str());
  const std::size_t first = text.find(" pulses "), catchup = text.find(" catchup ");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, catchup) << text;
  const std::size_t second = text.find(" pulses ", first + 1), key = text.find(" key ");
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(key, second) << text;
  EXPECT_LT(second, text.find(" catchup ", catchup + 1)) << text;
}

TEST(RecordingTest, ALongRecordingGoesToItsFileAsItGoesAndTheOldOneStaysUntilTheEnd) {
  const std::string path = "recording_as_it_goes.txt";
  std::remove(path.c_str());
  { std::ofstream(path) << "the recording before\n"; }
  pc::InputRecorder streamed, whole;
  std::string error;
  ASSERT_TRUE(streamed.open(path, &error)) << error;
  std::size_t mostHeld = 0;
  LongRun(streamed, 600, [&] { mostHeld = std::max(mostHeld, streamed.events().size()); });
  LongRun(whole, 600, [] {});
  // Ten minutes of it, held no more than a line of pulses and what came
  // while it was open (64 frames at most, a second and a half); the old recording
  // there until the new one is complete.
  EXPECT_LT(mostHeld, 60u);
  std::ifstream before(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "the recording before\n");
  ASSERT_TRUE(streamed.finish(&error)) << error;
  std::ifstream in(path);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  // Line for line what the recorder would have written at the end.
  EXPECT_EQ(written, whole.text());
  EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 1000);
  auto script = Parse(written, &error);
  EXPECT_TRUE(script) << error;
  std::remove(path.c_str());
}

class ReplayTest : public support::MachineTest {
 protected:
  void play(const std::string& text) {
    std::string error;
    auto script = Parse(text, &error);
    ASSERT_TRUE(script) << error;
    pc::Machine& m = pc::Machine::get();
    frontend_ = std::make_unique<pc::HeadlessFrontend>(m, std::make_unique<pc::ScriptPlayer>(m, std::move(*script)),
                                                       30 * pc::kPitHz);
    m.setFrontend(frontend_.get());
    frontend_->start();
  }
  // The clocks one keyboard poll takes.
  static pc::Time pollClocks() {
    pc::Machine& m = pc::Machine::get();
    const pc::Time before = m.now();
    pc::kbhit();
    return m.now() - before;
  }
  std::unique_ptr<pc::HeadlessFrontend> frontend_;
};

TEST_F(ReplayTest, ARecordingCatchesTheClockUpAndHandsEachEventOverAtItsMoment) {
  pc::Machine& m = pc::Machine::get();
  // The program polls the keyboard: every poll is a frontend call, a
  // moment the live frontend could have handed something over at.
  const pc::Time poll = pollClocks();
  const pc::Time t1 = m.now() + 20 * poll, t2 = t1 + 5 * pc::kPitHz / 1000;
  play("at 0 recording\nat " + pc::ScriptTime(t1) + " catchup " + pc::ScriptTime(t2) + "\nat " + pc::ScriptTime(t2) +
       " key q\n");
  int polls = 0;
  while (!pc::kbhit() && polls < 1000) ++polls;
  // The key came in the poll at t1, after the clock had moved on to t2,
  // and not one poll early.
  EXPECT_EQ(polls, 20 - 1);
  EXPECT_EQ(m.now(), t2);
  EXPECT_EQ(pc::getch(), 'q');
}

TEST_F(ReplayTest, TheCatchupsAfterThenComeEachAtItsMomentAmongTheOtherEvents) {
  pc::Machine& m = pc::Machine::get();
  const pc::Time poll = pollClocks();
  // A catch-up 20 polls on; a key 5 polls after it; the line's next
  // catch-up 10 polls after the first ended, the one after that at once;
  // a key at the end of the last.
  const pc::Time t1 = m.now() + 20 * poll, t2 = t1 + 5 * pc::kPitHz / 1000;
  const pc::Time a = t2 + 10 * poll, b = a + 3000, c = b + 4000;
  play("at 0 recording\nat " + pc::ScriptTime(t1) + " catchup " + pc::ScriptTime(t2) + " then " +
       std::to_string(10 * poll) + "," + std::to_string(3000 - static_cast<long long>(t2 - t1)) + " " +
       std::to_string(-10 * static_cast<long long>(poll)) + ",1000\nat " + pc::ScriptTime(t2 + 5 * poll) +
       " key a\nat " + pc::ScriptTime(c) + " key b\n");
  int polls = 0;
  while (!pc::kbhit() && polls < 1000) ++polls;
  EXPECT_EQ(polls, 20 + 5 - 1);
  EXPECT_EQ(m.now(), t2 + 5 * poll);
  EXPECT_EQ(pc::getch(), 'a');
  // The first poll at `a` or later moved the clock to b, and at once on
  // to c.
  pc::Time before = m.now();
  while (!pc::kbhit() && m.now() < c) before = m.now();
  EXPECT_LT(before, a);
  EXPECT_GE(before + poll, a);
  EXPECT_EQ(m.now(), c);
  EXPECT_EQ(pc::getch(), 'b');
}

TEST_F(ReplayTest, AReplayThatPartsSaysWhatWasDueAndTheCallsTheProgramMadeInstead) {
  pc::Machine& m = pc::Machine::get();
  const pc::Time poll = pollClocks();
  const pc::Time due = m.now() + 10 * poll;
  play("at 0 recording\nat " + pc::ScriptTime(due) + " key q\nat " + pc::ScriptTime(due + 100 * poll) + " key w\n");
  // The program polls, then runs on without a call past the key's moment.
  pc::kbhit();
  pc::disable();
  m.advanceTo(due + 5 * poll);
  pc::enable();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(pc::kbhit());
  while (pc::kbhit()) pc::getch();
  m.advanceTo(due + 200 * poll);
  pc::kbhit();
  const std::string said = testing::internal::GetCapturedStderr();
  // What was due and when, then the calls around it: the poll before it,
  // and the first poll after interrupts came back.
  const std::string due_ = pc::ScriptTime(due);
  EXPECT_EQ(said.rfind("replay: the run no longer follows the recording: the key press of line 2, due at " + due_ +
                           " ms, came at ",
                       0),
            0u)
      << said;
  EXPECT_NE(said.find(" ms: the recorded run called the platform at " + due_ + " ms, this one made no call from "),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(" ms (waiting for input) to "), std::string::npos) << said;
  EXPECT_NE(said.find(" ms (waiting for input); its program or its start differs from the recording's\n"),
            std::string::npos)
      << said;
  // Said once, for the first event that came late.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST_F(ReplayTest, AWrittenScriptStillGoesOnTheClockAndItsCatchupsAreIgnored) {
  pc::Machine& m = pc::Machine::get();
  play("at 5 catchup 100\nat 10 key q\n");
  while (!pc::kbhit() && m.now() < pc::ClocksFromMilliseconds(50)) {
  }
  EXPECT_LT(m.now(), pc::ClocksFromMilliseconds(11));
  EXPECT_EQ(pc::getch(), 'q');
}

class PulsesReplayTest : public ::testing::TestWithParam<Flight> {};

TEST_P(PulsesReplayTest, AWanderingTrainIsWrittenCompactlyAndPlaysBackPulseForPulse) {
  const Flight& f = GetParam();
  pc::InputRecorder r;
  PulseFeed feed(f);
  const std::vector<pc::Time> sent = feed.feed(r);
  const std::string text = r.text();
  EXPECT_NE(text.find(" then "), std::string::npos) << text;
  EXPECT_LE(static_cast<double>(text.size()), f.atMostOf * static_cast<double>(feed.oneLineAFrame))
      << text.size() << " bytes against " << feed.oneLineAFrame << " at one line a frame\n"
      << text;
  // A change of the channel count starts a line of its own.
  std::string error;
  auto script = Parse(text, &error);
  ASSERT_TRUE(script) << error;
  std::size_t first = 0;  // the first pulse of the stretch
  for (int channels : f.channels) {
    bool starts = false;
    for (const auto& e : script->events())
      starts =
          starts || (e.kind == Kind::Pulses && e.from == sent[first] && e.intervals.size() == std::size_t(channels));
    EXPECT_TRUE(starts) << channels << " channels\n" << text;
    first += static_cast<std::size_t>(f.frames) * static_cast<std::size_t>(channels + 1);
  }

  // Played into the parallel port: each pulse at the time it was fed.
  EXPECT_EQ(script->lastTime(), sent.back());
  const std::vector<pc::Time> played = Played(std::move(*script));
  EXPECT_TRUE(played == sent) << played.size() << " pulses played, " << sent.size() << " fed";
}

INSTANTIATE_TEST_SUITE_P(Flights, PulsesReplayTest,
                         ::testing::Values(
                             // Ten seconds of a steady stick.
                             Flight{"Steady", {8}, 440, 1, 0, 0.34},
                             // The stick moving all the time: larger changes of one channel.
                             Flight{"MovingStick", {8}, 440, 1, 37, 0.34},
                             // Wandering by two clocks, and a transmitter that changes from 8
                             // channels to 6.
                             Flight{"ChannelsChange", {8, 6}, 200, 2, 0, 0.34}),
                         [](const ::testing::TestParamInfo<Flight>& info) { return std::string(info.param.name); });

}  // namespace
