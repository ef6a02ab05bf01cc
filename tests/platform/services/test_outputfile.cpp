// Files written whole or not at all: a temporary file of its own beside the
// file it becomes until commit; a user's name followed through symlinks and
// streamed into a device or a pipe, a name from outside never followed;
// nothing ever in place of a symlink or a special file; nothing left behind
// on any way out that runs code, and the leftovers of a killed run removed
// by the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos/Files.h"
#include "platform/services/Process.h"
#include "support/FifoReader.h"
#include "support/ScratchDir.h"
#include "support/Temporaries.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;

// This is a reference bound to the function itself, so Text(path) calls support::ReadText
// directly.
const auto& Text = support::ReadText;

// The stream is a temporary that dies at the end of the statement, so the bytes are flushed and
// the file closed before the next line of a test looks at it. An existing file is cut to nothing
// first.
void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The platform's temporary files in the current folder.
std::vector<std::string> Temporaries(const support::ScratchDir& dir) {
  std::vector<std::string> found;
  // A search with rfind from position 0 can match only at the start, so a name that merely
  // contains the prefix further on is not counted.
  for (const std::string& name : dir.Entries())
    if (name.rfind(pc::kTemporaryPrefix, 0) == 0) found.push_back(name);
  return found;
}

// Takes its own copy to sort, so two listings of a folder can be compared whatever order their
// entries came in.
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
  // Without the flush the bytes could still sit in the stdio buffer; the temporary file would look
  // empty below, and the unchanged target would prove nothing.
  std::fflush(out.stream());
  EXPECT_EQ(Text("out.bin"), "old");
  // An ASSERT, because the next line indexes the first element.
  ASSERT_EQ(Temporaries(dir).size(), 1u);
  EXPECT_EQ(Text(Temporaries(dir)[0]), "new bytes");
  ASSERT_TRUE(out.commit(&error)) << error;
  EXPECT_EQ(Text("out.bin"), "new bytes");
  // Comparing the whole listing shows two things at once: the target is there and the temporary
  // name is gone.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileTest, AFileNotCommittedLeavesTheTargetAsItWasAndNothingBesideIt) {
  support::ScratchDir dir;
  Put("out.bin", "old");
  {
    // The inner scope ends without a commit, so the destructor alone has to clean up. The second
    // half of the test does the same through discard() while the object still lives.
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

// Gives the text stored in the link, not the resolved path, and "" for anything that is no symlink
// or is not there. Equal values before and after an operation therefore mean that the link was
// left alone.
std::string LinkOf(const std::string& path) { return fs::is_symlink(path) ? fs::read_symlink(path).string() : ""; }

// A terminal of the test's own: a pseudo-terminal's two ends, the one a
// program writes to (a character device with a name) raw, so that what
// arrives at the other is byte for byte what was written.
class Terminal {
 public:
  // The order is fixed by the pseudo-terminal interface: the slave end can be opened only after
  // grantpt and unlockpt have been called on the master.
  Terminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Returning here leaves slave_ at -1, so ready() says false, and the destructor still closes
    // the master if it was opened.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    // ptsname may return a pointer to static storage, so the name is copied into a string at once.
    name_ = ::ptsname(master_);
    // O_NOCTTY keeps this from becoming the controlling terminal of the test process. The
    // descriptor stays open as long as the object does: on Linux the master reports a hang-up once
    // the last slave descriptor is closed, and received() relies on a quiet line instead.
    slave_ = ::open(name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0) return;
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
  }
  ~Terminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  // A copy would close the same two descriptors a second time.
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  bool ready() const { return slave_ >= 0; }
  const std::string& name() const { return name_; }
  // What has arrived, waiting up to `ms` for the first byte.
  std::string received(int ms = 2000) const {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    char buffer[256];
    // The first wait is `ms`, each later one 100 ms, so a message that comes in pieces is gathered
    // until the line falls quiet. For "bytes" the loop reads 5 bytes, waits 100 ms more and
    // returns them; with nothing sent it returns "" after `ms`.
    while (::poll(&p, 1, got.empty() ? ms : 100) > 0) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  // -1 stands for not open, which is what the destructor and ready() test for.
  int master_ = -1, slave_ = -1;
  std::string name_;
};

// A name the user gave: through every symlink to the file it names, which is
// replaced whole; a device or a pipe written as a stream; nothing ever in
// place of a symlink or a special file.
struct Followed {
  const char* what;
  // Makes "out.bin" (and what it leads to) in the scratch folder; the
  // path the bytes must arrive at, or "" when the open is refused.
  std::function<std::string()> prepare;
  // Looked at only when prepare returns ""; the cases that succeed leave it empty.
  std::string refusal;  // the error when refused: "out.bin: is a folder"
};

TEST(OutputFileTest, AUsersNameIsFollowedToItsFileWhichAloneIsReplaced) {
  const std::vector<Followed> cases = {
      {"a symlink to a file in another folder",
       [] {
         // The paths in these cases are relative and the cases run later, inside the loop, when
         // the scratch folder is the current one.
         fs::create_directory("sub");
         Put("sub/target.bin", "old");
         fs::create_symlink("sub/target.bin", "out.bin");
         return std::string("sub/target.bin");
       },
       ""},
      {"a chain of symlinks, each relative to its own folder",
       [] {
         fs::create_directories("a/b");
         Put("a/b/target.bin", "old");
         // Read from its own folder a, "b/middle" is a/b/middle, and "target.bin" there is
         // a/b/target.bin. Resolved from the current folder instead, the second step would look
         // for b/middle, which does not exist.
         fs::create_symlink("b/middle", "a/first");
         fs::create_symlink("target.bin", "a/b/middle");
         fs::create_symlink("a/first", "out.bin");
         return std::string("a/b/target.bin");
       },
       ""},
      {"an absolute symlink",
       [] {
         fs::create_directory("sub");
         Put("sub/target.bin", "old");
         fs::create_symlink(fs::absolute("sub/target.bin"), "out.bin");
         return std::string("sub/target.bin");
       },
       ""},
      {"a dangling symlink: the file is made where it points",
       [] {
         fs::create_directory("sub");
         // The folder sub is there and only the file is missing, so there is a place for both the
         // temporary file and the new one. The "nowhere" case below differs in just this: its
         // folder is missing too.
         fs::create_symlink("sub/new.bin", "out.bin");
         return std::string("sub/new.bin");
       },
       ""},
      {"a plain new name", [] { return std::string("out.bin"); }, ""},
      {"a dangling symlink into no folder",
       [] {
         fs::create_symlink("nowhere/new.bin", "out.bin");
         return std::string();
       },
       "out.bin: is a symlink into nowhere, which cannot be opened (No such file or directory)"},
      {"a symlink loop",
       [] {
         // Each link names the other, so following them never arrives at a file.
         fs::create_symlink("other.bin", "out.bin");
         fs::create_symlink("out.bin", "other.bin");
         return std::string();
       },
       "out.bin: is a symlink that leads round in a loop"},
      {"a folder",
       [] {
         fs::create_directory("out.bin");
         return std::string();
       },
       "out.bin: is a folder"},
      {"a symlink to a folder",
       [] {
         fs::create_directory("sub");
         fs::create_symlink("sub", "out.bin");
         return std::string();
       },
       "out.bin: is a folder"},
      {"a socket",
       [] {
         // It is bind that makes the socket file, and closing the descriptor does not remove it,
         // so "out.bin" is still a socket when the open is tried.
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "out.bin");
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(s);
         return std::string();
       },
       "out.bin: is a socket"},
  };
  for (const Followed& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScratchDir dir;
    // The set-up has to run before the link and the kind are recorded, as these are the state that
    // must be found again at the end. An empty target doubles as the sign that the open is to be
    // refused.
    const std::string target = c.prepare();
    const std::string link = LinkOf("out.bin");
    // symlink_status does not follow, so a symlink is recorded as a symlink and not as what it
    // leads to.
    const auto kind = fs::symlink_status("out.bin").type();
    pc::OutputFile out;
    std::string error;
    if (target.empty()) {
      EXPECT_FALSE(out.open("out.bin", pc::OutputFile::Mode::Replace, &error));
      EXPECT_EQ(error, c.refusal);
      EXPECT_FALSE(out.isOpen());
    } else {
      ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, &error)) << error;
      EXPECT_FALSE(out.isStream());
      std::fputs("new bytes", out.stream());
      std::fflush(out.stream());
      // The temporary file is beside the file it becomes, and until commit
      // that file is as it was.
      const fs::path folder = fs::path(target).parent_path().empty() ? fs::path(".") : fs::path(target).parent_path();
      // The folder searched is the target's, not the link's: a/b in the chain case. A plain name
      // has an empty parent path, for which "." is used.
      ASSERT_EQ(support::Temporaries(folder).size(), 1u);
      // Not compared with "old", because in the dangling and the plain new name cases there is no
      // earlier file.
      EXPECT_NE(Text(target), "new bytes");
      ASSERT_TRUE(out.commit(&error)) << error;
      EXPECT_EQ(Text(target), "new bytes");
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    }
    // The name is what it was: the same symlink, or the same kind of thing.
    EXPECT_EQ(LinkOf("out.bin"), link);
    // For the plain new name the recorded kind is "not found", and the commit rightly turns it
    // into a regular file, so that case is left out here.
    if (target != "out.bin") {
      EXPECT_EQ(fs::symlink_status("out.bin").type(), kind);
    }
    // The walk goes down into subfolders, so it covers the folder of the name as well as that of
    // the target, after refused opens and after commits alike.
    for (const auto& e : fs::recursive_directory_iterator(".", fs::directory_options::none))
      EXPECT_NE(e.path().filename().string().rfind(pc::kTemporaryPrefix, 0), 0u) << e.path();
  }
}

