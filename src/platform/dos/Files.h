#pragma once
// The platform's file services beyond the standard streams: file names
// matched without regard to case, temporary files made without a name race,
// file deletion and the DOS-style wildcard search of the current directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pc {

// The host's name for a file a DOS program names: DOS matches file names
// without regard to case, the host does not. A file of exactly that name
// wins; otherwise the first, in name order, of the files in its folder whose
// names differ only in case; with none, the name as given (a new file gets
// it). A program opens every file, for reading or for replacing, through
// this name: fopen(pc::HostPath(name).c_str(), "rb").
//
// An installed program's folder is a union: the user's own folder over the
// installed data, which is read-only. A name read is looked for in the
// user's folder first, then in the data (each case-blind); a name written
// (FileUse::Replace) always lands in the user's folder, under the name it
// has there in any case, else as given.
enum class FileUse { Read, Replace };
std::string HostPath(const std::string& name, FileUse use = FileUse::Read);

// Creates a new, empty file with a unique name in the current directory,
// exclusively (no other process can have made it first), and returns its
// name; the file is closed again and the caller opens it as it likes.
// Returns an empty string when no file could be created.
std::string MakeTempFile();

// Deletes a file (matched as HostPath matches it); true when it is gone.
bool RemoveFile(const std::string& name);

// True when pattern (with * and ? wildcards, as DOS knows them) matches
// name, letters compared without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The names of the regular files of the current directory that match
// pattern ("STAT*.POL"), case-blind as DOS is, sorted by name.
std::vector<std::string> FindFiles(const std::string& pattern);

// findfirst/findnext in one object: First() starts a search and gives the
// first name, Next() the following ones; both return false when there is
// no (further) match and leave name() empty.
class FileSearch {
 public:
  bool First(const std::string& pattern);
  bool Next();
  const std::string& name() const { return current_; }

 private:
  std::vector<std::string> names_;
  std::size_t next_ = 0;
  std::string current_;
};

}  // namespace pc

namespace pc {

// Why ReadWholeFile gave no bytes.
enum class FileReadStatus { Ok, CannotOpen, NotRegular, TooLarge, ReadError };

// Reads all of the file `name` into `bytes`, when it is a regular file of at
// most `limit` bytes. Nothing waits on a file that does not end: a device,
// a pipe, a folder or a symlink loop is refused as NotRegular before a byte
// is read (the open itself does not wait for a pipe's writer), and a file
// that grows past the limit while it is read is TooLarge.
FileReadStatus ReadWholeFile(const std::string& name, std::size_t limit, std::string& bytes);

// Opens the file `name` for reading as ReadWholeFile does, for a reader that
// takes it in parts: without waiting on it, and only when it is a regular
// file of at most `limit` bytes. On Ok, `file` is the open stream (the
// caller closes it); otherwise it is null.
FileReadStatus OpenForReading(const std::string& name, std::uint64_t limit, std::FILE*& file);

// What is wrong, for a message after the file's name: "is not a regular
// file", "is larger than 4 MB (4194304 bytes), the limit of a model file"
// (`what` is "a model file"), "cannot be opened", "cannot be read".
std::string FileReadProblem(FileReadStatus status, std::size_t limit, const std::string& what);

// A size in bytes as a message gives it: "4 MB (4194304 bytes)".
std::string SizeText(std::size_t bytes);

}  // namespace pc
