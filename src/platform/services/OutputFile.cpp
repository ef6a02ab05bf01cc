// Files written whole or not at all, and what SIGINT and SIGTERM do to them.
//
// A name the user gave is followed through its symlinks one at a time, each
// read relative to the folder that holds it, to the file it finally names;
// a device or a pipe it names is opened as it is. Nothing is renamed over
// anything but a regular file, looked at again just before.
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
#include "platform/services/Process.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

bool SameFolder(int a, int b);

// One of this process's own temporary files: never a leftover, even where
// the file system's locks always succeed (WebAssembly's).
bool OwnTemporary(int dir, const char* name) {
  for (const Slot& slot : slots) {
    const int folder = slot.folder.load();
    if (folder >= 0 && std::strcmp(slot.name, name) == 0 && SameFolder(folder, dir)) return true;
  }
  return false;
}

// Gives `from` the name `to` in `folder` unless `to` is there already
// (EEXIST). Where the system has no exclusive rename (WebAssembly's, with
// no other process on its files to race), a look first, then the rename.
int RenameExclusive(int folder, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
  return ::renameat2(folder, from, folder, to, RENAME_NOREPLACE);
#else
  struct stat there {};
  if (::fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(folder, from, folder, to);
#endif
}

std::string RandomName() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[10] = {};
  if (::getentropy(bytes, sizeof bytes) != 0) {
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

// What a name holds, for a message after it: "is a folder".
std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISLNK(mode)) return "is a symlink";
  if (S_ISFIFO(mode)) return "is a pipe";
  if (S_ISCHR(mode)) return "is a character device";
  if (S_ISBLK(mode)) return "is a block device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

// A path's folder and the name in it: "a/b" is "a" and "b", "b" is "."
// and "b", "/b" is "/" and "b"; a path that ends in "/" has no name.
void Split(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

int OpenFolder(int at, const std::string& folder) {
  return ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Follows the symlink `name` in `folder` (and the ones it leads to) to the
// name that is none: a file, something else, or nothing yet. `folder` is
// then that name's folder (the one passed in is closed when it changes),
// and `folderPath`, when given, the way to it from the one passed in.
// False, with why, for a loop or a link into a folder that is not there.
bool FollowLinks(int& folder, std::string& name, std::string& why, std::string* folderPath = nullptr) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat there {};
    if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(there.st_mode)) return true;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      why = "is a symlink that cannot be read";
      return false;
    }
    target.resize(static_cast<std::size_t>(length));
    std::string targetFolder, targetName;
    Split(target, targetFolder, targetName);
    if (targetName.empty() || targetName == "." || targetName == "..") {
      why = "is a symlink to a folder (" + target + ")";
      return false;
    }
    // An absolute folder is opened as it is, a relative one from the
    // link's own folder, as the system follows a link.
    const int next = OpenFolder(folder, targetFolder);
    if (next < 0) {
      why = "is a symlink into " + targetFolder + ", which cannot be opened (" + Why(errno) + ")";
      return false;
    }
    ::close(folder);
    folder = next;
    name = targetName;
    if (folderPath) *folderPath = targetFolder.front() == '/' ? targetFolder : *folderPath + "/" + targetFolder;
  }
  why = "is a symlink that leads round in a loop";
  return false;
}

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
// then its permission bits. With none to replace (a new name) it gets
// `fresh`, the mode a new file is made with here.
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
    if (error) *error = Printable(path) + ": " + why;
    discard();
    return false;
  };
  path_ = path;
  mode_ = mode;
  std::string folder;
  Split(path, folder, name_);
  if (name_.empty() || name_ == "." || name_ == "..") return fail("is not a file name");
  // What the name leads to, through every symlink (those of /proc/self/fd
  // too, which name a pipe or a terminal that has no path of its own).
  struct stat followed {};
  const bool leadsSomewhere = mode == Mode::Replace && ::stat(path.c_str(), &followed) == 0;
  if (leadsSomewhere && (S_ISCHR(followed.st_mode) || S_ISFIFO(followed.st_mode))) return openStream(path, error);
  if (leadsSomewhere && !S_ISREG(followed.st_mode)) return fail(KindOf(followed.st_mode));
  folder_ = OpenFolder(AT_FDCWD, folder);
  if (folder_ < 0) return fail("no folder " + Printable(folder) + " (" + Why(errno) + ")");
  std::string why;
  if (mode == Mode::Replace && !FollowLinks(folder_, name_, why)) return fail(why);
  struct stat there {};
  const bool held = ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
  if (held && mode == Mode::CreateNew) {
    nameTaken_ = true;
    return fail("exists already");
  }
  if (held && !S_ISREG(there.st_mode)) return fail(KindOf(there.st_mode));
  // The file the links led to is the one the name leads to: not one that
  // took the place of either since, nor a deleted file's leftover name.
  if (leadsSomewhere && (!held || there.st_dev != followed.st_dev || there.st_ino != followed.st_ino))
    return fail("changed while it was being opened");
  if (held && WriteProtected(folder_, name_.c_str(), there)) return fail("is read-only");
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

