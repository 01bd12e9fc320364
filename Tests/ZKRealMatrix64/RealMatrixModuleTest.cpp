// The library's module: registration, string table and exception class.

#include <gtest/gtest.h>

#include <string>

#include "MFC/ZKModuleStateData.h"
#include "RMTestSupport.h"
#include "ZKRealMatrix/ZKRMExc.h"
#include "ZKRealMatrix/ZKRealMatrixFunctions.h"
#include "ZKRealMatrix/ZKRealMatrixModule.h"
#include "ZKUtils/ZKObject.h"

namespace {

// Walks the whole list, which counts from 1, without stopping at the first match, so that a double
// registration shows as 2.
int entries_named(const char* name)
{
    int count = 0;
    for (int i = 1; i <= Module_State_Ptr_Heap_Ptr->GetSize(); ++i)
        if (Module_State_Ptr_Heap_Ptr->GetAtF(i)->module_name == name)
            ++count;
    return count;
}

TEST(RealMatrixModule, RegisteredOnceWithItsStringTable)
{
    // The module must be registered already, before the explicit calls below. These have to be
    // harmless repeats that leave the list's size as it is.
    ASSERT_EQ(entries_named("ZKRealMatrix"), 1);
    const int size = Module_State_Ptr_Heap_Ptr->GetSize();
    ZKRealMatrix_register_module_state();
    ZKRealMatrix_register_module_state();
    EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
    EXPECT_EQ(entries_named("ZKRealMatrix"), 1);

    struct Case {
        unsigned number;
        const char* text;
    };
    const Case cases[] = {
        {100, "ZKRealMatrix"},
        {301, "InvertA::det() supported only for dimension <=3"},
        {302, "InvertA: zero determinant"},
    };
    for (const Case& c : cases) {
        CString text;
        EXPECT_GT(ZKObject::load_ResourceString(c.number, text, "ZKRealMatrix"), 0);
        EXPECT_EQ(text, CString(c.text));
    }
}

TEST(RealMatrixModule, ExceptionTextStartsWithAColon)
{
    // The matrix [1 2; 2 4] has determinant 1 * 4 - 2 * 2 = 0, which makes invert raise the
    // exception.
    const RaisedError r = raised_by([] {
        RM a(2, 2);
        a(1, 1) = 1, a(1, 2) = 2, a(2, 1) = 2, a(2, 2) = 4;
        RM inverse(2, 2);
        invert(2, a, inverse);
    });
    ASSERT_TRUE(r.raised);
    EXPECT_TRUE(r.matrix_exception);
    EXPECT_EQ(r.text.rfind(": InvertA: zero determinant\nSource line: ", 0), 0u) << r.text;
    // The path is matched without its extension or line number, so edits to that source file do
    // not disturb the test.
    EXPECT_NE(r.text.find("Sources/ZKRealMatrix/RealMatrixInversion"), std::string::npos);

    const CRuntimeClass* record = RUNTIME_CLASS(ZKRMExc);
    EXPECT_STREQ(record->m_lpszClassName, "ZKRMExc");
    // Schema 0xFFFF and a null creation function are what MFC gives a class that has run-time type
    // information but cannot be created by name or serialized.
    EXPECT_EQ(record->m_wSchema, 0xFFFFu);
    EXPECT_EQ(record->m_pfnCreateObject, nullptr);
}

}  // namespace
