// Every material state class a library registers, stored and restored as an archive
// restores it (a new object of the stored class, then its own reading): each item comes
// back as the C++ class the state made it (Sig3D, not the Sig<3,3> both archive as), with
// its label, and item numbers that name no item are refused.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ClassLib/ModuleState.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKUtils/ZKException.h"

namespace zk_test {

// The state classes registered by the module of that name ("ZKMaterials_Basic64" ...).
inline std::vector<CRuntimeClass*> state_classes_of(const std::string& module) {
  std::vector<CRuntimeClass*> found;
  for (AFX_MODULE_STATE* state : AfxGetModuleStates()) {
    if (std::string(state->m_strModuleName.GetString()) != module) continue;
    for (CRuntimeClass* c = state->m_classList; c != nullptr; c = c->m_pNextClass)
      if (c->m_pfnCreateObject != nullptr && c->IsDerivedFrom(ZKMaterState::GetThisClass())) found.push_back(c);
  }
  return found;
}

inline std::string item_class(ZKObject* item) { return item != nullptr ? typeid(*item).name() : "(none)"; }

// The items of `loaded` are of the classes and labels of `made`'s.
inline void expect_same_item_classes(ZKMaterState& made, ZKMaterState& loaded, const char* how) {
  ASSERT_EQ(loaded.get_num_data(), made.get_num_data()) << how;
  for (int i = 1; i <= made.get_num_data(); ++i) {
    EXPECT_EQ(item_class(loaded.get_data(i)), item_class(made.get_data(i))) << how << ", item " << i;
    EXPECT_EQ(std::string(loaded.get_data_label(i).GetString()), std::string(made.get_data_label(i).GetString()))
        << how << ", item " << i;
  }
}

// Store and restore (and a copy) of a new state of every class the module registers.
inline void expect_restored_states_keep_their_item_classes(const std::string& module) {
  const std::vector<CRuntimeClass*> classes = state_classes_of(module);
  ASSERT_FALSE(classes.empty()) << module;
  for (CRuntimeClass* c : classes) {
    SCOPED_TRACE(c->m_lpszClassName);
    std::unique_ptr<CObject> made_object(c->CreateObject());
    auto* made = dynamic_cast<ZKMaterState*>(made_object.get());
    ASSERT_NE(made, nullptr);
    const Bytes bytes = store_bytes([&](CArchive& ar) { made->Serialize(ar); });
    std::unique_ptr<CObject> loaded_object(c->CreateObject());
    auto* loaded = dynamic_cast<ZKMaterState*>(loaded_object.get());
    ASSERT_NE(loaded, nullptr);
    load_bytes(bytes, [&](CArchive& ar) { loaded->Serialize(ar); });
    expect_same_item_classes(*made, *loaded, "restored");
    // A number that names no item is refused (a combined state answers none), not read
    // past the items.
    for (const int beyond : {0, loaded->get_num_data() + 1}) {
      bool refused = false;
      try {
        refused = loaded->get_data(beyond) == nullptr;
      } catch (ZKException* e) {
        refused = e->get_exception_id() == 303;
        e->Delete();
      }
      EXPECT_TRUE(refused) << "item " << beyond;
    }
  }
}

}  // namespace zk_test
