// The generator's services that hand out the mesher's curve functions.
#include <gtest/gtest.h>

#include "GeneratorTestFixture.h"
#include "Vmesh/vmesh_curve.h"

namespace {

class VmeshServicesTest : public GeneratorTest {
 protected:
  void TearDown() override {
    vmesh_destroy_all_curves();
    vmesh_model = vmesh_model_rec{};
    GeneratorTest::TearDown();
  }
};

TEST_F(VmeshServicesTest, CurveEvaluationLookupAndListSteps) {
  vmesh_curve_rec* a = vmesh_create_curve(3);
  vmesh_curve_rec* b = vmesh_create_curve(8);
  vmesh_insert_curve(a);
  vmesh_insert_curve(b);
  ZKFEModelGenerate& g = generator();
  decltype(&vmesh_get_curve_point) point = nullptr;
  decltype(&vmesh_get_curve_by_id) lookup = nullptr;
  decltype(&vmesh_get_next_curve) next = nullptr, prev = nullptr;
  EXPECT_EQ(g.execute_generator_service(3, 1, &point), nullptr);
  EXPECT_EQ(point, &vmesh_get_curve_point);
  g.execute_generator_service(5, 1, &lookup);
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup(8), b);
  EXPECT_EQ(lookup(4), nullptr);
  g.execute_generator_service(14, 2, &next, 1);
  g.execute_generator_service(14, 2, &prev, 0);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(prev, nullptr);
  EXPECT_EQ(next(a, 0), b);
  EXPECT_EQ(next(b, 1), a);
  EXPECT_EQ(prev(b, 0), a);
  EXPECT_EQ(prev(a, 0), nullptr);
}

}  // namespace
