/*
 * Owns the loaded objects and the default update routines of a run.
 */
#include "engine3d/Scene.h"

#include <utility>
#include <vector>

#include "engine3d/DisplayList.h"
#include "engine3d/View.h"

namespace {

void NoUpdate(Object&) {}

std::vector<std::unique_ptr<Object>>& LoadedObjects() {
  static std::vector<std::unique_ptr<Object>> objects;
  return objects;
}

}  // namespace

ObjectProc airplaneUpdateProc = NoUpdate;
ObjectProc shadowUpdateProc = NoUpdate;

// The list gets a reference to the heap object, which stays valid when the vector grows or the
// pointer is moved.
void AddLoadedObject(std::unique_ptr<Object> obj) {
  displayList.InsertSorted(*obj);
  LoadedObjects().push_back(std::move(obj));
}

void ResetScene() {
  // Emptied before the objects it links are freed.
  displayList.InitList();
  LoadedObjects().clear();
  ModelLowestY = kNoModelLowestY;
  ResetViewState();
  airplaneUpdateProc = NoUpdate;
  shadowUpdateProc = NoUpdate;
}
