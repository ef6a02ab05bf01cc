#pragma once
// What decides a run at its start: the program's arguments, the
// environment variables and the files of the DOS folder it reads when it
// starts (the lists its DosMain.h gives). A recording takes them down
// (CaptureStart); its replay flies with the recording's (ReplayStart):
// its arguments replace the replay's, its variables are set or unset as
// they were, and its files are served from a private folder of their own
// (SetFileOverlay), read and written there, the user's own files left as
// they are. The folder goes when the run ends.
#include <string>
#include <vector>

#include "platform/host/script/Script.h"

namespace pc {

// The largest file of a start taken down; a larger one is kept as absent.
inline constexpr std::size_t kMaxStartFileBytes = std::size_t(1) << 20;

// The names of a list that ends in nullptr (kDosStartVariables, ...).
std::vector<std::string> StartNames(const char* const* list);

// This run's start: `arguments` (the program's, without its name), and the
// values of the variables and the bytes of the files named, each file
// read through HostPath as the program reads it. A file that cannot be
// taken down is kept as absent, with the reason in `problems`.
ScriptStart CaptureStart(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                         const std::vector<std::string>& files, std::vector<std::string>* problems = nullptr);

// The line a replay says on standard error when the recording's start
// differs from its own (captured with the recording's names): "replay:
// flying with the recording's start: ...", its outside text escaped;
// empty when they match.
std::string StartDifferences(const ScriptStart& recorded, const ScriptStart& own);

class ReplayStart {
 public:
  ReplayStart() = default;
  ReplayStart(const ReplayStart&) = delete;
  ReplayStart& operator=(const ReplayStart&) = delete;
  ~ReplayStart() { end(); }

  // Sets the recorded variables and puts the recorded files in a private
  // folder that HostPath serves them from; false, with the reason, when the
  // folder or a file cannot be made (nothing is left set then).
  bool begin(const ScriptStart& recorded, std::string* error);
  // The command line the program gets: `program` (its name), then the
  // recorded arguments; valid while this lives.
  char** argv(const std::string& program);
  int argc() const { return static_cast<int>(arguments_.size()) + 1; }
  // Ends the overlay and removes the folder.
  void end();

 private:
  std::string folder_;
  std::vector<std::string> arguments_;
  std::vector<std::string> line_;  // argv's strings
  std::vector<char*> argv_;
};

}  // namespace pc
