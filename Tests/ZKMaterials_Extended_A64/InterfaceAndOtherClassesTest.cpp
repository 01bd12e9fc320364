// The interface, Aachen interface, TARNO, user and Cam-Clay classes are this library's:
// its class list holds them under their registered names, so the material command finds
// them once the engine has loaded the library at start-up, and the microplane library,
// which only a DLL line loads, holds none of them.
#include <gtest/gtest.h>

#include <string>

#include "ClassLib/ClassLib.h"
#include "ClassLib/ModuleState.h"
#include "MFC/ZKModuleStateData.h"

namespace {

const char* const kNames[] = {
    "ZK1DInterface",
    "ZK2DInterface",
    "ZK3DInterface",
    "ZK2DInterfaceAachen",
    "ZK3DInterfaceAachen",
    "ZKTARNOMaterial",
    "ZK3DUserMaterial",
    "ZKModifiedCamClay3D",
    "class ZKInterfaceState<1>",
    "class ZKInterfaceState<2>",
    "class ZKInterfaceState<3>",
    "class ZKInterfaceAachenState<2>",
    "class ZKInterfaceAachenState<3>",
    "class ZKTARNOMaterialState",
    "class ZKUS<3,3,class Sig3D,class EEps3D,class ZKUserStateData>",
    "ZKModifiedCamClayState3D",
    "ZKInterfaceStress",
    "ZKInterfaceRelativeDisp",
    "ZKInterfaceRelPlasticDisp",
    "ZKInterfaceRelInelasticDisp",
    "ZKInterfaceAachenStateVars",
    "ZKTarnoAttr",
    "ZKCamClayData",
    "ZKTransfMatrix",
};

// The record of that name in the class list of the module with that file base name.
CRuntimeClass* listed_in(const std::string& module, const std::string& name) {
  for (AFX_MODULE_STATE* state : AfxGetModuleStates()) {
    if (std::string(state->m_strModuleName.GetString()) != module) continue;
    for (CRuntimeClass* c = state->m_classList; c != nullptr; c = c->m_pNextClass)
      if (c->m_lpszClassName != nullptr && name == c->m_lpszClassName) return c;
  }
  return nullptr;
}

// Whether the module of that file base name is missing or registered no class.
bool lists_nothing(const std::string& module) {
  for (AFX_MODULE_STATE* state : AfxGetModuleStates())
    if (std::string(state->m_strModuleName.GetString()) == module) return state->m_classList.IsEmpty();
  return true;
}

TEST(InterfaceAndOtherClasses, AreListedByThisLibraryAlone) {
  ASSERT_NE(ZKModuleStateData::load_zelto_dll("ZKMaterials_Verezudaru4", nullptr, 1, 0), nullptr);
  ASSERT_FALSE(lists_nothing("ZKMaterials_Verezudaru464"));
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    CRuntimeClass* record = listed_in("ZKMaterials_Extended_A64", name);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->m_pfnCreateObject, nullptr);
    EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr(name, 1), record);
    EXPECT_EQ(listed_in("ZKMaterials_Verezudaru464", name), nullptr);
  }
}

}  // namespace
