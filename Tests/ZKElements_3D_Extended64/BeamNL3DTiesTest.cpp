// The ties that the nonlinear 3D beam made of a brick sets up at its preparation: one
// complex support per corner and displacement in the type's constraint load case, each
// named by the element it belongs to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKBeamNL_3D.h"
#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKLoadCase/ZKLoadCase.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKTextInput.h"

namespace {

class BeamNL3DTies : public zk_test::EngineModelTest<ZKStructures> {
 protected:
  void SetUp() override {
    static const bool registered = [] {
      zk_register_calling_module("ZKBeamNL3DTiesTestHost");
      return true;
    }();
    (void)registered;
    EngineModelTest::SetUp();
  }
  zk_test::TextInput input;
};

// One brick, element id 7, from x = 0 (corners 1-4, mid-sides 5-8) to x = 1 (21-24,
// 25-28), long-edge mid-nodes 11-14, given as the beam takes it (far face first). Its
// twelve corners are tied in three displacements each: 36 supports, every one with the
// element's id 7, in its record as well, and the load case of the type.
TEST_F(BeamNL3DTies, EveryTieCarriesTheIdOfItsElement) {
  const double c[4][2] = {{0.15, 0.25}, {-0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}};
  const double m[4][2] = {{0.0, 0.25}, {-0.15, 0.0}, {0.0, -0.25}, {0.15, 0.0}};
  std::string joints = "JOINT COORDINATES";
  auto node = [&](int id, double x, double y, double z) {
    joints += " " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
  };
  for (int i = 0; i <= 1; ++i)
    for (int k = 0; k < 4; ++k) node(20 * i + 1 + k, i, c[k][0], c[k][1]), node(20 * i + 5 + k, i, m[k][0], m[k][1]);
  for (int k = 0; k < 4; ++k) node(11 + k, 0.5, c[k][0], c[k][1]);
  std::string incidences = "ELEMENT INCIDENCES NNODES 20 7";
  for (int first : {21, 1, 25, 5, 11})
    for (int k = 0; k < 4; ++k) incidences += " " + std::to_string(first + k);
  input.set("TASK DIMENSION 3\n" + joints +
            "\nELEMENT TYPE ID 1 NAME \"BEAMS\" TYPE \"ZKBeamNL\" LINEAR\n"
            "GEOMETRY ID 1 NAME \"beam\" TYPE \"Beam3D\" SOLID HEIGHTS NUMBER 2 VALUES 1 1 "
            "WIDTHS NUMBER 2 VALUES 1 1 NUMBER_OF_IPS_IN_R 2 ;\n"
            "ELEMENT GROUP ID 1 TYPE 1 GEOMETRY 1\n" +
            incidences + "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\n");
  const zk_test::Raised r = zk_test::raised_by([&] { model->process_zelto_format(); });
  ASSERT_LT(r.number, 0) << r.text << input.err.str();
  auto* beam = dynamic_cast<ZKBeamNL_3D*>(model->element_groups(1).get_element_type(model.get()));
  ASSERT_NE(beam, nullptr);
  ASSERT_EQ(model->element_groups(1).elements(1).incidences.GetSize(), 15);
  const int lc = std::abs(static_cast<int>(beam->constraints_load_case));
  ASSERT_GE(lc, 1);
  ASSERT_LE(lc, model->load_cases.GetSize());
  ZKLoadCase& ties = model->load_cases(lc);
  ASSERT_EQ(ties.supports.GetSize(), 36);
  for (int i = 1; i <= ties.supports.GetSize(); ++i) {
    SCOPED_TRACE(i);
    auto* tie = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(ties.supports(i)));
    ASSERT_NE(tie, nullptr);
    EXPECT_EQ(tie->id, 7);
    EXPECT_EQ(tie->constraint.id, 7);
    EXPECT_EQ(tie->constraint.load_case, lc);
  }
}

}  // namespace