// Writes "bytes" through `path` as a user's name, into a device or a pipe.
void WriteStream(const std::string& path) {
  // The function returns void because ASSERT_TRUE needs that. A failed ASSERT leaves only this
  // function; the calling test goes on to its own checks.
  pc::OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open(path, pc::OutputFile::Mode::Replace, &error)) << error;
  EXPECT_TRUE(out.isStream());
  std::fputs("bytes", out.stream());
  EXPECT_TRUE(out.commit(&error)) << error;
}

TEST(OutputFileTest, APipeItsNameOrASymlinkToItIsWrittenStraightThrough) {
  for (const bool throughALink : {false, true}) {
    SCOPED_TRACE(throughALink ? "a symlink to the pipe" : "the pipe");
    support::ScratchDir dir;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    if (throughALink) fs::create_symlink("pipe", "out.bin");
    // The reader has to be there before the writer: an ordinary open of a pipe for writing blocks
    // until someone has it open for reading.
    support::FifoReader reader("pipe");
    ASSERT_TRUE(reader.opened());
    WriteStream(throughALink ? "out.bin" : "pipe");
    EXPECT_EQ(reader.bytes(), "bytes");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("pipe")));
    if (throughALink) {
      EXPECT_EQ(LinkOf("out.bin"), "pipe");
    }
    // A stream has no target to keep whole, so no temporary file may turn up beside the pipe or
    // the link.
    EXPECT_TRUE(Temporaries(dir).empty());
  }
}

