/*
 * Checks how run-time classes and module state follow a shared library in and out of the process.
 * The first test drives dlopen and dlclose itself, creates and archives an object of the library's
 * class, then inspects its module state and start flags; the second goes through AfxLoadLibrary
 * and AfxFreeLibrary. Both need the library absent at the start, so each must release its handle.
 */
#include "ClassLib/ClassLib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const kPlugin = ZK_BIN_DIR "/libZKTestPlugin64.so";

// Matches the whole path, so the argument must be spelled as it was for loading. Null means that
// no listed module has this file, which is the expected answer after dlclose.
AFX_MODULE_STATE* StateOfFile(const char* path) {
  for (AFX_MODULE_STATE* p : AfxGetModuleStates())
    if (p->m_strModuleFileName == path) return p;
  return nullptr;
}

TEST(ClassLibPlugin, ClassesOfALoadedLibraryAreFoundOnlyWhileItIsLoaded) {
  // RTLD_NOLOAD loads nothing: it yields a handle only if the library is already resident.
  ASSERT_EQ(dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD), nullptr) << "plug-in already loaded";
  EXPECT_EQ(CRuntimeClass::FromName("ZKTestPluginObject"), nullptr);

  void* handle = dlopen(kPlugin, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  CRuntimeClass* pClass = CRuntimeClass::FromName("ZKTestPluginObject");
  ASSERT_NE(pClass, nullptr);
  EXPECT_EQ(pClass->m_wSchema, 1u);
  {
    // Both smart pointers live in this inner block because the objects' virtual functions are in
    // the library: they must be destroyed before dlclose.
    std::unique_ptr<CObject> pOb(pClass->CreateObject());
    ASSERT_NE(pOb, nullptr);
    EXPECT_EQ(pOb->GetRuntimeClass(), pClass);
    EXPECT_TRUE(pOb->IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_TRUE(pOb->IsSerializable());

    // Round trip through an archive: the class is found by its stored name.
    CMemFile file;
    {
      // The storing archive has its own block: its destructor flushes the buffer into the file
      // before the rewind.
      CArchive ar(&file, CArchive::store);
      ar << pOb.get();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> pBack(ar.ReadObject(nullptr));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetRuntimeClass(), pClass);
  }

  // The library's module state: its handle is the loader's, its file the plug-in.
  AFX_MODULE_STATE* pState = StateOfFile(kPlugin);
  ASSERT_NE(pState, nullptr);
  EXPECT_TRUE(pState->m_bDLL);
  EXPECT_EQ(pState->m_hCurrentInstanceHandle, handle);
  EXPECT_STREQ(pState->m_strModuleName, "ZKTestPlugin64");
  EXPECT_NE(pState, AfxGetModuleState());

  // The application object started after all static objects of the library existed.
  auto startFlags = reinterpret_cast<int (*)()>(dlsym(handle, "zk_test_plugin_start_flags"));
  auto setExitCounter = reinterpret_cast<void (*)(int*)>(dlsym(handle, "zk_test_plugin_set_exit_counter"));
  auto appName = reinterpret_cast<const char* (*)()>(dlsym(handle, "zk_test_plugin_app_name"));
  ASSERT_NE(startFlags, nullptr);
  ASSERT_NE(setExitCounter, nullptr);
  ASSERT_NE(appName, nullptr);
  EXPECT_EQ(startFlags(), 1 | 2 | 4);
  EXPECT_STREQ(appName(), "ZKTestPlugin64");
  EXPECT_TRUE(pState->m_bAppStarted);
  // Static, because the library writes through this address while it unloads, which may be after a
  // failed assertion has left the test.
  static int s_exitCount = 0;
  setExitCounter(&s_exitCount);

  ASSERT_EQ(dlclose(handle), 0);
  EXPECT_EQ(dlopen(kPlugin, RTLD_NOW | RTLD_NOLOAD), nullptr) << "plug-in stayed loaded";
  EXPECT_EQ(s_exitCount, 1);
  EXPECT_EQ(CRuntimeClass::FromName("ZKTestPluginObject"), nullptr);
  EXPECT_EQ(StateOfFile(kPlugin), nullptr);
}

TEST(ClassLibPlugin, AfxLoadLibraryStartsTheApplicationOnce) {
  HINSTANCE h = AfxLoadLibrary(kPlugin);
  ASSERT_NE(h, nullptr);
  auto startFlags = reinterpret_cast<int (*)()>(dlsym(h, "zk_test_plugin_start_flags"));
  ASSERT_NE(startFlags, nullptr);
  EXPECT_EQ(startFlags(), 1 | 2 | 4);
  EXPECT_NE(CRuntimeClass::FromName("ZKTestPluginObject"), nullptr);
  // startFlags points into the library and must not be called after this.
  EXPECT_TRUE(AfxFreeLibrary(h));
  EXPECT_EQ(CRuntimeClass::FromName("ZKTestPluginObject"), nullptr);
}

}  // namespace
