/*
 * Records what a program is given at its start, words the differences between two such records,
 * and sets one up again for a replay. An empty optional stands for a variable or file that was
 * absent, and the code keeps this apart from one that was there but empty. ReplayStart works on
 * the whole process: begin changes its environment and file overlay, while end takes back the
 * overlay and the folder and leaves the variables as they are.
 */
#include "platform/host/options/RunStart.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
#include "platform/services/FileService.h"

namespace pc {

std::vector<std::string> StartNames(const char* const* list) {
  std::vector<std::string> names;
  for (const char* const* n = list; n && *n; ++n) names.emplace_back(*n);
  return names;
}

ScriptStart CaptureStart(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                         const std::vector<std::string>& files, std::vector<std::string>* problems) {
  ScriptStart start;
  start.known = true;
  start.arguments = arguments;
  for (const std::string& v : variables) {
    const char* value = std::getenv(v.c_str());
    // The value is copied at once, because a later setenv may change what getenv's pointer leads
    // to.
    start.environment.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
  }
  for (const std::string& f : files) {
    std::string bytes;
    const FileReadStatus status = ReadWholeFile(HostPath(f), kMaxStartFileBytes, bytes);
    // A file that cannot be opened counts as plainly absent and is not reported; other failures,
    // such as one larger than 1048576 bytes, are. In each case the name is still recorded.
    if (status != FileReadStatus::Ok && status != FileReadStatus::CannotOpen && problems)
      problems->push_back(f + " " + FileReadProblem(status, kMaxStartFileBytes, "a file of the start") +
                          "; the recording holds it as absent");
    start.files.emplace_back(
        f, status == FileReadStatus::Ok ? std::optional<std::string>(std::move(bytes)) : std::nullopt);
  }
  return start;
}

namespace {

std::string Joined(const std::vector<std::string>& words) {
  if (words.empty()) return "none";
  std::string text;
  for (const std::string& w : words) {
    if (!text.empty()) text += ' ';
    // Empty words and words with blanks are quoted, so that one argument "a b" does not read like
    // the two arguments a and b.
    text += w.empty() || w.find_first_of(" \t\n") != std::string::npos ? QuotedWord(w) : w;
  }
  return text;
}

// Null means the name is not listed; a pointer to an empty optional means it is listed as absent.
// The pointer leads into settings and lasts only as long as that does.
const std::optional<std::string>* Find(const std::vector<ScriptStart::Setting>& settings, const std::string& name) {
  for (const auto& [n, value] : settings)
    if (n == name) return &value;
  return nullptr;
}

}  // namespace

std::string StartDifferences(const ScriptStart& recorded, const ScriptStart& own) {
  std::vector<std::string> parts;
  if (recorded.arguments != own.arguments)
    parts.push_back("arguments " + Printable(Joined(recorded.arguments)) +
                    " (given: " + Printable(Joined(own.arguments)) + ")");
  for (const auto& [name, value] : recorded.environment) {
    const std::optional<std::string>* here = Find(own.environment, name);
    // A name this run did not capture is treated like a variable that is not set.
    const std::optional<std::string> mine = here ? *here : std::nullopt;
    if (mine == value) continue;
    std::string part = value ? Printable(name) + "=" + Printable(*value) : Printable(name) + " unset";
    part += mine ? " (here: " + Printable(*mine) + ")" : " (not set here)";
    parts.push_back(part);
  }
  for (const auto& [name, bytes] : recorded.files) {
    const std::optional<std::string>* here = Find(own.files, name);
    const bool mineThere = here && here->has_value();
    if (here && *here == bytes) continue;
    const std::string file = Printable(name);
    if (bytes && mineThere)
      parts.push_back(file + " (differs)");
    else if (bytes)
      parts.push_back(file + " (none here)");
    else
      parts.push_back(file + " absent (there is one here)");
  }
  if (parts.empty()) return {};
  std::string line = "replay: flying with the recording's start:";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i == 0 ? " " : ", ") + parts[i];
  return line;  // each outside word escaped and cut on its own, the line whole
}

bool ReplayStart::begin(const ScriptStart& recorded, std::string* error) {
  namespace fs = std::filesystem;
  // A second begin first drops the folder and overlay of the one before.
  end();
  arguments_ = recorded.arguments;
  std::vector<std::string> names;
  // Absent files are named too, so the overlay is told of them although the folder gets no file
  // for them.
  for (const auto& [name, bytes] : recorded.files) names.push_back(name);
  if (!names.empty()) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "skyrig-replay-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in the string's own buffer and makes the folder
    // for this user alone.
    if (ec || !::mkdtemp(pattern.data())) {
      if (error) *error = "replay: cannot make a folder for the recording's files in " + Printable(pattern);
      return false;
    }
    // Set only once the folder exists, because end takes a name here as something to remove.
    folder_ = pattern;
    for (const auto& [name, bytes] : recorded.files) {
      if (!bytes) continue;
      std::ofstream out(fs::path(folder_) / name, std::ios::binary);
      out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
      // Closed before the test, since buffered bytes may fail to reach the disk only at this
      // point.
      out.close();
      if (!out) {
        if (error) *error = "replay: cannot write the recording's " + Printable(name) + " in " + Printable(folder_);
        end();
        return false;
      }
    }
    SetFileOverlay(folder_, names);
  }
  // The variables come last, after every return of false, so a failed begin leaves the environment
  // untouched.
  for (const auto& [name, value] : recorded.environment) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  return true;
}

char** ReplayStart::argv(const std::string& program) {
  line_.clear();
  line_.push_back(program);
  line_.insert(line_.end(), arguments_.begin(), arguments_.end());
  argv_.clear();
  // Pointers are taken only when line_ is complete: growing it could move the strings. Each call
  // rebuilds both vectors, so pointers from an earlier call are void.
  for (std::string& s : line_) argv_.push_back(s.data());
  argv_.push_back(nullptr);
  return argv_.data();
}

void ReplayStart::end() {
  // An empty name means there is nothing to undo, so a repeated call, or the destructor after one,
  // does nothing.
  if (folder_.empty()) return;
  // The overlay goes first, so that no name is still served from a folder being deleted.
  SetFileOverlay({}, {});
  std::error_code ec;
  // Errors go to ec and are dropped rather than thrown, which matters because the destructor comes
  // through here.
  std::filesystem::remove_all(folder_, ec);
  folder_.clear();
}

}  // namespace pc
