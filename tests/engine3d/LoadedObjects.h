#pragma once
// The loaders' objects live for the whole run of the program; a test gives
// them back and leaves the display list empty for the next one.
#include "engine3d/DisplayList.h"
#include "engine3d/Object.h"

inline void FreeLoadedObjects() {
  Object* obj = displayList.first();
  for (int i = 0; i < displayList.objectCount; ++i) {
    Object* next = obj->next;
    delete obj;
    obj = next;
  }
  displayList.InitList();
}
