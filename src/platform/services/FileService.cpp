#include "platform/services/FileService.h"
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pc {

namespace {
std::string& DataFolderName() {
  static std::string folder;
  return folder;
}

// The files a replay's start serves from a folder of their own.
struct Overlay {
  std::string folder;
  std::vector<std::string> names;
};

Overlay& TheOverlay() {
  static Overlay overlay;
  return overlay;
}

}  // namespace

void SetDataFolder(std::string folder) { DataFolderName() = std::move(folder); }

void SetFileOverlay(std::string folder, std::vector<std::string> names) {
  TheOverlay().names = folder.empty() ? std::vector<std::string>{} : std::move(names);
  TheOverlay().folder = std::move(folder);
}

const std::string& DataFolder() { return DataFolderName(); }

std::string MakeTempFile() {
  char name[] = "skyXXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameLetters(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool Match(const char* p, const char* n) {
  // Iterative matcher with one backtrack point for the last star.
  const char* starP = nullptr;
  const char* starN = nullptr;
  while (*n) {
    if (*p == '*') {
      starP = ++p;
      starN = n;
    } else if (*p && (*p == '?' || Lower(*p) == Lower(*n))) {
      ++p;
      ++n;
    } else if (starP) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

}  // namespace

namespace {

// The name in one folder: exactly as given, else the first case-blind
// match in name order; empty when the folder has neither.
std::string FindIn(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string wanted = path.filename().string();
  if (fs::exists(path, ec)) return path.string();
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string best;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    std::error_code typeError;
    if (!SameLetters(entry, wanted) || it->is_directory(typeError)) continue;
    if (best.empty() || entry < best) best = std::move(entry);
  }
  if (best.empty()) return {};
  return path.has_parent_path() ? (path.parent_path() / best).string() : best;
}

}  // namespace

std::string HostPath(const std::string& name, FileUse use) {
  namespace fs = std::filesystem;
  const fs::path path(name);
  const std::string wanted = path.filename().string();
  if (wanted.empty() || wanted == "." || wanted == "..") return name;
  const Overlay& overlay = TheOverlay();
  if (!overlay.folder.empty() && (!path.has_parent_path() || path.parent_path() == ".")) {
    for (const std::string& n : overlay.names)
      if (SameLetters(n, wanted)) return (fs::path(overlay.folder) / n).string();
  }
  if (std::string here = FindIn(path); !here.empty()) return here;
  // The data beneath, for a name of the DOS folder itself.
  if (use == FileUse::Read && !DataFolder().empty() && path.is_relative()) {
    if (std::string below = FindIn(fs::path(DataFolder()) / path); !below.empty()) return below;
  }
  return name;
}

std::vector<std::string> ReadFolders() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::vector<std::string> folders{ec ? std::filesystem::path(".") : here};
  if (!DataFolder().empty()) folders.push_back(DataFolder());
  return folders;
}

std::string FileNameProblem(const std::string& name, const std::string& what) {
  if (PlainFileName(name)) return {};
  if (HasControlCharacter(name)) return "has a control character";
  if (name.size() > kMaxFileNameBytes)
    return "is longer than " + std::to_string(kMaxFileNameBytes) + " bytes, the most a file name may have";
  return what + " takes a plain file name, without a folder";
}

namespace {

// The folder of a path, absolute and with its symlinks resolved as far as
// it exists, and the name in it.
std::pair<std::filesystem::path, std::string> Place(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path p(path);
  fs::path folder = p.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  if (ec) absolute = folder;
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  if (ec) resolved = absolute.lexically_normal();
  // "new/." of a folder yet to be made ends as "new/": the same folder.
  if (!resolved.has_filename() && resolved.has_relative_path()) resolved = resolved.parent_path();
  return {resolved, p.filename().string()};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  const auto [folderA, nameA] = Place(LinkEnd(a));
  const auto [folderB, nameB] = Place(LinkEnd(b));
  return SameLetters(nameA, nameB) && folderA == folderB;
}

bool RemoveFile(const std::string& name) { return std::remove(HostPath(name, FileUse::Replace).c_str()) == 0; }

bool WildcardMatch(const std::string& pattern, const std::string& name) { return Match(pattern.c_str(), name.c_str()); }

std::vector<std::string> FindFiles(const std::string& pattern) {
  // The current folder, then the data folder beneath it: a name there that
  // the current folder has in any case is hidden by it.
  std::vector<std::string> found;
  auto search = [&](const std::string& folder, std::size_t upper) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      if (!it->is_regular_file(typeError)) continue;
      std::string name = it->path().filename().string();
      if (!WildcardMatch(pattern, name)) continue;
      bool hidden = false;
      for (std::size_t i = 0; i < upper && !hidden; ++i) hidden = SameLetters(found[i], name);
      if (!hidden) found.push_back(std::move(name));
    }
  };
  search(".", 0);
  if (!DataFolder().empty()) search(DataFolder(), found.size());
  std::sort(found.begin(), found.end());
  return found;
}

