// The defaults of the interface, Aachen interface, plane-stress concrete and Cam-Clay
// materials follow the units of the model they are made in: the same SI values in N, mm
// and MPa as in the program's default MN, m and MPa.
#include <gtest/gtest.h>

#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKModifiedCamClay/ZKModifiedCamClay3D.h"
#include "ZKMaterial/ZKElastIsotropic/ZKTarno/ZKTARNOMaterial.h"
#include "ZKMaterial/ZKInterface/ZKInterface.h"
#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachen.h"

namespace {

struct Units {
  const char* force;
  int force_id;
  const char* length;
  int length_id;
};

struct Expected {
  double stiffness, min_stiffness, fracture_energy, wd;
};

TEST(DefaultsInModelUnits, InterfaceConcreteAndSoilMaterials) {
  // Stress stays in MPa in both rows, so the strengths are checked against fixed numbers. The
  // fracture energy and wd do change: 1e-4 MN/m is 100 N/m, or 0.1 N/mm, and -5e-4 m is -0.5 mm.
  const struct {
    Units units;
    Expected expected;
  } cases[] = {
      {{"MN", 2, "m", 0}, {2.1e9, 2.1e5, 1e-4, -5e-4}},
      {{"N", 0, "mm", 1}, {2.1e12, 2.1e8, 0.1, -0.5}},
  };
  ZKFEModel* saved = FE_Model_Ptr.get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units.length);
    auto model = std::make_unique<ZKFEModel>();
    model->units[ZK_UNITS_FORCE] = {c.units.force, c.units.force_id};
    model->units[ZK_UNITS_LENGTH] = {c.units.length, c.units.length_id};
    model->units[ZK_UNITS_STRESS] = {"MPa", 2};
    // The constructors below take no arguments and reach the units through this global pointer, so
    // the model needs its units and must be set here before the first material is made.
    FE_Model_Ptr.set(model.get());
    const ZKInterface<3> joint;
    const ZKInterfaceAachen<3> aachen;
    const ZKTARNOMaterial concrete;
    const ZKModifiedCamClay3D clay;
    // Restored before the checks, because the model dies at the end of this pass and the global
    // pointer must not keep its address. The materials are declared after the model, so they are
    // destroyed first.
    FE_Model_Ptr.set(saved);

    EXPECT_DOUBLE_EQ(joint.K_NN, c.expected.stiffness);
    EXPECT_DOUBLE_EQ(joint.K_TT, c.expected.stiffness);
    EXPECT_DOUBLE_EQ(joint.K_NN_MIN, c.expected.min_stiffness);
    EXPECT_DOUBLE_EQ(joint.K_TT_MIN, c.expected.min_stiffness);
    EXPECT_DOUBLE_EQ(joint.FT, 3.0);
    // The normal and tangential stiffness share one expected number, so this entry does not show
    // which direction index 3 belongs to.
    EXPECT_DOUBLE_EQ(joint.get_elast_stiff()(3, 3), c.expected.stiffness);

    EXPECT_DOUBLE_EQ(aachen.law.K_NN, c.expected.stiffness);
    EXPECT_DOUBLE_EQ(aachen.law.K_TT, c.expected.stiffness);
    EXPECT_DOUBLE_EQ(aachen.law.F_T, 3.0);

    EXPECT_DOUBLE_EQ(concrete.PC(1), 3e4);
    EXPECT_DOUBLE_EQ(concrete.PC(3), -30.0);
    EXPECT_DOUBLE_EQ(concrete.PC(4), 3.0);
    EXPECT_DOUBLE_EQ(concrete.PC(11), c.expected.fracture_energy);
    EXPECT_DOUBLE_EQ(concrete.PC(17), c.expected.wd);

    EXPECT_DOUBLE_EQ(clay.E, 2e4);
    EXPECT_DOUBLE_EQ(clay.pc0, 0.1);
    EXPECT_DOUBLE_EQ(clay.theta0, 20.583190394511146);
  }
}

}  // namespace
