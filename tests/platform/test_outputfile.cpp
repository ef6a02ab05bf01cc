// Files written whole or not at all: a temporary file of its own beside the
// target until commit, nothing through a symlink, nothing left behind on
// any way out that runs code, and the leftovers of a killed run removed by
// the next one.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/Files.h"
#include "support/ScratchDir.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;

const auto& Text = support::ReadText;

// The stream is a temporary that dies at the end of the statement, so the bytes are written out
// and the file closed before the caller's next line. An existing file is truncated, and a symlink
// is followed.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The platform's temporary files in the current folder.
std::vector<std::string> Temporaries(const support::ScratchDir& dir) {
  std::vector<std::string> found;
  for (const std::string& name : dir.Entries())
    if (name.rfind(pc::kTemporaryPrefix, 0) == 0) found.push_back(name);
  return found;
}

// Takes its own copy to sort, because a folder's entries come in no promised order and two
// listings could not be compared as they are.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFileTest, TheTargetKeepsItsBytesUntilCommitThenHoldsTheNewOnesWhole) {
  support::ScratchDir dir;
  Put("out.bin", "old");
  pc::OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, &error)) << error;
  std::fputs("new bytes", out.stream());
  // Without the flush the bytes could still sit in the stdio buffer, and the temporary file would
  // read back empty below.
  std::fflush(out.stream());
  EXPECT_EQ(Text("out.bin"), "old");
  ASSERT_EQ(Temporaries(dir).size(), 1u);
  EXPECT_EQ(Text(Temporaries(dir)[0]), "new bytes");
  ASSERT_TRUE(out.commit(&error)) << error;
  EXPECT_EQ(Text("out.bin"), "new bytes");
  // One entry is left: the temporary file's name is gone as well as its bytes being in place.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileTest, AFileNotCommittedLeavesTheTargetAsItWasAndNothingBesideIt) {
  support::ScratchDir dir;
  Put("out.bin", "old");
  {
    // The scope is the point: the object is destroyed while open and uncommitted, so its
    // destructor has to remove the temporary file. The second object below takes the other way, an
    // explicit discard, and stays alive while the folder is checked.
    pc::OutputFile out;
    ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
    std::fputs("half", out.stream());
  }
  pc::OutputFile discarded;
  ASSERT_TRUE(discarded.open("new.bin", pc::OutputFile::Mode::CreateNew, nullptr));
  discarded.discard();
  EXPECT_EQ(Text("out.bin"), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

// Commit has to replace the directory entry itself. If it opened the name and wrote, the system
// would follow the link and "new" would land in victim.txt.
TEST(OutputFileTest, ASymlinkOfTheNameIsReplacedNotWrittenThrough) {
  support::ScratchDir dir;
  Put("victim.txt", "keep me");
  fs::create_symlink("victim.txt", "out.bin");
  pc::OutputFile out;
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  ASSERT_TRUE(out.commit(nullptr));
  EXPECT_FALSE(fs::is_symlink("out.bin"));
  EXPECT_EQ(Text("out.bin"), "new");
  EXPECT_EQ(Text("victim.txt"), "keep me");
}

TEST(OutputFileTest, AFolderOrADeviceOfTheNameIsRefusedAtOnceAPipeIsReplaced) {
  support::ScratchDir dir;
  fs::create_directory("folder");
  // The error pointer is read after each refusal, and the message starts with the path exactly as
  // the caller gave it. For /dev/null the name must still be a character device afterwards, which
  // matters when the tests run as a user who could replace it.
  for (const char* path : {"folder", "/dev/null"}) {
    SCOPED_TRACE(path);
    pc::OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(path, pc::OutputFile::Mode::Replace, &error));
    EXPECT_EQ(error, std::string(path) + ": is not a regular file");
    EXPECT_FALSE(out.isOpen());
  }
  EXPECT_TRUE(Temporaries(dir).empty());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A pipe is only a name: nothing is written into it, a file takes its place.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  // Opening a pipe for writing normally waits until somebody reads from it. Nobody does here, so a
  // target opened in that way would hang the test instead of failing it.
  pc::OutputFile out;
  ASSERT_TRUE(out.open("pipe", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("bytes", out.stream());
  ASSERT_TRUE(out.commit(nullptr));
  EXPECT_TRUE(fs::is_regular_file("pipe"));
  EXPECT_EQ(Text("pipe"), "bytes");
}

TEST(OutputFileTest, ANewFileNeverTakesANameThatIsHeld) {
  support::ScratchDir dir;
  Put("file.png", "a file");
  // The link points nowhere, so a check that follows links would report the name as free. The name
  // is held by the link itself, and CreateNew has to refuse it.
  fs::create_symlink("/nowhere/at/all", "dangling.png");
  for (const char* name : {"file.png", "dangling.png"}) {
    SCOPED_TRACE(name);
    pc::OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(name, pc::OutputFile::Mode::CreateNew, &error));
    EXPECT_TRUE(out.nameTaken());
    EXPECT_EQ(error, std::string(name) + ": exists already");
  }
  // Taken between open and commit: the commit fails, the other file stays.
  pc::OutputFile out;
  // The name is free at this moment, so open succeeds. The check made here cannot vouch for
  // commit, which has to claim the name without replacing whatever has appeared since.
  ASSERT_TRUE(out.open("late.png", pc::OutputFile::Mode::CreateNew, nullptr));
  std::fputs("mine", out.stream());
  Put("late.png", "theirs");
  std::string error;
  EXPECT_FALSE(out.commit(&error));
  EXPECT_TRUE(out.nameTaken());
  EXPECT_EQ(Text("late.png"), "theirs");
  EXPECT_EQ(Text("file.png"), "a file");
  // The object is still alive here, so the failed commit itself removed the temporary file,
  // without waiting for the destructor.
  EXPECT_TRUE(Temporaries(dir).empty());
}

TEST(OutputFileTest, AFolderThatIsNotThereIsSaidAndNothingIsMade) {
  support::ScratchDir dir;
  pc::OutputFile out;
  std::string error;
  EXPECT_FALSE(out.open("no/such/folder/out.bin", pc::OutputFile::Mode::Replace, &error));
  // Compares the beginning of the message alone, leaving room for more text after the folder's
  // name.
  EXPECT_EQ(error.rfind("no/such/folder/out.bin: no folder no/such/folder", 0), 0u) << error;
  EXPECT_TRUE(dir.Entries().empty());
}

// Three entries carry the temporary prefix by the time of the clean-up: a plain file that nobody
// holds, a symlink, and the file that an open OutputFile is writing. The first alone may go; the
// prefix by itself is not enough reason to delete.
TEST(OutputFileTest, LeftoversOfARunThatIsGoneAreRemovedThoseInUseAndOtherFilesStay) {
  support::ScratchDir dir;
  const std::string left = std::string(pc::kTemporaryPrefix) + "left";
  const std::string linked = std::string(pc::kTemporaryPrefix) + "link";
  Put(left, "half a file");
  Put("victim.txt", "keep me");
  fs::create_symlink("victim.txt", linked);
  Put("other.txt", "mine");
  const std::vector<std::string> before = Sorted(dir.Entries());
  pc::OutputFile writing;
  ASSERT_TRUE(writing.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  // Listed after open, because the name of the file being written cannot be known beforehand. Four
  // entries stood before and five stand now; taking out the leftover makes four again, which is
  // what the size check below compares.
  std::vector<std::string> expected = Sorted(dir.Entries());
  pc::RemoveLeftoverFiles(".");
  expected.erase(std::remove(expected.begin(), expected.end(), left), expected.end());
  EXPECT_EQ(expected.size(), before.size()) << "the file being written is kept";
  EXPECT_EQ(Sorted(dir.Entries()), expected);
  EXPECT_EQ(Text("victim.txt"), "keep me");
  // The commit shows that the clean-up did not pull the temporary file away from under its writer.
  ASSERT_TRUE(writing.commit(nullptr));
}

// Uses lstat, so a symlink is described by its own mode and not by its target's. The mask 07777
// drops the file type and keeps the permission, set-id and sticky bits. A missing file gives 0, a
// mode that no case below expects.
mode_t ModeOf(const std::string& path) {
  struct stat s {};
  return ::lstat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// Sets the umask for the length of a test.
class Umask {
 public:
  // umask returns the mask it replaces, so saving and setting are one call. The mask belongs to
  // the whole process, hence the destructor that puts it back and the deleted copies, which would
  // restore it twice.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

// Two rules meet in the table. A regular file that is replaced passes its mode on untouched by the
// umask: 0664 stays 0664 under 077. A new file gets 0644 less the umask's bits: under 026 the
// group keeps its 4 and the others lose theirs, giving 0640. A symlink counts as new, so neither
// its own mode nor its target's 0600 is taken over.
TEST(OutputFileTest, AReplacedFileKeepsItsModeANewOneGets0644UnderTheUmask) {
  support::ScratchDir dir;
  const struct {
    const char* what;
    mode_t umask;
    int existing;  // the mode of the file there before, -1 for none, -2 for a symlink
    pc::OutputFile::Mode how;
    mode_t after;
  } cases[] = {
      {"private file", 022, 0600, pc::OutputFile::Mode::Replace, 0600},
      {"group-readable file", 022, 0640, pc::OutputFile::Mode::Replace, 0640},
      {"group-writable file", 077, 0664, pc::OutputFile::Mode::Replace, 0664},
      {"executable file", 022, 0755, pc::OutputFile::Mode::Replace, 0755},
      {"write-only file", 022, 0200, pc::OutputFile::Mode::Replace, 0200},
      {"new file, umask 022", 022, -1, pc::OutputFile::Mode::Replace, 0644},
      {"new file, umask 0", 0, -1, pc::OutputFile::Mode::Replace, 0644},
      {"new file, umask 077", 077, -1, pc::OutputFile::Mode::Replace, 0600},
      {"new file, umask 026", 026, -1, pc::OutputFile::Mode::CreateNew, 0640},
      {"symlink", 022, -2, pc::OutputFile::Mode::Replace, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Umask mask(c.umask);
    // Clears what the case before left, so that -1 really means no file. Removing a name that is
    // not there is no error, and a symlink would go without its target.
    fs::remove("out.bin");
    if (c.existing == -2) {
      Put("elsewhere.bin", "old");
      ::chmod("elsewhere.bin", 0600);
      fs::create_symlink("elsewhere.bin", "out.bin");
    } else if (c.existing >= 0) {
      Put("out.bin", "old");
      // Set by chmod because the mode of a newly made file passes through the umask, while chmod's
      // does not; 0664 could not be made under 077 otherwise.
      ASSERT_EQ(::chmod("out.bin", static_cast<mode_t>(c.existing)), 0);
    }
    pc::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("out.bin", c.how, &error)) << error;
    std::fputs("new", out.stream());
    std::fflush(out.stream());
    // Until it has its name, the bytes are the owner's alone.
    ASSERT_EQ(Temporaries(dir).size(), 1u);
    EXPECT_EQ(ModeOf(Temporaries(dir)[0]), 0600u);
    ASSERT_TRUE(out.commit(&error)) << error;
    EXPECT_EQ(ModeOf("out.bin"), c.after) << std::oct << ModeOf("out.bin");
    if (c.existing == -2) {
      // The link's target keeps its mode too: the new permissions went to the new file and not
      // through the link.
      EXPECT_EQ(ModeOf("elsewhere.bin"), 0600u);
    }
    ::chmod("out.bin", 0600);
    // The chmod above comes first because the write-only case ends at 0200, which its owner could
    // not read back.
    EXPECT_EQ(Text("out.bin"), "new");
    fs::remove("elsewhere.bin");
  }
}

TEST(OutputFileTest, AReadOnlyFileIsNotReplacedAndTheWriteFails) {
  support::ScratchDir dir;
  Put("out.bin", "keep");
  // Renaming over a file asks for write permission on the folder and not on the file, so the
  // system alone would let the replacement through. The refusal has to come from a look at the
  // target.
  ASSERT_EQ(::chmod("out.bin", 0444), 0);
  {
    pc::OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open("out.bin", pc::OutputFile::Mode::Replace, &error));
    EXPECT_EQ(error, "out.bin: is read-only");
    EXPECT_FALSE(out.isOpen());
  }
  // Made read-only while it was being written: the commit fails.
  ASSERT_EQ(::chmod("out.bin", 0644), 0);
  // Writable at open and read-only at commit, so the check has to be made a second time. The new
  // bytes are dropped and the target keeps its mode, its text and its place as the folder's one
  // entry.
  pc::OutputFile out;
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  ASSERT_EQ(::chmod("out.bin", 0400), 0);
  std::string error;
  EXPECT_FALSE(out.commit(&error));
  EXPECT_EQ(error, "out.bin: is read-only");
  EXPECT_EQ(ModeOf("out.bin"), 0400u);
  EXPECT_EQ(Text("out.bin"), "keep");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileTest, RootReplacingAUsersFileLeavesItTheUsers) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  support::ScratchDir dir;
  Put("out.bin", "theirs");
  // Any numbers but root's will do: chown takes ids as they are, and no account has to exist for
  // them.
  constexpr uid_t kUser = 4242;
  constexpr gid_t kGroup = 4343;
  ASSERT_EQ(::chown("out.bin", kUser, kGroup), 0);
  ASSERT_EQ(::chmod("out.bin", 0640), 0);
  pc::OutputFile out;
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  ASSERT_TRUE(out.commit(nullptr));
  struct stat s {};
  ASSERT_EQ(::stat("out.bin", &s), 0);
  EXPECT_EQ(s.st_uid, kUser);
  EXPECT_EQ(s.st_gid, kGroup);
  // Owner, group and mode have to come through together. The new file was made by root, so without
  // the hand-over it would end up belonging to root, and at 0640 its user could not read it.
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_EQ(Text("out.bin"), "new");
}

// How a child process ends with a file half written.
enum class End { Return, Exit, Term, Int, TermTwiceAsking };

struct WayOut {
  // Becomes the last part of the test's name, where googletest accepts letters, digits and
  // underscores alone, so no spaces here.
  const char* what;
  End end;
  bool bySignal;  // the child dies of the signal rather than exiting
};

class OutputFileWayOut : public testing::TestWithParam<WayOut> {};

// The child writes half a file and ends in the way the parameter names, then the parent looks at
// the folder they share. The child never runs the destructor of its copy of dir, because _exit,
// std::exit and death by a signal all leave local objects alone; otherwise the folder would be
// gone before the parent looked.
TEST_P(OutputFileWayOut, LeavesTheTargetAsItWasAndNoTemporaryFile) {
  support::ScratchDir dir;
  Put("out.bin", "old");
  const WayOut way = GetParam();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a program starts: neither signal ignored, their handlers the
    // platform's.
    for (int s : {SIGINT, SIGTERM}) std::signal(s, SIG_DFL);
    pc::HandleStopSignals(way.end == End::TermTwiceAsking ? pc::StopSignals::CloseRequest : pc::StopSignals::End);
    auto* out = new pc::OutputFile;  // never destroyed on the ways out by exit and signal
    // The child reports its own failures by exit code, as its assertions would not reach the
    // parent: 10 when open failed, 11 when the first request to stop was not merely noted, 12 when
    // it outlived a signal that should have ended it.
    if (!out->open("out.bin", pc::OutputFile::Mode::Replace, nullptr)) ::_exit(10);
    std::fputs("half", out->stream());
    std::fflush(out->stream());
    switch (way.end) {
      // _exit runs no exit handlers, so the clean-up here is the destructor's alone.
      case End::Return: delete out; ::_exit(0);
      // The opposite case: nobody deletes the object, and what std::exit runs has to remove the
      // file.
      case End::Exit: std::exit(0);
      case End::Term: ::raise(SIGTERM); break;
      case End::Int: ::raise(SIGINT); break;
      case End::TermTwiceAsking:
        // The first one only asks; the process goes on, its file open.
        ::raise(SIGTERM);
        // After the first signal the request must be on record and the temporary file still there,
        // since the program may yet finish its work.
        if (!pc::StopSignalReceived() || Temporaries(dir).size() != 1) ::_exit(11);
        ::raise(SIGTERM);
        break;
    }
    ::_exit(12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (way.bySignal) {
    // Cleaning up and then exiting with a code would not do: the parent has to see a death by
    // signal, as a shell would. An exit code of 10, 11 or 12 fails here too.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(Text("out.bin"), "old");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

INSTANTIATE_TEST_SUITE_P(Ends, OutputFileWayOut,
                         testing::Values(WayOut{"Return", End::Return, false}, WayOut{"Exit", End::Exit, false},
                                         WayOut{"Sigterm", End::Term, true}, WayOut{"Sigint", End::Int, true},
                                         WayOut{"SecondSigtermWhenTheFirstOnlyAsks", End::TermTwiceAsking, true}),
                         [](const testing::TestParamInfo<WayOut>& info) { return std::string(info.param.what); });

TEST(PlainFileNameTest, OnlyANameWithinItsFolder) {
  // Dots are harmless inside a name; only "." and ".." as whole names mean a folder.
  for (const char* name : {"shot.png", "a b.png", "..png", ".hidden", "x..y"}) EXPECT_TRUE(pc::PlainFileName(name));
  // A name with the platform's own prefix is refused, since RemoveLeftoverFiles could take such a
  // file for a leftover.
  const std::string ours = std::string(pc::kTemporaryPrefix) + "abc";
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("/tmp/x.png"), std::string("../x.png"),
        std::string("sub/x.png"), std::string("x.png/"), ours, std::string(256, 'n'), std::string("a\x1b.png"),
        std::string("a\x7f"), std::string("new\nline")})
    EXPECT_FALSE(pc::PlainFileName(name)) << name;
  // The limit from both sides: 255 bytes pass here, 256 were refused above.
  EXPECT_TRUE(pc::PlainFileName(std::string(255, 'n')));
}

// What a message says of a name that is not plain: the fault it has, the
// control character before the length, the length before a folder part.
TEST(PlainFileNameTest, TheProblemIsTheNamesOwn) {
  const std::string folder = "a screenshot takes a plain file name, without a folder";
  const std::string control = "has a control character";
  const std::string tooLong = "is longer than 255 bytes, the most a file name may have";
  // An empty answer means no fault. The order shows where a name has two: 300 escape characters
  // are reported as control characters and not as too long, and 300 letters before "/x.png" as too
  // long and not as a folder. The name with a NUL is built with its length, or the string would
  // end before that byte.
  const std::pair<std::string, std::string> cases[] = {
      {"shot.png", ""},
      {std::string(255, 'n'), ""},
      {std::string(256, 'n'), tooLong},
      {std::string(300, 'n') + "/x.png", tooLong},
      {"sub/x.png", folder},
      {"..", folder},
      {"", folder},
      {std::string(pc::kTemporaryPrefix) + "x", folder},
      {std::string("a\x1b[2J.png"), control},
      {std::string("bell\x07"), control},
      {std::string("tab\there"), control},
      {std::string("del\x7f"), control},
      {std::string("nul\0", 4), control},
      {std::string(300, '\x1b'), control},
      // Bytes that are not UTF-8 are a host's name still: shown escaped.
      {std::string("caf\xe9.png"), ""},
  };
  for (const auto& [name, problem] : cases) EXPECT_EQ(pc::FileNameProblem(name, "a screenshot"), problem) << name;
}

// One file of one folder: the folder resolved, the name in any case.
TEST(SameFileTest, OneFolderAndTheNameInAnyCase) {
  support::ScratchDir dir;
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory_symlink("sub", "link");
  const std::string here = std::filesystem::current_path().string();
  // None of the .wav files exist, so the answer comes from folder and name and not from comparing
  // files on disk. "link" resolves to "sub", while "sub/.." is the current folder, which makes
  // "sub/../a.wav" differ from "sub/a.wav". The folder "new" is not there either, and its two
  // spellings still agree.
  const struct {
    const char* a;
    std::string b;
    bool same;
  } cases[] = {
      {"a.wav", "a.wav", true},         {"a.wav", "./a.wav", true},         {"a.wav", "A.WAV", true},
      {"a.wav", here + "/a.wav", true}, {"sub/a.wav", "link/A.wav", true},  {"sub/a.wav", "sub/../a.wav", false},
      {"a.wav", "sub/../A.wav", true},  {"new/a.wav", "new/./A.wav", true}, {"a.wav", "b.wav", false},
      {"a.wav", "sub/a.wav", false},    {"a.wav", "a.wav.png", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::SameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
