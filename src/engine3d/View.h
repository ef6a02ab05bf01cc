// The view the drawing looks through: the world-to-view matrix of the frame
// and the zoom the projection scales by. The frame loop and the key
// commands set them; the prepare routines read them.
#pragma once

#include "engine3d/Matrix.h"

// As at the start of a run: the identity matrix and a zoom of -2.0.
struct ViewState {
  Matrix matrix;       // world to view, rebuilt each frame
  double zoom = -2.0;  // -5.0 .. -1.0 in steps of 0.5
};
extern ViewState viewState;

// The view of a new run: a new ViewState.
void ResetViewState();
