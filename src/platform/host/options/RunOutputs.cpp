/*
 * Keeps the files of a run from colliding with the program's own or with one another.
 * ClaimOptionFiles passes the option files to claim, which records each path, and later calls of
 * claim and problem are compared with those records. Of two clashing files it is therefore the
 * later one that is refused.
 */
#include "platform/host/options/RunOutputs.h"

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/host/options/PlatformOptions.h"

namespace pc {

namespace {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RunOutputs::RunOutputs(std::vector<std::string> folders, const char* const* patterns) : folders_(std::move(folders)) {
  // A null list is accepted and means no patterns.
  for (const char* const* p = patterns; p && *p; ++p) patterns_.emplace_back(*p);
}

std::string RunOutputs::ownFile(const std::string& path) const {
  // A symlink's name is not what is written: the file it leads to is.
  const std::string written = LinkEnd(path);
  const std::string name = NameOf(written);
  for (const std::string& folder : folders_) {
    // Tells whether the file lies directly in this folder; a name that matches a pattern is free
    // to use elsewhere.
    if (!SameFile(written, folder + "/" + name)) continue;
    for (const std::string& pattern : patterns_)
      if (WildcardMatch(pattern, name)) return "is a name the program keeps for its own files (" + pattern + ")";
  }
  return {};
}

std::string RunOutputs::taken(const std::string& path) const {
  for (const Claim& c : claims_)
    if (SameFile(path, c.path)) return "is the file of " + c.label + " as well; each output needs a file of its own";
  return {};
}

std::string RunOutputs::problem(const std::string& path) const {
  std::string why = ownFile(path);
  return why.empty() ? taken(path) : why;
}

std::string RunOutputs::claim(const std::string& label, const std::string& path, bool written) {
  // A file only read may have a name of the program's: it is not written.
  const std::string why = written ? problem(path) : taken(path);
  // Recorded after the check, since a path recorded first would be found to clash with itself.
  claims_.push_back({label, path});
  return why.empty() ? why : label + ": " + why;
}

bool ClaimOptionFiles(PlatformOptions& options, RunOutputs& outputs, std::string* error) {
  struct Named {
    const char* option;
    std::string* path;
    bool written;
  };
  const Named named[] = {{"--input", &options.input, false},
                         {"--audio-out", &options.audioOut, true},
                         {"--video-out", &options.videoOut, true},
                         {"--record", &options.record, true}};
  for (const Named& n : named) {
    if (n.path->empty()) continue;
    // Written back into the options, so that the name checked is also the one the options hold
    // from here on. The input script is only read and keeps its name as given.
    if (n.written) *n.path = HostPath(*n.path, FileUse::Replace);
    const std::string problem = outputs.claim(std::string(n.option) + "=" + Printable(*n.path), *n.path, n.written);
    if (!problem.empty()) {
      if (error) *error = problem;
      return false;
    }
  }
  return true;
}

}  // namespace pc
