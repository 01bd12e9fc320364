// Module texts: the numbered strings of each module's string table, found through the
// module registry.
#include <cstdio>

#include "MFC/ZKModuleStateData.h"
#include "ZKModuleWarnings.h"
#include "ZKUtils/ZKStream.h"

namespace {

thread_local bool issuing_warning = false;

// The texts are read with a 256-character buffer, so they are cut to 255 characters.
int load_from(AFX_MODULE_STATE* state, UINT number, CString& text) {
  char buffer[256];
  const int length = AfxLoadStringFrom(state, number, buffer, sizeof(buffer));
  text.SetString(buffer, length > 0 ? length : 0);
  return length > 0 ? length : 0;
}

}  // namespace

void zk_registry_warning(int line, int number, const char* argument) {
  if (issuing_warning) return;
  issuing_warning = true;
  try {
    zk_message_at(line, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", number, argument);
  } catch (...) {
    issuing_warning = false;
    throw;
  }
  issuing_warning = false;
}

int ZKObject::load_ResourceString(UINT number, CString& text, LPCSTR module_name) {
  AFX_MODULE_STATE* state = nullptr;
  const int index = ZKModuleStateData::find_module(module_name);
  if (index < 0) {
    zk_registry_warning(__LINE__, 702, module_name != nullptr ? module_name : "");
  } else {
    state = (*Module_State_Ptr_Heap_Ptr)[index]->module_state_ptr;
    if (state == nullptr) zk_registry_warning(__LINE__, 701, module_name);
  }
  return load_ResourceString(number, text, state);
}

int ZKObject::load_ResourceString(UINT number, CString& text, AFX_MODULE_STATE* module_state) {
  return load_from(module_state != nullptr ? module_state : AfxGetModuleState(), number, text);
}

int ZKObject::load_ResourceString(UINT number, CString& text) {
  text.Empty();
  if (Module_State_Ptr_Heap_Ptr == nullptr) return 0;
  for (int i = 0; i < Module_State_Ptr_Heap_Ptr->GetSize(); ++i) {
    AFX_MODULE_STATE* state = (*Module_State_Ptr_Heap_Ptr)[i]->module_state_ptr;
    if (state == nullptr) {
      char position[16];
      std::snprintf(position, sizeof(position), "%d", i + 1);
      zk_registry_warning(__LINE__, 703, position);
    }
    const int length = load_ResourceString(number, text, state);
    if (length > 1) return length;
  }
  text.Empty();
  return 0;
}
