// Parametric and 3D box tests, the model box with its tolerance, and the order of the
// hashed curve lists.
#include <gtest/gtest.h>

#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace {

// Checks box predicates on literal arrays first, then drives the global vmesh_model through a
// fixture. Fixture tests build entities, put them in the registry, call the box or sort routine
// and read the results back from vmesh_model. Since that state is global, each such test relies on
// TearDown to leave an empty model for the next.
TEST(VmeshBoxes, BoundsCountAsInside) {
  const double interval[] = {0.25, 0.5};
  EXPECT_EQ(vmesh_check_value_in_interval(0.25, interval), 1);
  EXPECT_EQ(vmesh_check_value_in_interval(0.5, interval), 1);
  EXPECT_EQ(vmesh_check_value_in_interval(0.51, interval), 0);
  // Parametric boxes are laid out as u min, v min, u max, v max. The point (0.5, 2.1) fails on v
  // alone, since 2.1 > 2.
  const double box[] = {0, 0, 1, 2};
  const double edge[] = {1, 0.5}, outside[] = {0.5, 2.1};
  EXPECT_EQ(vmesh_check_uv_point_in_box(edge, box), 1);
  EXPECT_EQ(vmesh_check_uv_point_in_box(outside, box), 0);
  const double inner[] = {0, 0.5, 1, 2}, wide[] = {-0.1, 0.5, 1, 2};
  EXPECT_EQ(vmesh_check_uv_box_inclusion(inner, box), 1);
  EXPECT_EQ(vmesh_check_uv_box_inclusion(box, box), 1);
  EXPECT_EQ(vmesh_check_uv_box_inclusion(wide, box), 0);
  // Against a, point b has the smaller u but the larger v and still gives 1; c is larger in both
  // and gives 0. Equal points give 1.
  const double a[] = {0.5, 0.5}, b[] = {0.4, 0.6}, c[] = {0.6, 0.6};
  EXPECT_EQ(vmesh_check_uv_order(a, a), 1);
  EXPECT_EQ(vmesh_check_uv_order(a, b), 1);
  EXPECT_EQ(vmesh_check_uv_order(a, c), 0);
}

TEST(VmeshBoxes, ToleranceWidensOrNarrowsTheTests) {
  // 3D boxes hold the three minima, then the three maxima.
  const double outer[] = {0, 0, 0, 1, 1, 1};
  const double reaching[] = {-0.05, 0, 0, 1, 1, 1};
  EXPECT_EQ(vmesh_check_box_inclusion(outer, outer, 0.0), 1);
  // A negative tolerance shrinks the outer box, so a box no longer fits inside itself.
  EXPECT_EQ(vmesh_check_box_inclusion(outer, outer, -1e-9), 0);
  EXPECT_EQ(vmesh_check_box_inclusion(reaching, outer, 0.1), 1);
  EXPECT_EQ(vmesh_check_box_inclusion(reaching, outer, 0.0), 0);
  // The gap in x is 1.05 - 1 = 0.05, so a tolerance of exactly that size already counts as
  // overlap, whichever box comes first.
  const double apart[] = {1.05, 0, 0, 2, 1, 1};
  EXPECT_EQ(vmesh_check_box_overlap(outer, apart, 0.0), 0);
  EXPECT_EQ(vmesh_check_box_overlap(outer, apart, 0.05), 1);
  EXPECT_EQ(vmesh_check_box_overlap(apart, outer, 0.05), 1);
  const double corner[] = {1, 1, 1}, beyond[] = {1.1, 0.5, 0.5};
  EXPECT_EQ(vmesh_check_point_in_box(corner, outer, 0.0), 1);
  EXPECT_EQ(vmesh_check_point_in_box(beyond, outer, 0.0), 0);
  EXPECT_EQ(vmesh_check_point_in_box(beyond, outer, 0.1), 1);
  double box[] = {0, 2, -1, 2, 4, 1};
  // Scaling works in place about the centre, here (1, 3, 0). Each half side of 1 becomes 1.1, so x
  // runs from -0.1 to 2.1.
  vmesh_scale_box(box, 1.1);
  const double scaled[] = {-0.1, 1.9, -1.1, 2.1, 4.1, 1.1};
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(box[j], scaled[j], 1e-15);
}

class VmeshModelBoxTest : public ::testing::Test {
 protected:
  // The registry's teardown frees every kind with its lists and hash buckets.
  void TearDown() override {
    // Must come before the reset below: the registry hangs off vmesh_model, and clearing that
    // first would lose the lists to be freed.
    vmesh_destroy_registry();
    vmesh_model = vmesh_model_rec{};
  }
  vmesh_vertex_rec* vertex(int id, double x, double y, double z, int is_virtual = 0) {
    ids.push_back(id);
    vmesh_vertex_rec* v = vmesh_create_vertex(id);
    vmesh_register_entity(VMESH_VERTEX, v);
    v->own_point.x = x, v->own_point.y = y, v->own_point.z = z;
    v->is_virtual = is_virtual;
    return v;
  }
  std::vector<int> ids;
};

TEST_F(VmeshModelBoxTest, BoxOfVerticesAndCurvesGivesToleranceAndSize) {
  vertex(1, 1, 2, 3);
  vertex(2, -4, 2, 5);
  vertex(3, 100, 100, 100, 1);  // virtual: left out
  vmesh_curve_rec* c = vmesh_create_curve(1);
  vmesh_insert_curve(c);
  const double box[] = {0, -6, 3, 1, 2, 4};
  std::copy(box, box + 6, c->box);
  vmesh_compute_model_box();
  const double expected[] = {-4, -6, 3, 1, 2, 5};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(vmesh_model.model_box[j], expected[j]) << j;
  // The tolerance is 1e-14 times the largest absolute bound, here |-6|, and eps2 is its square.
  // The size is the longest side: the sides are 5, 8 and 2.
  EXPECT_DOUBLE_EQ(vmesh_model.eps, 6e-14);
  EXPECT_DOUBLE_EQ(vmesh_model.eps2, 36e-28);
  EXPECT_EQ(vmesh_model.model_size, 8.0);
  vmesh_model.include_virtual = 1;
  vmesh_compute_model_box();
  EXPECT_EQ(vmesh_model.model_box[3], 100.0);
}

