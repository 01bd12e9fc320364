// The module registry: its entries, its life with this library, and registration.
#include "MFC/ZKModuleStateData.h"

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKUtils_MFC_messages.h"

ZK_IMPLEMENT_OBJECT(ZKModuleStateData, ZKObject, 2)

ZKModuleStateData::ZKModuleStateData(const ZKModuleStateData& src)
    : ZKObject(src),
      module_name(src.module_name),
      description(src.description),
      instance_handle(src.instance_handle),
      module_state_ptr(src.module_state_ptr) {}

ZKModuleStateData& ZKModuleStateData::operator=(const ZKModuleStateData& src) {
  module_name = src.module_name;
  description = src.description;
  instance_handle = src.instance_handle;
  module_state_ptr = src.module_state_ptr;
  return *this;
}

void ZKModuleStateData::Serialize(CArchive& ar) { ZKObject::Serialize(ar); }

CString ZKModuleStateData::company_name = "HalvryVovovavoda";
CString ZKModuleStateData::default_program_key_name = "ZELTO v8";
CString ZKModuleStateData::default_path_key_name = "DLLPathV8";
int32_t ZKModuleStateData::load_profiled_DLLs = 0;

ZKModuleStateHeap* Module_State_Ptr_Heap_Ptr = nullptr;

namespace {

// Set once the first module registers; until then, and after the registry has gone,
// every module reads this library's own table, as the registry does for a module it
// does not know.
bool registry_in_use = false;

// The registry lives from this library's load to its unload; the other libraries
// register while they start, after this library has finished its own start-up. The
// exceptions take their texts from it once the first module (this library) is in it.
struct RegistryLifetime {
  RegistryLifetime() {
    if (Module_State_Ptr_Heap_Ptr == nullptr) Module_State_Ptr_Heap_Ptr = new ZKModuleStateHeap;
  }
  ~RegistryLifetime() {
    registry_in_use = false;
    delete Module_State_Ptr_Heap_Ptr;
    Module_State_Ptr_Heap_Ptr = nullptr;
  }
};

RegistryLifetime registry_lifetime __attribute__((init_priority(1100)));

}  // namespace

// Texts of numbered messages for the exceptions.
int zk_module_text(const char* module, int number, CString& text) {
  if (!registry_in_use) {
    const char* found = ZKUtils_MFC_text(number);
    text = found ? found : "";
    return text.GetLength();
  }
  if (number < 1) {
    text.Empty();
    return 0;
  }
  return ZKObject::load_ResourceString(static_cast<UINT>(number), text, module);
}

ZKModuleStateData* ZKModuleStateData::register_module(const char* name, const char* description,
                                                      AFX_MODULE_STATE* module_state, HINSTANCE instance_handle) {
  if (Module_State_Ptr_Heap_Ptr == nullptr) Module_State_Ptr_Heap_Ptr = new ZKModuleStateHeap;
  registry_in_use = true;
  int index = 0;
  ZKModuleStateData* entry = nullptr;
  allocate_object_ptr(*Module_State_Ptr_Heap_Ptr, name, index, entry, -1);
  entry->module_name = name;
  if (description != nullptr) entry->description = description;
  entry->module_state_ptr = module_state;
  entry->instance_handle = instance_handle;
  return entry;
}

int ZKModuleStateData::find_module(const char* name) {
  if (Module_State_Ptr_Heap_Ptr == nullptr || name == nullptr) return -1;
  return Module_State_Ptr_Heap_Ptr->FindNoteC(name, 0, -1, -1, 0);
}
