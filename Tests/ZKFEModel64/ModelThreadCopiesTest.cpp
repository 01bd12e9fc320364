// Per-thread copies of the element types, geometries and materials, and the accessors
// that answer them inside parallel element loops.
#include <omp.h>

#include "ModelFixture.h"
#include "ZKFEModel/ZK2DGeometry.h"
#include "ZKFEModel/ZKBeamGeometry.h"
#include "ZKUtils/ZKThreadContainer.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The material base has no copy of its own; a thread copy needs one.
class CopyableMaterial : public ZKMaterial {
 public:
  CopyableMaterial() : ZKMaterial(0, 0) {}
  CopyableMaterial(const CopyableMaterial& src) = default;
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &CopyableMaterial::copy; }
  static ZKObject* copy(const ZKObject& src) { return new CopyableMaterial(dynamic_cast<const CopyableMaterial&>(src)); }
};

class ThreadCopiesTest : public FEModelTest {
 protected:
  void SetUp() override {
    model = model_with_switches({});
    model->element_types.SetSize(1, -1);
    model->element_types(1).name = "beam";
    model->geometries.SetSize(2, -1);
    for (int i = 1; i <= 2; ++i) {
      auto* g = new ZK2DGeometry;
      g->set_thickness(0.1 * i);
      model->geometries(i) = g;
    }
    model->materials.SetSize(1, -1);
    model->materials(1) = new CopyableMaterial;
  }
  void TearDown() override {
    is_running_parallel = 0;
    model.reset();
    FEModelTest::TearDown();
  }

  static ZKObject* slot(int thread, int s) {
    AOp_UM<Op_UM<ZKObject*>>& slots = get_TLS_Global_ObjectPtrHeap().get_container(thread);
    return s <= slots.GetSize() ? static_cast<ZKObject*>(slots(s)) : nullptr;
  }
  double thickness(ZKGeometry* g) { return static_cast<ZK2DGeometry*>(g)->thickness; }

  std::unique_ptr<ZKFEModel> model;
};

TEST_F(ThreadCopiesTest, EveryThreadGetsItsOwnCopies) {
  if (omp_get_num_procs() < 2) GTEST_SKIP() << "needs two processors";
  model->set_threads_use(2, 0);
  model->prepare_thread_elem_and_mat_types();
  for (int n = 1; n <= 2; ++n) {
    ASSERT_EQ(ZKFEModel::get_thread_element_types(n).GetSize(), 1) << n;
    EXPECT_EQ(ZKFEModel::get_thread_element_types(n)(1).name, "beam") << n;
    ASSERT_EQ(ZKFEModel::get_thread_geometries_heap(n).GetSize(), 2) << n;
    for (int i = 1; i <= 2; ++i) {
      ZKGeometry* copy = ZKFEModel::get_thread_geometry_ptr(i, n);
      ASSERT_NE(copy, nullptr);
      EXPECT_NE(copy, static_cast<ZKGeometry*>(model->geometries(i))) << n;
      EXPECT_DOUBLE_EQ(thickness(copy), 0.1 * i) << n;
    }
    ZKMaterial* material = ZKFEModel::get_thread_material_ptr(1, n);
    ASSERT_NE(material, nullptr);
    EXPECT_NE(material, static_cast<ZKMaterial*>(model->materials(1)));
  }
  EXPECT_NE(ZKFEModel::get_thread_geometry_ptr(1, 1), ZKFEModel::get_thread_geometry_ptr(1, 2));
}

