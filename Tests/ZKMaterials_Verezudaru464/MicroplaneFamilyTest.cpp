// The registered names of the microplane library and the data items of the microplane
// family: M4R shows four items after those of M4, M4RC the 17 of its creep record, B3
// has one integer item, and the family's state names its three vectors.
#include <gtest/gtest.h>

#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"

namespace {

TEST(MicroplaneLibraryTest, ClassesAreFoundByTheirRegisteredNames) {
  for (const char* name : {"ZKMicroplane7", "ZKM4State", "ZKVerezudaru4", "class ZKVerezudaru4State",
                           "ZKMicroplaneStresses", "B3", "B3T", "SHR3", "MAT", "M4", "M4R", "M4RC", "SVK", "SVKT"}) {
    CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(name, 1);
    // A null record ends the whole test here, because the next line dereferences it; the streamed
    // name tells which lookup failed.
    ASSERT_NE(record, nullptr) << name;
    EXPECT_STREQ(record->m_lpszClassName, name);
  }
  // The lookup takes the registered string literally: this class is registered with the "class "
  // prefix, so its bare name finds nothing.
  EXPECT_EQ(ZKObject::get_CRuntimeClass_ptr("ZKVerezudaru4State", 1), nullptr);
  // In MFC's CRuntimeClass the schema is the version number used by serialization, so a changed
  // value here affects stored archives.
  EXPECT_EQ(ZKMicroplane7::GetThisClass()->m_wSchema, 3u);
  EXPECT_EQ(ZKVerezudaru4::GetThisClass()->m_wSchema, 5u);
  EXPECT_EQ(ZKM4State::GetThisClass()->m_wSchema, 4u);
  EXPECT_EQ(ZKVerezudaru4State::GetThisClass()->m_wSchema, 2u);
}

TEST(MicroplaneFamilyTest, DataItemsOfTheFamily) {
  M4 m4;
  M4R m4r;
  M4RC m4rc;
  // The qualified call skips M4's override and yields the base count, so ne + k addresses the k-th
  // item M4 adds. M4 ends at ne + 14, M4R at ne + 18 and M4RC at ne + 35.
  const int ne = m4.SVKT::number_of_items();
  EXPECT_EQ(m4.number_of_items(), ne + 14);
  EXPECT_EQ(m4.item_label(ne + 1), CString("NP"));
  EXPECT_EQ(m4.item_type(ne + 1), 3);
  EXPECT_EQ(m4.item_label(ne + 10), CString("MYUI"));
  EXPECT_EQ(m4.item_label(ne + 13), CString("FC"));
  EXPECT_EQ(m4.item_units(ne + 13), CString("MPa"));
  EXPECT_EQ(m4r.number_of_items(), ne + 18);
  const char* const r_labels[] = {"T0r", "Qr", "Cr0", "Cr2"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m4r.item_label(ne + 15 + i), CString(r_labels[i]));
  EXPECT_EQ(m4r.item_units(ne + 15), CString("deg C"));
  // One past M4R's last item; in M4RC the same index is the first creep item, Chain.
  EXPECT_EQ(m4r.item_label(ne + 19), CString("Unknown"));
  EXPECT_EQ(m4rc.number_of_items(), m4r.number_of_items() + 17);
  EXPECT_EQ(m4rc.item_label(m4rc.number_of_items()), CString("Time0"));
  EXPECT_EQ(m4rc.item_units(m4rc.number_of_items()), CString("Days"));
  m4rc.creep.Chain = 4;
  // Reading back the 4 through item_ptr shows that it points at the member itself; the cast must
  // match the member's integer type.
  EXPECT_EQ(*static_cast<int32_t*>(m4rc.item_ptr(ne + 19)), 4);
  EXPECT_EQ(m4.description(), CString("Bazant-Li Microplane Material version M4"));
  EXPECT_EQ(m4rc.description(), CString("Bazant-Li Microplane Material version M4RC"));
  EXPECT_EQ(m4.chnk1(3.0, 4.0), 0.75);
  B3 b3;
  EXPECT_EQ(b3.item_label(13), CString("CC"));
  EXPECT_EQ(b3.item_units(13), CString("kg/m^3"));
  EXPECT_EQ(b3.item_type(1), 3);
  for (int i = 2; i <= 17; ++i) EXPECT_EQ(b3.item_type(i), 5) << i;
  EXPECT_EQ(b3.item_label(18), CString("Unknown"));
  EXPECT_EQ(b3.item_ptr(18), nullptr);
  // The values shown as PSI ... MYUI are the material's own.
  *static_cast<double*>(m4.item_ptr(ne + 6)) = 0.25;
  EXPECT_EQ(m4.PSI, 0.25);
  // m4r is a separate object, so the write to m4 leaves its value at 1.0.
  EXPECT_EQ(*static_cast<double*>(m4r.item_ptr(ne + 6)), 1.0);
}

TEST(MicroplaneFamilyTest, StateNamesItsVectors) {
  ZKM4State state;
  // The vector gets its size before the indexed write below.
  state.vhep().resize(3);
  state.vhep().zero();
  state.vhep(1) = 2.5;
  EXPECT_EQ(state.vhep()(1), 2.5);
  // The position constants index get_data, which returns the address of the state's own vector.
  EXPECT_EQ(state.get_data(state.strain_pos), &state.vhep());
  EXPECT_LT(state.stress_pos, state.strain_pos);
  EXPECT_LT(state.strain_pos, state.internal_pos);
}

}  // namespace
