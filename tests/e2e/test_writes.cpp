// What the simulator writes, end to end, when its input is a stranger's or
// its run is cut short: a script's screenshot stays in its folder and off
// every file that is not one of the program's screenshots; a save that
// fails says so once, fails the run and leaves the old file whole; SIGTERM
// and SIGINT end a headless flight its normal way with the WAV complete;
// an output the user names goes through a symlink to its file or into a
// pipe, and neither is replaced; and no temporary file is left behind.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SkyrigRun.h"
#include "platform/dos/Files.h"
#include "support/FifoReader.h"
#include "support/SetupFixture.h"
#include "support/Spawned.h"
#include "support/Temporaries.h"
#include "support/TextFile.h"
#ifdef SKYRIG_HAVE_VIDEO
#include "support/MovieDecode.h"
#endif

namespace {

using support::Occurrences;
const auto& Text = support::ReadText;

namespace fs = std::filesystem;

using support::Temporaries;

std::uint32_t Le32(const std::string& b, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// The WAV's header says as many bytes of samples as the file holds.
bool WholeWav(const std::string& bytes) {
  return bytes.size() >= 44 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(36, 4, "data") == 0 &&
         Le32(bytes, 40) == bytes.size() - 44 && Le32(bytes, 4) == bytes.size() - 8;
}

const std::string kFarewell = "Thank you for flying with SKYRIG.";

// A folder beside the flying field that a script's screenshot must not reach.
struct Outside {
  std::string dir;
  Outside() {
    char pattern[] = "/tmp/skyrig-outside-XXXXXX";
    dir = ::mkdtemp(pattern);
    std::ofstream(dir + "/notes.txt") << "notes\n";
  }
  ~Outside() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  bool untouched() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names == std::vector<std::string>{"notes.txt"} && Text(dir + "/notes.txt") == "notes\n";
  }
};

struct ShotCase {
  const char* what;
  // The screenshot's name in the script, from the outside folder.
  std::function<std::string(const Outside&)> name;
  // What the flying field holds first.
  std::function<void(const support::FlyingField&, const Outside&)> prepare;
  int status;
  std::string message;
};

TEST(ScriptedScreenshots, ANameThatWouldLeaveTheFolderOrWriteThroughASymlinkIsRefusedOnce) {
  const std::string refusedName = ": a screenshot takes a plain file name, without a folder";
  const std::string leftAlone =
      "screenshot (script line 1): shot.png: is there already and is not a screenshot of this program; it is left "
      "as it is";
  const std::vector<ShotCase> cases = {
      {"an absolute path", [](const Outside& o) { return o.dir + "/abs.png"; },
       [](const support::FlyingField&, const Outside&) {}, 2, refusedName},
      {"a way up and out", [](const Outside& o) { return "../" + fs::path(o.dir).filename().string() + "/up.png"; },
       [](const support::FlyingField&, const Outside&) {}, 2, refusedName},
      {"a symlink to a text file", [](const Outside&) { return std::string("shot.png"); },
       [](const support::FlyingField& f, const Outside& o) {
         fs::create_symlink(o.dir + "/notes.txt", f.path("shot.png"));
       },
       1, leftAlone},
      {"a dangling symlink", [](const Outside&) { return std::string("shot.png"); },
       [](const support::FlyingField& f, const Outside& o) {
         fs::create_symlink(o.dir + "/new.png", f.path("shot.png"));
       },
       1, leftAlone},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;
    Outside outside;
    c.prepare(field, outside);
    const e2e::Run run = e2e::RunSkyrig(field, "-q", "at 300 screenshot " + c.name(outside) + "\nat 500 key Esc\n");
    const std::string err = Text(field.path("stderr.txt"));
    EXPECT_EQ(run.status, c.status) << run.out << err;
    EXPECT_EQ(Occurrences(err, c.message), 1) << err;
    EXPECT_EQ(Occurrences(err, "\n"), 1) << "said once: " << err;
    EXPECT_TRUE(outside.untouched());
    EXPECT_TRUE(Temporaries(field.dir()).empty());
  }
}

TEST(ScriptedScreenshots, ARunAgainReplacesItsOwnScreenshot) {
  support::FlyingField field;
  const std::string script = "at 300 screenshot shot.png\nat 500 key Esc\n";
  ASSERT_EQ(e2e::RunSkyrig(field, "-q", script).status, 0) << Text(field.path("stderr.txt"));
  std::ofstream(field.path("shot.png"), std::ios::app) << "trailing bytes";  // still one of ours
  ASSERT_EQ(e2e::RunSkyrig(field, "-q", script).status, 0) << Text(field.path("stderr.txt"));
  EXPECT_EQ(Text(field.path("shot.png")).find("trailing bytes"), std::string::npos);
  EXPECT_FALSE(e2e::ReadPng(field.path("shot.png")).empty());
}

TEST(Saves, ACalibrationThatCannotBeSavedSaysSoOnceAndTheRunFails) {
  // joycal.cfg is a folder, so the calibration cannot take its name, or a
  // file the user made read-only, which stays as it was.
  const std::string old(148, '\x11');
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a read-only file");
    support::FlyingField field({.joystickPictures = true});
    if (folder) {
      fs::create_directories(field.path("joycal.cfg/in"));
    } else {
      std::ofstream(field.path("joycal.cfg"), std::ios::binary) << old;
      fs::permissions(field.path("joycal.cfg"), fs::perms::owner_read | fs::perms::group_read);
    }
    // The setup screens choose the joystick ("Stick 1 - Pitch & Roll"),
    // which asks for a calibration; the stick goes round, button 1 ends it.
    const e2e::Run run = e2e::RunSkyrig(field, "-qs", e2e::kChooseStick1AndCalibrate);
    const std::string err = Text(field.path("stderr.txt"));
    EXPECT_EQ(run.status, 1) << run.out << err;
    EXPECT_EQ(Occurrences(err, "Calibration not saved: joycal.cfg could not be written."), 1) << err;
    EXPECT_NE(run.out.find(kFarewell), std::string::npos) << "the flight went on";
    if (folder) {
      EXPECT_TRUE(fs::is_directory(field.path("joycal.cfg/in")));
    } else {
      EXPECT_EQ(Text(field.path("joycal.cfg")), old);
      EXPECT_EQ(fs::status(field.path("joycal.cfg")).permissions(), fs::perms::owner_read | fs::perms::group_read);
    }
    EXPECT_TRUE(Temporaries(field.dir()).empty());
  }
}

