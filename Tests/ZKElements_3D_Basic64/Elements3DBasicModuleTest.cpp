// The basic 3D element library's module: registry entry, string table, exception text and
// the classes it registers so far.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKElem3DBasicExc.h"
#include "ZKFEModel/ZKBeam_3DElementData.h"

namespace {

TEST(Elements3DBasicModule, RegistersOneEntryWhateverTheNumberOfCalls) {
  // The first call comes before the size is read, so the test holds whether or not the module was
  // registered earlier; only the second call is measured.
  ZKElements_3D_Basic_register_module_state();
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  ZKElements_3D_Basic_register_module_state();
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
  const int index = ZKModuleStateData::find_module("ZKElements_3D_Basic");
  // The index is used on the heap right below, so a module that isn't found must end the test
  // here.
  ASSERT_GE(index, 0);
  const ZKModuleStatePtr& entry = (*Module_State_Ptr_Heap_Ptr)[index];
  EXPECT_EQ(entry->module_name, "ZKElements_3D_Basic");
  EXPECT_NE(entry->module_state_ptr, nullptr);
  EXPECT_EQ(entry->description, "");
}

TEST(Elements3DBasicModule, StringTableAndExceptionText) {
  ZKElements_3D_Basic_register_module_state();
  // The count is asserted before the table is indexed.
  ASSERT_EQ(ZKElements_3D_Basic_string_count, 2);
  EXPECT_EQ(ZKElements_3D_Basic_string_table[0].nID, 100u);
  EXPECT_STREQ(ZKElements_3D_Basic_string_table[0].lpszText, "ZKElements_3D_Basic");
  // Two blanks after the colon, as the beam's message has always had them.
  ZKElem3DBasicExc e(0, nullptr, nullptr, "ZKElements_3D_Basic", 301, 2, "element id: 4", "group id: 1");
  // The text is built from the class message ":", the message for number 301 and the two detail
  // strings, joined by a comma and a blank.
  EXPECT_EQ(std::string(e.get_full_exception_msg().GetString()),
            ": Beam's did not converge while reducing element forces:  element id: 4, group id: 1");
  EXPECT_STREQ(e.get_exception_class_msg(), ":");
  CRuntimeClass* record = RUNTIME_CLASS(ZKElem3DBasicExc);
  EXPECT_STREQ(record->m_lpszClassName, "ZKElem3DBasicExc");
  // 65535 is 0xFFFF, the schema MFC gives to classes that are declared dynamic but not
  // serializable.
  EXPECT_EQ(record->m_wSchema, 65535u);
  EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKException));
}

TEST(Elements3DBasicModule, RegisteredRecordsAreCreatedByName) {
  struct Case {
    const char* name;
    unsigned schema;
  };
  // The numbers are the schemas the classes currently declare; raising one in a class means
  // raising it here too.
  const Case cases[] = {{"ZKBeam_3D", 2},
                        {"ZKBeam_3DElementData", 3},
                        {"ZKBeam_3DElemNLParams", 4},
                        {"ZKData_BEAM_ELEMENT_FORCES", 1},
                        {"ZKIsoTruss2_3D", 2},
                        {"ZKIsoPyramid5_3D", 2},
                        {"ZKIsoBrick8_3D", 2},
                        {"ZKIsoGap6_3D", 3},
                        {"ZKIsoGap8_3D", 3},
                        {"ZKIsoQuad2_5D4_3D", 2},
                        {"ZKIsoQuad4_3D", 2},
                        {"ZKIsoTetra4_3D", 2},
                        {"ZKIsoTriangle2_5D3_3D", 2},
                        {"ZKIsoTriangle3_3D", 2},
                        {"ZKIsoWedge6_3D", 2}};
  for (const Case& c : cases) {
    // The lookup goes through MFC's list of runtime classes, so it finds a class only if its
    // record is linked into the program and registered.
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr) << c.name;
    EXPECT_EQ(record->m_wSchema, c.schema) << c.name;
    std::unique_ptr<CObject> obj(record->CreateObject());
    ASSERT_NE(obj, nullptr) << c.name;
    // Asks the created object for its class, which catches a record whose factory builds something
    // else or a class that reports its base's record.
    EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, c.name);
  }
}

}  // namespace
