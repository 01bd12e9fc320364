// The ring element types of the extended 2D library (axisymmetric gaps, longitudinal
// trusses, hoop trusses): what each registered name creates, and the hoop trusses' archive
// and copies (eleven remembered positions after the element type's part).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZKArchiveBytes.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKCircumferentialTruss_ASym/ZKCircumferentialTruss_ASym.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKElements/ZKIsoElements_2D_Extended.h"

namespace {

ZKElementType* create(const char* name, std::unique_ptr<ZKObject>& holder) {
  holder.reset(ZKObject::create_object_of_kind(name, ZKElementType::GetThisClass(), 0));
  return dynamic_cast<ZKElementType*>(holder.get());
}

TEST(RingElements2DExtended, RegisteredNamesCreateTheRingTypes) {
  struct Case {
    const char* name;
    unsigned schema;
    int ideal, nodes, tau, flags, gap;
    unsigned decorated;
    int points;
  };
  // The gaps interpolate over their mid-line (one point for two pairs, two for three); the
  // longitudinal trusses are ring types (bit 2) with one or two points along the bar; the
  // hoops have one point and carry only the hoop stress.
  const Case cases[] = {{"ZKIsoGap4_ASym", 3, 10, 4, 2, 0, 1, 15u, 1},
                        {"ZKIsoGap6_ASym", 3, 10, 6, 2, 0, 1, 63u, 2},
                        {"ZKIsoLongitudinalTruss2_ASym", 2, 15, 2, 1, 2, 0, 3u, 1},
                        {"ZKIsoLongitudinalTruss3_ASym", 2, 15, 3, 1, 2, 0, 7u, 2},
                        {"ZKCircumferentialTruss_ASym", 1, 8, 1, 1, 2, 0, 0u, 1},
                        {"ZKCircumferentialTruss2_ASym", 1, 14, 2, 1, 2, 0, 3u, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ZKObject> holder;
    ZKElementType* type = create(c.name, holder);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, c.schema);
    EXPECT_EQ(type->get_element_ideal_type(), c.ideal);
    EXPECT_EQ(type->number_of_nodes, c.nodes);
    EXPECT_EQ(type->get_local_tau_dim(), c.tau);
    EXPECT_EQ(type->element_flags, c.flags);
    EXPECT_EQ(type->is_gap(), c.gap);
    EXPECT_EQ(type->get_decorated_type(nullptr), c.decorated);
    EXPECT_EQ(type->number_of_integ_points, c.points);
    ASSERT_EQ(type->node_dofs.GetSize(), c.nodes);
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 3u);
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
  }
  // The plane gap's arguments serve the axisymmetric one too: two types, two names.
  std::unique_ptr<ZKObject> plane, ring;
  ASSERT_NE(create("ZKIsoGap4_ASym", ring), nullptr);
  if (create("ZKIsoGap4_2D", plane) != nullptr)
    EXPECT_NE(plane->GetRuntimeClass(), ring->GetRuntimeClass());
}

// The band's archive ends with the eleven positions in their order, after the element
// type's part; loading reads them back. A copy takes those eleven and starts the other three afresh.
TEST(RingElements2DExtended, HoopTrussArchivesElevenPositions) {
  ZKCircumferentialTruss2_ASym band;
  for (int s = 0; s < zk_hoop::SLOT_COUNT; ++s) band.scratch_slots[s] = 10 + s;
  const zk_test::Bytes all = zk_test::store(band);
  zk_test::Bytes tail;
  for (int s : zk_hoop::kArchived) tail = zk_test::cat({tail, zk_test::u32(static_cast<unsigned>(10 + s))});
  ASSERT_GT(all.size(), tail.size());
  EXPECT_EQ(zk_test::Bytes(all.end() - static_cast<long>(tail.size()), all.end()), tail);
  ZKCircumferentialTruss2_ASym loaded;
  zk_test::load(all, loaded);
  for (int s : zk_hoop::kArchived) EXPECT_EQ(loaded.scratch_slots[s], 10 + s);
  ZKCircumferentialTruss2_ASym copy(band);
  for (int s : zk_hoop::kArchived) EXPECT_EQ(copy.scratch_slots[s], band.scratch_slots[s]);
  for (int s : {zk_hoop::DEFORMATION_GRADIENT, zk_hoop::LOCAL_ELEM_LOAD, zk_hoop::ELEMENT_LOAD})
    EXPECT_EQ(copy.scratch_slots[s], -1);
}

// The band's sizes from the element coordinates the thread's last computation left (the
// radii 1 and 3; an element without group: thickness 1 along a direction, 0 for the
// largest size). A direction of two components has no thickness component: it is read
// for what it has.
class HoopTrussSizes : public zk_test::EngineModelTest<ZKFEModel> {};

