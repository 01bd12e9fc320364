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
#include "ZKMaterial/ZKElementState.h"
#include "ZKMaterial/ZKMaterial.h"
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
  // One brick, element id 7, from x = 0 (corners 1-4, mid-sides 5-8) to x = 1 (21-24,
  // 25-28), long-edge mid-nodes 11-14, given as the beam takes it (far face first), of
  // the section and the materials given, read and prepared.
  void read_brick(const std::string& section, const std::string& materials, const std::string& group) {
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
              "WIDTHS NUMBER 2 VALUES 1 1 " +
              section + "NUMBER_OF_IPS_IN_R 2 ;\n" + materials + "ELEMENT GROUP ID 1 TYPE 1 " + group +
              "GEOMETRY 1\n" + incidences + "\nELEMENT TYPE ID 1 PREPARE_CALCULATION\n");
    const zk_test::Raised r = zk_test::raised_by([&] { model->process_zelto_format(); });
    ASSERT_LT(r.number, 0) << r.text << input.err.str();
  }
  zk_test::TextInput input;
};

// The brick's twelve corners are tied in three displacements each: 36 supports, every
// one with the element's id 7, in its record as well, and the load case of the type.
TEST_F(BeamNL3DTies, EveryTieCarriesTheIdOfItsElement) {
  read_brick("", "", "");
  ASSERT_FALSE(HasFatalFailure());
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

// The type read by the command is preset on its axis, the three-node line (nodes 1-3
// present, two points along it), and owns the load case of its ties under its name.
TEST_F(BeamNL3DTies, TypeIsPresetOnItsThreeNodeAxis) {
  read_brick("", "", "");
  ASSERT_FALSE(HasFatalFailure());
  auto* beam = dynamic_cast<ZKBeamNL_3D*>(model->element_groups(1).get_element_type(model.get()));
  ASSERT_NE(beam, nullptr);
  EXPECT_EQ(static_cast<ZKSpaceInterpolation<7>&>(*beam).get_decorated_type(), 0x7u);
  const int lc = std::abs(static_cast<int>(beam->constraints_load_case));
  ASSERT_GE(lc, 1);
  EXPECT_STREQ(model->load_cases(lc).name.GetString(),
               "ZKBeamNL_3D nodal complex constraints: Circumferential nodes (u,v,w) fixed by beam nodes "
               "(u,v,w,thetax,thetay,thetaz)");
}

// The brick with its 2 x 2 section's cells 1 and 3 in a domain of no material and cell 4
// in one of material 2, two sections: the walk keeps the group's material for the void
// cells, so every one of the 8 points gets its material point, while the point's
// material as the type reports it stays 0 for a void cell.
TEST_F(BeamNL3DTies, VoidCellsGetMaterialPointsOfTheGroupsMaterial) {
  input.set("DLL TYPE \"ZKMaterials_Basic\" LOAD\n");
  ASSERT_LT(zk_test::raised_by([&] { model->process_zelto_format(); }).number, 0);
  read_brick("DOMAINS NUMBER 2 MATERIAL 0 QUAD_IDS FROM 1 TO 3 BY 2 MATERIAL 2 QUAD_IDS AT 4 ",
             "MATERIAL ID 1 NAME \"mortar\" TYPE \"ZK3DElastIsotropic\" E 30000 MU 0.25\n"
             "MATERIAL ID 2 NAME \"brick\" TYPE \"ZK3DElastIsotropic\" E 20000 MU 0.2\n",
             "MATERIAL 1 ");
  ASSERT_FALSE(HasFatalFailure());
  ZKElementGroup& group = model->element_groups(1);
  ZKElement& element = group.elements(1);
  auto* beam = dynamic_cast<ZKBeamNL_3D*>(group.get_element_type(model.get()));
  ASSERT_NE(beam, nullptr);
  beam->create_element_state(&group, &element, 0);
  auto* state = dynamic_cast<ZKElementState*>(element.element_state());
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->get_num_mpoints(), 8);
  for (int ip = 1; ip <= 8; ++ip) {
    SCOPED_TRACE(ip);
    EXPECT_NE(state->get_mater_point(ip), nullptr);
    int material = -1;
    beam->get_mater_ip_prop_id(ip, &group, &element, material);
    const int cell = (ip - 1) % 4 + 1;
    EXPECT_EQ(material, cell == 1 || cell == 3 ? 0 : cell == 4 ? 2 : 1);
  }
}

}  // namespace
