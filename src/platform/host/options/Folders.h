#pragma once
// Where a program's DOS current folder lives on the host.
//
// From the build tree (the program's own folder holds skyrig.res) it is the
// process's current folder, as it always was. An installed program (no
// skyrig.res beside it) sees a union: the user's own folder, where every
// file it writes goes, over the installed data, read-only. The user's
// folder is $XDG_DATA_HOME/skyrig (~/.local/share/skyrig without it), or
// the folder named by --dir=PATH; with --dir a program of the build tree
// sees that folder over its own.
#include <string>
#include <vector>

namespace pc {

// The file whose presence beside the program marks the build tree.
inline constexpr const char* kBuildTreeMark = "skyrig.res";

struct Folders {
  std::string user;  // the writable top layer; empty: the current folder as it is
  std::string data;  // the read-only layer beneath it; empty: none
};

struct FolderInputs {
  std::string programFolder;    // the folder of the running executable
  std::string dataFromProgram;  // the installed data's path from there ("../share/games/skyrig")
  std::string dirOption;        // --dir=PATH, or empty
  std::string home;             // $HOME
  std::string xdgDataHome;      // $XDG_DATA_HOME
};

// Works out the two layers; false, with the reason, when an installed
// program has no data or no user folder can be named.
bool ChooseFolders(const FolderInputs& in, Folders& out, std::string* error);

// Makes the user's folder (on first use) and moves the process into it,
// with the data folder beneath it for the file services.
bool EnterFolders(const Folders& folders, std::string* error);

// The folders the program keeps its files in, absolute: the user's (the
// current one when there is none) and the data beneath it. Called before
// EnterFolders, from the folder the program was started in.
std::vector<std::string> KeptFolders(const Folders& folders);

// The folder of the running executable.
std::string ProgramFolder();

}  // namespace pc
