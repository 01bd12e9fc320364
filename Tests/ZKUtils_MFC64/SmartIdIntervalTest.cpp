// Smart-id intervals: bounds named by reference ids, iteration over internal ids that
// follows the objects when cells are inserted, freezing into plain intervals, copies,
// archive, and products over smart-id intervals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "SmartIdTestFixture.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKObject.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef std::vector<int> Ints;
typedef ZKSmartIdBase<int, int> Bound;

// The current internal id of a bound.
int id_of(const Op_UM<Bound*>& bound) {
  const Bound* p = bound;
  return static_cast<int>(*p);
}

// The objects of a model: each holds its own smart id, attached to its reference id.
class SmartIdIntervalFixture : public TestSmartIdFixture {
 protected:
  void define(std::initializer_list<int> refs) {
    for (int ref : refs) {
      own.push_back(std::make_unique<TestSmartId>());
      own.back()->set_ref_id(ref, -1);
    }
  }
  // An interval with empty smart ids of the test class in both bounds, read from text.
  ZKSmartIdInterval<int> read(const std::string& text) {
    ZKSmartIdInterval<int> iv;
    iv.from = new TestSmartId;
    iv.to = new TestSmartId;
    std::stringbuf buffer(text);
    ZKIStream stream(&buffer, "TEST");
    stream.set_word_length(256);
    ZKIStreamIntervalInput in(stream);
    iv.read(in);
    return iv;
  }
  static Ints members(ZKSmartIdInterval<int>& iv) {
    Ints out;
    iv.reset();
    int v = 0;
    while (iv.get_next(v)) out.push_back(v);
    return out;
  }
  std::vector<int> ref_ids() {
    std::vector<int> r;
    for (int i = 1; i <= map.GetSize(); ++i) r.push_back(map.get_ref_id(i));
    return r;
  }

  std::vector<std::unique_ptr<TestSmartId>> own;  // destroyed before the map
  void TearDown() override {
    own.clear();
    TestSmartIdFixture::TearDown();
  }
};

template <class E, class F>
void expect_raise(F f, int number, const char* text) {
  try {
    f();
    ADD_FAILURE() << "no exception";
  } catch (E* e) {
    EXPECT_EQ(e->get_exception_id(), number);
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find(text), std::string::npos)
        << e->get_full_exception_msg().GetString();
    e->Delete();
  }
}

}  // namespace

TEST_F(SmartIdIntervalFixture, IteratesInternalIdsThatFollowInsertedCells) {
  define({1, 5, 7, 9, 20});
  ZKSmartIdInterval<int> up = read("5 TO 9");
  ZKSmartIdInterval<int> down = read("9 TO 5 BY -1");
  EXPECT_EQ(members(up), (Ints{2, 3, 4}));
  EXPECT_EQ(members(down), (Ints{4, 3, 2}));

  define({6});  // a cell inserted inside the range before the iteration
  EXPECT_EQ(members(up), (Ints{2, 3, 4, 5}));
  EXPECT_EQ(members(down), (Ints{5, 4, 3, 2}));
  define({3});  // and one before it: the whole range moves on
  EXPECT_EQ(members(up), (Ints{3, 4, 5, 6}));
  EXPECT_EQ(heap.at(3 - 1), "object 5");
  EXPECT_EQ(heap.at(6 - 1), "object 9");
}

TEST_F(SmartIdIntervalFixture, ReadingAttachesBothBoundsAndRefusesAZeroStep) {
  define({1, 2});
  ZKSmartIdInterval<int> iv = read("4 BY 2 TO 8");  // reference ids not yet defined: placeholders
  EXPECT_EQ(ref_ids(), (Ints{1, 2, 4, 8}));
  EXPECT_EQ(iv.by, 2);
  EXPECT_EQ(iv.from->get_ref_id(), 4);
  EXPECT_EQ(iv.to->get_ref_id(), 8);
  ZKSmartIdInterval<int> single = read("2");
  EXPECT_EQ(members(single), (Ints{2}));

  expect_raise<ZKInpFExc>([&] { read("1 TO 9 BY 0"); }, 503, "Illegal real number: BY 0");
  expect_raise<ZKInpFExc>([&] { read("1 TO"); }, 503, "Illegal real number: 0.");
  EXPECT_EQ(ref_ids(), (Ints{1, 2, 4, 8}));  // nothing was attached

  ZKSmartIdInterval<int> empty;  // the owner has not placed smart ids
  expect_raise<ZKException>([&] { empty.reset(); }, 303, "bound smart id set");
}