bool FileSearch::First(const std::string& pattern) {
  names_ = FindFiles(pattern);
  next_ = 0;
  return Next();
}

bool FileSearch::Next() {
  if (next_ >= names_.size()) {
    current_.clear();
    return false;
  }
  current_ = names_[next_++];
  return true;
}

}  // namespace pc

namespace pc {

namespace {

// Opens `name` for reading without waiting on it and checks it is a regular
// file of at most `limit` bytes; on Ok, `fd` is the open descriptor (for
// blocking reads again) and `size` the size it had.
FileReadStatus OpenRegular(const std::string& name, std::uint64_t limit, int& fd, std::uint64_t& size) {
  // O_NONBLOCK: opening a pipe without a writer would wait for one.
  fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A symlink loop or a socket is there, but is no file to read.
    return errno == ELOOP || errno == ENXIO ? FileReadStatus::NotRegular : FileReadStatus::CannotOpen;
  }
  struct stat info {};
  FileReadStatus status = FileReadStatus::Ok;
  if (::fstat(fd, &info) != 0) {
    status = FileReadStatus::ReadError;
  } else if (!S_ISREG(info.st_mode)) {
    status = FileReadStatus::NotRegular;
  } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
    status = FileReadStatus::TooLarge;
  } else {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) status = FileReadStatus::ReadError;
  }
  if (status != FileReadStatus::Ok) {
    ::close(fd);
    fd = -1;
    return status;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return status;
}

}  // namespace

FileReadStatus OpenForReading(const std::string& name, std::uint64_t limit, std::FILE*& file) {
  file = nullptr;
  int fd = -1;
  std::uint64_t size = 0;
  const FileReadStatus status = OpenRegular(name, limit, fd, size);
  if (status != FileReadStatus::Ok) return status;
  file = ::fdopen(fd, "rb");
  if (!file) {
    ::close(fd);
    return FileReadStatus::CannotOpen;
  }
  return status;
}

FileReadStatus ReadWholeFile(const std::string& name, std::size_t limit, std::string& bytes) {
  bytes.clear();
  int fd = -1;
  std::uint64_t size = 0;
  FileReadStatus status = OpenRegular(name, limit, fd, size);
  if (status != FileReadStatus::Ok) return status;
  // Read to the end, in pieces, not trusting the size fstat gave: a file
  // that grows while it is read stops at one piece past the limit.
  bytes.reserve(static_cast<std::size_t>(size));
  char piece[65536];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      status = FileReadStatus::ReadError;
      break;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit) {
      status = FileReadStatus::TooLarge;
      break;
    }
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (status != FileReadStatus::Ok) bytes.clear();
  return status;
}

std::string SizeText(std::size_t bytes) {
  const std::size_t mb = std::size_t(1) << 20;
  std::string text = std::to_string(bytes) + " bytes";
  if (bytes >= mb && bytes % mb == 0) text = std::to_string(bytes / mb) + " MB (" + text + ")";
  return text;
}

std::string FileReadProblem(FileReadStatus status, std::size_t limit, const std::string& what) {
  switch (status) {
    case FileReadStatus::Ok: return {};
    case FileReadStatus::CannotOpen: return "cannot be opened";
    case FileReadStatus::NotRegular: return "is not a regular file";
    case FileReadStatus::TooLarge: return "is larger than " + SizeText(limit) + ", the limit of " + what;
    case FileReadStatus::ReadError: return "cannot be read";
  }
  return {};
}

}  // namespace pc
