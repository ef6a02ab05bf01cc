// Files written whole or not at all, and what SIGINT and SIGTERM do to them.
//
// A temporary file is made in the target's folder under a random name that
// begins with kTemporaryPrefix, exclusively and without following a
// symlink, and locked (flock) for as long as it is open. It gets the mode of
// the file it replaces (0644 under the umask for a new one); a file that may
// not be written is not replaced. Its folder and name
// go into a fixed list that a signal handler and an exit handler can walk
// without allocating; both remove whatever is still listed. A later run
// removes a listed name it finds unlocked: its writer is gone.
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {

constexpr int kSlots = 32;
constexpr std::size_t kNameBytes = 32;

// A temporary file to remove should the process end before its writer is
// done: the folder's descriptor (-1 for a free slot, -2 while it is filled
// in) and the name in it.
struct Slot {
  std::atomic<int> folder{-1};
  char name[kNameBytes] = {};
};

Slot slots[kSlots];
std::atomic<bool> exitHandlerSet{false};
volatile std::sig_atomic_t closeRequestMode = 0;
volatile std::sig_atomic_t signalReceived = 0;
bool handlersSet = false;

// Safe in a signal handler: only unlinkat on what the list holds.
void RemoveListed() {
  for (Slot& slot : slots) {
    const int folder = slot.folder.load();
    if (folder >= 0) ::unlinkat(folder, slot.name, 0);
  }
}

void RemoveListedAtExit() { RemoveListed(); }

void OnStopSignal(int signal) {
  if (closeRequestMode && !signalReceived) {
    signalReceived = signal;
    return;
  }
  RemoveListed();
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  ::sigaction(signal, &plain, nullptr);
  ::raise(signal);
}

void SetHandlers() {
  handlersSet = true;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    // A signal the process was started to ignore (nohup, a background job)
    // stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    if (old.sa_handler == OnStopSignal) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

int List(int folder, const std::string& name) {
  if (!exitHandlerSet.exchange(true)) std::atexit(RemoveListedAtExit);
  if (!handlersSet) SetHandlers();
  for (int i = 0; i < kSlots; ++i) {
    int expected = -1;
    if (!slots[i].folder.compare_exchange_strong(expected, -2)) continue;
    std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
    slots[i].folder.store(folder);
    return i;
  }
  return -1;  // more at once than the list holds: removed on the ordinary ways out only
}

void Unlist(int slot) {
  if (slot >= 0) slots[slot].folder.store(-1);
}

std::string RandomName() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[10] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    static unsigned counter = 0;
    const auto seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (3 * i));
  }
  std::string name = kTemporaryPrefix;
  for (unsigned char b : bytes) name += letters[b % (sizeof letters - 1)];
  return name;
}

