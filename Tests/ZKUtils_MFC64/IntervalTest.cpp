// Intervals of the input language ("a TO b BY c"): reading, iteration, comparison, text
// output and archive; interval products (odometer, skipping a level) and arrays of them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"
#include "ZKArchiveBytes.h"

namespace {

using namespace zk_test;

typedef std::vector<int> Ints;
typedef std::vector<double> Reals;

// An input stream over a text, set up as the command processor sets up zkinp.
struct Input {
  std::stringbuf buffer;
  ZKIStream stream;
  ZKIStreamIntervalInput in;
  explicit Input(const std::string& text) : buffer(text), stream(&buffer, "TEST"), in(stream) {
    stream.set_word_length(256);
  }
  std::string next_word() {
    CString w;
    stream >> w;
    return w.GetString();
  }
};

template <class T>
std::vector<T> members(ZKInterval<T>& iv) {
  std::vector<T> out;
  iv.reset();
  T v{};
  while (iv.get_next(v)) out.push_back(v);
  return out;
}

template <class T>
ZKInterval<T> read_interval(const std::string& text) {
  Input input(text);
  ZKInterval<T> iv;
  iv.read(input.in);
  return iv;
}

ZKInterval<int> interval(int from, int to, int by) {
  ZKInterval<int> iv;
  iv.from = from;
  iv.to = to;
  iv.by = by;
  return iv;
}

ZKIntervalHeap<int> product(std::initializer_list<ZKInterval<int>> levels) {
  ZKIntervalHeap<int> p;
  for (const ZKInterval<int>& l : levels) {
    ZKInterval<int> copy(l);
    p.AddC(copy);
  }
  return p;
}

// Every tuple of a product or an array of products, from its current state.
template <class HEAP>
std::vector<Ints> tuples(HEAP& h) {
  std::vector<Ints> out;
  AB_UM<int, int> t;
  while (h.get_next(t)) out.push_back(Ints(t.begin(), t.end()));
  return out;
}

// Runs f, which must raise an exception of class E with the number and text given.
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

TEST(IntervalRead, IntegerIntervalsIterateTheirMembers) {
  struct Case {
    const char* input;
    Ints expected;
  } cases[] = {
      {"5", {5}},  // a single member: to = from, step 1
      {"1 TO 9 BY 2", {1, 3, 5, 7, 9}},
      {"1 BY 2 TO 9", {1, 3, 5, 7, 9}},  // keywords in any order
      {"1 to 4", {1, 2, 3, 4}},          // default step, keywords in any case
      {"10 TO 1 BY -3", {10, 7, 4, 1}},  // negative step runs downwards
      {"10 TO 0 BY -4", {10, 6, 2}},     // the bound itself need not be a member
      {"10 TO 1", {}},                   // step 1 never reaches a lower bound
      {"1 TO 3 TO 5", {1, 2, 3, 4, 5}},  // a repeated keyword: its last value counts
      {"-2 TO 2 BY 2 BY 3", {-2, 1}},
  };
  for (const Case& c : cases) {
    ZKInterval<int> iv = read_interval<int>(c.input);
    EXPECT_EQ(members(iv), c.expected) << c.input;
  }
}

TEST(IntervalRead, RealIntervalsStepExactly) {
  struct Case {
    const char* input;
    Reals expected;
  } cases[] = {
      {"0 TO 1 BY 0.25", {0, 0.25, 0.5, 0.75, 1}},  // quarters add up exactly
      {"0.5 TO 2.5", {0.5, 1.5, 2.5}},              // default step 1
      {"1 TO 0 BY -0.5", {1, 0.5, 0}},
      {"2.5", {2.5}},
  };
  for (const Case& c : cases) {
    ZKInterval<double> iv = read_interval<double>(c.input);
    EXPECT_EQ(members(iv), c.expected) << c.input;
  }
}

TEST(IntervalRead, OtherWordsEndTheIntervalAndStayInTheInput) {
  Input input("3 TO 6 NODES 7");
  ZKInterval<int> iv;
  iv.last = 42;
  iv.read(input.in);
  EXPECT_EQ(iv.from, 3);
  EXPECT_EQ(iv.to, 6);
  EXPECT_EQ(iv.by, 1);
  EXPECT_EQ(iv.last, 42);  // reading leaves the cursor alone
  EXPECT_EQ(input.next_word(), "NODES");
}

TEST(IntervalRead, FromTheEngineInputStream) {
  Input input("2 TO 4 BY 2");
  // zkinp is this test's stream while the guard lives.
  struct Swap {
    ZKIStream* saved;
    explicit Swap(ZKIStream* s) : saved(ZKZeltoStreams::zkinp_ptr()) { ZKZeltoStreams::zkinp_ptr() = s; }
    ~Swap() { ZKZeltoStreams::zkinp_ptr() = saved; }
  } swap(&input.stream);
  ZKInterval<int> iv;
  iv.read();
  EXPECT_EQ(members(iv), (Ints{2, 4}));
}

TEST(IntervalRead, IllegalNumbersAndZeroStepsAreInputErrors) {
  struct Case {
    const char* input;
    const char* text;
  } cases[] = {
      {"TO 5", "Illegal real number: 0."},    // no first number
      {"1 TO x", "Illegal real number: 0."},  // no bound after TO
      {"1 TO 5 BY", "Illegal real number: 0."},
      {"1 TO 5 BY 0", "Illegal real number: BY 0"},  // would never reach its bound
      {"1 BY 0 TO 5", "Illegal real number: BY 0"},
  };
  for (const Case& c : cases) {
    Input input(c.input);
    ZKInterval<int> iv;
    expect_raise<ZKInpFExc>([&] { iv.read(input.in); }, 503, c.text);
    Input real_input(c.input);
    ZKInterval<double> rv;
    expect_raise<ZKInpFExc>([&] { rv.read(real_input.in); }, 503, c.text);
  }
  // The text names the input position.
  Input input("\n\n7 BY 0");
  ZKInterval<int> iv;
  expect_raise<ZKInpFExc>([&] { iv.read(input.in); }, 503, "line: 3, file: TEST");
  ZKInterval<int> fine = read_interval<int>("1 BY 0 BY 1");  // the last step counts
  EXPECT_EQ(fine.by, 1);
}

TEST(IntervalCompare, StepCountsDecide) {
  // (10 - 1) / 1 = 9 and (20 - 2) / 2 = 9; (10 - 1) / 2 = 4 (truncated).
  EXPECT_TRUE(interval(1, 10, 1) == interval(2, 20, 2));
  EXPECT_FALSE(interval(1, 10, 1) != interval(2, 20, 2));
  EXPECT_TRUE(interval(1, 10, 2) < interval(1, 10, 1));
  EXPECT_TRUE(interval(1, 10, 1) > interval(1, 10, 2));
  EXPECT_TRUE(interval(10, 1, -3) == interval(0, 3, 1));  // (1 - 10) / -3 = 3

  ZKInterval<double> a, b;
  a.to = 1.0;
  a.by = 0.25;  // 4 steps
  b.to = 3.0;   // 3 steps
  EXPECT_TRUE(b < a);

  // A zero step cannot be counted.
  ZKInterval<int> zero = interval(1, 5, 0);
  expect_raise<ZKException>([&] { (void)(zero == interval(1, 5, 1)); }, 303, "by != 0");
}

TEST(IntervalText, PrintsFieldsAndCursor) {
  ZKInterval<int> iv = interval(1, 9, 2);
  iv.reset();
  int v = 0;
  iv.get_next(v);
  std::ostringstream out;
  out << iv;
  EXPECT_EQ(out.str(), "\nZKInterval class:  \n from: 1\n to: 9\n by: 2\n last returned value: 1\n");
}

TEST(IntervalIterate, ExhaustedIntervalKeepsItsLastMember) {
  ZKInterval<int> iv = interval(1, 3, 1);
  iv.reset();
  EXPECT_EQ(iv.last, 0);  // from - by
  int v = 0;
  while (iv.get_next(v)) {
  }
  EXPECT_EQ(v, 3);
  EXPECT_EQ(iv.get_next(v), 0);  // further calls keep answering 0
  EXPECT_EQ(v, 3);
  ZKInterval<int> none = interval(10, 1, 1);
  none.reset();
  EXPECT_EQ(none.get_next(v), 0);
  EXPECT_EQ(v, 9);  // hands back from - 1
}

TEST(IntervalArchive, FieldsInWindowsWidths) {
  ZKInterval<int> iv = interval(-1, 7, 2);
  iv.last = 3;
  // ZKInterval 1, ZKObject 2, then from, to, by, last.
  const Bytes expected = cat({u32(1), u32(2), u32(0xFFFFFFFFu), u32(7), u32(2), u32(3)});
  EXPECT_EQ(store(iv), expected);
  ZKInterval<int> back;
  load(expected, back);
  EXPECT_EQ(back.from, -1);
  EXPECT_EQ(back.to, 7);
  EXPECT_EQ(back.by, 2);
  EXPECT_EQ(back.last, 3);

  ZKInterval<double> rv;
  rv.from = 0.5;
  rv.to = 1.5;
  const Bytes rb = store(rv);
  EXPECT_EQ(rb.size(), 8u + 4 * 8);
  ZKInterval<double> rback;
  load(rb, rback);
  EXPECT_EQ(rback.from, 0.5);
  EXPECT_EQ(rback.to, 1.5);
  EXPECT_EQ(rback.by, 1.0);

  // A stored zero step is refused.
  ZKInterval<int> zero;
  expect_raise<ZKException>([&] { load(cat({u32(1), u32(2), u32(1), u32(5), u32(0), u32(0)}), zero); }, 303, "by != 0");
  // Unregistered: the generic name.
  EXPECT_STREQ(RUNTIME_CLASS_T(ZKInterval<int>)->m_lpszClassName, "ZKInterval<TYPE>::classZKInterval");
}

TEST(IntervalProduct, LastLevelVariesFastest) {
  ZKIntervalHeap<int> p = product({interval(1, 2, 1), interval(5, 6, 1)});
  p.reset();
  EXPECT_EQ(tuples(p), (std::vector<Ints>{{1, 5}, {1, 6}, {2, 5}, {2, 6}}));
  AB_UM<int, int> t;
  EXPECT_EQ(p.get_next(t), 0);
  EXPECT_EQ(Ints(t.begin(), t.end()), (Ints{2, 6}));  // the previous tuple

  // Three levels with a negative step and a one-member level.
  ZKIntervalHeap<int> q = product({interval(3, 1, -2), interval(1, 2, 1), interval(7, 7, 1)});
  q.reset();
  EXPECT_EQ(tuples(q), (std::vector<Ints>{{3, 1, 7}, {3, 2, 7}, {1, 1, 7}, {1, 2, 7}}));

  ZKIntervalHeap<int> none;
  none.reset();
  EXPECT_EQ(none.get_next(t), 0);
  EXPECT_EQ(none.skip_level(1), 1);  // a level above the number of levels: nothing to skip
}

// The caller's array may have been written or resized since the last step: every step,
// the end included, hands out the whole tuple.
TEST(IntervalProduct, EveryStepHandsOutTheWholeTuple) {
  ZKIntervalHeap<int> p = product({interval(1, 2, 1), interval(5, 6, 1)});
  p.reset();
  AB_UM<int, int> t;
  ASSERT_EQ(p.get_next(t), 1);
  t(1) = t(2) = 99;
  ASSERT_EQ(p.get_next(t), 1);  // the last level moves alone
  EXPECT_EQ(Ints(t.begin(), t.end()), (Ints{1, 6}));
  t.SetSize(5, -1);
  ASSERT_EQ(p.get_next(t), 1);  // a carry
  EXPECT_EQ(Ints(t.begin(), t.end()), (Ints{2, 5}));
  ASSERT_EQ(p.get_next(t), 1);
  t(1) = 0;
  EXPECT_EQ(p.get_next(t), 0);
  EXPECT_EQ(Ints(t.begin(), t.end()), (Ints{2, 6}));

  // The product's own tuple as the caller's array.
  ZKIntervalHeap<int> q = product({interval(1, 2, 1), interval(7, 7, 1)});
  q.reset();
  std::vector<Ints> own;
  while (q.get_next(q.current_values)) own.push_back(Ints(q.current_values.begin(), q.current_values.end()));
  EXPECT_EQ(own, (std::vector<Ints>{{1, 7}, {2, 7}}));
}

TEST(IntervalProduct, SkipLevelMovesToTheNextPrefix) {
  AB_UM<int, int> t;
  ZKIntervalHeap<int> p = product({interval(1, 2, 1), interval(5, 6, 1)});
  p.reset();
  p.get_next(t);  // (1,5)
  EXPECT_EQ(p.skip_level(2), 1);
  EXPECT_EQ(tuples(p), (std::vector<Ints>{{2, 5}, {2, 6}}));
  EXPECT_EQ(p.skip_level(3), 1);  // beyond the levels: nothing changes
  EXPECT_EQ(p.skip_level(2), 0);  // no further prefix
  EXPECT_EQ(p.skip_level(1), 0);

  ZKIntervalHeap<int> q = product({interval(3, 1, -2), interval(1, 2, 1), interval(7, 8, 1)});
  q.reset();
  q.get_next(t);                  // (3,1,7)
  EXPECT_EQ(q.skip_level(3), 1);  // ends the run of the last level under (3,1)
  q.get_next(t);
  EXPECT_EQ(Ints(t.begin(), t.end()), (Ints{3, 2, 7}));
  EXPECT_EQ(q.skip_level(2), 1);  // ends the runs of levels 2 and 3 under (3)
  EXPECT_EQ(tuples(q), (std::vector<Ints>{{1, 1, 7}, {1, 1, 8}, {1, 2, 7}, {1, 2, 8}}));

  // Skipping before the first tuple goes straight to the next prefix.
  ZKIntervalHeap<int> r = product({interval(1, 2, 1), interval(5, 6, 1)});
  r.reset();
  EXPECT_EQ(r.skip_level(2), 1);
  EXPECT_EQ(tuples(r), (std::vector<Ints>{{2, 5}, {2, 6}}));
}

TEST(IntervalProduct, GetNextWithoutResetIsRefused) {
  ZKIntervalHeap<int> p = product({interval(1, 2, 1)});
  AB_UM<int, int> t;
  expect_raise<ZKException>([&] { p.get_next(t); }, 303, "current_values.GetSize() == GetSize()");
}

TEST(IntervalProduct, ArchiveKeepsTheIterationState) {
  ZKIntervalHeap<int> p = product({interval(1, 2, 1), interval(5, 6, 1)});
  p.reset();
  AB_UM<int, int> t;
  p.get_next(t);  // (1,5)
  const Bytes bytes = store(p);
  ZKIntervalHeap<int> back;
  load(bytes, back);
  EXPECT_EQ(tuples(back), (std::vector<Ints>{{1, 6}, {2, 5}, {2, 6}}));

  // Copies take the levels and start without a tuple.
  const ZKIntervalHeap<int> copy(p);
  EXPECT_EQ(copy.GetSize(), 2);
  EXPECT_EQ(copy.current_values.GetSize(), 0);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("class ZKIntervalHeap<int>", 1), RUNTIME_CLASS_T(ZKIntervalHeap<int>));
}

