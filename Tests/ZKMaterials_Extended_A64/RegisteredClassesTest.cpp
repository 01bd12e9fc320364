// Every serialisable class of the extended materials library under its registered name:
// the names the material command creates materials by and the model archive stores
// objects under, each with its schema number; and the texts of the library's exception.
// The library is loaded by the test executable itself, so its class list is complete
// before the first test.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ClassLib/ClassLib.h"
#include "ClassLib/ModuleState.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKObject.h"

namespace {

struct Registered {
  const char* name;
  unsigned schema;
};

// Materials, material states, then records and result items.
const Registered kRegistered[] = {
    {"ZK3DNonLinCementitious2MaterialFRC", 3},
    {"ZK3DNonLinCementitiousM2v2", 1},
    {"ZK3DFractRankine2_FRC", 1},
    {"ZKCyclingSmearedReinf", 1},
    {"ZKSmearedSteelDRC", 1},
    {"ZKSteelDRC", 1},
    {"ZK2DInterfaceAachen", 4},
    {"ZK3DInterfaceAachen", 4},
    {"ZK3DNonLinCementitious2Fatigue", 3},  // 3: its fatigue settings are archived
    {"ZK3DNonLinCementitious2Variable", 2},
    {"ZKCircumferentialSmearedReinf", 1},
    {"ZKCyclingReinforcement", 1},
    {"ZK3DCementitiousOBSOLETE", 3},
    {"ZK3DNonLinCementitious", 3},
    {"ZK3DNonLinCementitious2", 3},
    {"ZK3DNonLinCementitious2SHCC", 3},
    {"ZK3DNonLinCementitious2User", 3},
    {"ZK3DNonLinCementitious3", 3},
    {"ZK3DNonLinCementitious4", 3},
    {"ZK3DFractRankine2_wHordijk", 6},
    {"def_ZK3DFractRankine2_wHordijk", 7},
    {"def_ZK3DFractRankine2_wUser", 7},
    {"def_ZK3DFractRankine2_wHordijk2", 7},
    {"def_ZK3DFractRankine2_FRC", 7},
    {"ZK3DFractRankine3_Kabele", 5},
    {"ZK3DFractRankine3_TARNO", 6},
    {"ZK3DFractRankine3_wUser", 7},
    {"def_ZK3DFractRankine3_Kabele", 7},
    {"def_ZK3DFractRankine3_TARNO", 7},
    {"def_ZK3DFractRankine3_wUser", 7},
    {"ZK3DFractRankine_wHordijk", 6},
    {"def_ZK3DFractRankine_wHordijk", 7},
    {"def_ZK3DFractRankine_wUser", 7},
    {"def_ZK3DFractRankine_wHordijk2", 7},
    {"def_ZK3DFractRankine_FRC", 7},
    {"ZK3D3ParamPlasticModel2_wNonLinSoft", 2},
    {"ZK3D3ParamPlasticModel2_wUserSoft", 2},
    {"def_ZK3D3ParamPlasticModel2_wNonLinSoft", 3},
    {"def_ZK3D3ParamPlasticModel2_wUserSoft", 3},
    {"def_ZK3DPapanikolaouModel2_wNonLinSoft", 3},
    {"ZK3D3ParamPlasticModel4_wNonLinSoft", 3},  // 3: and the base instance keep a further field
    {"def_ZK3D3ParamPlasticModel4_wNonLinSoft", 3},
    {"ZK3D3ParamPlasticModel", 1},
    {"ZK3D3ParamPlasticModel_wNonLinSoft", 1},
    {"ZK3DDruckerPragerPlasticity", 1},
    {"def_ZK3DDruckerPragerPlasticity", 3},
    {"def_ZK3D3ParamPlasticModel", 3},
    {"def_ZK3D3ParamPlasticModel_wNonLinSoft", 3},
    {"def_ZK3D3ParamPlasticModel_wUserSoft", 3},
    {"def_ZK3DPapanikolaouModel_wNonLinSoft", 3},
    {"ZK1DInterface", 4},
    {"ZK2DInterface", 4},
    {"ZK3DInterface", 4},
    {"ZKPlaneStressSteel", 1},
    {"ZKReinforcement", 4},  // 4: the fatigue check settings are archived
    {"ZKTARNOMaterial", 4},
    {"ZKSmearedReinf", 1},
    {"ZK3DBiLinearSteelVonMises", 3},
    {"ZK3DBiLinearSteelVonMises1", 3},
    {"ZK3DUserMaterial", 1},
    {"ZKModifiedCamClay3D", 2},  // 2: the soil parameters are archived
    {"ZKCyclingSmearedReinfState", 1},
    {"ZKSmearedSteelDRCState", 1},
    {"ZKSteelDRCState", 1},
    {"class ZKInterfaceAachenState<2>", 2},
    {"class ZKInterfaceAachenState<3>", 2},
    {"class ZKUS<3,3,class Sig3D,class EEps3D,class ZKUserStateData>", 1},
    {"ZKCyclingReinfState", 1},
    {"class FPFS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class SEEps<3,3,1>,class FRS2_3D,class GPS2_3D,class ZKSimpleFatigueState>", 2},
    {"class FPS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class SEEps<3,3,1>,class FRS2_3D,class GPS2_3D>", 3},
    {"class FPS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class SEEps<3,3,1>,class FRS_3D,class GPS_3D>", 3},
    {"class FRS2_3D", 1},
    {"class FRS2<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>", 1},
    {"class FRS2<class Sig3D,class EEps3D,class SEEps<3,3,0>,3,3>", 1},
    {"class FRS2<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>", 1},
    {"class FRS2<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>", 1},
    {"class FRS_3D", 1},
    {"class FRS<class Sig1D,class EEps1D,class SEEps<1,0,0>,1,0>", 4},
    {"class FRS<class Sig3D,class EEps3D,class SEEps<3,3,0>,3,3>", 4},
    {"class FRS<class SigPSS,class EEpsPSS,class SEEps<2,1,0>,2,1>", 4},
    {"class FRS<class SigPST,class EEpsPST,class SEEps<3,1,0>,3,1>", 4},
    {"class GPS2_3D", 3},
    {"class GPS2<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", 2},
    {"class GPS3_3D", 1},
    {"class GPS3<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", 1},
    {"class GPS_3D", 2},
    {"class GPS<class Sig1D,class EEps1D,class SEEps<1,0,1>,1,0>", 1},
    {"class GPS<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>", 1},
    {"class GPS<class SigPSS,class EEpsPSS,class SEEps<2,1,1>,2,1>", 1},
    {"class GPS<class SigPST,class EEpsPST,class SEEps<3,1,1>,3,1>", 1},
    {"class ZKInterfaceState<1>", 2},
    {"class ZKInterfaceState<2>", 2},
    {"class ZKInterfaceState<3>", 2},
    {"class ZKPlaneStressSteelState", 1},
    {"class ZKReinforcementState", 2},
    {"class ZKTARNOMaterialState", 1},
    {"ZKSmearedReinfState", 1},
    {"ZKModifiedCamClayState3D", 5},  // 5: with the last step's plastic multiplier
    {"ZKData_ElemNodes_FRDirInfo", 1},
    {"ZKData_ElemNodes_YieldInfo", 1},
    {"ZKInterfaceAachenStateVars", 1},
    {"ZKInterfaceRelInelasticDisp", 1},
    {"ZKCrackAttr", 2},
    {"ZKCrackingModulus", 1},
    {"ZKCrackNormal", 1},
    {"ZKDamageFactors", 1},
    {"ZKData_ELEMENT_CRACK_ATTR", 1},
    {"ZKData_ELEMENT_CRACK_VOLUME", 1},
    {"ZKData_ElemIntPoint_CRACK_ATTR", 1},
    {"ZKData_ElemIntPoint_CRACK_COD", 1},
    {"ZKData_ElemNodes_CRACK_COD", 1},
    {"ZKEqPlasticStrain", 1},
    {"ZKFatigueBaseCOD", 1},
    {"ZKFatigueBaseStress", 1},
    {"ZKFatigueCyclesToFailure", 1},
    {"ZKFatigueMaxFractStrain", 1},
    {"ZKFcReduction", 1},
    {"class ZKFRDirInfo<1>", 1},
    {"class ZKFRDirInfo<2>", 1},
    {"class ZKFRDirInfo<3>", 1},
    {"ZKInterfaceRelativeDisp", 1},
    {"ZKInterfaceRelPlasticDisp", 1},
    {"ZKInterfaceStress", 1},
    {"ZKCamClayData", 1},
    {"ZKMaxFractStrain", 1},
    {"ZKPerformanceIndex", 1},
    {"ZKRateFactor", 1},
    {"ZKRateFactors", 1},
    {"ZKTarnoAttr", 1},
    {"ZKSoftHardParam", 1},
    {"ZKStoredMaterialParameters", 1},
    {"ZKTensileStrength", 1},
    {"ZKTransfMatrix", 1},
    {"ZKUserStateData", 1},
    {"ZKYieldInfo", 2},
    {"ZKReinforcementFatigueDNVGLData", 1},
};

// The records of the library's own class list by name (a name may be listed once only).
std::multiset<std::string> listed_names() {
  std::multiset<std::string> names;
  for (AFX_MODULE_STATE* state : AfxGetModuleStates()) {
    if (std::string(state->m_strModuleName.GetString()) != "ZKMaterials_Extended_A64") continue;
    for (CRuntimeClass* c = state->m_classList; c != nullptr; c = c->m_pNextClass)
      if (c->m_lpszClassName != nullptr) names.insert(c->m_lpszClassName);
  }
  return names;
}

TEST(RegisteredClasses, EveryClassIsFoundByItsNameWithItsSchema) {
  const std::multiset<std::string> listed = listed_names();
  for (const Registered& r : kRegistered) {
    SCOPED_TRACE(r.name);
    // The stored parameters are the basic material library's class, found by the same name.
    if (std::string(r.name) != "ZKStoredMaterialParameters") EXPECT_EQ(listed.count(r.name), 1u);
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(r.name, 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, r.schema);
    EXPECT_NE(record->m_pfnCreateObject, nullptr);
  }
}

// The state classes named by their run-time type names carry the word "class" and one
// blank; the bare class name finds nothing.
TEST(RegisteredClasses, TypeNamedStatesAreNotFoundByTheirBareNames) {
  for (const char* bare : {"ZKReinforcementState", "ZKTARNOMaterialState", "ZKPlaneStressSteelState", "FRS_3D",
                           "GPS2_3D", "ZKInterfaceState<2>", "class FRS<class Sig1D, class EEps1D, class SEEps<1, 0, 0>, 1, 0>"}) {
    SCOPED_TRACE(bare);
    EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(bare, 1), nullptr);
  }
}

}  // namespace

