// Class lookup by registered name: in one module (exact, then through the alias tables
// of old archive names) and across all registered modules in registration order.
#include <cstdio>
#include <cstring>

#include "MFC/ZKModuleStateData.h"
#include "ZKClassNameAliases.h"
#include "ZKModuleWarnings.h"
#include "ZKUtils/ZKStream.h"

CRuntimeClass* ZKObject::get_CRuntimeClass_ptr_(LPCSTR class_name, AFX_MODULE_STATE* module_state) {
  if (class_name == nullptr) return nullptr;
  AFX_MODULE_STATE* state = module_state != nullptr ? module_state : AfxGetModuleState();
  for (CRuntimeClass* record = state->m_classList.GetHead(); record != nullptr; record = record->m_pNextClass)
    if (record->m_lpszClassName != nullptr && std::strcmp(record->m_lpszClassName, class_name) == 0) return record;
  return nullptr;
}

CRuntimeClass* ZKObject::get_CRuntimeClass_ptr(LPCSTR class_name, AFX_MODULE_STATE* module_state) {
  if (CRuntimeClass* record = get_CRuntimeClass_ptr_(class_name, module_state)) return record;
  // A renamed class: only its current name is tried, table B is not consulted.
  if (const std::string* current = zk_find_class_alias(zk_class_alias_table_a(), class_name))
    return get_CRuntimeClass_ptr_(current->c_str(), module_state);
  if (const std::string* current = zk_find_class_alias(zk_class_alias_table_b(), class_name))
    return get_CRuntimeClass_ptr_(current->c_str(), module_state);
  return nullptr;
}

CRuntimeClass* ZKObject::get_CRuntimeClass_ptr(LPCSTR class_name, LPCSTR module_name) {
  const int index = ZKModuleStateData::find_module(module_name);
  if (index < 0) return nullptr;
  AFX_MODULE_STATE* state = (*Module_State_Ptr_Heap_Ptr)[index]->module_state_ptr;
  if (state == nullptr) zk_registry_warning(__LINE__, 701, module_name);
  return get_CRuntimeClass_ptr(class_name, state);
}

CRuntimeClass* ZKObject::get_CRuntimeClass_ptr(LPCSTR class_name, int quiet) {
  if (Module_State_Ptr_Heap_Ptr != nullptr) {
    for (int i = 0; i < Module_State_Ptr_Heap_Ptr->GetSize(); ++i) {
      AFX_MODULE_STATE* state = (*Module_State_Ptr_Heap_Ptr)[i]->module_state_ptr;
      if (state == nullptr) {
        char position[16];
        std::snprintf(position, sizeof(position), "%d", i + 1);
        zk_registry_warning(__LINE__, 703, position);
      }
      if (CRuntimeClass* record = get_CRuntimeClass_ptr(class_name, state)) return record;
    }
  }
  if (quiet == 0 && ZKZeltoStreams::zkerr_ptr != nullptr) {
    *ZKZeltoStreams::zkerr_ptr << "\n\n ***Error - class not IMPLEMENTed SERIAL: "
                               << (class_name != nullptr ? class_name : "") << "\n\n";
    ZKZeltoStreams::zkerr_ptr->flush();
  }
  return nullptr;
}
