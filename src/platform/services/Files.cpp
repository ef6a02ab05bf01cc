/*
 * Makes temporary files, deletes files and lists the regular files of the current folder that fit
 * a wildcard pattern, ignoring case. FileSearch::First stores the whole sorted list from
 * FindFiles, and Next hands out one name a call, so First has to come first.
 */
#include "platform/dos/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace pc {

std::string MakeTempFile() {
  char name[] = "skyXXXXXX";
  // mkstemp replaces the X's in place and creates the file, so the returned name exists, empty.
  int fd = ::mkstemp(name);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

bool RemoveFile(const std::string& name) { return std::remove(name.c_str()) == 0; }

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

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
      // The last star swallows one more character and matching restarts behind it: "*AB" on "aab"
      // fails at the second "a", then fits from there.
      n = ++starN;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  return *p == 0;
}

}  // namespace

bool WildcardMatch(const std::string& pattern, const std::string& name) { return Match(pattern.c_str(), name.c_str()); }

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> found;
  std::error_code ec;
  std::filesystem::directory_iterator it(".", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    std::string name = it->path().filename().string();
    if (WildcardMatch(pattern, name)) found.push_back(name);
  }
  // Directory order is unspecified; sorting makes it repeatable.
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
