// The body of the simulator's entry routine: the start-up that prepares the
// setup choices, the display, the backdrop, the sound, the airplane and its
// shadow, the camera and the timer; the frame loop; and the shutdown that
// gives the hooks back, closes the picture, returns to text mode and prints
// the exit report.
#pragma once

#include "shell/CommandLine.h"
#include "shell/FrameLoop.h"

// The title line shown over the picture.
inline constexpr const char* kTitleFormat = "Vantor's RC Simulator Version %s";
inline constexpr const char* kVersionText = "1.3";
inline constexpr const char* kResourceArchive = "skyrig.res";

// The title line over the picture, written to the display.
void PrintTitle();
// The start values of the flight and of the frame loop.
void SetStartState(FrameLoopState& loop);
// The wind of the run from the environment variable SKYRIG_WIND,
// "speed[,direction[,gusts[,thermals]]]"; a value not of that form is said in one line
// on standard error and the run flies without wind.
void ReadWindSetting();
// The receiver's offset from SKYRIG_RX_OFFSET (ParseRadioOffset): one line
// on standard error when it is not the default, or when it is not a
// number of that form (the default is flown).
void ReadRadioOffsetSetting();
// Everything from the setup choices to the timer hook. A
// failure ends the program through FatalError before any hook is installed.
void StartUp(StartupOptions& options, FrameLoopState& loop);
// Everything after the frame loop, down to the exit report.
void ShutDown(const StartupOptions& options, FrameLoopState& loop);

// The entry routine: command line, start-up, flight, shutdown. Returns the
// program's exit status.
int SimulatorMain(int argc, char** argv);
