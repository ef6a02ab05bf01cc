/*
 * Picks a writable user folder and a data folder, then moves the process into the first and
 * registers the second with the file services. ChooseFolders decides without changing anything on
 * disk; EnterFolders acts on its result and changes the current folder, against which relative
 * paths are resolved.
 */
#include "platform/host/options/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/services/FileService.h"

namespace pc {

namespace fs = std::filesystem;

bool ChooseFolders(const FolderInputs& in, Folders& out, std::string* error) {
  out = {};
  std::error_code ec;
  const fs::path program(in.programFolder);
  // With an empty program folder the joined path would be just the mark's name, looked up in the
  // current folder, hence the first test.
  const bool buildTree = !in.programFolder.empty() && fs::exists(program / kBuildTreeMark, ec);
  if (buildTree) {
    if (in.dirOption.empty()) return true;
    out.user = in.dirOption;
    out.data = program.string();
    return true;
  }
  // Normalising works on the text alone: /usr/bin with ../share/games/skyrig gives
  // /usr/share/games/skyrig.
  const fs::path data = (program / in.dataFromProgram).lexically_normal();
  if (in.programFolder.empty() || !fs::is_directory(data, ec)) {
    if (error)
      *error = "the game data are missing: no folder " + data.string() +
               " (reinstall the package, or run the program from the build tree's fly folder)";
    return false;
  }
  out.data = data.string();
  // The option wins, then XDG_DATA_HOME if absolute, then HOME; a relative XDG_DATA_HOME is passed
  // over, not refused.
  if (!in.dirOption.empty()) {
    out.user = in.dirOption;
  } else if (!in.xdgDataHome.empty() && fs::path(in.xdgDataHome).is_absolute()) {
    out.user = (fs::path(in.xdgDataHome) / "skyrig").string();
  } else if (!in.home.empty()) {
    out.user = (fs::path(in.home) / ".local/share/skyrig").string();
  } else {
    if (error) *error = "no folder for your files: set HOME or XDG_DATA_HOME, or name one with --dir=PATH";
    return false;
  }
  return true;
}

bool EnterFolders(const Folders& folders, std::string* error) {
  std::error_code ec;
  if (!folders.user.empty()) {
    fs::create_directories(folders.user, ec);
    // The comma makes ec, just set by current_path, the second condition. A failed creation shows
    // up here as a folder that is not there.
    if (!fs::is_directory(folders.user, ec) || (fs::current_path(folders.user, ec), ec)) {
      if (error) *error = "cannot make or enter the folder " + folders.user;
      return false;
    }
  }
  SetDataFolder(folders.data.empty() ? std::string() : fs::absolute(folders.data, ec).string());
  return true;
}

std::vector<std::string> KeptFolders(const Folders& folders) {
  std::error_code ec;
  std::vector<std::string> kept{fs::absolute(folders.user.empty() ? fs::path(".") : fs::path(folders.user), ec)};
  if (!folders.data.empty()) kept.push_back(fs::absolute(folders.data, ec));
  return kept;
}

std::string ProgramFolder() {
#ifdef __EMSCRIPTEN__
  // WebAssembly has no /proc: the loader that starts the program names its
  // folder.
  const char* folder = std::getenv("SKYRIG_PROGRAM_FOLDER");
  return folder ? std::string(folder) : std::string();
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // An empty result makes ChooseFolders report the data as missing.
  return ec ? std::string() : self.parent_path().string();
#endif
}

}  // namespace pc