TEST_F(ThreadCopiesTest, AccessorsAnswerTheThreadCopyOnlyWhileParallel) {
  model->set_threads_use(1, 0);
  model->prepare_thread_elem_and_mat_types();
  ZKGeometry* own = model->geometries(2);
  ZKMaterial* own_material = model->materials(1);
  EXPECT_EQ(model->get_geometry_ptr(2), own);
  EXPECT_EQ(model->get_material_ptr(1), own_material);
  EXPECT_EQ(&model->get_geometries_heap(), &model->geometries);
  EXPECT_EQ(&model->get_element_type(1), &model->element_types(1).element_type_ptr);
  // Out of range: no object.
  EXPECT_EQ(model->get_geometry_ptr(3), nullptr);
  EXPECT_EQ(model->get_material_ptr(0), nullptr);
  EXPECT_EQ(model->get_element_type_ptr(2), nullptr);

  is_running_parallel = 1;  // the calling thread is thread 1
  EXPECT_EQ(model->get_geometry_ptr(2), ZKFEModel::get_thread_geometry_ptr(2, 1));
  EXPECT_NE(model->get_geometry_ptr(2), own);
  EXPECT_EQ(model->get_material_ptr(1), ZKFEModel::get_thread_material_ptr(1, 1));
  EXPECT_EQ(&model->get_materials_heap(), &ZKFEModel::get_thread_materials_heap(1));
  EXPECT_EQ(&model->get_element_type(1), &ZKFEModel::get_thread_element_type(1, 1));
}

// A second preparation after the model changed gives the new values, and a model that
// goes takes its copies with it (they name its smart-ids maps).
TEST_F(ThreadCopiesTest, CopiesFollowTheModelAndGoWithIt) {
  model->set_threads_use(1, 0);
  model->prepare_thread_elem_and_mat_types();
  static_cast<ZK2DGeometry*>(static_cast<ZKGeometry*>(model->geometries(1)))->set_thickness(0.7);
  model->materials.SetSize(0, -1);
  model->prepare_thread_elem_and_mat_types();
  EXPECT_DOUBLE_EQ(thickness(ZKFEModel::get_thread_geometry_ptr(1, 1)), 0.7);
  EXPECT_EQ(ZKFEModel::get_thread_materials_heap(1).GetSize(), 0);
  model.reset();
  for (int s : {38, 39, 40}) EXPECT_EQ(slot(1, s), nullptr) << s;
}

// A beam section's copy stays in its place and takes every new value, its bars too; a
// section that became another class, or another class that became a section, is copied
// afresh.
TEST_F(ThreadCopiesTest, BeamSectionCopiesAreAssignedAnewInPlace) {
  auto* beam = new ZKBeamGeometry;
  beam->width = 0.3;
  beam->bar_areas.SetSize(2, -1);
  beam->bar_areas(1) = 1e-4, beam->bar_areas(2) = 2e-4;
  beam->local_z_dir(3) = 1.0;
  model->geometries(1) = beam;
  model->set_threads_use(1, 0);
  model->prepare_thread_elem_and_mat_types();
  auto* copy = dynamic_cast<ZKBeamGeometry*>(ZKFEModel::get_thread_geometry_ptr(1, 1));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, beam);
  // What an element loop leaves in its copy goes with the next preparation.
  copy->area = 5.0;
  beam->width = 0.4;
  beam->bar_areas.SetSize(1, -1);
  beam->local_z_dir(3) = -1.0;
  model->prepare_thread_elem_and_mat_types();
  EXPECT_EQ(ZKFEModel::get_thread_geometry_ptr(1, 1), copy);
  EXPECT_EQ(copy->area, 0.0);
  EXPECT_EQ(copy->width, 0.4);
  ASSERT_EQ(copy->bar_areas.GetSize(), 1);
  EXPECT_EQ(copy->bar_areas(1), 1e-4);
  EXPECT_EQ(copy->local_z_dir(3), -1.0);

  model->geometries(1) = new ZK2DGeometry;
  model->geometries(2) = new ZKBeamGeometry;
  model->prepare_thread_elem_and_mat_types();
  EXPECT_NE(dynamic_cast<ZK2DGeometry*>(ZKFEModel::get_thread_geometry_ptr(1, 1)), nullptr);
  EXPECT_NE(dynamic_cast<ZKBeamGeometry*>(ZKFEModel::get_thread_geometry_ptr(2, 1)), nullptr);
  model->geometries.SetSize(1, -1);
  model->prepare_thread_elem_and_mat_types();
  EXPECT_EQ(ZKFEModel::get_thread_geometries_heap(1).GetSize(), 1);
}

