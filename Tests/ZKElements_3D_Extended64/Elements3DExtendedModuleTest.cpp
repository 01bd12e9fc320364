// The extended 3D element library's module: registry entry, string table, exception
// class, the beam classes it registers by name and their archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MFC/ZKModuleStateData.h"
#include "ZKElements/ZKBeamNL_1D.h"
#include "ZKElements/ZKElem3DExtendedExc.h"
#include "ZKArchiveBytes.h"

namespace {

// The entry may already be there when the test starts, so the heap's size is taken after the first
// call and not compared with a fixed number; the second call must then leave it unchanged.
TEST(Elements3DExtendedModule, RegistersOneEntryWhateverTheNumberOfCalls) {
  ZKElements_3D_Extended_register_module_state();
  const int size = Module_State_Ptr_Heap_Ptr->GetSize();
  ZKElements_3D_Extended_register_module_state();
  EXPECT_EQ(Module_State_Ptr_Heap_Ptr->GetSize(), size);
  const int index = ZKModuleStateData::find_module("ZKElements_3D_Extended");
  // The index is zero-based, so 0 is a valid hit. The check is fatal because the next line
  // subscripts the heap with it.
  ASSERT_GE(index, 0);
  const ZKModuleStatePtr& entry = (*Module_State_Ptr_Heap_Ptr)[index];
  EXPECT_EQ(entry->module_name, "ZKElements_3D_Extended");
  EXPECT_NE(entry->module_state_ptr, nullptr);
}

TEST(Elements3DExtendedModule, StringTableHoldsOnlyTheModuleName) {
  // A fatal check, since the lines below read entry 0 of the table.
  ASSERT_EQ(ZKElements_3D_Extended_string_count, 1);
  EXPECT_EQ(ZKElements_3D_Extended_string_table[0].nID, 100u);
  EXPECT_STREQ(ZKElements_3D_Extended_string_table[0].lpszText, "ZKElements_3D_Extended");
}

TEST(Elements3DExtendedModule, ExceptionClassRecord) {
  ZKElem3DExtendedExc e;
  EXPECT_STREQ(e.get_exception_class_msg(), ":");
  CRuntimeClass* record = RUNTIME_CLASS(ZKElem3DExtendedExc);
  EXPECT_STREQ(record->m_lpszClassName, "ZKElem3DExtendedExc");
  // 65535 is 0xFFFF, the schema MFC gives a class that has run-time type information but no
  // serialization, unlike the element classes below, whose schemas are small version numbers.
  EXPECT_EQ(record->m_wSchema, 65535u);
  EXPECT_EQ(record->m_pfnGetBaseClass(), RUNTIME_CLASS(ZKException));
  EXPECT_EQ(e.GetRuntimeClass(), record);
}

// The beam classes by name: their node count, base class and the element-type part.
TEST(Elements3DExtendedModule, BeamClassesAreCreatedByName) {
  // The last field is a bit mask of the nodes present, node 1 in the lowest bit: three nodes give
  // 1 + 2 + 4 = 7, two nodes give 1 + 2 = 3.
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
    // The lookup goes by the text of the name through the classes registered with MFC, so a null
    // result means that no class is registered under it.
    CRuntimeClass* record = CRuntimeClass::FromName(c.name);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_wSchema, 2u);
    EXPECT_STREQ(record->m_pfnGetBaseClass()->m_lpszClassName, c.base);
    // CreateObject hands over a heap object that the caller must delete. The unique_ptr owns it,
    // and the cast below is a second view of the same object, not to be deleted.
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
    // The mask tests a single bit, so the other flags may change without failing here.
    EXPECT_NE(type->element_flags & 0x10, 0);
    // 63 has the six lowest bits set, one per degree of freedom of a node; two such nodes make the
    // 12 element_dofs checked in the archive test. node_dofs counts from 1.
    for (int k = 1; k <= c.nodes; ++k) EXPECT_EQ(type->node_dofs(k), 63u);
    // The copy factory makes the same class.
    std::unique_ptr<ZKObject> copy(type->get_copy_constructor_ptr()(*type));
    // The factory is reached through the base type, so comparing the class name shows that the
    // copy has not been cut down to a base class.
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetRuntimeClass()->m_lpszClassName, c.name);
    EXPECT_EQ(dynamic_cast<ZKElementType*>(copy.get())->number_of_nodes, c.nodes);
  }
}

