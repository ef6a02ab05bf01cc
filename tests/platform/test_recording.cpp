// Recordings of live runs: exact times that read back as the same PIT
// clock, the lines only a recording holds, the recorder's text read back
// by the script parser event for event, transmitter pulses kept a frame at
// a time with repeats, and a headless replay that hands each event over at
// its moment and catches the clock up as the live clock did.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/dos/Conio.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/host/InputRecorder.h"
#include "platform/host/Script.h"
#include "platform/machine/Machine.h"

namespace {

using Kind = pc::ScriptEvent::Kind;

// The name "rec.txt" is what error messages begin with; there is no such file. The result is empty
// when the text does not parse.
std::optional<pc::Script> Parse(const std::string& text, std::string* error) {
  std::istringstream in(text);
  return pc::Script::Parse(in, "rec.txt", error);
}

TEST(RecordingTest, ExactTimesReadBackAsTheSameClock) {
  // One clock lasts about 0.00084 ms, so the printed time needs enough decimals for truncation to
  // land on the same clock again. The values sit where that is tight, such as 1193 and 3579 just
  // under whole milliseconds and both sides of a second, and go up to a count of several days.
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
  // The whole milliseconds are kept beside the exact clock, with the fraction cut off.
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
      "at 15 ppm\n",
      &error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->recorded());
  const auto& e = script->events();
  EXPECT_EQ(e[0].kind, Kind::Recording);
  EXPECT_EQ(e[1].kind, Kind::Catchup);
  // 12.25 ms written as 12250 microseconds, multiplied before dividing so that the fraction
  // survives: 14616 clocks.
  EXPECT_EQ(e[1].to, pc::Time(12250) * pc::kPitHz / 1000000);
  EXPECT_EQ(e[2].keys, std::vector<pc::KeyCode>{0x2300});
  EXPECT_EQ(e[3].kind, Kind::Pulses);
  EXPECT_EQ(e[3].from, pc::ClocksFromMilliseconds(20));
  EXPECT_EQ(e[3].intervals, (std::vector<int>{1790, 2000}));
  EXPECT_EQ(e[3].repeat, 3);
  EXPECT_EQ(e[3].every, pc::Time(26850));
  // A repeat of 3 means three plays after the first. The last one starts 3 * 26850 = 80550 clocks
  // after the first and lasts 1790 + 2000 = 3790 more.
  EXPECT_EQ(e[3].end(), pc::ClocksFromMilliseconds(20) + 3790 + 3 * 26850);
  EXPECT_EQ(e[4].from, pc::ClocksFromMilliseconds(30));
  // Without a "from", the values hold from the line's own time.
  EXPECT_EQ(e[5].from, e[5].at);
  // The script's end is the latest end of any event, not the time of its last line: the pulses
  // begun at 20 ms run on past the lines at 14 and 15.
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
      {"at 5 key 0x12g4", "unknown key \"0x12g4\""},
      {"at 5 ppm 1500 from 4", "no earlier than the line's own"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(std::string("at 1 key a\n") + c.text + "\n", &error)) << c.text;
    EXPECT_EQ(error.rfind("rec.txt:2: ", 0), 0u) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
  // Time 0 is right here, but the line comes second; this is a rule apart from the one in the
  // table.
  std::string error;
  EXPECT_FALSE(Parse("at 0 key a\nat 0 recording\n", &error));
  EXPECT_NE(error.find("on the first line"), std::string::npos) << error;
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
  // More than one line can hold: it is split into 32767 and 7233 across, and the -3 goes with the
  // first part alone.
  r.mouse(8000, 40000, -3);
  r.pulseTrain(9000, {1500, 1600}, 12000);
  r.screenshot(10000, "skyrig-shot0001.png");
  r.quit(11000);
  std::string error;
  auto script = Parse(r.text(), &error);
  ASSERT_TRUE(script) << error << "\n" << r.text();
  ASSERT_TRUE(script->recorded());
  const auto& e = script->events();
  // Twelve calls, less the two without news, plus the second half of the mouse movement and the
  // opening "recording" line.
  ASSERT_EQ(e.size(), 12u) << r.text();
  EXPECT_EQ(e[1].kind, Kind::Catchup);
  EXPECT_EQ(e[1].at, pc::Time(1000));
  EXPECT_EQ(e[1].to, pc::Time(5000));
  EXPECT_EQ(e[2].keys[0], pc::MakeKey(0x04, '#'));
  EXPECT_EQ(e[3].keys[0], pc::MakeKey(62, 0));
  EXPECT_EQ(e[4].keys[0], pc::MakeKey(0x2D, 0));
  EXPECT_EQ(e[5].kind, Kind::Joystick);
  // Compared without tolerance: the text must carry enough digits to give back the same double.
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

// The pulse times a pulses line plays.
std::vector<pc::Time> PulseTimes(const std::vector<pc::ScriptEvent>& events) {
  std::vector<pc::Time> times;
  for (const pc::ScriptEvent& e : events) {
    if (e.kind != Kind::Pulses) continue;
    // Runs to repeat inclusive, since repeat counts the plays after the first. Each interval is
    // added to the pulse before it, so n intervals give n + 1 pulses.
    for (int k = 0; k <= e.repeat; ++k) {
      pc::Time t = e.from + static_cast<pc::Time>(k) * e.every;
      times.push_back(t);
      for (int c : e.intervals) times.push_back(t += static_cast<pc::Time>(c));
    }
  }
  return times;
}

TEST(RecordingTest, PulsesOfAnUnchangedFrameAreWrittenOnceWithARepeat) {
  pc::InputRecorder r;
  std::vector<pc::Time> sent;
  const std::vector<int> frameA = {1790, 1800, 2100};
  const std::vector<int> frameB = {1790, 1850, 2100};
  // Sends a frame pulse by pulse, as a live source would. The first argument, the moment of the
  // input, is the same for the whole frame and lies 40000 clocks before its first pulse.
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
  for (int i = 0; i < 3; ++i, start += 26847) frame(start, frameB);    // the stick moves
  start += 5;                                                          // the frame comes later once
  for (int i = 0; i < 3; ++i, start += 26847) frame(start, frameB);
  std::string error;
  // The text is taken right after the last pulse, so it has to include a frame that no later one
  // has closed.
  auto script = Parse(r.text(), &error);
  ASSERT_TRUE(script) << error;
  std::vector<pc::ScriptEvent> lines;
  for (const auto& e : script->events())
    if (e.kind == Kind::Pulses) lines.push_back(e);
  // A line ends when the intervals change and also when the spacing does: the 5 extra clocks put
  // one frame 26852 after the last instead of 26847. That gives 200 plays of A, then 3 and 3 of B,
  // with repeats of 199, 2 and 2.
  ASSERT_EQ(lines.size(), 3u) << r.text();
  EXPECT_EQ(lines[0].repeat, 199);
  EXPECT_EQ(lines[0].every, pc::Time(26847));
  EXPECT_EQ(lines[1].intervals, frameB);
  EXPECT_EQ(lines[1].repeat, 2);
  EXPECT_EQ(lines[2].repeat, 2);
  // Each pulse keeps its own time.
  EXPECT_EQ(PulseTimes(script->events()), sent);
}

class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::Machine::reset(); }
  void TearDown() override {
    // The machine outlives the test and holds a bare pointer, so it is cleared before the
    // fixture's members, the frontend among them, are destroyed.
    pc::Machine::get().setFrontend(nullptr);
    pc::Machine::reset();
  }
  // A failed assertion here returns from play alone, and the calling test goes on.
  void play(const std::string& text) {
    std::string error;
    auto script = Parse(text, &error);
    ASSERT_TRUE(script) << error;
    pc::Machine& m = pc::Machine::get();
    // The fixture keeps ownership of the frontend, which owns the player and, through it, the
    // script.
    frontend_ = std::make_unique<pc::HeadlessFrontend>(m, std::make_unique<pc::ScriptPlayer>(m, std::move(*script)),
                                                       30 * pc::kPitHz);
    m.setFrontend(frontend_.get());
    frontend_->start();
  }
  std::unique_ptr<pc::HeadlessFrontend> frontend_;
};