// The same file: the name in `folder` is still the one `fd` has open.
bool StillNamed(int folder, const char* name, int fd) {
  struct stat byName {
  }, open{};
  return ::fstatat(folder, name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         byName.st_dev == open.st_dev && byName.st_ino == open.st_ino;
}

std::string Why(int error) { return std::strerror(error); }

// What a file may take the place of: a file, a symlink (not what it points
// to) or a pipe, which only hold a name; never a folder or a device, whose
// name is more than a file's.
bool Replaceable(mode_t mode) { return S_ISREG(mode) || S_ISLNK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// A file the user keeps from being written: one without a write bit at all
// (read-only as DOS knew it, even to root), or one this process may not
// write. Writing it in place would have failed, so replacing it must too.
bool WriteProtected(int folder, const char* name, const struct stat& file) {
  if (!S_ISREG(file.st_mode)) return false;
  if ((file.st_mode & 0222) == 0) return true;
  return ::faccessat(folder, name, W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

bool Chown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group) == 0; }

// Gives the temporary file what the regular file it replaces had: its
// owner and group where the process may (root replacing a user's file),
// then its permission bits. With none to replace (a new name, a symlink or
// a pipe) it gets `fresh`, the mode a new file is made with here.
void TakeOverMode(int fd, const struct stat* replaced, mode_t fresh) {
  if (!replaced) {
    ::fchmod(fd, fresh);
    return;
  }
  struct stat own {};
  if (::fstat(fd, &own) == 0 && (own.st_uid != replaced->st_uid || own.st_gid != replaced->st_gid) &&
      !Chown(fd, replaced->st_uid, replaced->st_gid))
    Chown(fd, static_cast<uid_t>(-1), replaced->st_gid);  // the group alone, where the process is in it
  ::fchmod(fd, replaced->st_mode & 07777);
}

}  // namespace

void HandleStopSignals(StopSignals how) {
  closeRequestMode = how == StopSignals::CloseRequest ? 1 : 0;
  SetHandlers();
}

bool StopSignalReceived() { return signalReceived != 0; }

bool PlainFileName(const std::string& name) {
  return !name.empty() && name.size() <= kMaxFileNameBytes && name != "." && name != ".." &&
         name.find('/') == std::string::npos && !HasControlCharacter(name) &&
         name.compare(0, std::strlen(kTemporaryPrefix), kTemporaryPrefix) != 0;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, Mode mode, std::string* error) {
  discard();
  nameTaken_ = false;
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    discard();
    return false;
  };
  path_ = path;
  mode_ = mode;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name_ = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name_.empty() || name_ == "." || name_ == "..") return fail("is not a file name");
  folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return fail("no folder " + folder + " (" + Why(errno) + ")");
  struct stat there {};
  if (::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
    if (mode == Mode::CreateNew) {
      nameTaken_ = true;
      return fail("exists already");
    }
    if (!Replaceable(there.st_mode)) return fail("is not a regular file");
    if (WriteProtected(folder_, name_.c_str(), there)) return fail("is read-only");
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = RandomName();
    const int fd = ::openat(folder_, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail("cannot be written (" + Why(errno) + ")");
    // Locked before anything else may remove it as a leftover; one that
    // lost that race is gone already, and another name is tried.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(folder_, temporary.c_str(), fd)) {
      ::close(fd);
      continue;
    }
    // The mode the umask leaves of 0644 is a new file's; until commit the
    // bytes are the owner's alone, whatever the file becomes.
    struct stat made {};
    freshMode_ = ::fstat(fd, &made) == 0 ? made.st_mode & 07777 : 0600;
    ::fchmod(fd, 0600);
    temporary_ = temporary;
    slot_ = List(folder_, temporary_);
    stream_ = ::fdopen(fd, "w+b");
    if (!stream_) {
      ::close(fd);
      return fail("cannot be written (" + Why(errno) + ")");
    }
    return true;
  }
  return fail("cannot be written (no free temporary name)");
}

bool OutputFile::commit(std::string* error) {
  if (!stream_) {
    if (error) *error = path_ + ": was not opened";
    return false;
  }
  std::string why;
  errno = 0;
  // No fsync: the point is a file whole whatever becomes of the process,
  // and a screenshot a frame would cost a disk's round trip each.
  if (std::fflush(stream_) != 0 || std::ferror(stream_))
    why = "writing it failed" + (errno ? " (" + Why(errno) + ")" : std::string());
  if (why.empty()) {
    struct stat there {};
    const bool held = ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (mode_ == Mode::Replace) {
      // Looked at again: what the name holds now is what is replaced.
      if (held && !Replaceable(there.st_mode)) {
        why = "is not a regular file";
      } else if (held && WriteProtected(folder_, name_.c_str(), there)) {
        why = "is read-only";
      } else {
        TakeOverMode(::fileno(stream_), held && S_ISREG(there.st_mode) ? &there : nullptr, freshMode_);
        if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
          why = "cannot take its name (" + Why(errno) + ")";
      }
    } else {
      ::fchmod(::fileno(stream_), freshMode_);
      int placed = ::renameat2(folder_, temporary_.c_str(), folder_, name_.c_str(), RENAME_NOREPLACE);
      if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the exclusive rename: a second link, made
        // only where there is no name yet, then the temporary one goes.
        placed = ::linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0);
        if (placed == 0) ::unlinkat(folder_, temporary_.c_str(), 0);
      }
      if (placed != 0) {
        nameTaken_ = errno == EEXIST;
        why = nameTaken_ ? std::string("exists already") : "cannot take its name (" + Why(errno) + ")";
      }
    }
  }
  if (why.empty()) temporary_.clear();  // it has its name now: nothing to remove
  discard();
  if (!why.empty() && error) *error = path_ + ": " + why;
  return why.empty();
}

void OutputFile::discard() {
  if (!temporary_.empty() && folder_ >= 0) ::unlinkat(folder_, temporary_.c_str(), 0);
  temporary_.clear();
  Unlist(slot_);
  slot_ = -1;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

void RemoveLeftoverFiles(const std::string& folder) {
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  const int listing = ::dup(dir);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!entries) {
    if (listing >= 0) ::close(listing);
    ::close(dir);
    return;
  }
  const std::size_t prefix = std::strlen(kTemporaryPrefix);
  while (const dirent* entry = ::readdir(entries)) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix, prefix) != 0) continue;
    const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    // Unlocked: no writer has it open any more.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(dir, entry->d_name, fd))
      ::unlinkat(dir, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(entries);
  ::close(dir);
}

}  // namespace pc