TEST(IntervalProductArray, ProductsOneAfterAnother) {
  ZKArrayIntervalHeap<int> a;
  EXPECT_EQ(a.get_current_interval_id(), 0);
  ZKIntervalHeap<int> first = product({interval(1, 2, 1)});
  ZKIntervalHeap<int> second = product({interval(5, 5, 1), interval(8, 9, 1)});
  a.AddC(first);
  a.AddC(second);
  a.reset();
  EXPECT_EQ(a.get_current_interval_id(), 1);
  EXPECT_EQ(tuples(a), (std::vector<Ints>{{1}, {2}, {5, 8}, {5, 9}}));
  EXPECT_EQ(a.get_current_interval_id(), 3);

  // Skipping past the end of a product moves on to the next one.
  a.reset();
  AB_UM<int, int> t;
  a.get_next(t);                  // (1)
  EXPECT_EQ(a.skip_level(1), 1);  // product 1 has no prefix to move: on to product 2
  EXPECT_EQ(a.get_current_interval_id(), 2);
  EXPECT_EQ(tuples(a), (std::vector<Ints>{{5, 8}, {5, 9}}));
  EXPECT_EQ(a.skip_level(1), 0);  // the last product

  // A stored product number must lie within the products.
  const Bytes bytes = store(a);
  ZKArrayIntervalHeap<int> back;
  load(bytes, back);
  EXPECT_EQ(back.get_current_interval_id(), 3);
  Bytes bad = bytes;
  bad[bad.size() - 4] = 9;  // current_interval_id 9 of 2 products
  ZKArrayIntervalHeap<int> refused;
  expect_raise<ZKException>([&] { load(bad, refused); }, 303, "current_interval_id");

  ZKArrayIntervalHeap<int> fresh;
  expect_raise<ZKException>([&] { fresh.get_next(t); }, 303, "current_interval_id > 0");
}