TEST(OutputFileTest, ATerminalItsNameOrASymlinkToItIsWrittenStraightThrough) {
  Terminal terminal;
  // One terminal serves both rounds. received() drains what has arrived, so the second round does
  // not see the bytes of the first.
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal here";
  for (const bool throughALink : {false, true}) {
    SCOPED_TRACE(throughALink ? "a symlink to the terminal" : "the terminal");
    support::ScratchDir dir;
    if (throughALink) fs::create_symlink(terminal.name(), "out.bin");
    WriteStream(throughALink ? "out.bin" : terminal.name());
    EXPECT_EQ(terminal.received(), "bytes");
    EXPECT_TRUE(fs::is_character_file(terminal.name()));
    if (throughALink) {
      EXPECT_EQ(LinkOf("out.bin"), terminal.name());
    }
    EXPECT_TRUE(Temporaries(dir).empty());
  }
}

// Devices of the test's own (mknod needs root): /dev/null's and /dev/full's
// kind made in the scratch folder, never the machine's own.
TEST(OutputFileTest, ADevicesFailedWriteIsSaidAndABlockDeviceIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may make device files";
  support::ScratchDir dir;
  // Even root can be denied device nodes, in a container for instance, so a first failure skips
  // the test. Once one node has been made, the others are asserted.
  if (::mknod("null", S_IFCHR | 0666, ::makedev(1, 3)) != 0) GTEST_SKIP() << "no devices here: " << strerror(errno);
  ASSERT_EQ(::mknod("full", S_IFCHR | 0666, ::makedev(1, 7)), 0);
  ASSERT_EQ(::mknod("block", S_IFBLK | 0600, ::makedev(7, 0)), 0);
  fs::create_symlink("null", "to-null");
  WriteStream("to-null");
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("null")));
  EXPECT_EQ(LinkOf("to-null"), "null");
  pc::OutputFile out;
  std::string error;
  ASSERT_TRUE(out.open("full", pc::OutputFile::Mode::Replace, &error)) << error;
  std::fputs("bytes", out.stream());
  // The open succeeds and fputs only fills the stdio buffer, so the full device shows itself when
  // the bytes are really written. The commit has to report that, or the loss would go unnoticed.
  EXPECT_FALSE(out.commit(&error));
  EXPECT_EQ(error, "full: writing it failed (No space left on device)");
  // The same object is opened again after its failed commit, so a failure must leave it fit for
  // another open.
  EXPECT_FALSE(out.open("block", pc::OutputFile::Mode::Replace, &error));
  EXPECT_EQ(error, "block: is a block device");
  EXPECT_TRUE(fs::is_block_file("block"));
  EXPECT_TRUE(Temporaries(dir).empty());
}

