// Outside input the simulator refuses and output it could not write, end to
// end: the real binary in a scratch flying field, a file replaced by a
// device, a pipe, a folder or one far too large, a script time the clock
// cannot hold, a WAV, a screenshot or a setup file that cannot be written;
// and the archive tool given a pipe. Each is refused or reported once, with
// the file (and the limit or the line), promptly, and the run's status says
// so.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "SkyrigRun.h"
#include "support/FifoReader.h"
#include "support/ScratchDir.h"
#include "support/SetupFixture.h"
#include "support/TextFile.h"
#include "video/ResourceFile.h"

namespace {

using support::Occurrences;
const auto& Text = support::ReadText;

namespace fs = std::filesystem;

// A file of `bytes` bytes, a holey one: nothing is written but its end.
void LargeFile(const std::string& path, std::uintmax_t bytes) {
  std::ofstream(path, std::ios::binary) << "";
  fs::resize_file(path, bytes);
}

void Replace(const std::string& path, const std::function<void()>& make) {
  std::error_code ec;
  fs::remove(path, ec);
  make();
}

// A second archive in place of the field's: its "sky" entry as given.
void ArchiveWithSky(const support::FlyingField& field, const std::vector<std::uint8_t>& sky) {
  const std::string res = field.path("skyrig.res");
  const std::string part = field.path("sky.bin");
  fs::remove(res);
  std::ofstream(part, std::ios::binary).write(reinterpret_cast<const char*>(sky.data()), std::streamsize(sky.size()));
  ResourceFile archive;
  ASSERT_TRUE(archive.Add(res.c_str(), "sky", part.c_str()));
  fs::remove(part);
}

struct Case {
  const char* what;
  std::function<void(const support::FlyingField&)> prepare;
  std::string args;    // after --headless
  std::string script;  // the --input file, flight.txt, when not empty
  int status;
  std::string message;  // exactly once on standard output or standard error
};

const std::string kShortFlight = "at 500 key Esc\n";
const std::string kScriptTime = "1000000001";  // one past the latest a script may name

std::vector<Case> Cases() {
  return {
      {"a model file that is a device never ends",
       [](const support::FlyingField& f) {
         Replace(f.path("TRAINER.POL"), [&] { fs::create_symlink("/dev/zero", f.path("TRAINER.POL")); });
       },
       "-q", kShortFlight, 1, "TRAINER.POL: is not a regular file"},
      {"a flight-model file that is a device never ends",
       [](const support::FlyingField& f) {
         Replace(f.path("TRAINER.FM"), [&] { fs::create_symlink("/dev/zero", f.path("TRAINER.FM")); });
       },
       "-q", kShortFlight, 1, "TRAINER.FM: is not a regular file"},
      {"a model file past its limit",
       [](const support::FlyingField& f) { LargeFile(f.path("TRAINER.POL"), (std::uintmax_t(4) << 20) + 1); }, "-q",
       kShortFlight, 1, "TRAINER.POL: is larger than 4 MB (4194304 bytes), the limit of a model file"},
      {"a flight-model file past its limit",
       [](const support::FlyingField& f) { LargeFile(f.path("TRAINER.FM"), std::uintmax_t(200) << 20); }, "-q",
       kShortFlight, 1, "TRAINER.FM: is larger than 4 MB (4194304 bytes), the limit of a flight-model file"},
      {"a model file as large as it may be is read",
       [](const support::FlyingField& f) {
         std::ofstream(f.path("TRAINER.POL"), std::ios::app) << std::string((std::size_t(4) << 20) - 200000, '\n');
       },
       "-q", kShortFlight, 0, "Thank you for flying with SKYRIG."},
      {"an archive entry past its limit",
       [](const support::FlyingField& f) { ArchiveWithSky(f, std::vector<std::uint8_t>((std::size_t(16) << 20) + 1)); },
       "-q", kShortFlight, 1,
       "skyrig.res: the entry \"sky\" of 16777217 bytes is larger than 16 MB (16777216 bytes), the limit of an entry"},
      {"a picture past its limit",
       [](const support::FlyingField& f) {
         ArchiveWithSky(f, {0, 0, 0, 0, 0, 0x01, 0x10, 0x00, 0x10, 0x80, 0x01});
       },
       "-q", kShortFlight, 1,
       "skyrig.res: the picture \"sky\" of 4097 x 4096 pixels is larger than the limit of 16777216 pixels"},
      {"an archive that is a device",
       [](const support::FlyingField& f) {
         Replace(f.path("skyrig.res"), [&] { fs::create_symlink("/dev/zero", f.path("skyrig.res")); });
       },
       "-q", kShortFlight, 1, "skyrig.res: is not a regular file"},
      {"a folder as the script", [](const support::FlyingField& f) { fs::create_directory(f.path("moves")); },
       "-q --input=moves", "", 2, "moves: is not a regular file"},
      {"a device as the script", [](const support::FlyingField&) {}, "-q --input=/dev/zero", "", 2,
       "/dev/zero: is not a regular file"},
      {"a script past its limit",
       [](const support::FlyingField& f) { LargeFile(f.path("big.txt"), (std::uintmax_t(16) << 20) + 1); },
       "-q --input=big.txt", "", 2, "big.txt: is larger than 16 MB (16777216 bytes), the limit of an input script"},
      {"a script time past the latest", [](const support::FlyingField&) {}, "-q",
       "at 100 key F4\nat " + kScriptTime + " key Esc\n", 2,
       "flight.txt:2: time " + kScriptTime + " is later than the latest a script may name, 1000000000 ms"},
      {"a script time past any number", [](const support::FlyingField&) {}, "-q",
       "at 99999999999999999999999 key Esc\n", 2,
       "flight.txt:1: time 99999999999999999999999 is later than the latest a script may name, 1000000000 ms"},
      {"a pulses line that plays past the latest time", [](const support::FlyingField&) {}, "-q",
       "at 0 pulses 0 1000 repeat 100000000 every 1193182\n" + kShortFlight, 2,
       "flight.txt:1: the last pulse, at 100000000000.8381 ms, is later than the latest a script may name, "
       "1000000000 ms"},
      {"a key name that would clear the terminal", [](const support::FlyingField&) {}, "-q",
       "at 100 key \x1b[2J\x1b]0;x\x07\n" + kShortFlight, 2, "flight.txt:1: unknown key \"\\x1b[2J\\x1b]0;x\\x07\""},
      {"a folder as the WAV file", [](const support::FlyingField& f) { fs::create_directory(f.path("flight.wav")); },
       "-q --audio-out=flight.wav", kShortFlight, 2, "flight.wav: is a folder (the WAV file cannot be written)"},
      {"a screenshot that cannot be written",
       [](const support::FlyingField& f) { std::ofstream(f.path("shot.png")) << "notes\n"; }, "-q",
       "at 300 screenshot shot.png\n" + kShortFlight, 1, "screenshot (script line 1): "},
      {"a setup file that cannot be written",
       [](const support::FlyingField& f) {
         Replace(f.path("skyrig.cfg"), [&] { fs::create_directories(f.path("skyrig.cfg/in")); });
       },
       "-qs",
       // Keyboard Only is chosen; down to Save Setup, then Exit, then fly.
       "at 300 key Down\nat 350 key Down\nat 400 key Enter\n"
       "at 500 key Down\nat 550 key Down\nat 600 key Down\nat 650 key Down\nat 700 key Down\nat 800 key Enter\n"
       "at 850 screenshot menu.png\nat 900 key Down\nat 950 key Enter\nat 1500 key Esc\n",
       1, "Thank you for flying with SKYRIG."},
  };
}

TEST(BoundedInputs, RefusedOrReportedOnceWithTheFileAndTheRunFails) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;
    ASSERT_FALSE(field.dir().empty());
    c.prepare(field);
    const auto start = std::chrono::steady_clock::now();
    const e2e::Run run = e2e::RunSkyrig(field, c.args, c.script);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string err = Text(field.path("stderr.txt"));
    EXPECT_EQ(run.status, c.status) << run.out << err;
    EXPECT_EQ(Occurrences(run.out + err, c.message), 1) << run.out << err;
    // No message hands the terminal an escape sequence from outside.
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    // Promptly: nothing waits on a file that does not end, nor reads
    // what lies past a limit (the watchdog would stop a run at 30 s).
    EXPECT_LT(seconds, 25.0);
  }
}

