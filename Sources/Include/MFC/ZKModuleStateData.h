// The registry of loaded modules: one entry per library of the system (module name,
// description, loader handle, class-library module state), in registration order.
// Class lookup by name and the numbered-message texts reach every library through it.
// Plug-ins are loaded by module name: module "X" is the file libX64.so.
//
// Every library registers itself from its application source file with one line:
//
//   ZK_MODULE_APPLICATION(ZKStructures, "Static analysis")
//   ZK_MODULE_APPLICATION(ZKMaterials_Basic, "", ZKMaterials_Basic_string_table, count)
//
// which defines the exported ZKStructures_register_module_state and an application
// object whose InitInstance calls it. A library with an application class of its own
// uses ZK_DEFINE_REGISTER_MODULE_STATE(Module, ...) and calls Module_register_module_state
// from its InitInstance.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKUtils/ZKObject.h"

class ZKModuleStateData : public ZKObject {
  ZK_DECLARE_OBJECT(ZKModuleStateData, ZKObject)

 public:
  ZKModuleStateData() = default;
  ZKModuleStateData(const ZKModuleStateData& src);
  ZKModuleStateData& operator=(const ZKModuleStateData& src);
  ~ZKModuleStateData() override = default;
  // Only the schema block.
  void Serialize(CArchive& ar) override;

  CString module_name;  // base name without "64": "ZKUtils_MFC", "ZKStructures"
  CString description;  // empty unless the library sets one
  HINSTANCE instance_handle = nullptr;
  AFX_MODULE_STATE* module_state_ptr = nullptr;  // may be null

  static CString company_name;              // "HalvryVovovavoda"
  static CString default_program_key_name;  // "ZELTO v8"; the main program sets its own
  static CString default_path_key_name;     // "DLLPathV8"
  static int32_t load_profiled_DLLs;        // 0; asks for the "._ll" variants when set

  // Loads module "name" (the file libname64.so: program folder first, then the system
  // search). Returns the handle, (HINSTANCE)-1 when "name64" is itself a registered
  // module name, or null for an optional module that cannot be loaded; a required one
  // raises 302. message and flag are not used.
  static HINSTANCE load_zelto_dll(const char* name, const char* message, int required, int flag);

  // Folder of the running program with its trailing '/'.
  static void get_exePath(CString& path);
  // The same folder; the key is not used.
  static void get_key_DLLPath(CString& path, const char* key);

  // Settings under company_name / program key (sub_key, or default_program_key_name when
  // null). The operating system's status codes: 0 success, 2 not found, 13 invalid data.
  static LONG get_zelto_registry_key(const char* value_name, DWORD& value, const char* sub_key);
  static LONG get_zelto_registry_key(const char* value_name, CString& value, const char* sub_key);
  static LONG set_zelto_registry_key(const char* value_name, const char* value, const char* sub_key);
  static LONG set_zelto_registry_key(const char* value_name, DWORD value, const char* sub_key);

  // Registers (or re-registers) a library: the entry whose note is name, else a new
  // one; description null keeps the one set before.
  static ZKModuleStateData* register_module(const char* name, const char* description,
                                            AFX_MODULE_STATE* module_state, HINSTANCE instance_handle);
  // 0-based registry index of the module with exactly that name, -1 when none.
  static int find_module(const char* name);
};

typedef Op_UM<ZKModuleStateData*> ZKModuleStatePtr;
typedef AOp_UM<ZKModuleStatePtr, ZKModuleStatePtr&> ZKModuleStateHeap;

// The process-wide registry; exists while this library is loaded.
extern ZKModuleStateHeap* Module_State_Ptr_Heap_Ptr;

// ---- thin wrappers over the class library ----

// The application object of the calling module.
__attribute__((visibility("hidden"))) inline CWinApp* MyAfxGetApp() { return AfxGetApp(); }
int MyAfxMessageBox(const char* text, UINT type = MB_OK, UINT help_id = 0);
// %1 .. %9 of format replaced by the n argument texts.
void MyAfxFormatStrings(CString& out, const char* format, const char* const* args, int n);
// The format from the calling module's string table.
__attribute__((visibility("hidden"))) inline void MyAfxFormatStrings(CString& out, UINT format_id,
                                                                     const char* const* args, int n) {
  CString format;
  format.LoadString(format_id);
  MyAfxFormatStrings(out, format, args, n);
}
int My_chdir(const char* path);
int My_mkdir(const char* path);

// ---- registration of a library ----

__attribute__((visibility("hidden"))) inline void zk_register_calling_module(
    const char* name, const char* description = nullptr, const AFX_STRING_RESOURCE* strings = nullptr,
    int string_count = 0) {
  if (strings != nullptr) AfxSetStringTable(strings, string_count);
  ZKModuleStateData::register_module(name, description, AfxGetModuleState(), AfxGetInstanceHandle());
}

// Defines the exported Module_register_module_state; the optional arguments are the
// description and the module's string table with its count.
#define ZK_DEFINE_REGISTER_MODULE_STATE(Module, ...)                                  \
  extern "C" __attribute__((visibility("default"))) void Module##_register_module_state() { \
    zk_register_calling_module(#Module __VA_OPT__(, ) __VA_ARGS__);                  \
  }

// The registration function and the library's application object in one line.
#define ZK_MODULE_APPLICATION(Module, ...)                  \
  ZK_DEFINE_REGISTER_MODULE_STATE(Module, __VA_ARGS__)      \
  class C##Module##App : public CWinApp {                   \
   public:                                                  \
    BOOL InitInstance() override {                          \
      CWinApp::InitInstance();                              \
      Module##_register_module_state();                     \
      return TRUE;                                          \
    }                                                       \
    int ExitInstance() override { return CWinApp::ExitInstance(); } \
  };                                                        \
  static C##Module##App the##Module##App;