bool OutputFile::openStream(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = Printable(path) + ": " + why;
    discard();
    return false;
  };
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail("cannot be written (" + Why(errno) + ")");
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
    // Something else took the name's place since it was looked at: written
    // in place it would not be whole or nothing.
    ::close(fd);
    return fail("changed while it was being opened");
  }
  stream_ = ::fdopen(fd, "wb");
  if (!stream_) {
    ::close(fd);
    return fail("cannot be written (" + Why(errno) + ")");
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (!stream_) {
    if (error) *error = Printable(path_) + ": was not opened";
    return false;
  }
  std::string why;
  errno = 0;
  // No fsync: the point is a file whole whatever becomes of the process,
  // and a screenshot a frame would cost a disk's round trip each.
  if (std::fflush(stream_) != 0 || std::ferror(stream_))
    why = "writing it failed" + (errno ? " (" + Why(errno) + ")" : std::string());
  if (why.empty() && isStream()) {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) why = "writing it failed (" + Why(errno) + ")";
  } else if (why.empty()) {
    struct stat there {};
    const bool held = ::fstatat(folder_, name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (mode_ != Mode::CreateNew) {
      // Looked at again: what the name holds now is what is replaced, and
      // only a regular file is.
      if (held && !S_ISREG(there.st_mode)) {
        why = KindOf(there.st_mode);
      } else if (held && WriteProtected(folder_, name_.c_str(), there)) {
        why = "is read-only";
      } else {
        TakeOverMode(::fileno(stream_), held ? &there : nullptr, freshMode_);
        if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
          why = "cannot take its name (" + Why(errno) + ")";
      }
    } else {
      ::fchmod(::fileno(stream_), freshMode_);
      int placed = RenameExclusive(folder_, temporary_.c_str(), name_.c_str());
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
  if (!why.empty() && error) *error = Printable(path_) + ": " + why;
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

namespace {

// RemoveLeftoverFiles in the folder `dir` (a descriptor, O_PATH will do).
void RemoveLeftoversIn(int at) {
  const int dir = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    if (OwnTemporary(dir, entry->d_name)) continue;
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

bool SameFolder(int a, int b) {
  struct stat one {
  }, two{};
  return ::fstat(a, &one) == 0 && ::fstat(b, &two) == 0 && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

}  // namespace

std::string LinkEnd(const std::string& path) {
  std::string folderPath, name;
  Split(path, folderPath, name);
  int folder = OpenFolder(AT_FDCWD, folderPath);
  if (folder < 0) return path;
  std::string why;
  const bool followed = !name.empty() && FollowLinks(folder, name, why, &folderPath);
  ::close(folder);
  return followed ? folderPath + "/" + name : path;
}

void RemoveLeftoverFiles(const std::string& folder) {
  const int dir = OpenFolder(AT_FDCWD, folder.empty() ? "." : folder);
  if (dir < 0) return;
  RemoveLeftoversIn(dir);
  ::close(dir);
}

void RemoveLeftoverFilesBeside(const std::string& path) {
  std::string folder, name;
  Split(path, folder, name);
  const int own = OpenFolder(AT_FDCWD, folder);
  if (own < 0) return;
  RemoveLeftoversIn(own);
  int target = ::dup(own);
  std::string why;
  if (target >= 0 && !name.empty() && FollowLinks(target, name, why) && !SameFolder(own, target))
    RemoveLeftoversIn(target);
  if (target >= 0) ::close(target);
  ::close(own);
}

}  // namespace pc
