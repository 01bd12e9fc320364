// The gap elements in space of the basic 3D library: what their registered names create,
// the interface frame of a model's gap, and frames with a reference direction given by
// formulas computed on several threads at once, each on its own evaluator.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKElements/ZKIsoElements_3D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// Idealisation 11, three strain components, the mask of all nodes, shapes 6 (wedge) and 4
// (hexahedron), three dofs per node, the class record of the gaps (schema 3).
TEST(Gap3D, RegisteredNamesCreateTheGaps) {
  struct Case {
    const char* name;
    int nodes, shape;
    unsigned mask;
  };
  for (const Case& c : {Case{"ZKIsoGap6_3D", 6, 6, 63u}, Case{"ZKIsoGap8_3D", 8, 4, 255u}}) {
    std::unique_ptr<ZKObject> object(ZKObject::create_object_of_kind(c.name, ZKElementType::GetThisClass(), 0));
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr) << c.name;
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->GetRuntimeClass()->m_wSchema, 3u) << c.name;
    EXPECT_EQ(type->is_gap(), 1) << c.name;
    EXPECT_EQ(type->get_element_ideal_type(), 11) << c.name;
    EXPECT_EQ(type->get_local_tau_dim(), 3) << c.name;
    EXPECT_EQ(type->element_shape, c.shape) << c.name;
    EXPECT_EQ(type->number_of_nodes, c.nodes) << c.name;
    ASSERT_EQ(type->node_dofs.GetSize(), c.nodes) << c.name;
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 7u) << c.name;
    type->preset_finite_element(1u);
    EXPECT_EQ(type->get_decorated_type(nullptr), c.mask) << c.name;
    EXPECT_GE(type->number_of_integ_points, 1) << c.name;
  }
}

class Gap3DModelTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  zk_test::Raised run(const std::string& text) {
    input.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  // count unit-square gaps between z = 0 and z = 0.1, gap k with its corners at x = 2k and
  // 2k + 1, face 1 counterclockwise seen from above; the geometry's text after TYPE.
  std::string squares(int count, const std::string& geometry) {
    std::string text = "TASK DIMENSION 3\nGEOMETRY ID 1 NAME \"gap\" TYPE \"3D\" " + geometry +
                       "\nELEMENT TYPE ID 1 TYPE \"ZKIsoGap<xxxxxxxx>\" LINEAR\nELEMENT GROUP 1 TYPE 1 GEOMETRY 1\n"
                       "JOINT COORDINATES";
    for (int k = 0; k < count; ++k) {
      const double xs[4] = {0, 1, 1, 0}, ys[4] = {0, 0, 1, 1};
      for (int face = 0; face < 2; ++face)
        for (int c = 0; c < 4; ++c)
          text += " " + std::to_string(8 * k + 4 * face + c + 1) + " " + std::to_string(2 * k + xs[c]) + " " +
                  std::to_string(ys[c]) + " " + (face == 0 ? "0" : "0.1");
    }
    text += "\nELEMENT INCIDENCES NNODES 8";
    for (int k = 0; k < count; ++k) {
      text += " " + std::to_string(k + 1);
      for (int n = 1; n <= 8; ++n) text += " " + std::to_string(8 * k + n);
    }
    return text + "\n";
  }
  zk_test::TextInput input;
};

// The average transformation record of the element computation is the frame: without a
// reference, rows (1, 0, 0), (0, 1, 0) and the normal (0, 0, 1).
TEST_F(Gap3DModelTest, ElementRecordsTheInterfaceFrame) {
  ASSERT_LT(run(squares(1, "")).number, 0);
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  ZKElementType* type = group.get_element_type(model.get());
  ZKElementGroup::prepare_threads_group_tmp_heaps(1);
  ZKElementGroup::set_ZKElementGroup();
  type->set_finite_element(&group, 0x4000u, 1);
  const zk_test::Raised done = zk_test::raised_by([&] { type->calculate_element(&group, &element, nullptr, 0x4000u); });
  ASSERT_LT(done.number, 0) << done.text;
  RMO* frame = nullptr;
  int at = -1;
  get_object_ptr(element.internal_data_list(), "AVER_G2L_TRANSF_MATRIX", at, frame, -1, 0);
  ASSERT_NE(frame, nullptr);
  for (int i = 1; i <= 3; ++i)
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR((*frame)(i, k), i == k ? 1.0 : 0.0, 1e-12) << i << "," << k;
}

// The reference (1, x, 0) given by formulas, x the gap's midpoint 2k + 1/2: row 1 is that
// direction normalised, row 2 = n x row 1 = (-x, 1, 0) / |.|, row 3 the normal. Eight
// threads compute all frames many times at once; every result is the element's own.
TEST_F(Gap3DModelTest, ReferenceFormulasOnManyThreadsAtOnce) {
  constexpr int count = 12;
  ASSERT_LT(run(squares(count, "REF_V1_X_EQN \"1\" REF_V1_Y_EQN \"x\" REF_V1_Z_EQN \"0\"")).number, 0);
  ZKElementGroup& group = model->element_groups(1);
  auto* ideal = dynamic_cast<ZKIsoIdealisation<GAP_3D>*>(group.get_element_type(model.get()));
  ASSERT_NE(ideal, nullptr);
  std::atomic<int> wrong{0}, failed{0};
  ZKFEModel* shared = model.get();
  auto work = [&] {
    FE_Model_Ptr.set(shared);
    RM X(2, 4), T(3, 3), D(3, 3);
    for (int pass = 0; pass < 40; ++pass)
      for (int k = 0; k < count; ++k) {
        const zk_test::Raised r = zk_test::raised_by(
            [&] { ideal->calculate_elem_local_coords_and_transf_matrices(&group.elements(k + 1), 8, X, T, D); });
        if (r.number >= 0) {
          ++failed;
          continue;
        }
        const double x = 2.0 * k + 0.5, l = std::sqrt(1.0 + x * x);
        const double expected[3][3] = {{1.0 / l, x / l, 0.0}, {-x / l, 1.0 / l, 0.0}, {0.0, 0.0, 1.0}};
        for (int i = 1; i <= 3; ++i)
          for (int c = 1; c <= 3; ++c)
            if (std::fabs(T(i, c) - expected[i - 1][c - 1]) > 1e-12) ++wrong;
      }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
