// The one depth-ordered list of every object of the scene. Objects are kept
// in ascending order of their key (view-space z, negative in front of the
// camera), so walking from the head draws the farthest first.
#pragma once

#include <cstdint>

#include "engine3d/Object.h"

struct DisplayList {
  // Sentinels: only their links and their key are used. The head's key is
  // the smallest 64-bit value, the tail's the largest, so every walk stops
  // at a sentinel without an end check.
  Object head;
  Object tail;
  std::int16_t objectCount = 0;

  // Starts out empty, as after InitList.
  constexpr DisplayList() {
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
extern constinit DisplayList displayList;