TEST(OutputFileTest, AFileMadeASymlinkWhileItWasWrittenIsNotReplaced) {
  support::ScratchDir dir;
  Put("real.bin", "old");
  Put("victim.txt", "keep me");
  fs::create_symlink("real.bin", "out.bin");
  pc::OutputFile out;
  // The name is followed here, from out.bin to real.bin. What real.bin is gets changed afterwards,
  // so only a look taken again at commit can notice it.
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  fs::remove("real.bin");
  fs::create_symlink("victim.txt", "real.bin");
  std::string error;
  EXPECT_FALSE(out.commit(&error));
  // The message carries the name that was given to open, although the file that changed is
  // real.bin.
  EXPECT_EQ(error, "out.bin: is a symlink");
  EXPECT_EQ(LinkOf("real.bin"), "victim.txt");
  EXPECT_EQ(Text("victim.txt"), "keep me");
  EXPECT_TRUE(Temporaries(dir).empty());
}

// A name from outside input: only a regular file of the name itself is
// replaced; nothing else is written to, waited on or replaced.
TEST(OutputFileTest, ANameFromOutsideIsNeverFollowedNorWrittenThrough) {
  // Declared outside the loop so that a single look after all the cases catches bytes written to
  // it by any of them.
  Terminal terminal;
  const struct {
    const char* what;
    // Returns nothing, because the pipe case uses an ASSERT macro, which is allowed only in a
    // function returning void.
    std::function<void()> prepare;
    std::string refusal;  // "" when the file is replaced
  } cases[] = {
      {"a regular file", [] { Put("out.bin", "old"); }, ""},
      {"a new name", [] {}, ""},
      {"a symlink to a file", [] { fs::create_symlink("victim.txt", "out.bin"); }, "out.bin: is a symlink"},
      {"a dangling symlink", [] { fs::create_symlink("new.bin", "out.bin"); }, "out.bin: is a symlink"},
      {"a pipe without a reader", [] { ASSERT_EQ(::mkfifo("out.bin", 0600), 0); }, "out.bin: is a pipe"},
      {"a symlink to a terminal",
       [&] { fs::create_symlink(terminal.ready() ? terminal.name() : "nowhere", "out.bin"); }, "out.bin: is a symlink"},
      {"a folder", [] { fs::create_directory("out.bin"); }, "out.bin: is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScratchDir dir;
    Put("victim.txt", "keep me");
    c.prepare();
    const std::string link = LinkOf("out.bin");
    const auto kind = fs::symlink_status("out.bin").type();
    pc::OutputFile out;
    std::string error;
    // ReplaceHere has to judge the name without opening it for plain writing: in the pipe case,
    // which has no reader, such an open would block and the test would hang.
    const bool opened = out.open("out.bin", pc::OutputFile::Mode::ReplaceHere, &error);
    if (c.refusal.empty()) {
      ASSERT_TRUE(opened) << error;
      std::fputs("new", out.stream());
      ASSERT_TRUE(out.commit(&error)) << error;
      EXPECT_EQ(Text("out.bin"), "new");
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(error, c.refusal);
      EXPECT_EQ(LinkOf("out.bin"), link);
      EXPECT_EQ(fs::symlink_status("out.bin").type(), kind);
    }
    EXPECT_EQ(Text("victim.txt"), "keep me");
    EXPECT_TRUE(Temporaries(dir).empty());
  }
  if (terminal.ready()) {
    // That nothing came can be shown only by waiting, so the wait is cut from the default 2000 ms
    // to 200.
    EXPECT_EQ(terminal.received(200), "");
  }
}

TEST(OutputFileTest, ANewFileNeverTakesANameThatIsHeld) {
  support::ScratchDir dir;
  Put("file.png", "a file");
  // A check that follows links would say that nothing is there. CreateNew must count the link
  // itself as holding the name.
  fs::create_symlink("/nowhere/at/all", "dangling.png");
  for (const char* name : {"file.png", "dangling.png"}) {
    SCOPED_TRACE(name);
    pc::OutputFile out;
    std::string error;
    EXPECT_FALSE(out.open(name, pc::OutputFile::Mode::CreateNew, &error));
    // nameTaken() sets this failure apart from others without a comparison of the message.
    EXPECT_TRUE(out.nameTaken());
    EXPECT_EQ(error, std::string(name) + ": exists already");
  }
  // Taken between open and commit: the commit fails, the other file stays.
  pc::OutputFile out;
  // Opening does not claim the final name: late.png does not exist until commit, so the write
  // below can still make it first.
  ASSERT_TRUE(out.open("late.png", pc::OutputFile::Mode::CreateNew, nullptr));
  std::fputs("mine", out.stream());
  Put("late.png", "theirs");
  std::string error;
  // The name has to be checked again at this point; an ordinary rename would silently replace the
  // other file.
  EXPECT_FALSE(out.commit(&error));
  EXPECT_TRUE(out.nameTaken());
  EXPECT_EQ(Text("late.png"), "theirs");
  EXPECT_EQ(Text("file.png"), "a file");
  EXPECT_TRUE(Temporaries(dir).empty());
}

TEST(OutputFileTest, AFolderThatIsNotThereIsSaidAndNothingIsMade) {
  support::ScratchDir dir;
  pc::OutputFile out;
  std::string error;
  EXPECT_FALSE(out.open("no/such/folder/out.bin", pc::OutputFile::Mode::Replace, &error));
  // Only the beginning of the message is compared; whatever follows the folder's name is left
  // open.
  EXPECT_EQ(error.rfind("no/such/folder/out.bin: no folder no/such/folder", 0), 0u) << error;
  EXPECT_TRUE(dir.Entries().empty());
}

TEST(OutputFileTest, LeftoversOfARunThatIsGoneAreRemovedThoseInUseAndOtherFilesStay) {
  support::ScratchDir dir;
  const std::string left = std::string(pc::kTemporaryPrefix) + "left";
  const std::string linked = std::string(pc::kTemporaryPrefix) + "link";
  Put(left, "half a file");
  Put("victim.txt", "keep me");
  // This one carries the prefix too, yet it is expected to stay, and so is the file it leads to:
  // the prefix alone does not make something a leftover.
  fs::create_symlink("victim.txt", linked);
  Put("other.txt", "mine");
  const std::vector<std::string> before = Sorted(dir.Entries());
  pc::OutputFile writing;
  ASSERT_TRUE(writing.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  // Listed after the open, because the name of the temporary file is not known beforehand. The
  // folder now holds 5 entries: the 4 of `before` and the file being written.
  std::vector<std::string> expected = Sorted(dir.Entries());
  pc::RemoveLeftoverFiles(".");
  expected.erase(std::remove(expected.begin(), expected.end(), left), expected.end());
  // 5 entries less the one leftover are 4, the size of `before`. A different count would mean that
  // the open made no temporary file, or more than one, and the comparison below would prove less.
  EXPECT_EQ(expected.size(), before.size()) << "the file being written is kept";
  EXPECT_EQ(Sorted(dir.Entries()), expected);
  EXPECT_EQ(Text("victim.txt"), "keep me");
  // The commit shows that the clean-up left the file being written not only in place but usable.
  ASSERT_TRUE(writing.commit(nullptr));
}

TEST(OutputFileTest, LeftoversBesideASymlinkAreRemovedInItsFolderAndInItsTargets) {
  support::ScratchDir dir;
  const std::string left = std::string(pc::kTemporaryPrefix) + "left";
  fs::create_directories("sub");
  fs::create_directories("other");
  for (const char* folder : {".", "sub", "other"}) Put(std::string(folder) + "/" + left, "half a file");
  // The link dangles, since sub/target.bin is never made. The clean-up must find the folder from
  // the link's text alone.
  fs::create_symlink("sub/target.bin", "out.bin");
  pc::RemoveLeftoverFilesBeside("out.bin");
  EXPECT_FALSE(fs::exists(left));
  EXPECT_FALSE(fs::exists("sub/" + left));
  EXPECT_TRUE(fs::exists("other/" + left)) << "a folder no output is written to is left alone";
}

// Uses lstat, so a symlink is not followed. The mask drops the file type bits and keeps the
// permissions with the set-id and sticky bits. A missing file gives 0, which none of the expected
// modes is.
mode_t ModeOf(const std::string& path) {
  struct stat s {};
  return ::lstat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// Sets the umask for the length of a test.
class Umask {
 public:
  // umask sets the new mask and returns the old one in one call. The mask belongs to the whole
  // process, so it must be put back even when an ASSERT leaves the test early; the destructor sees
  // to that.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(OutputFileTest, AReplacedFileKeepsItsModeANewOneGets0644UnderTheUmask) {
  support::ScratchDir dir;
  const struct {
    const char* what;
    mode_t umask;
    int existing;  // the mode of the file there before, -1 for none, -2 for a symlink
    pc::OutputFile::Mode how;
    // A new file gets 0644 less the umask: under 026 that is 0640, under 077 it is 0600, and under
    // 0 it stays 0644. An existing file's mode is carried over without the umask, so 0664 remains
    // 0664 under 077.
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
      {"symlink to a private file", 022, -2, pc::OutputFile::Mode::Replace, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Umask mask(c.umask);
    // All cases share one scratch folder, so the file or link of the case before has to go first.
    // Removing a symlink leaves its target, which the end of the loop removes.
    fs::remove("out.bin");
    if (c.existing == -2) {
      Put("elsewhere.bin", "old");
      ::chmod("elsewhere.bin", 0600);
      fs::create_symlink("elsewhere.bin", "out.bin");
    } else if (c.existing >= 0) {
      Put("out.bin", "old");
      // chmod is not subject to the umask, so the exact mode is set even where the case's umask
      // would have masked it.
      ASSERT_EQ(::chmod("out.bin", static_cast<mode_t>(c.existing)), 0);
    }
    pc::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.open("out.bin", c.how, &error)) << error;
    std::fputs("new", out.stream());
    std::fflush(out.stream());
    // Until it has its name, the bytes are the owner's alone.
    ASSERT_EQ(Temporaries(dir).size(), 1u);
    // Holds in every case, also where the finished file will be readable by others, so the wider
    // mode may be given only at the end.
    EXPECT_EQ(ModeOf(Temporaries(dir)[0]), 0600u);
    ASSERT_TRUE(out.commit(&error)) << error;
    // Through a symlink, the file it leads to is the one replaced.
    const std::string written = c.existing == -2 ? "elsewhere.bin" : "out.bin";
    EXPECT_EQ(ModeOf(written), c.after) << std::oct << ModeOf(written);
    ::chmod(written.c_str(), 0600);
    // The mode was checked before it was set to 0600 just above. Without that change an ordinary
    // user could not read back the 0200 case.
    EXPECT_EQ(Text(written), "new");
    fs::remove("elsewhere.bin");
  }
}

TEST(OutputFileTest, AReadOnlyFileIsNotReplacedAndTheWriteFails) {
  support::ScratchDir dir;
  Put("out.bin", "keep");
  // Renaming over a file needs write permission on the folder, not on the file, so the system
  // would not stop the replacement by itself; the refusal has to be an explicit check.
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
  pc::OutputFile out;
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  // The open has already passed, so the mode has to be looked at again by the commit.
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
  // chown takes bare numbers, so no such user or group need exist on the machine.
  constexpr uid_t kUser = 4242;
  constexpr gid_t kGroup = 4343;
  ASSERT_EQ(::chown("out.bin", kUser, kGroup), 0);
  ASSERT_EQ(::chmod("out.bin", 0640), 0);
  pc::OutputFile out;
  // The replacement is a new file made by root. It would stay root's unless the owner and group of
  // the old file were carried over along with its mode.
  ASSERT_TRUE(out.open("out.bin", pc::OutputFile::Mode::Replace, nullptr));
  std::fputs("new", out.stream());
  ASSERT_TRUE(out.commit(nullptr));
  struct stat s {};
  ASSERT_EQ(::stat("out.bin", &s), 0);
  EXPECT_EQ(s.st_uid, kUser);
  EXPECT_EQ(s.st_gid, kGroup);
  EXPECT_EQ(s.st_mode & 07777, 0640u);
  EXPECT_EQ(Text("out.bin"), "new");
}

// How a child process ends with a file half written.
enum class End { Return, Exit, Term, Int, TermTwiceAsking };

struct WayOut {
  const char* what;
  End end;
  bool bySignal;  // the child dies of the signal rather than exiting
};

// Has no state of its own; it only hands each test its WayOut.
class OutputFileWayOut : public testing::TestWithParam<WayOut> {};

TEST_P(OutputFileWayOut, LeavesTheTargetAsItWasAndNoTemporaryFile) {
  support::ScratchDir dir;
  Put("out.bin", "old");
  const WayOut way = GetParam();
  // The child inherits the current folder, so both processes see the same out.bin. Each of its
  // paths ends the process: returning from the test body would make it run the remaining tests a
  // second time.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As a program starts: neither signal ignored, their handlers the
    // platform's.
    for (int s : {SIGINT, SIGTERM}) std::signal(s, SIG_DFL);
    pc::HandleStopSignals(way.end == End::TermTwiceAsking ? pc::StopSignals::CloseRequest : pc::StopSignals::End);
    auto* out = new pc::OutputFile;  // never destroyed on the ways out by exit and signal
    // The exit codes tell the failures apart: 10 for an open that failed, 11 for a first signal
    // that did not merely ask, 12 for a child that outlived its signal.
    if (!out->open("out.bin", pc::OutputFile::Mode::Replace, nullptr)) ::_exit(10);
    std::fputs("half", out->stream());
    std::fflush(out->stream());
    switch (way.end) {
      // _exit skips the exit handlers, so here the destructor alone must have removed the
      // temporary file.
      case End::Return: delete out; ::_exit(0);
      // exit runs the exit handlers but does not destroy an object made with new, so the clean-up
      // has to come from something that runs at exit.
      case End::Exit: std::exit(0);
      case End::Term: ::raise(SIGTERM); break;
      case End::Int: ::raise(SIGINT); break;
      case End::TermTwiceAsking:
        // The first one only asks; the process goes on, its file open.
        ::raise(SIGTERM);
        // Getting this far shows that the first signal did not end the process. It must have been
        // recorded, and the temporary file must still be there, since the program may yet finish
        // its work.
        if (!pc::StopSignalReceived() || Temporaries(dir).size() != 1) ::_exit(11);
        ::raise(SIGTERM);
        break;
    }
    ::_exit(12);
  }
  int status = 0;
  // The folder may be inspected only once the child is gone, or its clean-up might still be under
  // way.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  if (way.bySignal) {
    // Cleaning up must not turn the death into an ordinary exit: whoever waits for the process
    // still has to see that a signal ended it.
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
  // Dots are refused only when they are the whole name, "." or "..". Within a longer name, as in
  // "..png" or "x..y", they are ordinary characters.
  for (const char* name : {"shot.png", "a b.png", "..png", ".hidden", "x..y"}) EXPECT_TRUE(pc::PlainFileName(name));
  // A name with the platform's own prefix is refused, as a file called that could be taken for a
  // leftover and removed by RemoveLeftoverFiles.
  const std::string ours = std::string(pc::kTemporaryPrefix) + "abc";
  for (const std::string& name :
       {std::string(), std::string("."), std::string(".."), std::string("/tmp/x.png"), std::string("../x.png"),
        std::string("sub/x.png"), std::string("x.png/"), ours, std::string(256, 'n'), std::string("a\x1b.png"),
        std::string("a\x7f"), std::string("new\nline")})
    EXPECT_FALSE(pc::PlainFileName(name)) << name;
  // The limit itself is allowed: 255 bytes pass, 256 in the list above do not.
  EXPECT_TRUE(pc::PlainFileName(std::string(255, 'n')));
}

// What a message says of a name that is not plain: the fault it has, the
// control character before the length, the length before a folder part.
TEST(PlainFileNameTest, TheProblemIsTheNamesOwn) {
  // The message begins with the words passed as the second argument, here "a screenshot"; the
  // other two do not mention them.
  const std::string folder = "a screenshot takes a plain file name, without a folder";
  const std::string control = "has a control character";
  const std::string tooLong = "is longer than 255 bytes, the most a file name may have";
  // Some names have two faults, to pin the order: 300 escape characters are reported as control
  // characters and not as too long, and 300 letters followed by "/x.png" as too long and not as
  // having a folder. The empty name, ".." and the reserved prefix share the folder message.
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
  // None of the .wav files is ever made, nor is the folder "new", so the answer cannot depend on
  // the files existing. "sub/../a.wav" lies in the scratch folder itself, which makes it differ
  // from "sub/a.wav", while "link/A.wav" lies in sub and is the same file.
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
