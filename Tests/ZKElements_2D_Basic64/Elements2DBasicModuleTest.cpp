// The basic 2D element library's module: registry entry, string table and exception text.
#include <gtest/gtest.h>

#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem2DBasicExc.h"

namespace {

// Registering is idempotent: a repeated call must leave the size of the shared heap as it was.
TEST(Elements2DBasicModule, RegistersOneEntryWithTheLibrarysState) {
  // This first call comes before the size is taken, so the result does not depend on whether the
  // module was already registered.
  ZKElements_2D_Basic_register_module_state();
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  ZKElements_2D_Basic_register_module_state();
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
  const int index = ZKModuleStateData::find_module("ZKElements_2D_Basic");
  // A negative index means the name was not found, and the fatal check keeps it from being used to
  // index the heap below.
  ASSERT_GE(index, 0);
  const ZKModuleStatePtr& entry = (*Module_State_Ptr_Heap_Ptr)[index];
  EXPECT_EQ(entry->module_name, "ZKElements_2D_Basic");
  EXPECT_NE(entry->module_state_ptr, nullptr);
  EXPECT_EQ(entry->description, "");
}

TEST(Elements2DBasicModule, ExceptionTextStartsWithTheBarePrefix) {
  ZKElements_2D_Basic_register_module_state();
  ASSERT_EQ(ZKElements_2D_Basic_string_count, 1);
  ZKElem2DBasicExc e(0, nullptr, nullptr, "ZKElements_2D_Basic", 100, 0);
  // The full text is the class prefix ":", a space and the module name given to the constructor.
  EXPECT_EQ(std::string(e.get_full_exception_msg().GetString()), ": ZKElements_2D_Basic");
  EXPECT_TRUE(e.m_bAutoDelete);
  ZKElem2DBasicExc copy(e);
  EXPECT_EQ(copy.get_exception_id(), 100);
  EXPECT_STREQ(copy.get_exception_class_msg(), ":");
  CRuntimeClass* record = RUNTIME_CLASS(ZKElem2DBasicExc);
  EXPECT_STREQ(record->m_lpszClassName, "ZKElem2DBasicExc");
  // Schema 65535 (0xFFFF) with no create function is how MFC marks a class that has runtime type
  // information but cannot be created from an archive.
  EXPECT_EQ(record->m_wSchema, 65535u);
  EXPECT_EQ(record->m_pfnCreateObject, nullptr);
  EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKException));
}

}  // namespace