// Surfaces, patches and shells widen the box by their extents; virtual ones only with -V.
TEST_F(VmeshModelBoxTest, FacesOfEveryKindWidenTheBox) {
  vertex(1, 0, 0, 0);
  vmesh_surface_rec* s = vmesh_create_surface(1);
  vmesh_insert_surface(s);
  vmesh_patch_rec* p = vmesh_create_patch(1);
  vmesh_insert_patch(p);
  vmesh_shell_rec* h = vmesh_create_shell(1);
  vmesh_insert_shell(h);
  vmesh_shell_rec* hidden_away = vmesh_create_shell(2);
  vmesh_insert_shell(hidden_away);
  // Set after insertion, yet still honoured when the box is computed.
  hidden_away->is_virtual = 1;
  struct Face {
    double* extent;
    double value[6];
  };
  // Each row moves a single bound away from the origin vertex, so a kind that is passed over shows
  // up as one wrong bound.
  const Face faces[] = {{s->extent, {-1, 0, 0, 0, 0, 0}},
                        {p->extent, {0, -2, 0, 0, 0, 0}},
                        {h->extent, {0, 0, 0, 0, 0, 3}},
                        {hidden_away->extent, {0, 0, 0, 50, 0, 0}}};
  for (const Face& f : faces) std::copy(f.value, f.value + 6, f.extent);
  vmesh_compute_model_box();
  const double expected[] = {-1, -2, 0, 0, 0, 3};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(vmesh_model.model_box[j], expected[j]) << j;
  EXPECT_DOUBLE_EQ(vmesh_model.eps, 3e-14);
  EXPECT_EQ(vmesh_model.model_size, 3.0);
  vmesh_model.include_virtual = 1;
  vmesh_compute_model_box();
  EXPECT_EQ(vmesh_model.model_box[3], 50.0);
}

// With no other vertex to start from, the virtual one is used even though include_virtual is off.
// A single point gives size 0, while eps still follows its largest coordinate, 4.
TEST_F(VmeshModelBoxTest, OnlyVertexVirtualStillSeedsTheBox) {
  vertex(1, 2, 3, 4, 1);
  EXPECT_EQ(vmesh_seed_model_box(), 1);
  vmesh_compute_model_box();
  EXPECT_EQ(vmesh_model.model_box[0], 2.0);
  EXPECT_EQ(vmesh_model.model_box[5], 4.0);
  EXPECT_EQ(vmesh_model.model_size, 0.0);
  EXPECT_DOUBLE_EQ(vmesh_model.eps, 4e-14);
}

TEST_F(VmeshModelBoxTest, EmptyModelKeepsTheOrigin) {
  EXPECT_EQ(vmesh_seed_model_box(), 0);
  vmesh_compute_model_box();
  EXPECT_EQ(vmesh_model.model_box[3], 0.0);
  // With every bound at zero the tolerance stays at 1e-14 instead of dropping to 0.
  EXPECT_DOUBLE_EQ(vmesh_model.eps, 1e-14);
  EXPECT_EQ(vmesh_model.model_size, 0.0);
}

// Returns the curve ids of one bucket in list order, so the tests can compare the order itself.
std::vector<int> bucket_ids(int b) {
  std::vector<int> out;
  for (vmesh_list_rec* n = vmesh_model.registry.hash[VMESH_REG_CURVE][b]; n != nullptr; n = n->next)
    out.push_back(static_cast<vmesh_curve_rec*>(n->item)->id);
  return out;
}

TEST_F(VmeshModelBoxTest, HashListsAreSortedOnceAndReversedOnAChangeOfOrder) {
  // Set before the insertions, because the bucket count decides which list a curve joins.
  vmesh_model.hash_size = 2;
  for (int id : {3, 7, 1, 5}) vmesh_insert_curve(vmesh_create_curve(id));
  EXPECT_EQ(bucket_ids(0), (std::vector<int>{5, 1, 7, 3}));  // prepended: odd ids in bucket 0
  // The return value is the order in force before the call: 0 for unsorted, 1 for ascending, -1
  // for descending.
  EXPECT_EQ(vmesh_sort_entity_hash_lists(1), 0);
  EXPECT_EQ(bucket_ids(0), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(vmesh_sort_entity_hash_lists(1), 1);
  EXPECT_EQ(bucket_ids(0), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(vmesh_sort_entity_hash_lists(-1), 1);
  EXPECT_EQ(bucket_ids(0), (std::vector<int>{7, 5, 3, 1}));
  // Lookup by id has to work on the descending list too, from its head to its tail.
  for (int id : {1, 3, 5, 7}) EXPECT_EQ(vmesh_get_curve_by_id(id)->id, id);
  EXPECT_EQ(vmesh_get_curve_by_id(4), nullptr);
  vmesh_model.hash_size = 1;
  // The -1 is the order left by the previous call, not a failure code.
  EXPECT_EQ(vmesh_sort_entity_hash_lists(1), -1);  // a single bucket: nothing happens
  EXPECT_EQ(vmesh_model.registry.hash_order, -1);
  // Puts back the bucket count the lists were built with before TearDown frees them.
  vmesh_model.hash_size = 2;
}

}  // namespace