TEST_F(ReplayTest, ARecordingCatchesTheClockUpAndHandsEachEventOverAtItsMoment) {
  pc::Machine& m = pc::Machine::get();
  // The program polls the keyboard: every poll is a frontend call, a
  // moment the live frontend could have handed something over at.
  const pc::Time poll = [&] {
    // Measures what one poll costs in virtual time, so that t1 can be set a whole number of polls
    // ahead. The count below holds because each poll costs the same.
    const pc::Time before = m.now();
    pc::kbhit();
    return m.now() - before;
  }();
  const pc::Time t1 = m.now() + 20 * poll, t2 = t1 + 5 * pc::kPitHz / 1000;
  play("at 0 recording\nat " + pc::ScriptTime(t1) + " catchup " + pc::ScriptTime(t2) + "\nat " + pc::ScriptTime(t2) +
       " key q\n");
  // The limit ends the loop should the key never come. The poll that finds it stops the loop
  // before the increment, so 20 polls count as 19.
  int polls = 0;
  while (!pc::kbhit() && polls < 1000) ++polls;
  // The key came in the poll at t1, after the clock had moved on to t2,
  // and not one poll early.
  EXPECT_EQ(polls, 20 - 1);
  EXPECT_EQ(m.now(), t2);
  EXPECT_EQ(pc::getch(), 'q');
}

TEST_F(ReplayTest, AWrittenScriptStillGoesOnTheClockAndItsCatchupsAreIgnored) {
  pc::Machine& m = pc::Machine::get();
  // With no "recording" line first, the script counts as written by hand. Had the catchup been
  // obeyed, the clock would have jumped to 100 ms, far beyond the 11 allowed below.
  play("at 5 catchup 100\nat 10 key q\n");
  while (!pc::kbhit() && m.now() < pc::ClocksFromMilliseconds(50)) {
  }
  EXPECT_LT(m.now(), pc::ClocksFromMilliseconds(11));
  EXPECT_EQ(pc::getch(), 'q');
}

}  // namespace