TEST_F(HoopTrussSizes, ExtentAlongADirectionAndLargestSize) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  int position = -1;
  RMO* X = nullptr;
  allocate_resize_object_ptr(heap, "ElementCoords", position, 1, 2, X, position);
  ASSERT_NE(X, nullptr);
  (*X)(1, 1) = 1.0, (*X)(1, 2) = 3.0;
  ZKCircumferentialTruss2_ASym band;
  struct Case {
    std::vector<double> direction;
    double limit, gamma, size;
  };
  const Case cases[] = {{{1.0}, 0.0, 1.0, 2.0},              // along the radius
                        {{1.0, 0.0}, 0.0, 1.0, 2.0},         // no third component
                        {{0.0, 1.0}, 0.0, 1.0, 0.0},         // across the band
                        {{0.6, 0.0, 0.8}, 0.0, 1.0, 2.0},    // 1.2 and the thickness 0.8
                        {{1.0}, 1.5, 2.0, 3.0},              // the limit, times GAMMA_REF
                        {{1.0}, -1.0, 1.0, 2.0}};            // no limit
  for (const Case& c : cases) {
    RCV d(static_cast<int>(c.direction.size()));
    for (int i = 1; i <= d.rows(); ++i) d(i) = c.direction[static_cast<size_t>(i - 1)];
    band.gamma_ref = c.gamma;
    EXPECT_NEAR(band.integ_point_size_basic(nullptr, 1, d, c.limit), c.size, 1e-12) << d.rows() << " components";
  }
  band.gamma_ref = 1.0;
  EXPECT_DOUBLE_EQ(band.integ_point_max_size(nullptr, 1, 0.0), 2.0);
  EXPECT_DOUBLE_EQ(band.integ_point_max_size(nullptr, 1, 1.25), 1.25);
}


// The longitudinal bar's sizes from the element coordinates (r, z) the thread's last
// computation left: a bar of length 2 along the axis direction at radius 1, and one on the
// axis. An element without group: thickness 1 along a direction, 0 for the largest size
// (whose ring term sqrt(r t) then vanishes).
TEST_F(HoopTrussSizes, LongitudinalBarExtentAndLargestSize) {
  ZKGroupTmpHeap& heap = ZKElementGroup::get_threads_group_tmp_heap().get_container(my_omp_get_thread_num() + 1);
  int position = -1;
  RMO* X = nullptr;
  allocate_resize_object_ptr(heap, "ElementCoords", position, 2, 2, X, position);
  ASSERT_NE(X, nullptr);
  (*X)(1, 1) = 1.0, (*X)(2, 1) = 0.0, (*X)(1, 2) = 1.0, (*X)(2, 2) = 2.0;
  ZKIsoLongitudinalTruss2_ASym bar;
  struct Case {
    std::vector<double> direction;
    double limit, gamma, size;
  };
  const Case cases[] = {{{0.0, 1.0}, 0.0, 1.0, 2.0},         // along the bar: its length
                        {{1.0, 0.0}, 0.0, 1.0, 0.0},         // across it
                        {{0.0, 1.0, 0.5}, 0.0, 1.0, 2.5},    // the thickness 1 times |d3|
                        {{1.0}, 0.0, 1.0, 1.0},              // fewer components than coordinates
                        {{0.0, 1.0}, 1.5, 2.0, 3.0},         // the limit, times GAMMA_REF
                        {{0.0, 1.0}, -1.0, 1.0, 2.0}};       // no limit
  for (const Case& c : cases) {
    RCV d(static_cast<int>(c.direction.size()));
    for (int i = 1; i <= d.rows(); ++i) d(i) = c.direction[static_cast<size_t>(i - 1)];
    bar.gamma_ref = c.gamma;
    EXPECT_NEAR(bar.integ_point_size_basic(nullptr, 1, d, c.limit), c.size, 1e-12)
        << d.rows() << " components, limit " << c.limit;
  }
  bar.gamma_ref = 1.0;
  EXPECT_DOUBLE_EQ(bar.integ_point_max_size(nullptr, 1, 0.0), 2.0);
  EXPECT_DOUBLE_EQ(bar.integ_point_max_size(nullptr, 1, 1.25), 1.25);
  // On the axis the largest size is still the bar's length.
  (*X)(1, 1) = (*X)(1, 2) = 0.0;
  EXPECT_DOUBLE_EQ(bar.integ_point_max_size(nullptr, 1, 0.0), 2.0);
  // Without the thread's element coordinates there is nothing to measure.
  heap.RemoveAtC(position - 1, 1);
  const RCV along(2);
  EXPECT_THROW(
      {
        try {
          bar.integ_point_size_basic(nullptr, 1, along, 0.0);
        } catch (ZKException* e) {
          const bool assertion = e->get_exception_id() == 303;
          e->Delete();
          if (assertion) throw 303;
        }
      },
      int);
}

}  // namespace
