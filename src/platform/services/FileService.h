#pragma once
// The host side of the file services: the DOS current folder is the
// process's current folder, with, beneath it and read-only, the data
// folder (the installed game data). A name found in neither is looked for
// in both, case-blind; every file written goes to the current folder.
#include <string>
#include <vector>

namespace pc {

// A replay's start: the files of these names (plain names of the DOS
// folder, case-blind) are the ones in `folder` instead, read and written
// there; a name whose file `folder` lacks reads as absent. Nothing of the
// user's own folder is read or written under those names. An empty folder
// ends the overlay.
void SetFileOverlay(std::string folder, std::vector<std::string> names);

// The read-only layer; empty for none (the current folder alone).
void SetDataFolder(std::string folder);
const std::string& DataFolder();

}  // namespace pc
