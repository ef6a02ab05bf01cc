/*
 * Keeps objects linked in ascending key order between two sentinels, placing a new one by a linear
 * walk and repairing the order in place once keys change.
 */
#include "engine3d/DisplayList.h"

#include <cstdint>

SKYRIG_LIST_CONSTINIT DisplayList displayList;

void DisplayList::InitList() {
  head.next = &tail;
  head.prev = nullptr;
  head.viewPoint.z = INT64_MIN;
  tail.next = nullptr;
  tail.prev = &head;
  tail.viewPoint.z = INT64_MAX;
  objectCount = 0;
}

void DisplayList::InsertSorted(Object& obj) {
  Object* n = head.next;
  while (obj.key() > n->key()) n = n->next;
  // The old predecessor is reached through n->prev, so that link is overwritten last.
  n->prev->next = &obj;
  obj.next = n;
  obj.prev = n->prev;
  n->prev = &obj;
  ++objectCount;
}

void DisplayList::Resort() {
  Object* p = head.next;
  Object* q = p->next;
  for (int i = 1; i < objectCount; ++i) {
    if (q->key() < p->key()) {
      Object* b = q->next;
      do {
        p = p->prev;
      } while (q->key() < p->key());
      // Unlink q ...
      q->prev->next = b;
      b->prev = q->prev;
      // ... and link it in right after p.
      p->next->prev = q;
      q->prev = p;
      q->next = p->next;
      p->next = q;
      // Steps back to the sorted part's largest key: -5, -9, -7 is now -9, -5, -7, and p resumes
      // at -5.
      p = b->prev;
      q = b;
    } else {
      p = q;
      q = q->next;
    }
  }
}
