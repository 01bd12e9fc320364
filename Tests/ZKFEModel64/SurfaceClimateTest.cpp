// Element surface records and their outline edges; climate histories of time,
// temperature and humidity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LhsBCTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementSurfaceData.h"
#include "ZKFEModel/ZKTimeTempHumid.h"

namespace {

using zk_test::Bytes;

// ---- surface records and outlines ----

class SurfaceOutlineTest : public BCRecordTest {
 protected:
  // An outline holds one edge-list slot per model node, so the twelve nodes added here set the
  // size of its table. Node numbers used by the tests, at most 9, must stay within it.
  void SetUp() override {
    BCRecordTest::SetUp();
    for (int ref = 1; ref <= 12; ++ref) add_node(ref, 0x7);
  }
  // An element whose nodes 1, 2, ... are the model nodes of the given internal numbers
  // (here equal to their user ids).
  static ZKElement element(std::vector<int> nodes) {
    // Incidences count from 1 while the vector counts from 0, hence k + 1: element({7, 3, 5})
    // makes element node 1 the model node 7.
    ZKElement e;
    e.incidences.SetSize(static_cast<int>(nodes.size()), -1);
    for (size_t k = 0; k < nodes.size(); ++k) e.incidences(static_cast<int>(k) + 1).set_ref_id(nodes[k], -1);
    return e;
  }
  // Corners and mid-sides are positions in the element's incidences, not model node numbers. A
  // mid-side entry belongs to the edge at the same position in the list, and 0 means that this
  // edge has none. The normal needs three values.
  static ZKElementSurfaceData face(std::vector<int> corners, std::vector<int> midsides, std::vector<double> n) {
    ZKElementSurfaceData f;
    f.active = 1;
    for (int c : corners) f.corner_nodes.Add(c);
    for (int m : midsides) f.midside_nodes.Add(m);
    for (int r = 1; r <= 3; ++r) f.normal(r) = n[r - 1];
    return f;
  }
  // Every edge of the set as (node, partner), in table order.
  static std::vector<std::pair<int, int>> edges(AO<ZKOutlineSurfaceData>& set) {
    // A node without edges has a null list and is skipped. The pairs of one node come in the order
    // in which its edges were added, so a test that compares the unsorted result also fixes that
    // order.
    std::vector<std::pair<int, int>> all;
    for (int o = 1; o <= set.GetSize(); ++o)
      for (int n = 1; n <= set(o).node_edges.GetSize(); ++n)
        if (ZKOutlineEdgeList* l = set(o).edges_of(n))
          for (int k = 1; k <= l->partners.GetSize(); ++k) all.push_back({n, l->partners(k)});
    return all;
  }
};

// The corners resolve to 7, 3, 5, giving the edges 7-3, 3-5 and 5-7. Each is filed under its
// smaller node number with the larger as partner: node 3 gets 7 and then 5, node 5 gets 7, and
// node 7 gets no list.
TEST_F(SurfaceOutlineTest, TriangleEdgesUseInternalNodeNumbers) {
  ZKElement e = element({7, 3, 5});
  ASSERT_EQ(static_cast<int>(e.incidences(1)), 7);
  ZKElementSurfaceData f = face({1, 2, 3}, {}, {0, 0, 1});
  AO<ZKOutlineSurfaceData> set;
  EXPECT_EQ(f.add_outline_data(set, e, 0.99), 1);
  ASSERT_EQ(set.GetSize(), 1);
  EXPECT_EQ(set(1).node_edges.GetSize(), model->nodes.GetSize());
  const std::vector<std::pair<int, int>> expected = {{3, 7}, {3, 5}, {5, 7}};
  EXPECT_EQ(edges(set), expected);
  // Normals run parallel to partners: entry 1 belongs to the edge 3-7 and holds the normal of the
  // face that added it.
  EXPECT_EQ(set(1).edges_of(3)->normals(1)(3), 1.0);
  // A second face in the same set makes no new outline.
  ZKElementSurfaceData g = face({1, 2, 3}, {}, {1, 0, 0});
  EXPECT_EQ(g.add_outline_data(set, e, 0.99), 0);
}

// Quadrilateral 1-2-3-4 with the mid-side node 9 on edge 2 (element nodes 1..4 and 5 = 9).
TEST_F(SurfaceOutlineTest, MidsideNodeSplitsItsEdge) {
  // Position 5 of the element is model node 9, and the second mid-side entry is 5, so the edge 2-3
  // becomes 2-9 and 9-3. The latter is filed as (3, 9) because the smaller number comes first.
  ZKElement e = element({1, 2, 3, 4, 9});
  ZKElementSurfaceData f = face({1, 2, 3, 4}, {0, 5, 0, 0}, {0, 0, 1});
  AO<ZKOutlineSurfaceData> set;
  f.add_outline_data(set, e, 0.99);
  std::vector<std::pair<int, int>> got = edges(set);
  // Sorting makes the comparison independent of the order in which edges were added.
  std::sort(got.begin(), got.end());
  const std::vector<std::pair<int, int>> expected = {{1, 2}, {1, 4}, {2, 9}, {3, 4}, {3, 9}};
  EXPECT_EQ(got, expected);
}

// Two triangles 1-2-3 and 3-2-4 share the edge (2, 3): with equal normals it cancels,
// with normals at right angles it stays twice.
TEST_F(SurfaceOutlineTest, SharedEdgeCancelsOnlyBetweenCoplanarFaces) {
  // The second triangle runs through the shared edge as 3-2, the first as 2-3. Filing by the
  // smaller node number brings both to node 2 with partner 3, where they can meet.
  ZKElement e1 = element({1, 2, 3}), e2 = element({3, 2, 4});
  struct Case {
    std::vector<double> second_normal;
    int shared_edges;
  } cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 2}};
  // The dot product of the two normals is 1 in the first case and 0 in the second, on either side
  // of the 0.99 passed in. A fresh set for each case keeps the edges of one out of the other.
  for (const Case& c : cases) {
    AO<ZKOutlineSurfaceData> set;
    face({1, 2, 3}, {}, {0, 0, 1}).add_outline_data(set, e1, 0.99);
    face({1, 2, 3}, {}, c.second_normal).add_outline_data(set, e2, 0.99);
    const std::vector<std::pair<int, int>> all = edges(set);
    EXPECT_EQ(std::count(all.begin(), all.end(), std::make_pair(2, 3)), c.shared_edges);
    // Two triangles bring six edges. Cancelling removes both copies of the shared edge and leaves
    // 4; otherwise 4 + 2 = 6 remain.
    EXPECT_EQ(all.size(), 4u + c.shared_edges);
  }
}

