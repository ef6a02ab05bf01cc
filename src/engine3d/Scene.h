// The scene of a run: the display list, the objects the model reader made
// for it, the lowest point of the airplane model and the view the drawing
// looks through.
#pragma once

#include <memory>

#include "engine3d/Object.h"

// The update routines a model read as the airplane and as the shadow gets.
// They do nothing until the flight code installs its own; ResetScene puts
// the one that does nothing back.
extern ObjectProc airplaneUpdateProc;
extern ObjectProc shadowUpdateProc;

// Links a new object into the display list; the scene keeps it until the
// next ResetScene.
void AddLoadedObject(std::unique_ptr<Object> obj);

// The scene of a new run: the loaded objects freed, the display list
// empty, ModelLowestY back to 5000, the view reset and the objects' update
// routines doing nothing.
void ResetScene();