// The library's exception: its class prefix, the message of the library's own table with
// the arguments in place, and the source tail; a text without %1 shows no argument, and a
// number the table lacks leaves only the prefix and the tail.
TEST(ExtendedMaterialMessages, FullTextsOfTheLibrarysExceptions) {
  struct Case {
    int number;
    const char* argument;
    const char* message;
  };
  const Case cases[] = {
      {314, "x", "Error in User material: x"},
      {310, "7", "Tensile strength in fracture-plastic model should be less than half of the compressive strength."},
      {313, "9", "Illegal value of ISOFT parameter: 9"},
      {312, "-0.5", "Illegal value of shear retention factor: -0.5"},
      {9999, "x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ZKMaterialExtendedAExc* e = new_zk(ZKMaterialExtendedAExc, c.number, c.argument);
    const std::string full = e->get_full_exception_msg().GetString();
    EXPECT_EQ(std::string(e->get_exception_class_msg()), "ZKMaterialExtendedAExc:");
    const std::string head = std::string("ZKMaterialExtendedAExc: ") + c.message + "\nSource line: ";
    EXPECT_EQ(full.substr(0, head.size()), head) << full;
    EXPECT_NE(full.find(", file: "), std::string::npos) << full;
    EXPECT_NE(full.find(", last modified at: "), std::string::npos) << full;
    e->Delete();
  }
  // Both-argument text: the new and the old compressive strength in order.
  ZKMaterialExtendedAExc* e = new_zk(ZKMaterialExtendedAExc, 303, "1", "-30");
  const std::string full = e->get_full_exception_msg().GetString();
  const std::string head =
      "ZKMaterialExtendedAExc: Illegal value of compressive strength. New value = 1, Old value = -30.\nSource line: ";
  EXPECT_EQ(full.substr(0, head.size()), head) << full;
  e->Delete();
}
