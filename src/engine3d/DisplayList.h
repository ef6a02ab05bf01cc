// The one depth-ordered list of every object of the scene. Objects are kept
// in ascending order of their key (view-space z, negative in front of the
// camera), so walking from the head draws the farthest first.
#pragma once

#include <cstdint>

#include "engine3d/Object.h"

// The list is made before the program starts where the C++ library makes
// vectors (the objects' members) at compile time; elsewhere (WebAssembly's
// libc++) at start-up, before any code that uses it.
#if defined(__cpp_lib_constexpr_vector)
#define SKYRIG_LIST_CONSTEXPR constexpr
#define SKYRIG_LIST_CONSTINIT constinit
#else
#define SKYRIG_LIST_CONSTEXPR
#define SKYRIG_LIST_CONSTINIT
#endif

struct DisplayList {
  // Sentinels: only their links and their key are used. The head's key is
  // the smallest 64-bit value, the tail's the largest, so every walk stops
  // at a sentinel without an end check.
  Object head;
  Object tail;
  std::int16_t objectCount = 0;

  // Starts out empty, as after InitList.
  SKYRIG_LIST_CONSTEXPR DisplayList() {
    head.next = &tail;
    head.viewPoint.z = INT64_MIN;
    tail.prev = &head;
    tail.viewPoint.z = INT64_MAX;
  }
  DisplayList(const DisplayList&) = delete;
  DisplayList& operator=(const DisplayList&) = delete;

  // Empties the list (the objects themselves are left alone).
  void InitList();
  // Links obj in front of the first object whose key is equal or greater.
  void InsertSorted(Object& obj);
  // Restores ascending order after the keys changed: one insertion-sort pass
  // over the links; objects with equal keys keep their order.
  void Resort();

  // The first object; follow next objectCount times.
  Object* first() { return head.next; }
};

// The scene's display list.
extern SKYRIG_LIST_CONSTINIT DisplayList displayList;
