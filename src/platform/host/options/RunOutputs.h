#pragma once
// The names a run writes: the files its options name (--audio-out,
// --video-out, --record), its script's screenshots and the window's. Each
// must be a file of its own: not one the program keeps in its folder (its
// setup, its archive, its models: kDosProgramFiles), and not another of the
// run's files (nor the input script). Names are compared as the file
// services see them: the same folder, the name in any case.
#include <string>
#include <vector>

namespace pc {

struct PlatformOptions;

class RunOutputs {
 public:
  RunOutputs() = default;
  // `folders`: where the program keeps its files; `patterns`: those files,
  // as DOS patterns, ending in a null pointer.
  RunOutputs(std::vector<std::string> folders, const char* const* patterns);

  // Takes `path` for the run, shown in messages as `label`
  // ("--audio-out=a.wav"), written or (`written` false: the input script)
  // only read. Returns the problem, else an empty string:
  // "--audio-out=a.wav: is the file of --video-out=A.WAV as well; each
  // output needs a file of its own", "--audio-out=skyrig.cfg: is a name the
  // program keeps for its own files (skyrig.cfg)".
  std::string claim(const std::string& label, const std::string& path, bool written = true);
  // Why `path` may not be written (a screenshot of the run), as the message
  // goes on after the name; empty when it may. A screenshot may replace
  // another screenshot; only the taken files are others'.
  std::string problem(const std::string& path) const;

 private:
  // Why the path is one of the program's files, or another's of the run.
  std::string ownFile(const std::string& path) const;
  std::string taken(const std::string& path) const;

  struct Claim {
    std::string label, path;
  };
  std::vector<std::string> folders_;
  std::vector<std::string> patterns_;
  std::vector<Claim> claims_;
};

// Claims the files the options name for `outputs`, the input script first,
// and gives each file written the name it has already in another case, so
// that the run replaces it (a.wav beside A.WAV). False, with the problem,
// when two name one file or one is the program's own.
bool ClaimOptionFiles(PlatformOptions& options, RunOutputs& outputs, std::string* error);

}  // namespace pc
