/*
 * Exercises the process-wide module registry: registering and finding modules, loading plug-in
 * libraries, reading resource texts, and the folder and settings functions beside it. The entries
 * sit in the array behind Module_State_Ptr_Heap_Ptr and outlive a single test, so sizes are
 * compared with a value taken earlier in the same test, and the entry without module state is
 * removed again. Failing loads go through load_error(), which turns the exception into a text that
 * can be searched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "RegistryTestSupport.h"

namespace {

class ModuleRegistry : public ::testing::Test {
 protected:
  void SetUp() override { zk_test::register_test_host(); }
  // The flag is static and changes the file names that later loads ask for, so it must not stay
  // set after ProfiledLibraryNames.
  void TearDown() override { ZKModuleStateData::load_profiled_DLLs = 0; }

  // The text of the exception that loading raises, empty when it raises none.
  static std::string load_error(const char* name, int required = 1) {
    try {
      ZKModuleStateData::load_zelto_dll(name, nullptr, required, 0);
    } catch (ZKException* e) {
      // The text is copied before Delete() because it belongs to the exception. Another exception
      // id gives a fixed text that matches none of the expected messages.
      std::string text = e->get_exception_id() == 302 ? e->get_full_exception_msg().GetString() : "other error";
      e->Delete();
      return text;
    }
    return "";
  }
};

// The marker load_zelto_dll returns when the module is registered and no library was loaded. It is
// only a value to compare with, not a usable handle.
HINSTANCE already_registered() { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(-1)); }

TEST_F(ModuleRegistry, ThisLibraryIsTheFirstModule) {
  ASSERT_NE(Module_State_Ptr_Heap_Ptr, nullptr);
  ASSERT_GE(Module_State_Ptr_Heap_Ptr->GetSize(), 1);
  const ZKModuleStatePtr& first = (*Module_State_Ptr_Heap_Ptr)[0];
  // The name is kept twice, as the note of the holder and as a field of the module data it points
  // to, and both must agree.
  EXPECT_EQ(first.data_note(), "ZKUtils_MFC");
  EXPECT_EQ(first->module_name, "ZKUtils_MFC");
  EXPECT_NE(first->module_state_ptr, nullptr);
  EXPECT_EQ(ZKModuleStateData::find_module("ZKUtils_MFC"), 0);
}

TEST_F(ModuleRegistry, RegisteringANameTwiceKeepsOneEntry) {
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  ZKModuleStateData* first = ZKModuleStateData::register_module("ZKTwice", "Static analysis", nullptr, nullptr);
  // The second call fills in what the first left null, the module state, while its own null
  // description does not erase "Static analysis".
  ZKModuleStateData* second =
      ZKModuleStateData::register_module("ZKTwice", nullptr, AfxGetModuleState(), AfxGetInstanceHandle());
  EXPECT_EQ(first, second);
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size + 1);
  EXPECT_EQ(second->description, "Static analysis");
  EXPECT_EQ(second->module_state_ptr, AfxGetModuleState());
}

TEST_F(ModuleRegistry, PluginIsLoadedByModuleNameAndRegistersItself) {
  HINSTANCE h = ZKModuleStateData::load_zelto_dll("ZKTestPlugin", nullptr, 1, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, already_registered());
  const int index = ZKModuleStateData::find_module("ZKTestPlugin");
  ASSERT_GE(index, 0);
  EXPECT_NE((*Module_State_Ptr_Heap_Ptr)[index]->module_state_ptr, nullptr);
  // The loader hands out the library already in the process; it registers only once.
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  // The real handle comes back here, not the marker: the check before loading looks for the name
  // with its 64 suffix, and the plug-in registered itself without one.
  EXPECT_EQ(ZKModuleStateData::load_zelto_dll("ZKTestPlugin", nullptr, 1, 0), h);
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
}

TEST_F(ModuleRegistry, ANameWithItsSuffixThatIsRegisteredIsNotLoaded) {
  ZKModuleStateData::register_module("ZKSuffixed64", nullptr, AfxGetModuleState(), nullptr);
  EXPECT_EQ(ZKModuleStateData::load_zelto_dll("ZKSuffixed", nullptr, 1, 0), already_registered());
}

TEST_F(ModuleRegistry, MissingModules) {
  // With required 0 a failed load is reported by a null handle; with 1, the default of
  // load_error(), it raises exception 302.
  EXPECT_EQ(ZKModuleStateData::load_zelto_dll("ZKMissingModule", nullptr, 0, 0), nullptr);
  const std::string text = load_error("ZKMissingModule");
  // rfind(text, 0) == 0 tests for a prefix, so the source line number that follows is left out of
  // the comparison.
  EXPECT_EQ(text.rfind("ZKException: Cannot load DLL: libZKMissingModule64.so\nSource line: ", 0), 0u) << text;
}

TEST_F(ModuleRegistry, ReleaseFolderRetry) {
  const std::string folder = zk::platform::program_folder();
  // The part starts after the folder: removed, and the program folder's plug-in loads.
  const std::string retried = folder + "x64Release/ZKTestPlugin";
  EXPECT_EQ(load_error(retried.c_str()), "");
  // At position 0 or 1 the part stays: the failing name is reported.
  EXPECT_NE(load_error("x64Release/ZKTestPlugin").find("Cannot load DLL: x64Release/libZKTestPlugin64.so"),
            std::string::npos);
  // The leading slash puts the part at position 1. The lib prefix goes before the last path
  // component, not before the whole path.
  EXPECT_NE(load_error("/x64Release/ZKTestPlugin").find("Cannot load DLL: /x64Release/libZKTestPlugin64.so"),
            std::string::npos);
}

TEST_F(ModuleRegistry, ProfiledLibraryNames) {
  ZKModuleStateData::load_profiled_DLLs = 1;
  // The order of the added parts depends on the name given: a bare name gets 64 and then ._ll,
  // while A.dll loses its extension and gets ._ll before the 64.
  EXPECT_NE(load_error("ZKMissingModule").find("Cannot load DLL: libZKMissingModule64._ll.so"), std::string::npos);
  EXPECT_NE(load_error("A.dll").find("Cannot load DLL: libA._ll64.so"), std::string::npos);
}

TEST_F(ModuleRegistry, ModuleTexts) {
  CString text;
  // The result is the length of the raw text with its placeholder unfilled: "Cannot load DLL: " is
  // 17 characters and %1 adds 2.
  EXPECT_EQ(ZKObject::load_ResourceString(302, text, "ZKUtils_MFC"), 19);
  EXPECT_EQ(text, "Cannot load DLL: %1");
  // One character: found in the named module, skipped by the lookup across modules.
  EXPECT_EQ(ZKObject::load_ResourceString(42, text, "ZKTestHost"), 1);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(ZKObject::load_ResourceString(42, text), 0);
  EXPECT_EQ(ZKObject::load_ResourceString(8001, text), 9);
  EXPECT_EQ(text, "%1 and %2");
  // A number that is not found also empties the output, so the "%1 and %2" read just before does
  // not linger in it.
  EXPECT_EQ(ZKObject::load_ResourceString(12345, text, "ZKUtils_MFC"), 0);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(ModuleRegistry, LookupsOfModulesWithoutStateWarn) {
  zk_test::CapturedStreams streams;
  CString text;
  // Not registered: warning 702, then the text of the calling module (this library).
  EXPECT_EQ(ZKObject::load_ResourceString(302, text, "ZKNotThere"), 19);
  const std::string suffix = " (Source line: ";
  EXPECT_EQ(streams.err().rfind("\nWarning: DLL ZKNotThere not registered, module state not found" + suffix, 0), 0u)
      << streams.err();
  streams.clear();

  ZKModuleStateData::register_module("ZKNoState", nullptr, nullptr, nullptr);
  const int index = ZKModuleStateData::find_module("ZKNoState");
  ZKObject::load_ResourceString(302, text, "ZKNoState");
  EXPECT_EQ(streams.err().rfind("\nWarning: DLL ZKNoState registered, but module has module_state_ptr=NULL; "
                                "checking current module state" + suffix,
                                0),
            0u)
      << streams.err();
  streams.clear();
  // No module holds text 7777, so the lookup goes on until it meets the entry without state. The
  // warning counts modules from 1, hence index + 1.
  EXPECT_EQ(ZKObject::load_ResourceString(7777, text), 0);
  EXPECT_EQ(streams.err().rfind("\nWarning: Registered DLL at index " + std::to_string(index + 1) +
                                    " has module_state_ptr=NULL, checking current module" + suffix,
                                0),
            0u)
      << streams.err();
  // Left in place, this entry would make later lookups across modules write the same warning.
  // Nothing was registered since index was taken, so it still points at ZKNoState.
  Module_State_Ptr_Heap_Ptr->RemoveAtC(index, 1);
}

TEST_F(ModuleRegistry, ProgramFolder) {
  CString path;
  ZKModuleStateData::get_exePath(path);
  EXPECT_EQ(std::string(path.GetString()), zk::platform::program_folder());
  // The closing slash is part of the result, so a file name can be appended directly, as
  // ReleaseFolderRetry does with the same folder.
  EXPECT_EQ(path.Right(1), "/");
  CString same;
  ZKModuleStateData::get_key_DLLPath(same, "anything");
  EXPECT_EQ(same, path);
}

TEST_F(ModuleRegistry, SettingsKeepTheirTypes) {
  const std::string folder = ::testing::TempDir() + "zk_registry_settings";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. Afterwards old is only
  // compared with null.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const std::string file = folder + "/HalvryVovovavoda/ZKTestKey.ini";
  // A file left by an earlier run would make the first read succeed instead of reporting an absent
  // key.
  std::remove(file.c_str());
  DWORD number = 99;
  CString text("old");
  // An absent key gives 2 and sets the output to 0; the 99 stored before shows that it is really
  // written.
  EXPECT_EQ(ZKModuleStateData::get_zelto_registry_key("Width", number, "ZKTestKey"), 2);
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(ZKModuleStateData::set_zelto_registry_key("Width", DWORD(640), "ZKTestKey"), 0);
  EXPECT_EQ(ZKModuleStateData::set_zelto_registry_key("Title", "Model A", "ZKTestKey"), 0);
  EXPECT_EQ(ZKModuleStateData::get_zelto_registry_key("Width", number, "ZKTestKey"), 0);
  EXPECT_EQ(number, 640u);
  EXPECT_EQ(ZKModuleStateData::get_zelto_registry_key("Title", text, "ZKTestKey"), 0);
  EXPECT_EQ(text, "Model A");
  // Reading a value as the other type gives 13 in both directions, and the text output is emptied
  // rather than left at "Model A".
  EXPECT_EQ(ZKModuleStateData::get_zelto_registry_key("Title", number, "ZKTestKey"), 13);
  EXPECT_EQ(ZKModuleStateData::get_zelto_registry_key("Width", text, "ZKTestKey"), 13);
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(ZKModuleStateData::set_zelto_registry_key("Title", static_cast<const char*>(nullptr), "ZKTestKey"), 13);
  std::remove(file.c_str());
  // An unset variable and an empty one both leave saved empty, so old decides whether to restore
  // or to unset.
  if (old != nullptr)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
