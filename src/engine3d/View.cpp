/*
 * Defines the one shared view state and restores its defaults.
 */
#include "engine3d/View.h"

ViewState viewState;

void ResetViewState() { viewState = ViewState{}; }