// A pipe with no writer in place of a file: opening one for reading the
// usual way waits for a writer that never comes.
void Pipe(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

// Runs a command in the folder, its standard error with its output. The
// timeout only keeps a hang from stopping the whole suite; it is far above
// what any of these takes.
support::CommandRun Guarded(const std::string& dir, const std::string& command) {
  return support::RunCommand("cd '" + dir + "' && timeout -k 5 120 " + command + " 2>&1");
}

struct PipeCase {
  const char* what;
  const char* file;  // the one made a pipe
  std::function<void(const support::FlyingField&)> prepare;
  std::string args;    // after --headless
  std::string script;  // flight.txt
  int status;
  std::string message;  // exactly once
  // A file the program writes itself is taken as missing, and its save
  // goes into the pipe, which stays: the bytes its reader gets, 0 for none.
  std::size_t savedBytes = 0;
};

TEST(BoundedInputs, APipeInPlaceOfAFileIsRefusedNotWaitedOn) {
  const auto joystickSetup = [](const support::FlyingField& f) {
    support::SetupChoices choices;
    choices.controlMode = support::kJoystickMode;
    choices.joystickOptions = 0x01;
    ASSERT_TRUE(support::WriteSetupFile(f.dir(), choices));
  };
  const auto none = [](const support::FlyingField&) {};
  // The setup screens: Keyboard Only, down to Save Setup, then Exit, then fly.
  const std::string saveSetup =
      "at 300 key Down\nat 350 key Down\nat 400 key Enter\n"
      "at 500 key Down\nat 550 key Down\nat 600 key Down\nat 650 key Down\nat 700 key Down\nat 800 key Enter\n"
      "at 900 key Down\nat 950 key Enter\nat 1500 key Esc\n";
  // Stick 1 to its corners and back, then its button.
  const std::string calibrate =
      "at 0 joystick 0 0\nat 0 joystick 1 0\nat 300 joystick 0 -1\nat 300 joystick 1 -1\n"
      "at 500 joystick 0 1\nat 500 joystick 1 1\nat 700 joystick 0 0\nat 700 joystick 1 0\n"
      "at 1100 button 0 down\nat 1200 button 0 up\nat 1500 key Esc\n";
  const std::vector<PipeCase> cases = {
      {"the setup file", "skyrig.cfg", none, "-q --input=flight.txt", saveSetup, 0, "skyrig.cfg: is not a regular file",
       84},
      {"the calibration file", "joycal.cfg", joystickSetup, "-q --input=flight.txt", calibrate, 0,
       "joycal.cfg: is not a regular file", 148},
      {"the archive", "skyrig.res", none, "-q --input=flight.txt", kShortFlight, 1,
       "skyrig.res: is not a regular file"},
      {"the model file", "TRAINER.POL", none, "-q --input=flight.txt", kShortFlight, 1,
       "TRAINER.POL: is not a regular file"},
      {"the flight-model file", "TRAINER.FM", none, "-q --input=flight.txt", kShortFlight, 1,
       "TRAINER.FM: is not a regular file"},
      {"the input script", "moves.txt", none, "-q --input=moves.txt", kShortFlight, 2,
       "moves.txt: is not a regular file"},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;
    ASSERT_FALSE(field.dir().empty());
    c.prepare(field);
    std::ofstream(field.path("flight.txt")) << c.script;
    Pipe(field.path(c.file));
    std::unique_ptr<support::FifoReader> reader;
    if (c.savedBytes > 0) reader = std::make_unique<support::FifoReader>(field.path(c.file), 120);
    const support::CommandRun run = Guarded(field.dir(), "'" SKYRIG_FLY_DIR "/skyrig' --headless " + c.args);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(Occurrences(run.out, c.message), 1) << run.out;
    if (reader) {
      EXPECT_EQ(reader->bytes().size(), c.savedBytes);
      EXPECT_TRUE(fs::is_fifo(field.path(c.file)));
    }
  }
}

TEST(BoundedInputs, AFolderOrASymlinkLoopForTheFlightModelIsRefusedNotFlownOnDefaults) {
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
      {"a folder", [](const std::string& path) { fs::create_directory(path); }},
      {"a symlink loop", [](const std::string& path) { fs::create_symlink(path, path); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    support::FlyingField field;
    ASSERT_FALSE(field.dir().empty());
    Replace(field.path("TRAINER.FM"), [&] { make(field.path("TRAINER.FM")); });
    const e2e::Run run = e2e::RunSkyrig(field, "-q", kShortFlight);
    const std::string err = Text(field.path("stderr.txt"));
    EXPECT_EQ(run.status, 1) << run.out << err;
    EXPECT_EQ(Occurrences(run.out + err, "TRAINER.FM: is not a regular file"), 1) << run.out << err;
  }
}

struct SkyresCase {
  const char* what;
  std::string args;
  std::string message;  // exactly once, after "skyres: " when it is the tool's
};

TEST(BoundedInputs, SkyresRefusesAPipeAndAPaletteFarTooLarge) {
  support::ScratchDir scratch;
  Pipe("pipe");
  // A palette of 3 GB, holey, that takes no room: refused by its size before
  // a byte of it is read.
  std::ofstream("huge.gpl") << "GIMP Palette\n";
  fs::resize_file("huge.gpl", std::uintmax_t(3) << 30);
  std::ofstream("data.bin") << "bytes";
  ResourceFile archive;
  ASSERT_TRUE(archive.Add("good.res", "data", "data.bin"));
  const std::vector<SkyresCase> cases = {
      {"add, the file", "add good.res more pipe", "skyres: pipe: is not a regular file"},
      {"add, the archive", "add pipe data data.bin", "skyres: pipe: is not a regular file"},
      {"addpng", "addpng good.res picture pipe", "skyres: pipe: is not a regular file"},
      {"addpal", "addpal good.res palette pipe", "skyres: pipe: is not a regular file"},
      {"addpal, a palette far too large", "addpal good.res palette huge.gpl",
       "skyres: huge.gpl: is larger than 65536 bytes, the limit of a palette file"},
      {"list", "list pipe", "pipe: is not a regular file"},
      {"extract", "extract pipe data out.bin", "pipe: is not a regular file"},
      {"topng", "topng pipe data out.png", "pipe: is not a regular file"},
  };
  for (const SkyresCase& c : cases) {
    SCOPED_TRACE(c.what);
    const support::CommandRun run = Guarded(".", "'" SKYRES_BIN "' " + c.args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(Occurrences(run.out, c.message), 1) << run.out;
  }
  // The archive the refused additions named is as it was.
  ASSERT_TRUE(archive.List("good.res"));
  EXPECT_EQ(archive.Count(), 1);
}

}  // namespace
