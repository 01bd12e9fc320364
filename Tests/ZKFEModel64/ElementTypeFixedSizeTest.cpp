// The fixed-length real vector of the boundary-load projection: in-object storage for
// three values, copies from any real array, size 0 drops the data.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ZKFEModel/ZKElementType.h"
#include "ZKUtils/ZKException.h"

namespace {

// Checks where the vector keeps its values by testing whether the data pointer falls inside the
// object's own bytes. The tests apply this after construction, resizing, copying and moving, and
// then check that a size above three is refused.
bool in_object(const ZKFixedSizeRealVector3& v) {
  const char* p = reinterpret_cast<const char*>(v.GetData());
  const char* o = reinterpret_cast<const char*>(&v);
  return p >= o && p < o + sizeof(v);
}

TEST(ElementTypeFixedSize, ValuesLiveInTheObject) {
  const double xyz[] = {1.0, 2.0, 3.0};
  ZKFixedSizeRealVector3 v(3, xyz);
  ASSERT_EQ(v.GetSize(), 3);
  EXPECT_TRUE(in_object(v));
  EXPECT_EQ(v(1), 1.0);
  EXPECT_EQ(v(3), 3.0);
  v.FreeExtra();  // does nothing
  EXPECT_TRUE(in_object(v));
  EXPECT_EQ(v(2), 2.0);
  v.SetSize(2, -1);
  EXPECT_EQ(v.GetSize(), 2);
  EXPECT_EQ(v(2), 2.0);
  // Size 0 gives a null data pointer, yet growing again returns to the storage in the object.
  v.SetSize(0, -1);
  EXPECT_EQ(v.GetSize(), 0);
  EXPECT_EQ(v.GetData(), nullptr);
  v.SetSize(1, -1);
  EXPECT_TRUE(in_object(v));
}

TEST(ElementTypeFixedSize, CopiesOfRealArraysAndObjects) {
  AB_UM<double, double> heap;
  heap.SetSize(2, -1);
  heap(1) = 4.0;
  heap(2) = -5.0;
  const ZKFixedSizeRealVector3 a(heap);
  // The cast selects the constructor that takes a general ZKObject.
  const ZKFixedSizeRealVector3 b(static_cast<const ZKObject&>(heap));
  for (const ZKFixedSizeRealVector3* v : {&a, &b}) {
    ASSERT_EQ(v->GetSize(), 2);
    EXPECT_TRUE(in_object(*v));
    EXPECT_EQ((*v)(1), 4.0);
    EXPECT_EQ((*v)(2), -5.0);
  }
  ZKFixedSizeRealVector3 c;
  EXPECT_EQ(c.GetSize(), 0);
  c = std::move(heap);  // copies: the heap block stays with its owner
  EXPECT_TRUE(in_object(c));
  EXPECT_EQ(c(2), -5.0);
  ZKFixedSizeRealVector3 d(c);
  // Writing to d must leave c at 4.0, as each has its own storage.
  d(1) = 9.0;
  EXPECT_EQ(c(1), 4.0);
  EXPECT_TRUE(in_object(d));
}

TEST(ElementTypeFixedSize, MoreThanThreeValuesRaise303) {
  ZKFixedSizeRealVector3 v;
  int number = -1;
  try {
    v.SetSize(4, -1);
  } catch (ZKException* e) {
    number = e->get_exception_id();
    // The exception is thrown as a pointer, so the handler has to release it.
    e->Delete();
  }
  EXPECT_EQ(number, 303);
  // The refused call leaves the size as it was.
  EXPECT_EQ(v.GetSize(), 0);
}

}  // namespace