// Threads taken between two passes of a step: the added ones get their copies of the
// model's objects, the ones in use keep theirs as the step left them; fewer threads, or as
// many, change nothing; a model with no threads before makes every copy.
TEST_F(ThreadCopiesTest, MoreThreadsBetweenPassesCopyForTheAddedOnesOnly) {
  if (omp_get_num_procs() < 3) GTEST_SKIP() << "needs three processors";
  model->set_threads_use(1, 0);
  model->prepare_thread_elem_and_mat_types();
  ZKGeometry* const first = ZKFEModel::get_thread_geometry_ptr(1, 1);
  ZKMaterial* const first_material = ZKFEModel::get_thread_material_ptr(1, 1);
  static_cast<ZK2DGeometry*>(first)->set_thickness(0.9);  // what a pass left in it
  model->take_more_threads(3);
  EXPECT_EQ(model->num_threads, 3);
  EXPECT_EQ(ZKFEModel::get_thread_geometry_ptr(1, 1), first);
  EXPECT_EQ(ZKFEModel::get_thread_material_ptr(1, 1), first_material);
  EXPECT_DOUBLE_EQ(thickness(first), 0.9);
  for (int n = 2; n <= 3; ++n) {
    ASSERT_EQ(ZKFEModel::get_thread_element_types(n).GetSize(), 1) << n;
    for (int i = 1; i <= 2; ++i) {
      ZKGeometry* copy = ZKFEModel::get_thread_geometry_ptr(i, n);
      ASSERT_NE(copy, nullptr) << n;
      EXPECT_NE(copy, static_cast<ZKGeometry*>(model->geometries(i))) << n;
      EXPECT_DOUBLE_EQ(thickness(copy), 0.1 * i) << n;
    }
    EXPECT_NE(ZKFEModel::get_thread_material_ptr(1, n), nullptr) << n;
  }
  ZKGeometry* const third = ZKFEModel::get_thread_geometry_ptr(1, 3);
  for (const int fewer : {3, 2}) {
    model->take_more_threads(fewer);
    EXPECT_EQ(model->num_threads, 3) << fewer;
    EXPECT_EQ(ZKFEModel::get_thread_geometry_ptr(1, 3), third) << fewer;
  }

  model->set_threads_use(0, 0);
  model->take_more_threads(2);
  EXPECT_EQ(model->num_threads, 2);
  for (int n = 1; n <= 2; ++n) EXPECT_DOUBLE_EQ(thickness(ZKFEModel::get_thread_geometry_ptr(1, n)), 0.1) << n;
  model->set_threads_use(1, 0);
}

TEST_F(ThreadCopiesTest, NoThreadsMakeNoCopies) {
  model->set_threads_use(0, 0);
  for (int s : {38, 39, 40}) ASSERT_EQ(slot(1, s), nullptr) << s;
  model->prepare_thread_elem_and_mat_types();
  for (int s : {38, 39, 40}) EXPECT_EQ(slot(1, s), nullptr) << s;
}

// Slot 258 of the calling thread's integer heap chooses the element-group scratch heap
// that set_threads_use sizes.
TEST_F(ThreadCopiesTest, ThreadsUseSizesTheChosenGroupHeap) {
  if (omp_get_num_procs() < 3) GTEST_SKIP() << "needs three processors";
  model->set_threads_use(1, 0);
  ZKElementGroup::threads_group_tmp_heap_alt1.set_containers(1, 0);
  get_TLS_Global_IntHeap().get_container(1)(258) = 1;
  model->set_threads_use(3, 0);
  EXPECT_EQ(ZKElementGroup::threads_group_tmp_heap_alt1.GetSize(), 3);
  get_TLS_Global_IntHeap().get_container(1)(258) = 0;
  model->set_threads_use(3, 0);
  EXPECT_EQ(ZKElementGroup::threads_group_tmp_heap.GetSize(), 3);
  ZKElementGroup::threads_group_tmp_heap_alt1.set_containers(1, 0);
  model->set_threads_use(1, 0);
}

}  // namespace
