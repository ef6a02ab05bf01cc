// One reset for the whole program's state, as tests and the start of a run
// need it: each room resets its own records, and this calls them all.
#pragma once

// The program's state back to its values at program start: the screen and
// the palette, the sound module, the flight state and parameters, the
// scene, the setup of the run, the control devices, and the shell's own
// records (sim, the frame loop, the airplane update, the windsock). Touches
// no machine.
void ResetProgramState();
