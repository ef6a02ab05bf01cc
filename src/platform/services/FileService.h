#pragma once
// The host side of the file services: the DOS current folder is the
// process's current folder, with, beneath it and read-only, the data
// folder (the installed game data). A name found in neither is looked for
// in both, case-blind; every file written goes to the current folder.
#include <string>

namespace pc {

// The read-only layer; empty for none (the current folder alone).
void SetDataFolder(std::string folder);
const std::string& DataFolder();

}  // namespace pc