// With flag 1 the four numbers run on from 4 (index - 1) + 1, so index 2 gives 5 to 8. With flag
// 0, indices 1 and 2 mix numbers of the first two groups, and index 3 gives the third group with
// its last two swapped.
TEST(Elements3DExtendedModule, NodeIndicesOfTheBoxCorners) {
  ZKIsoBeamBar2_3D beam;
  struct Case {
    int index, flag, a, b, c, d;
  };
  const Case cases[] = {{1, 1, 1, 2, 3, 4},  {2, 1, 5, 6, 7, 8},  {3, 1, 9, 10, 11, 12},
                        {1, 0, 1, 4, 8, 5},  {2, 0, 2, 3, 7, 6},  {3, 0, 9, 10, 12, 11}};
  for (const Case& c : cases) {
    // No expected number is 0, so an output the call leaves unset fails the comparison.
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
    // The exception arrives by pointer, as MFC throws them. The check is non-fatal, so Delete
    // below still runs when the text differs, and it looks for a part of the message, leaving the
    // rest free.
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
  // The values 3, 5, 7 and so on are all different and none is -1, so a hint that is lost, or read
  // back into another's place, shows up.
  for (int i = 0; i < ZKBeamNL_1D::HINT_COUNT; ++i) src.hints[i] = 2 * i + 3;
  src.linearity = ZK_ELTYPE_LINEAR;
  // Serialize is called directly, so no class record goes into the bytes; the reader must already
  // be an object of the same class, as loaded is.
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { src.Serialize(ar); });
  ZKIsoBeamBar2_3D loaded;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); });
  const ZKIsoBeamBar2_3D copy(src);
  const int transient[] = {ZKBeamNL_1D::DEFORMATION_GRADIENT, ZKBeamNL_1D::LOCAL_ELEM_LOAD,
                           ZKBeamNL_1D::ELEMENT_LOAD, ZKBeamNL_1D::VS_T_VECTOR, ZKBeamNL_1D::VT_T_VECTOR};
  for (int i = 0; i < ZKBeamNL_1D::HINT_COUNT; ++i) {
    // Hints in the transient list must come out as -1 in both objects, although src held a value
    // for them. Hint 4, if kept, must be 11.
    const bool kept = std::find(std::begin(transient), std::end(transient), i) == std::end(transient);
    EXPECT_EQ(loaded.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_1D_SCRATCH_NAMES[i];
    EXPECT_EQ(copy.hints[i], kept ? 2 * i + 3 : -1) << ZK_BEAM_NL_1D_SCRATCH_NAMES[i];
  }
  EXPECT_EQ(loaded.linearity, ZK_ELTYPE_LINEAR);
  EXPECT_EQ(loaded.nodes_n, 2);
  // Two nodes of six degrees of freedom each.
  EXPECT_EQ(loaded.element_dofs, 12);
  EXPECT_EQ(copy.element_dofs_u, 12);
}

}  // namespace

namespace {

// Every class the library registers, by the registration table: the record of that name
// exists, carries the name itself and its schema, and creates an element type of that class.
TEST(Elements3DExtendedModule, EveryRegisteredClassHasItsRecord) {
  struct Family {
    std::vector<std::string> names;
    unsigned schema;
  };
  // Builds names as head, number, tail: "ZKIsoGap" with {12, 16} and "_3D" gives ZKIsoGap12_3D and
  // ZKIsoGap16_3D.
  auto numbered = [](const std::string& head, std::initializer_list<int> ns, const std::string& tail) {
    std::vector<std::string> out;
    for (int n : ns) out.push_back(head + std::to_string(n) + tail);
    return out;
  };
  const Family families[] = {
      {{"ZKBeamNL_1D", "ZKIsoBeamBar3_3D", "ZKIsoBeamBar2_3D"}, 2},
      {{"ZKAhmadElement22H9_3D", "ZKAhmadElement22L9_3D", "ZKAhmadElement22S8_3D", "ZKAhmadElement32H9_3D",
        "ZKAhmadElement32L9_3D", "ZKAhmadElement32S8_3D", "ZKAhmadElement33H9_3D", "ZKAhmadElement33L9_3D",
        "ZKAhmadElement33S8_3D"},
       5},
      {{"ZKBeamNL_3D"}, 3},
      {numbered("ZKIsoBeamBrick", {12, 20, 8}, "_3D"), 2},
      {{"ZKIsoPyramid13_3D"}, 2},
      {numbered("ZKIsoTetra_", {10, 4, 5, 6, 7, 8, 9}, "_3D"), 2},
      {numbered("ZKIsoShellQuad", {4, 5, 6, 7, 8, 9}, "_3D"), 3},
      {numbered("ZKIsoShellTriangle", {3, 4, 5, 6}, "_3D"), 3},
      {numbered("ZKIsoShellBrick", {10, 12, 14, 16, 18, 8}, "_3D"), 1},
      {numbered("ZKIsoShellWedge", {10, 12, 6, 8}, "_3D"), 1},
      {numbered("ZKIsoBrick", {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 9}, "_3D"), 2},
      {numbered("ZKIsoGap", {12, 16}, "_3D"), 3},
      {numbered("ZKIsoQuad2_5D", {5, 6, 7, 8, 9}, "_3D"), 2},
      {numbered("ZKIsoQuad", {5, 6, 7, 8, 9}, "_3D"), 2},
      {numbered("ZKIsoTetra", {10, 5, 6, 7, 8, 9}, "_3D"), 2},
      {numbered("ZKIsoTriangle2_5D", {4, 5, 6}, "_3D"), 2},
      {numbered("ZKIsoTriangle", {4, 5, 6}, "_3D"), 2},
      {{"ZKIsoTruss3_3D"}, 2},
      {numbered("ZKIsoWedge", {10, 11, 12, 13, 14, 15, 7, 8, 9}, "_3D"), 2},
  };
  size_t count = 0;
  for (const Family& f : families) {
    for (const std::string& name : f.names) {
      SCOPED_TRACE(name);
      ++count;
      CRuntimeClass* record = CRuntimeClass::FromName(name.c_str());
      // A missing record ends the whole test, as the lines below dereference it; the trace tells
      // which name it was.
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(std::string(record->m_lpszClassName), name);
      EXPECT_EQ(record->m_wSchema, f.schema);
      std::unique_ptr<CObject> object(record->CreateObject());
      auto* type = dynamic_cast<ZKElementType*>(object.get());
      ASSERT_NE(type, nullptr);
      // The object is asked for its own class, so a class that merely inherited its base's
      // run-time record would report the base's name and fail.
      EXPECT_EQ(std::string(type->GetRuntimeClass()->m_lpszClassName), name);
    }
  }
  // Guards the table above against a name dropped by mistake; a class added to it needs this total
  // raised.
  EXPECT_EQ(count, 90u);
}

}  // namespace
