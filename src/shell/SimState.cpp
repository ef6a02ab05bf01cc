/*
 * Provides storage for the simulator's shared state.
 */
#include "shell/SimState.h"

// ResetProgramState overwrites it with a default-constructed SimState.
SimState sim;
