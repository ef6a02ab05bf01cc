// The pilot-input step of every pass: the control devices and the keyboard
// become the four control values, and the key commands set the requests,
// the view settings and the messages. And the stick display.
#pragma once

#include "setup/Keys.h"  // the key codes the commands are read by

// Reads the devices and at most one waiting key, applies the key's command
// and limits the throttle to 0 .. 100.
void ReadControls();

// Carries out the command of one key: character is the key's character, or
// 0 for an extended key whose scan code is then in scan.
void ApplyKey(int character, int scan);

// The two stick gauges in the top-left corner of the graph buffer.
void DrawSticks();
// With the wind set, its speed and the compass point it blows from (and
// the gust level) in three lines of text beside the stick display, on the
// display itself as the message line is: "6 m/s", "from W", "gusts 2".
void PrintWindBesideSticks();