TEST_F(SmartIdIntervalFixture, AssignmentToAPlainIntervalFreezesTheBounds) {
  define({10, 20, 30});
  ZKSmartIdInterval<int> iv = read("20 TO 30");
  iv.reset();
  int v = 0;
  iv.get_next(v);
  ZKInterval<int> plain;
  plain = iv;
  EXPECT_EQ(plain.from, 2);
  EXPECT_EQ(plain.to, 3);
  EXPECT_EQ(plain.by, 1);
  EXPECT_EQ(plain.last, 2);
  define({5});  // the plain interval does not follow
  EXPECT_EQ(plain.from, 2);
  EXPECT_EQ(id_of(iv.from), 3);

  std::ostringstream out;
  out << iv;
  EXPECT_EQ(out.str(), "\nZKSmartIdInterval class:  \n from: 3\n to: 4\n by: 1\n last returned value: 2\n");

  // Real smart ids have only default bodies.
  ZKSmartIdInterval<double> real_bounds;
  ZKInterval<double> real;
  expect_raise<ZKException>([&] { real = real_bounds; }, 303, ": 0");
}

TEST_F(SmartIdIntervalFixture, CopiesHoldSmartIdsOfTheirOwn) {
  define({3, 4});
  ZKSmartIdInterval<int> iv = read("3 TO 4");
  {
    const ZKSmartIdInterval<int> copy(iv);
    EXPECT_NE(static_cast<const Bound*>(copy.from), static_cast<Bound*>(iv.from));
    EXPECT_EQ(id_of(copy.from), 1);
    EXPECT_EQ(iv.from->is_referenced(), 1);  // the own id, this bound and the copy's
    EXPECT_EQ(map(1).number_of_id_ptrs(), 3);
  }
  EXPECT_EQ(map(1).number_of_id_ptrs(), 2);
}

// The bounds are stored with their classes (here the library's smart-id base, which a
// loading archive can create by name); step and cursor follow.
TEST(SmartIdIntervalArchive, StoresBothBoundsStepAndCursor) {
  ZKSmartIdInterval<int> iv;
  iv.from = new Bound;
  iv.to = new Bound;
  iv.by = -2;
  iv.last = 7;
  const Bytes bytes = store(iv);
  ZKSmartIdInterval<int> back;
  load(bytes, back);
  ASSERT_NE(static_cast<Bound*>(back.from), nullptr);
  ASSERT_NE(static_cast<Bound*>(back.to), nullptr);
  EXPECT_EQ(back.from->GetRuntimeClass(), RUNTIME_CLASS_T(Bound));
  EXPECT_EQ(back.by, -2);
  EXPECT_EQ(back.last, 7);
  // by and last close the record as 32-bit integers.
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(Bytes(bytes.end() - 8, bytes.end()), (Bytes{0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0}));

  Bytes zero_step = bytes;
  std::fill(zero_step.end() - 8, zero_step.end() - 4, 0);
  ZKSmartIdInterval<int> refused;
  expect_raise<ZKException>([&] { load(zero_step, refused); }, 303, "by != 0");
  EXPECT_STREQ(RUNTIME_CLASS_T(ZKSmartIdInterval<int>)->m_lpszClassName,
               "ZKSmartIdInterval<TYPE>::classZKSmartIdInterval");
}

TEST_F(SmartIdIntervalFixture, ProductsOverSmartIdIntervals) {
  define({11, 12, 21, 22, 23});
  ZKSmartIdIntervalHeap<int> p;
  ZKSmartIdInterval<int> first = read("11 TO 12");
  ZKSmartIdInterval<int> second = read("21 TO 23 BY 2");
  p.AddC(first);
  p.AddC(second);
  p.reset();
  std::vector<Ints> seen;
  AB_UM<int, int> t;
  while (p.get_next(t)) seen.push_back(Ints(t.begin(), t.end()));
  EXPECT_EQ(seen, (std::vector<Ints>{{1, 3}, {1, 5}, {2, 3}, {2, 5}}));

  // The plain product takes the levels' current internal ids.
  ZKIntervalHeap<int> plain;
  plain = p;
  ASSERT_EQ(plain.GetSize(), 2);
  EXPECT_EQ(plain(2).from, 3);
  EXPECT_EQ(plain(2).to, 5);
  EXPECT_EQ(plain(2).by, 2);

  ZKArraySmartIdIntervalHeap<int> smart_array;
  smart_array.AddC(p);
  smart_array.reset();
  seen.clear();
  while (smart_array.get_next(t)) seen.push_back(Ints(t.begin(), t.end()));
  EXPECT_EQ(seen.size(), 4u);
  ZKArrayIntervalHeap<int> plain_array;
  plain_array = smart_array;
  ASSERT_EQ(plain_array.GetSize(), 1);
  EXPECT_EQ(plain_array(1)(1).to, 2);
  EXPECT_EQ(plain_array.get_current_interval_id(), 0);  // the number stays
}