// On the setup screens (-s): "Mouse + Keyboard", "Save Setup", "Exit"; then
// a short flight.
const std::string kSaveTheMouse =
    "at 300 key Down\nat 350 key Down\nat 400 key Enter\n"
    "at 500 key Down\nat 550 key Down\nat 600 key Down\nat 650 key Down\nat 700 key Down\n"
    "at 800 key Enter\nat 900 key Down\nat 950 key Enter\nat 2000 key Esc\n";

TEST(Saves, ASavedSetupKeepsTheFilesModeAndAReadOnlyOneIsNotReplaced) {
  const struct {
    const char* what;
    fs::perms mode;
    bool saved;
  } cases[] = {
      {"0644", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read, true},
      {"0600", fs::perms::owner_read | fs::perms::owner_write, true},
      {"0444, read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;  // its skyrig.cfg flies with the keyboard
    const std::string cfg = field.path("skyrig.cfg");
    const std::string before = Text(cfg);
    fs::permissions(cfg, c.mode);
    const e2e::Run run = e2e::RunSkyrig(field, "-qs", kSaveTheMouse);
    EXPECT_EQ(run.status, c.saved ? 0 : 1) << run.out << Text(field.path("stderr.txt"));
    EXPECT_NE(run.out.find(kFarewell), std::string::npos) << "the flight went on";
    EXPECT_EQ(fs::status(cfg).permissions(), c.mode);
    const std::vector<std::uint8_t> mouse =
        support::SetupFileBytes({.controlMode = support::kMouseMode, .soundChoice = support::kSoundFmChoice});
    if (c.saved)
      EXPECT_EQ(Text(cfg), std::string(mouse.begin(), mouse.end()));
    else
      EXPECT_EQ(Text(cfg), before);
    EXPECT_TRUE(Temporaries(field.dir()).empty());
  }
}

TEST(Saves, AWavThatFillsTheDiskLeavesTheOldOneWholeAndNoTemporaryFile) {
  support::FlyingField field;
  const std::string old = "the WAV of an earlier flight";
  std::ofstream(field.path("flight.wav")) << old;
  std::ofstream(field.path("flight.txt")) << "at 300 key F4\nat 3000 key Esc\n";
  // Files may grow to 100 kB only: the WAV, 265 kB, fills the "disk".
  const e2e::Run run = support::RunCommand("cd '" + field.dir() +
                                           "' && trap '' XFSZ && ulimit -f 200 && '" SKYRIG_FLY_DIR
                                           "/skyrig' --headless -q --input=flight.txt --audio-out=flight.wav "
                                           "2>stderr.txt");
  const std::string err = Text(field.path("stderr.txt"));
  EXPECT_EQ(run.status, 1) << run.out << err;
  EXPECT_EQ(Occurrences(err, "audio-out: writing the WAV file failed: flight.wav: writing it failed"), 1) << err;
  EXPECT_EQ(Text(field.path("flight.wav")), old);
  EXPECT_TRUE(Temporaries(field.dir()).empty());
}

class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsAHeadlessFlightItsNormalWayWithTheWavComplete) {
  support::FlyingField field;
  // Ten minutes of flight: far longer than the test waits.
  std::ofstream(field.path("flight.txt")) << "at 300 key F4\nat 600000 key Esc\n";
  support::Spawned run;
  ASSERT_TRUE(run.start(field.dir(),
                        "'" SKYRIG_FLY_DIR "/skyrig' --headless -q --input=flight.txt --audio-out=flight.wav",
                        "out.txt", "err.txt"));
  // Under way: the WAV's temporary file has a few seconds of sound.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool flying = false;
  while (!flying && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const std::string& t : Temporaries(field.dir()))
      if (fs::file_size(t) > 200000) flying = true;
  }
  ASSERT_TRUE(flying) << Text(field.path("err.txt"));
  ASSERT_TRUE(run.signal(GetParam()));
  EXPECT_EQ(run.wait(60), 0) << Text(field.path("err.txt"));
  EXPECT_NE(Text(field.path("out.txt")).find(kFarewell), std::string::npos) << Text(field.path("out.txt"));
  const std::string wav = Text(field.path("flight.wav"));
  EXPECT_GT(wav.size(), 200000u);
  EXPECT_TRUE(WholeWav(wav)) << wav.size() << " bytes, the header says " << (wav.size() >= 44 ? Le32(wav, 40) : 0);
  EXPECT_EQ(Text(field.path("err.txt")), "");
  EXPECT_TRUE(Temporaries(field.dir()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

// What the shell's `>` does with a name, the WAV of --audio-out does: a
// symlink leads to the file written, a pipe is written into.
struct WavThrough {
  const char* what;
  // Makes "flight.wav" in the field; the pipe to read, or "" for a file.
  std::function<std::string(const support::FlyingField&)> prepare;
  const char* written;  // the file the WAV lands in, for a file
};

TEST(UsersOutputs, AWavGoesThroughASymlinkToItsFileOrIntoAPipeWhichStay) {
  const std::string script = "at 300 key F4\nat 1500 key Esc\n";
  support::FlyingField plain;
  ASSERT_EQ(e2e::RunSkyrig(plain, "-q", script, "--audio-out=flight.wav").status, 0) << Text(plain.path("stderr.txt"));
  const std::string wav = Text(plain.path("flight.wav"));
  ASSERT_TRUE(WholeWav(wav)) << wav.size();
  // Streamed, the header cannot be gone back to: its sizes are the largest.
  std::string streamed = wav;
  streamed.replace(4, 4, "\xff\xff\xff\xff");
  streamed.replace(40, 4, "\xff\xff\xff\xff");
  const std::vector<WavThrough> cases = {
      {"a symlink to a file in another folder",
       [](const support::FlyingField& f) {
         fs::create_directory(f.path("sound"));
         std::ofstream(f.path("sound/old.wav")) << "an earlier flight";
         fs::create_symlink("sound/old.wav", f.path("flight.wav"));
         return std::string();
       },
       "sound/old.wav"},
      {"a dangling symlink",
       [](const support::FlyingField& f) {
         fs::create_directory(f.path("sound"));
         fs::create_symlink("sound/new.wav", f.path("flight.wav"));
         return std::string();
       },
       "sound/new.wav"},
      {"a pipe",
       [](const support::FlyingField& f) {
         EXPECT_EQ(::mkfifo(f.path("flight.wav").c_str(), 0600), 0);
         return f.path("flight.wav");
       },
       ""},
      {"a symlink to a pipe",
       [](const support::FlyingField& f) {
         EXPECT_EQ(::mkfifo(f.path("pipe").c_str(), 0600), 0);
         fs::create_symlink("pipe", f.path("flight.wav"));
         return f.path("pipe");
       },
       ""},
  };
  for (const WavThrough& c : cases) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;
    const std::string pipe = c.prepare(field);
    const std::string link = fs::is_symlink(field.path("flight.wav")) ? fs::read_symlink(field.path("flight.wav")) : "";
    std::unique_ptr<support::FifoReader> reader;
    if (!pipe.empty()) reader = std::make_unique<support::FifoReader>(pipe, 120);
    const e2e::Run run = e2e::RunSkyrig(field, "-q", script, "--audio-out=flight.wav");
    EXPECT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
    EXPECT_EQ(Text(field.path("stderr.txt")), "");
    if (reader) {
      EXPECT_TRUE(reader->bytes() == streamed) << reader->bytes().size() << " bytes of " << streamed.size();
      EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    } else {
      EXPECT_TRUE(Text(field.path(c.written)) == wav) << "the file the link leads to holds the WAV";
    }
    if (!link.empty()) {
      EXPECT_EQ(fs::read_symlink(field.path("flight.wav")), link);
    }
    EXPECT_TRUE(Temporaries(field.dir()).empty());
    if (fs::exists(field.path("sound"))) {
      EXPECT_TRUE(Temporaries(field.path("sound")).empty());
    }
  }
}

TEST(UsersOutputs, AWavIntoADeviceThatIsFullSaysSoOnceAndTheDeviceStays) {
  // A device of the test's own, of /dev/full's kind (mknod needs root).
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make device files";
  support::FlyingField field;
  if (::mknod(field.path("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) != 0) GTEST_SKIP() << "no devices here";
  const e2e::Run run = e2e::RunSkyrig(field, "-q", "at 300 key F4\nat 1500 key Esc\n", "--audio-out=full");
  const std::string err = Text(field.path("stderr.txt"));
  EXPECT_EQ(run.status, 1) << err;
  EXPECT_EQ(err, "audio-out: writing the WAV file failed: full: writing it failed (No space left on device)\n");
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(field.path("full"))));
  EXPECT_TRUE(Temporaries(field.dir()).empty());
}

#ifdef SKYRIG_HAVE_VIDEO

// A video into a pipe cannot go back to its start: Matroska and WebM go as
// they are, an MP4 as fragments; each reads back as the file does.
TEST(UsersOutputs, AVideoIntoAPipeReadsBackAsTheFileDoes) {
  const std::string script = "at 300 key F4\nat 1500 key Esc\n";
  for (const char* kind : {"mkv", "webm", "mp4"}) {
    SCOPED_TRACE(kind);
    support::FlyingField field;
    const std::string file = std::string("flight.") + kind, pipe = std::string("pipe.") + kind;
    ASSERT_EQ(::mkfifo(field.path(pipe).c_str(), 0600), 0);
    auto frames = [&](const std::string& path, support::DecodedVideo& v) {
      std::vector<std::size_t> digests;
      v = support::DecodeVideo(path, [&](std::uint64_t, const std::vector<std::uint8_t>& rgb) {
        digests.push_back(std::hash<std::string>{}(std::string(rgb.begin(), rgb.end())));
      });
      return digests;
    };
    e2e::Run run = e2e::RunSkyrig(field, "-q", script, "--video-size=320x240 --video-out=" + file);
    ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
    support::FifoReader reader(field.path(pipe), 120);
    run = e2e::RunSkyrig(field, "-q", script, "--video-size=320x240 --video-out=" + pipe);
    EXPECT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
    EXPECT_TRUE(fs::is_fifo(field.path(pipe)));
    EXPECT_TRUE(Temporaries(field.dir()).empty());
    std::ofstream(field.path("streamed"), std::ios::binary) << reader.bytes();
    support::DecodedVideo fromFile, fromPipe;
    const std::vector<std::size_t> fileFrames = frames(field.path(file), fromFile);
    const std::vector<std::size_t> pipeFrames = frames(field.path("streamed"), fromPipe);
    EXPECT_EQ(fromPipe.error, "");
    EXPECT_EQ(fromPipe.decodeErrors, 0);
    EXPECT_GT(fromFile.frames, 100u);
    EXPECT_EQ(fromPipe.frames, fromFile.frames);
    EXPECT_EQ(fromPipe.width, 320);
    EXPECT_NEAR(fromPipe.videoSeconds, fromFile.videoSeconds, 0.001);
    // The same sound. An MP4's fragments mark the AAC encoder's first
    // frame of priming in an edit list, as the file does, and FFmpeg's own
    // reader leaves that aside in fragments: the priming may come first.
    const std::size_t priming = std::string(kind) == "mp4" ? 1024 : 0;
    const std::size_t skipped = fromPipe.samples.size() == fromFile.samples.size() + priming ? priming : 0;
    EXPECT_EQ(fromPipe.samples.size(), fromFile.samples.size() + skipped);
    EXPECT_TRUE(std::equal(fromFile.samples.begin(), fromFile.samples.end(), fromPipe.samples.begin() + skipped,
                           fromPipe.samples.end()))
        << "sound differs";
    // The lossless kind: the very same pictures.
    if (std::string(kind) == "mkv") {
      EXPECT_TRUE(pipeFrames == fileFrames) << "frames differ";
    }
  }
}

#endif

TEST(UsersOutputs, SkyresWritesAPictureThroughASymlinkToItsStandardOutputAndTheLinkStays) {
  support::FlyingField field;
  const std::string skyres = "cd '" + field.dir() + "' && '" SKYRES_BIN "' topng skyrig.res sky ";
  ASSERT_EQ(support::RunCommand(skyres + "plain.png").status, 0);
  const std::string png = Text(field.path("plain.png"));
  ASSERT_FALSE(png.empty());
  // The link of the name leads to the tool's standard output, a pipe here.
  fs::create_symlink("/proc/self/fd/1", field.path("out.png"));
  const e2e::Run piped = support::RunCommand(skyres + "out.png | cat > piped.png");
  EXPECT_EQ(piped.status, 0) << piped.out;
  EXPECT_TRUE(Text(field.path("piped.png")) == png);
  EXPECT_EQ(fs::read_symlink(field.path("out.png")), "/proc/self/fd/1");
  // To a file in another folder, through a link: that file is replaced.
  fs::create_directory(field.path("pictures"));
  std::ofstream(field.path("pictures/sky.png")) << "old";
  fs::create_symlink("pictures/sky.png", field.path("linked.png"));
  const e2e::Run linked = support::RunCommand(skyres + "linked.png");
  EXPECT_EQ(linked.status, 0) << linked.out;
  EXPECT_TRUE(Text(field.path("pictures/sky.png")) == png);
  EXPECT_EQ(fs::read_symlink(field.path("linked.png")), "pictures/sky.png");
  EXPECT_TRUE(Temporaries(field.dir()).empty());
  EXPECT_TRUE(Temporaries(field.path("pictures")).empty());
}

}  // namespace
