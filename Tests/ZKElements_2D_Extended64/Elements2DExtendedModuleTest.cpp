// The extended 2D element library's module: registry entry, string table, exception class
// and its text.
#include <gtest/gtest.h>

#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem2DExtendedExc.h"

namespace {

// The message line of an exception's text, before the source line that follows it.
std::string message_line(const ZKException& e) {
  const std::string text = e.get_full_exception_msg().GetString();
  return text.substr(0, text.find('\n'));
}

TEST(Elements2DExtendedModule, RegistersOneEntryWhateverTheNumberOfCalls) {
  ZKElements_2D_Extended_register_module_state();
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  const int index = ZKModuleStateData::find_module("ZKElements_2D_Extended");
  ASSERT_GE(index, 0);
  const ZKModuleStatePtr& entry = (*Module_State_Ptr_Heap_Ptr)[index];
  const auto* state = entry->module_state_ptr;
  ZKElements_2D_Extended_register_module_state();
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
  EXPECT_EQ(ZKModuleStateData::find_module("ZKElements_2D_Extended"), index);
  EXPECT_EQ(entry->module_name, "ZKElements_2D_Extended");
  EXPECT_NE(state, nullptr);
  EXPECT_EQ(entry->module_state_ptr, state);
  EXPECT_EQ(entry->description, "");
}

TEST(Elements2DExtendedModule, StringTableHoldsOnlyTheModuleName) {
  ASSERT_EQ(ZKElements_2D_Extended_string_count, 1);
  EXPECT_EQ(ZKElements_2D_Extended_string_table[0].nID, 100u);
  EXPECT_STREQ(ZKElements_2D_Extended_string_table[0].lpszText, "ZKElements_2D_Extended");
}

// The text is the bare prefix ":" and the module's message; copies and assignment keep
// the number; the class record is that of every exception class.
TEST(Elements2DExtendedModule, ExceptionTextStartsWithTheBarePrefix) {
  ZKElements_2D_Extended_register_module_state();
  ZKElem2DExtendedExc e(__LINE__, __FILE__, "", "ZKElements_2D_Extended", 100, 0);
  const std::string text = message_line(e);
  EXPECT_EQ(text, ": ZKElements_2D_Extended");
  EXPECT_EQ(text.rfind(":", 0), 0u);
  EXPECT_TRUE(e.m_bAutoDelete);
  ZKElem2DExtendedExc copy(e);
  EXPECT_EQ(copy.get_exception_id(), 100);
  ZKElem2DExtendedExc assigned;
  assigned = e;
  EXPECT_EQ(assigned.get_exception_id(), 100);
  EXPECT_EQ(message_line(assigned), text);
  EXPECT_STREQ(copy.get_exception_class_msg(), ":");
  CRuntimeClass* record = RUNTIME_CLASS(ZKElem2DExtendedExc);
  EXPECT_STREQ(record->m_lpszClassName, "ZKElem2DExtendedExc");
  EXPECT_EQ(record->m_wSchema, 65535u);
  EXPECT_EQ(record->m_pfnCreateObject, nullptr);
  EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKException));
  EXPECT_EQ(e.GetRuntimeClass(), record);
}

// Raised and caught the engine's way, as a pointer to the base, it keeps its class.
TEST(Elements2DExtendedModule, RaisedThroughTheBaseClass) {
  ZKElements_2D_Extended_register_module_state();
  try {
    throw_zk(ZKElem2DExtendedExc, 100);
    ADD_FAILURE() << "not raised";
  } catch (ZKException* e) {
    EXPECT_NE(dynamic_cast<ZKElem2DExtendedExc*>(e), nullptr);
    EXPECT_EQ(message_line(*e), ": ZKElements_2D_Extended");
    e->Delete();
  }
}

}  // namespace
