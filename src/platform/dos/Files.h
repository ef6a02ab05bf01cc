#pragma once
// The platform's file services beyond the standard streams: temporary files
// made without a name race, file deletion and the DOS-style wildcard search
// of the current directory.
#include <string>
#include <vector>

namespace pc {

// Creates a new, empty file with a unique name in the current directory,
// exclusively (no other process can have made it first), and returns its
// name; the file is closed again and the caller opens it as it likes.
// Returns an empty string when no file could be created.
std::string MakeTempFile();

// Deletes a file; true when it is gone.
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
