#pragma once
// The process's plumbing around the file services, for the process entry,
// the frontends and the tools; programs on the virtual PC never see it. The
// temporary files an OutputFile writes are listed where a signal handler
// can remove them, so an interrupted run leaves none behind.
#include <string>

namespace pc {

// What SIGINT and SIGTERM do. By default (and in tools) they end the
// process as they always do, once the temporary files are removed. With
// StopSignals::CloseRequest (the programs on the virtual PC) the first one
// only asks the run to end (StopSignalReceived() says so, and the frontend
// makes it a close request, as closing the window is); a second one ends
// the process at once, its temporary files removed.
enum class StopSignals { End, CloseRequest };
void HandleStopSignals(StopSignals how);
bool StopSignalReceived();

// Removes from `folder` the temporary files of runs that ended without
// removing them (killed, or the machine went down); the files of a run still
// writing them stay.
void RemoveLeftoverFiles(const std::string& folder);
// The same for the folders an OutputFile of `path` (Mode::Replace) writes
// its temporary file in: the folder of the name and, where the name is a
// symlink, the folder of the file it leads to.
void RemoveLeftoverFilesBeside(const std::string& path);

}  // namespace pc
