#include "engine3d/DisplayList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A few named objects in a list of their own.
class DisplayListTest : public ::testing::Test {
 protected:
  Object& Make(char name, Fixed key) {
    objects_.push_back(std::make_unique<Object>());
    Object& o = *objects_.back();
    o.viewPoint.z = key;
    names_.push_back({&o, name});
    return o;
  }

  char NameOf(const Object* o) const {
    for (const auto& [obj, name] : names_)
      if (obj == o) return name;
    return '?';
  }

  // The names from head to tail, following next objectCount times; also
  // checks every back link and that the walk ends on the tail.
  std::string Order() {
    std::string s;
    const Object* prev = &list.head;
    Object* o = list.head.next;
    for (int i = 0; i < list.objectCount; ++i) {
      EXPECT_EQ(o->prev, prev) << "back link of " << NameOf(o);
      s += NameOf(o);
      prev = o;
      o = o->next;
    }
    EXPECT_EQ(o, &list.tail);
    EXPECT_EQ(list.tail.prev, prev);
    return s;
  }

  DisplayList list;

 private:
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::pair<const Object*, char>> names_;
};

TEST_F(DisplayListTest, StartsEmptyWithSentinelKeys) {
  EXPECT_EQ(list.objectCount, 0);
  EXPECT_EQ(list.head.next, &list.tail);
  EXPECT_EQ(list.head.prev, nullptr);
  EXPECT_EQ(list.tail.prev, &list.head);
  EXPECT_EQ(list.tail.next, nullptr);
  EXPECT_EQ(list.head.viewPoint.z, INT64_MIN);
  EXPECT_EQ(list.tail.viewPoint.z, INT64_MAX);
  // The global list starts out the same way.
  EXPECT_EQ(displayList.head.next, &displayList.tail);
  EXPECT_EQ(displayList.tail.prev, &displayList.head);
  EXPECT_EQ(ModelLowestY, 5000);
}

TEST_F(DisplayListTest, InitListEmptiesAgain) {
  list.InsertSorted(Make('P', 1));
  list.InitList();
  EXPECT_EQ(Order(), "");
}

TEST_F(DisplayListTest, InsertPutsTheNewestFirstAmongEqualKeys) {
  Object& p = Make('P', 5);
  Object& q = Make('Q', 5);
  Object& r = Make('R', -3);
  list.InsertSorted(p);
  list.InsertSorted(q);
  list.InsertSorted(r);
  EXPECT_EQ(Order(), "RQP");

  // Then the keys change; one pass sorts them and keeps R before Q.
  p.viewPoint.z = -10;
  q.viewPoint.z = 7;
  r.viewPoint.z = 7;
  list.Resort();
  EXPECT_EQ(Order(), "PRQ");
}

TEST_F(DisplayListTest, ResortLeavesShortListsAlone) {
  list.Resort();
  EXPECT_EQ(Order(), "");
  list.InsertSorted(Make('A', 3));
  list.head.next->viewPoint.z = 1000;
  list.Resort();
  EXPECT_EQ(Order(), "A");
}

TEST_F(DisplayListTest, ExtremeKeysStayBetweenTheSentinels) {
  list.InsertSorted(Make('M', 0));
  list.InsertSorted(Make('X', INT32_MAX));
  list.InsertSorted(Make('N', INT32_MIN));
  EXPECT_EQ(Order(), "NMX");

  // Swap the extremes and let the pass move them across the whole list.
  Object* n = list.head.next;
  Object* x = n->next->next;
  n->viewPoint.z = INT32_MAX;
  x->viewPoint.z = INT32_MIN;
  list.Resort();
  EXPECT_EQ(Order(), "XMN");
}

struct ResortCase {
  const char* before;  // names in list order, keys given below
  std::vector<Fixed> keys;
  const char* after;
};

TEST_F(DisplayListTest, ResortIsAStableSort) {
  const ResortCase cases[] = {
      {"ABCDE", {1, 2, 3, 4, 5}, "ABCDE"}, {"ABCDE", {5, 4, 3, 2, 1}, "EDCBA"},
      {"ABCDE", {2, 2, 1, 1, 2}, "CDABE"}, {"ABCD", {0, -1, 0, -1}, "BDAC"},
      {"ABC", {3, 1, 2}, "BCA"},           {"ABC", {INT32_MIN, INT32_MAX, INT32_MIN}, "ACB"},
  };
  for (const auto& c : cases) {
    list.InitList();
    std::vector<Object*> objs;
    // Insert with rising keys so the list starts in the named order.
    for (int i = 0; c.before[i]; ++i) {
      objs.push_back(&Make(c.before[i], i));
      list.InsertSorted(*objs.back());
    }
    ASSERT_EQ(Order(), c.before);
    for (std::size_t i = 0; i < objs.size(); ++i) objs[i]->viewPoint.z = c.keys[i];
    list.Resort();
    EXPECT_EQ(Order(), c.after) << "from " << c.before;
  }
}

}  // namespace
