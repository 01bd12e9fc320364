// The extended 3D element library's module: registry entry, string table, exception
// class, the beam classes it registers by name and their archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKElem3DExtendedExc.h"
#include "ZKArchiveBytes.h"

namespace {

TEST(Elements3DExtendedModule, RegistersOneEntryWhateverTheNumberOfCalls) {
  ZKElements_3D_Extended_register_module_state();
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  ZKElements_3D_Extended_register_module_state();
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
  const int index = ZKModuleStateData::find_module("ZKElements_3D_Extended");
  ASSERT_GE(index, 0);
  const ZKModuleStatePtr& entry = (*Module_State_Ptr_Heap_Ptr)[index];
  EXPECT_EQ(entry->module_name, "ZKElements_3D_Extended");
  EXPECT_NE(entry->module_state_ptr, nullptr);
}

TEST(Elements3DExtendedModule, StringTableHoldsOnlyTheModuleName) {
  ASSERT_EQ(ZKElements_3D_Extended_string_count, 1);
  EXPECT_EQ(ZKElements_3D_Extended_string_table[0].nID, 100u);
  EXPECT_STREQ(ZKElements_3D_Extended_string_table[0].lpszText, "ZKElements_3D_Extended");
}

TEST(Elements3DExtendedModule, ExceptionClassRecord) {
  ZKElem3DExtendedExc e;
  EXPECT_STREQ(e.get_exception_class_msg(), ":");
  CRuntimeClass* record = RUNTIME_CLASS(ZKElem3DExtendedExc);
  EXPECT_STREQ(record->m_lpszClassName, "ZKElem3DExtendedExc");
  EXPECT_EQ(record->m_wSchema, 65535u);
  EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKException));
  EXPECT_EQ(e.GetRuntimeClass(), record);
}

// The beam classes by name: their node count, base class and the element-type part.
TEST(Elements3DExtendedModule, BeamClassesAreCreatedByName) {
  struct Case {
    const char* name;
    const char* base;
    int nodes;
    unsigned decorated;
  };
  const Case cases[] = {{"ZKBeamNL_1D", "ZKElementType", 3, 7u},
                        {"ZKIsoBeamBar3_3D", "ZKBeamNL_1D", 3, 7u},
                        {"ZKIsoBeamBar2_3D", "ZKBeamNL_1D", 2, 3u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, 2u);
    EXPECT_STREQ(record->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    std::unique_ptr<CObject> object(record->CreateObject());
    auto* type = dynamic_cast<ZKElementType*>(object.get());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(type->number_of_nodes, c.nodes);
    EXPECT_EQ(type->get_element_ideal_type(), 17);
    EXPECT_EQ(type->get_local_tau_dim(), 3);
    EXPECT_EQ(type->get_decorated_type(nullptr), c.decorated);
    EXPECT_DOUBLE_EQ(type->gamma_coeff, 1.2);
    EXPECT_DOUBLE_EQ(type->gamma_ref, 1.0);
    EXPECT_EQ(type->element_shape, 1);
    EXPECT_NE(type->element_flags & 0x10, 0);
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 63u);
    // The copy factory makes the same class.
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(dynamic_cast<ZKElementType*>(copy.get())->number_of_nodes, c.nodes);
  }
}

TEST(Elements3DExtendedModule, NodeIndicesOfTheBoxCorners) {
  ZKIsoBeamBar2_3D beam;
  struct Case {
    int index, flag, a, b, c, d;
  };
  const Case cases[] = {{1, 1, 1, 2, 3, 4},  {2, 1, 5, 6, 7, 8},  {3, 1, 9, 10, 11, 12},
                        {1, 0, 1, 4, 8, 5},  {2, 0, 2, 3, 7, 6},  {3, 0, 9, 10, 12, 11}};
  for (const Case& c : cases) {
    int a = 0, b = 0, cc = 0, d = 0;
    beam.node_indices_for_3D(c.index, c.flag, a, b, cc, d);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(cc, c.c);
    EXPECT_EQ(d, c.d);
  }
  int a, b, c, d;
  try {
    beam.node_indices_for_3D(4, 1, a, b, c, d);
    FAIL() << "index 4 accepted";
  } catch (ZKException* e) {
    EXPECT_NE(std::string(e->get_full_exception_msg().GetString()).find("Assertion error in expression: 0"),
              std::string::npos);
    e->Delete();
  }
}

}  // namespace

namespace {

// The 38 archived scratch hints follow the bases; the hints of "DeformationGradient",
// "LocalElemLoad", "ElementLoad", "VS_T_Vector" and "VT_T_Vector" are neither archived nor
// copied, and the node count belongs to the class.
TEST(Elements3DExtendedModule, ArchiveAndCopyKeepTheHints) {
  ZKIsoBeamBar2_3D src;
  for (int i = 0; i < ZKBeamNL_1D::HINT_COUNT; ++i) src.hints[i] = 2 * i + 3;
  src.linearity = ZK_ELTYPE_LINEAR;
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoBeamBar2_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  const ZKIsoBeamBar2_3D copy(src);
  const int transient[] = {ZKBeamNL_1D::DEFORMATION_GRADIENT, ZKBeamNL_1D::LOCAL_ELEM_LOAD,
                           ZKBeamNL_1D::ELEMENT_LOAD, ZKBeamNL_1D::VS_T_VECTOR, ZKBeamNL_1D::VT_T_VECTOR};
  for (int i = 0; i < ZKBeamNL_1D::HINT_COUNT; ++i) {
    const bool kept = std::find(std::begin(transient), std::end(transient), i) == std::end(transient);
    EXPECT_EQ(loaded.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_1D_SCRATCH_NAMES[i];
    EXPECT_EQ(copy.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_1D_SCRATCH_NAMES[i];
  }
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(loaded.nodes_n, 2);
  EXPECT_EQ(loaded.element_dofs, 12);
  EXPECT_EQ(copy.element_dofs_u, 12);
}

}  // namespace