TEST_F(SurfaceOutlineTest, OutlineCopiesAndArchivesItsEdgeLists) {
  ZKElement e = element({7, 3, 5});
  AO<ZKOutlineSurfaceData> set;
  face({1, 2, 3}, {}, {0, 0, 1}).add_outline_data(set, e, 0.99);
  ZKOutlineSurfaceData copy(set(1));
  ASSERT_NE(copy.edges_of(3), nullptr);
  // Different addresses with equal content show that the copy has its own edge lists and does not
  // share those of the source.
  EXPECT_NE(copy.edges_of(3), set(1).edges_of(3));
  EXPECT_EQ(copy.edges_of(3)->partners.GetSize(), 2);
  const Bytes bytes = zk_test::store(set(1));
  ZKOutlineSurfaceData back;
  zk_test::load(bytes, back);
  ASSERT_EQ(back.node_edges.GetSize(), set(1).node_edges.GetSize());
  ASSERT_NE(back.edges_of(5), nullptr);
  EXPECT_EQ(back.edges_of(5)->partners(1), 7);
  // A node without edges has a null slot, and the archive must bring it back as null, not as an
  // empty list.
  EXPECT_EQ(back.edges_of(7), nullptr);
  // A recorded version 0 is refused.
  Bytes zero = bytes;
  // The record version is the first four bytes of the archive, so clearing them turns a valid
  // record into one of version 0 and leaves the rest intact.
  zero[0] = zero[1] = zero[2] = zero[3] = 0;
  ZKOutlineSurfaceData refused;
  const auto r = raised_by([&] { zk_test::load(zero, refused); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("archive_version_id > 0"), std::string::npos) << r.text;
}

// The range arguments of clean count from the end when negative: with three records -1 is record
// 3, -2 is record 2 and -3 is record 1. A 0 means the first record as lower bound and the last one
// as upper bound. Cleaning empties the records but leaves them in the array.
TEST(SurfaceRecords, CleanSortAndCopy) {
  AO<ZKElementSurfaceData> records;
  records.SetSize(3, -1);
  for (int i = 1; i <= 3; ++i) {
    records(i).corner_nodes.Add(i);
    records(i).extra_list_2.Add(i);
    records(i).normal(2) = 1.0;
  }
  ZKElementSurfaceData::clean(records, -1, 0);
  EXPECT_EQ(records(3).corner_nodes.GetSize(), 0);
  EXPECT_EQ(records(3).extra_list_2.GetSize(), 0);
  EXPECT_EQ(records(3).normal(2), 0.0);
  EXPECT_EQ(records(2).corner_nodes.GetSize(), 1);
  ZKElementSurfaceData::clean(records, 0, -3);  // the first record to the third from the end
  EXPECT_EQ(records(1).corner_nodes.GetSize(), 0);
  EXPECT_EQ(records(2).corner_nodes.GetSize(), 1);
  ZKElementSurfaceData::clean(records, -2, -2);  // the one before the last
  EXPECT_EQ(records(2).corner_nodes.GetSize(), 0);

  std::vector<ZKElementSurfaceData> sorted(3);
  // Inactive records sort to the front whatever their sort value, so the third one leads despite
  // its 5.0. The active ones follow in ascending order, 1.0 before 2.0.
  sorted[0].active = 1, sorted[0].sort_value = 2.0;
  sorted[1].active = 1, sorted[1].sort_value = 1.0;
  sorted[2].active = 0, sorted[2].sort_value = 5.0;
  std::qsort(sorted.data(), sorted.size(), sizeof(ZKElementSurfaceData),
             &ZKElementSurfaceData::compare_element_surface_data);
  EXPECT_EQ(sorted[0].active, 0);
  EXPECT_EQ(sorted[1].sort_value, 1.0);
  EXPECT_EQ(sorted[2].sort_value, 2.0);

  ZKElementSurfaceData a;
  a.primitive = 4;
  a.category = 2;
  a.midside_nodes.Add(8);
  a.normal(1) = 0.5;
  ZKElementSurfaceData b(a);
  EXPECT_EQ(b.primitive, 4);
  EXPECT_EQ(b.category, 2);
  EXPECT_EQ(b.midside_nodes(1), 8);
  EXPECT_EQ(b.normal(1), 0.5);
  EXPECT_EQ(b.normal.rows(), 3);
  // The schema number of the runtime class is the current archive version of the record. The
  // version test below overwrites this 4 to make older records, so a change of the format affects
  // both tests.
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr("ZKElementSurfaceData", 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_wSchema, 4u);
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKOutlineSurfaceData", 1)->m_wSchema, 5u);
}

// Older archive versions of a record, built from a current one: version 3 has no extra
// lists, version 1 neither a category nor mid-side nodes.
TEST(SurfaceRecords, ArchiveVersions) {
  // The fields checked after loading get values other than zero, so a field that is skipped or
  // read from the wrong place shows up.
  ZKElementSurfaceData a;
  a.active = 1;
  a.primitive = 6;
  a.sort_value = 2.5;
  a.category = 3;
  a.corner_nodes.Add(4);
  a.corner_nodes.Add(5);
  a.normal(3) = -1.0;
  a.extra_list_1.Add(11);
  ZKElementSurfaceData full;
  zk_test::load(zk_test::store(a), full);
  EXPECT_EQ(full.category, 3);
  EXPECT_EQ(full.corner_nodes(2), 5);
  EXPECT_EQ(full.extra_list_1(1), 11);
  EXPECT_EQ(full.normal(3), -1.0);

  // The same record with empty mid-side and extra lists: the byte size of one empty list
  // (after the first list of the archive) and of the normal locate them.
  a.extra_list_1.RemoveAll();
  const Bytes current = zk_test::store(a);
  AB_UM<int, int> first, empty;
  first.Add(1);
  // The first list of an archive may carry bytes that later lists do not repeat. Writing a filled
  // list alone, then the same list followed by an empty one, and subtracting gives the size of the
  // empty list by itself.
  const size_t with_first = zk_test::store_bytes([&](CArchive& ar) { first.Serialize(ar); }).size();
  const size_t empty_list = zk_test::store_bytes([&](CArchive& ar) {
                              first.Serialize(ar);
                              empty.Serialize(ar);
                            }).size() - with_first;
  RCV normal(3);
  const size_t normal_size = zk_test::store_bytes([&](CArchive& ar) { normal.Serialize(ar); }).size();
  // The normal is the last item of the record, so its start is the total size less its own size.
  // The empty lists to be cut out lie directly before it.
  const size_t normal_at = current.size() - normal_size;

  Bytes v3 = current;
  v3[0] = 3;
  // Two empty lists before the normal are the two extra lists, which version 3 lacks. The byte set
  // above is the low byte of the version number.
  v3.erase(v3.begin() + static_cast<long>(normal_at - 2 * empty_list), v3.begin() + static_cast<long>(normal_at));
  ZKElementSurfaceData r3;
  // Values put in beforehand show that loading version 3 empties the extra lists and does not just
  // leave them alone.
  r3.extra_list_1.Add(99);
  r3.extra_list_2.Add(98);
  zk_test::load(v3, r3);
  EXPECT_EQ(r3.extra_list_1.GetSize(), 0);
  EXPECT_EQ(r3.extra_list_2.GetSize(), 0);
  EXPECT_EQ(r3.category, 3);
  EXPECT_EQ(r3.normal(3), -1.0);

  Bytes v1 = current;
  v1[0] = 1;
  // Three lists go this time, the mid-side nodes and both extra lists. This cut must come before
  // that of the category: removing four bytes further forward first would make normal_at wrong by
  // 4.
  v1.erase(v1.begin() + static_cast<long>(normal_at - 3 * empty_list), v1.begin() + static_cast<long>(normal_at));
  // The versions of the record and of ZKObject, active, primitive, sort value, then the category.
  v1.erase(v1.begin() + 24, v1.begin() + 28);
  // The two missing items are treated differently: the category is reset to 0, while the mid-side
  // list keeps the 7 it held before loading.
  ZKElementSurfaceData r1;
  r1.midside_nodes.Add(7);
  r1.category = 9;
  zk_test::load(v1, r1);
  EXPECT_EQ(r1.category, 0);
  EXPECT_EQ(r1.midside_nodes.GetSize(), 1);
  EXPECT_EQ(r1.midside_nodes(1), 7);
  EXPECT_EQ(r1.corner_nodes(1), 4);
  EXPECT_EQ(r1.primitive, 6);
  EXPECT_EQ(r1.sort_value, 2.5);
  EXPECT_EQ(r1.normal(3), -1.0);
}

// ---- climate histories ----

ZKTimeTempHumidHistory history(std::vector<ZKTimeTempHumid> points) {
  // Points may come in any order, since the history sorts them by time. A point whose time equals
  // one already held adds no entry.
  ZKTimeTempHumidHistory h;
  for (const ZKTimeTempHumid& p : points) h.allocate_id(p);
  return h;
}

// History (0, 10, 50), (10, 20, 70): temperature 10 + t, humidity 50 + 2 t inside,
// constant outside.
TEST(ClimateHistory, Interpolation) {
  // The later point is passed first, so finding time 0 at index 1 proves the sorting.
  ZKTimeTempHumidHistory h = history({{10, 20, 70}, {0, 10, 50}});
  ASSERT_EQ(h.GetSize(), 2);
  EXPECT_EQ(h(1).time, 0.0);
  struct Case {
    double t, temperature, humidity;
  } cases[] = {{5, 15, 60}, {-3, 10, 50}, {12, 20, 70}, {10, 20, 70}, {0, 10, 50}, {2.5, 12.5, 55}};
  // At t = 2.5 the result is 10 + 2.5 = 12.5 and 50 + 5 = 55. At -3 and 12 the end values are
  // held, yet the point still records the requested time and not that of the end.
  for (const Case& c : cases) {
    ZKTimeTempHumid p;
    EXPECT_EQ(p.interpolate_heap(c.t, h, -1), 0);
    EXPECT_EQ(p.time, c.t);
    EXPECT_DOUBLE_EQ(p.temperature, c.temperature) << c.t;
    EXPECT_DOUBLE_EQ(p.humidity, c.humidity) << c.t;
  }
  ZKTimeTempHumidHistory empty;
  ZKTimeTempHumid kept(1, 2, 3);
  // With no points the call returns 1 and leaves the object as it was.
  EXPECT_EQ(kept.interpolate_heap(5, empty, -1), 1);
  EXPECT_EQ(kept.time, 1.0);
  EXPECT_EQ(kept.temperature, 2.0);
}

// Three points (0, 10, 50), (10, 20, 70), (20, 40, 70): slopes (1, 2) then (2, 0).
TEST(ClimateHistory, Derivatives) {
  // At an inner point the result is the mean of the slopes on both sides: at t = 10, (1 + 2)/2 =
  // 1.5 and (2 + 0)/2 = 1. Outside the history the slope of the nearest interval is given,
  // although the interpolated value itself is constant there.
  ZKTimeTempHumidHistory two = history({{0, 10, 50}, {10, 20, 70}});
  ZKTimeTempHumidHistory three = history({{0, 10, 50}, {10, 20, 70}, {20, 40, 70}});
  struct Case {
    ZKTimeTempHumidHistory* h;
    double t, dT, dh;
  } cases[] = {{&two, 10, 1, 2},   {&two, 5, 1, 2},    {&two, -1, 1, 2},     {&two, 30, 1, 2},
               {&three, 10, 1.5, 1}, {&three, 15, 2, 0}, {&three, 0, 1, 2},   {&three, 25, 2, 0}};
  for (const Case& c : cases) {
    ZKTimeTempHumid p;
    double dh = -1, dT = -1;
    // The humidity slope is passed before the temperature slope. Both are doubles, so the compiler
    // would not notice an exchange.
    EXPECT_EQ(p.interpolate_dheap_dt(c.t, *c.h, dh, dT, -1), 0);
    EXPECT_DOUBLE_EQ(dT, c.dT) << c.t;
    EXPECT_DOUBLE_EQ(dh, c.dh) << c.t;
  }
  ZKTimeTempHumidHistory one = history({{0, 10, 50}});
  double dh = 7, dT = 8;
  ZKTimeTempHumid p;
  // One point defines no slope: the call returns 1 and both outputs keep their earlier values.
  EXPECT_EQ(p.interpolate_dheap_dt(1, one, dh, dT, -1), 1);
  EXPECT_EQ(dh, 7.0);
  EXPECT_EQ(dT, 8.0);
}

// Means of the piecewise-linear history (trapezoids), constant beyond its ends:
//   [0, 10]: 15 and 60;  [-10, 0]: 10 and 50;  [2, 4] inside one interval: (12 + 14)/2, (54 + 58)/2;
//   [5, 20] on the three points: temperature (15+20)/2*5 + (20+40)/2*10 = 87.5 + 300 over 15,
//   humidity (60+70)/2*5 + 70*10 = 325 + 700 over 15;  [-10, 30] on two points: 10*10 + 150 + 20*20 = 650
//   over 40 and 500 + 600 + 1400 = 2500 over 40.
TEST(ClimateHistory, IntervalMeans) {
  ZKTimeTempHumidHistory two = history({{0, 10, 50}, {10, 20, 70}});
  ZKTimeTempHumidHistory three = history({{0, 10, 50}, {10, 20, 70}, {20, 40, 70}});
  struct Case {
    ZKTimeTempHumidHistory* h;
    double t1, t2, temperature, humidity;
  } cases[] = {{&two, 0, 10, 15, 60},
               {&two, -10, 0, 10, 50},
               {&two, 2, 4, 13, 56},
               {&three, 5, 20, 387.5 / 15, 1025.0 / 15},
               {&two, -10, 30, 650.0 / 40, 2500.0 / 40},
               {&three, 10, 10, 20, 70}};
  // The last case has zero length. Its mean is the value at that time, 20 and 70, so it must not
  // go through a division by t2 - t1. The time of the result is the middle of the interval.
  for (const Case& c : cases) {
    ZKTimeTempHumid p;
    EXPECT_EQ(p.heap_mean(c.t1, c.t2, *c.h), 0);
    EXPECT_NEAR(p.temperature, c.temperature, 1e-12) << c.t1 << " " << c.t2;
    EXPECT_NEAR(p.humidity, c.humidity, 1e-12) << c.t1 << " " << c.t2;
    EXPECT_DOUBLE_EQ(p.time, (c.t1 + c.t2) / 2) << c.t1 << " " << c.t2;
  }
  ZKTimeTempHumid p(1, 2, 3);
  // A reversed interval is refused with 1 and the object stays unchanged.
  EXPECT_EQ(p.heap_mean(1, 0, two), 1);
  EXPECT_EQ(p.temperature, 2.0);
  ZKTimeTempHumidHistory empty;
  EXPECT_EQ(p.heap_mean(0, 1, empty), 1);
}

TEST(ClimateHistory, ComparisonOutputAndArchive) {
  // Comparison looks at the time alone and with a tolerance: a and b differ by 1e-14 and in both
  // other values, yet count as equal, and neither is less than the other.
  const ZKTimeTempHumid a(1.0, 5, 6), b(1.0 + 1e-14, 7, 8), c(2.0, 0, 0);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(a > b);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(a != c);
  std::ostringstream text;
  text << a;
  EXPECT_EQ(text.str(), "\nZKTimeTempHumid time: 1, humidity: 6, temperature: 5");
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { const_cast<ZKTimeTempHumid&>(a).Serialize(ar); });
  // Three doubles of 8 bytes: a point writes no version number of its own.
  ASSERT_EQ(bytes.size(), 24u);
  ZKTimeTempHumid back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back.time, 1.0);
  EXPECT_EQ(back.temperature, 5.0);
  EXPECT_EQ(back.humidity, 6.0);
  // Equal times are one key of a history.
  ZKTimeTempHumidHistory h = history({a, b, c});
  // Points a and b fall together and the first one stays, which the humidity of 6 read back below
  // confirms.
  EXPECT_EQ(h.GetSize(), 2);
  // A history keeps its points in the archive, under the model library's map record.
  ZKTimeTempHumidHistory restored;
  zk_test::load(zk_test::store(h), restored);
  ASSERT_EQ(restored.GetSize(), 2);
  EXPECT_EQ(restored(2).time, 2.0);
  EXPECT_EQ(restored(1).humidity, 6.0);
  EXPECT_NE(ZKObject::get_CRuntimeClass_ptr("class ZKIdsObjectMap<class ZKTimeTempHumid,class ZKTimeTempHumid & __ptr64>", 1),
            nullptr);
}

TEST_F(BCRecordTest, ElementWithoutAttributesHasTheBaseValues) {
  ZKElement e;
  // The outputs start at -1 so that the zeros checked afterwards must have been written by the
  // call.
  double hs = -1, ts = -1, he = -1, te = -1;
  EXPECT_EQ(ZKTimeTempHumid::mean_humid_temp_at_element(&e, hs, ts, he, te), 0);
  EXPECT_EQ(hs, 0.0);
  EXPECT_EQ(ts, 0.0);
  EXPECT_EQ(he, 0.0);
  EXPECT_EQ(te, 0.0);
  FE_Model_Ptr.set(nullptr);
  EXPECT_EQ(raised_by([&] { ZKTimeTempHumid::mean_humid_temp_at_element(&e, hs, ts, he, te); }).number, 401);
  // The model pointer is global, so it is put back for the code that runs after this test.
  FE_Model_Ptr.set(model.get());
}

}  // namespace
