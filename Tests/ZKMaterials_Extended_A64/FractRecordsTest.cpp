// The small records of the fracture states (vectors, status words, the direction matrix),
// the fracture states themselves (record order, copies, archive form) and the crack
// width and rotation of the crack output items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackOutputs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

typedef zk_test::NoModelTest FractRecords;

std::string text(const CString& s) { return s.GetString(); }

// One row of the table. The row owns its record; label2 is the label expected for element 2 and
// format the expected data_format().
struct VectorCase {
  const char* name;
  std::unique_ptr<RCVD> record;
  const char* description;
  const char* label2;
  unsigned format;
};

// Runs the same checks over the six vector classes through their common base RCVD, so description,
// labels, copying and archiving are all reached by virtual calls.
TEST_F(FractRecords, VectorRecordsDescribeTheirElements) {
  VectorCase cases[] = {
      {"moduli", std::make_unique<ZKCrackingModulus>(6), "Cracking Modulus", "E_cr(2)", 1},
      {"normal", std::make_unique<ZKCrackNormal>(3), "Crack Normal", "N(2)", 2},
      {"max strain", std::make_unique<ZKMaxFractStrain>(3), "Maximal Reached Fracturing Strain", "Eps_ft(2)", 2},
      {"base COD", std::make_unique<ZKFatigueBaseCOD>(3),
       "Fatigue Base COD - crack opening before cycling load, used in damage calculation", "COD(2)", 2},
      {"rates", std::make_unique<ZKRateFactors>(3), "Rate Factors - Tension", "R(2)", 1},
      {"strengths", std::make_unique<ZKTensileStrength>(6), "Tensile/Shear Strength", "Sig_t(2)", 2},
  };
  for (const VectorCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(c.record->description()), c.description);
    EXPECT_EQ(text(c.record->item_label(2)), c.label2);
    EXPECT_EQ(c.record->data_format(), c.format);
    EXPECT_EQ(c.record->type_of_items(), 5);
    // A copy through the record's own factory keeps class and values.
    (*c.record)(2) = 0.25;
    // The factory takes the base reference and returns a new object that the caller owns.
    // Comparing runtime classes shows that the copy did not become a plain vector.
    std::unique_ptr<ZKObject> copy(c.record->get_copy_constructor_ptr()(*c.record));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetRuntimeClass(), c.record->GetRuntimeClass());
    EXPECT_EQ((*dynamic_cast<RCVD*>(copy.get()))(2), 0.25);
    // The archive form is the vector's.
    zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { c.record->Serialize(ar); });
    // The object to load into comes from the class factory, as when an archive is read, so both
    // the length and the value 0.25 have to come from the stored bytes.
    std::unique_ptr<CObject> back(c.record->GetRuntimeClass()->CreateObject());
    zk_test::load_bytes(bytes, [&](CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(dynamic_cast<RCVD*>(back.get())->rows(), c.record->rows());
    EXPECT_EQ((*dynamic_cast<RCVD*>(back.get()))(2), 0.25);
  }
}

TEST_F(FractRecords, StrengthAndCycleLabelsAndResets) {
  ZKTensileStrength ft(6);
  // The first three strengths are normal to the crack directions and the rest are shear, in the
  // order 12, 23, 13. This is the order of the shear terms in the strain vector.
  const char* labels[] = {"Sig_t(1)", "Sig_t(2)", "Sig_t(3)", "Tau_t(1,2)", "Tau_t(2,3)", "Tau_t(1,3)"};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(text(ft.item_label(i)), labels[i - 1]);
  ZKFatigueCyclesToFailure cycles(4);
  EXPECT_EQ(text(cycles.item_label(1)), "N_fail(1)");
  EXPECT_EQ(text(cycles.item_label(3)), "N_fail(3)");
  // In a vector of four the last element is no cycle count of a direction and has a label of its
  // own.
  EXPECT_EQ(text(cycles.item_label(4)), "DNVGL_check");
  cycles.reset();
  // Reset writes -1 here, not 0 as for the base opening below, so code reading these counts must
  // not take 0 as the reset value.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(cycles(i), -1.0);
  ZKFatigueBaseCOD cod(3);
  cod(2) = 0.4;
  cod.reset();
  EXPECT_EQ(cod(2), 0.0);
  // Any vector may be assigned to the strengths; its size comes along.
  RCVD five(5);
  // The cast selects the assignment from a general ZKObject. The target shrinks from six elements
  // to five, so an index valid before the assignment may be out of range after it.
  ft = static_cast<const ZKObject&>(five);
  EXPECT_EQ(ft.rows(), 5);
}

TEST_F(FractRecords, VectorsOfAnotherClassAreNotAssigned) {
  ZKCrackingModulus moduli(6);
  ZKCrackNormal normal(3);
  // Unlike the strengths, the moduli accept no other vector class. The refusal comes before
  // anything is changed: the size stays 6 and does not become the normal's 3.
  EXPECT_THROW(moduli = static_cast<const ZKObject&>(normal), std::bad_cast);
  EXPECT_EQ(moduli.rows(), 6);
}

TEST_F(FractRecords, DamageFactorLabelsSurviveAnArchiveRestore) {
  {
    // The inner block ends the life of the labelled record, so that the checks after it run with
    // no labelled record left.
    const CString names[] = {"df_fc", "df_ft", "df_Gf"};
    ZKDamageFactors labelled(3, names);
    EXPECT_EQ(labelled(1), 1.0);
    EXPECT_EQ(text(labelled.item_label(3)), "df_Gf");
  }
  // Every labelled record is gone: one made by the class factory, as the archive makes
  // it, still labels the three factors.
  EXPECT_EQ(ZKDamageFactors::label_formats, nullptr);
  std::unique_ptr<CObject> restored(ZKDamageFactors::GetThisClass()->CreateObject());
  auto& factors = *dynamic_cast<ZKDamageFactors*>(restored.get());
  EXPECT_EQ(factors(1), 1.0);
  EXPECT_EQ(text(factors.item_label(1)), "df_fc");
  EXPECT_EQ(text(factors.item_label(2)), "df_ft");
  // Past the three factors the label falls back to a fixed text instead of reading beyond the
  // names.
  EXPECT_EQ(text(factors.item_label(4)), "Unknown");
}

// Item i belongs to direction (i - 1) / 4 + 1 and shows bit (i - 1) % 4 of that direction's word.
// Item 6, for example, is bit 1 of direction 2, the cracked flag.
TEST_F(FractRecords, StatusWordsShowFourFlagsPerDirection) {
  ZKFRDirInfo<3> status;
  EXPECT_EQ(status.number_of_items(), 12);
  // The pointer is dereferenced without a check, so this helper may be used for items 1 to 12
  // alone. Items 0 and 13 give null and are tested through item_ptr directly.
  auto item = [&](int i) { return *static_cast<int32_t*>(status.item_ptr(i)); };
  // A new record holds status 1, the elastic bit, in each direction, which sets the first flag of
  // each group of four.
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(item(i), (i == 1 || i == 5 || i == 9) ? 1 : 0) << i;
  EXPECT_EQ(text(status.item_label(1)), "D1 elastic");
  EXPECT_EQ(text(status.item_label(6)), "D2 cracked");
  EXPECT_EQ(text(status.item_label(11)), "D3 full crack");
  EXPECT_EQ(text(status.item_label(12)), "D3 closing");
  EXPECT_EQ(text(status.item_label(13)), "Unknown");
  EXPECT_EQ(status.item_ptr(0), nullptr);
  EXPECT_EQ(status.item_ptr(13), nullptr);
  // 6 is 2 + 4, cracked and full crack together, so items 6 and 7 of direction 2 read 1 while 5
  // and 8 read 0.
  status(2) = 6;
  for (int i = 5; i <= 8; ++i) EXPECT_EQ(item(i), (i == 6 || i == 7) ? 1 : 0) << i;
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { status.Serialize(ar); });
  ZKFRDirInfo<3> back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  EXPECT_EQ(back(1), 1);
  EXPECT_EQ(back(2), 6);
  EXPECT_EQ(text(ZKFRDirInfo<1>::GetThisClass()->m_lpszClassName), "class ZKFRDirInfo<1>");
  EXPECT_EQ(ZKFRDirInfo<2>().number_of_items(), 8);
}

TEST_F(FractRecords, FractureStatesHoldTheirRecordsInOrder) {
  const char* names[] = {"STRESS",           "STRAIN",           "FRACTURE_STRAIN",  "MAXIMAL_FRACT_STRAIN",
                         "MATERIAL_TRANSFORMATION_MATRIX", "CRACKING_MODULI", "CRACKING_STATUS",
                         "TENSILE_STRENGTH", "CRACK_ATTRIBUTES", "PERFORMANCE_INDEX", "RATE_FACTORS"};
  FRS2 state(0);
  ASSERT_EQ(state.get_num_data(), 11);
  for (int i = 1; i <= 11; ++i) EXPECT_EQ(text(state.get_data_label(i)), names[i - 1]) << i;
  EXPECT_EQ(FRS(0).get_num_data(), 10);
  // The answer is 3 because stress and strain come first; the states' own records follow from
  // there.
  EXPECT_EQ(state.first_own_item_pos(), 3);
  EXPECT_EQ(state.rate_factors().rows(), 3);
  // The casts check the class behind each label, since the typed accessors and the check on
  // loading rely on the class found at a position and not on its name.
  EXPECT_NE(dynamic_cast<ZKTransfMatrix*>(state.get_data(5)), nullptr);
  EXPECT_NE(dynamic_cast<ZKCrackingModulus*>(state.get_data(6)), nullptr);
  EXPECT_NE(dynamic_cast<ZKFRDirInfo<3>*>(state.get_data(7)), nullptr);
  EXPECT_NE(dynamic_cast<ZKTensileStrength*>(state.get_data(8)), nullptr);
  EXPECT_EQ(state.strength().rows(), 6);
  EXPECT_EQ(text(FRS::GetThisClass()->m_lpszClassName),
            "class FRS<class Sig3D,class EEps3D,class SEEps<3,3,0>,3,3>");
  EXPECT_EQ(text(FRS2_3D::GetThisClass()->m_lpszClassName), "class FRS2_3D");
  EXPECT_EQ(FRS_3D().get_num_data(), 10);
}

TEST_F(FractRecords, StateCopiesAreIndependentAndTheCouplingBoundIsNotArchived) {
  FRS2 state(0);
  state.strength()(4) = 2.5;
  state.status()(1) = 2;
  state.min_crack_strain = 0.3;
  FRS2 copy(state);
  EXPECT_EQ(copy.min_crack_strain, 0.3);
  copy.strength()(4) = 9.0;
  EXPECT_EQ(state.strength()(4), 2.5);
  zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { state.Serialize(ar); });
  // The bound is cleared in the stored state itself, not merely left out of the archive.
  EXPECT_EQ(state.min_crack_strain, 0.0);
  FRS2 back(0);
  back.min_crack_strain = 0.7;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { back.Serialize(ar); });
  // Loading clears the bound as well: the 0.7 set beforehand does not survive, so whoever needs it
  // must set it again after a restore.
  EXPECT_EQ(back.min_crack_strain, 0.0);
  EXPECT_EQ(back.strength()(4), 2.5);
  EXPECT_EQ(back.status()(1), 2);
  EXPECT_EQ(back.rate_factors_pos, 11);
  // A stored position naming a record of another class is refused.
  FRS2 other(0);
  // Position 3 exists but holds the crack strain, so a range check alone would let it pass.
  // Storing writes the position as it stands; the class is checked on loading, which raises 303.
  other.crack_attr_pos = 3;
  bytes = zk_test::store_bytes([&](CArchive& ar) { other.Serialize(ar); });
  FRS2 refused(0);
  EXPECT_EQ(zk_test::raised_by([&] { zk_test::load_bytes(bytes, [&](CArchive& ar) { refused.Serialize(ar); }); }).number,
            303);
}

// Openings 0.2, 0.5 and 0.5: the largest is that of the first of the equal ones.
TEST_F(FractRecords, CrackWidthItemsOfAPoint) {
  ZKCrackAttr record(3);
  record.set(3, 3);
  const double cod[] = {0.2, 0.5, 0.5};
  for (int c = 1; c <= 3; ++c) record.at(c, 5) = cod[c - 1];
  ZKData_ElemIntPoint_CRACK_COD widths;
  EXPECT_EQ(text(widths.label()), "CRACK_WIDTH");
  EXPECT_EQ(widths.number_of_items(), 0);
  EXPECT_EQ(widths.item_ptr(1), nullptr);
  // The item keeps a pointer and copies nothing, so later changes to the record show through it
  // and the record must outlive its use here.
  widths.current_crack_record = &record;
  // Three openings and the maximum. The count does not shrink with the number of cracks: the
  // maximum is still item 4 when a single crack is left below.
  ASSERT_EQ(widths.number_of_items(), 4);
  auto item = [&](int i) { return static_cast<double*>(widths.item_ptr(i)); };
  EXPECT_EQ(*item(1), 0.2);
  EXPECT_EQ(*item(2), 0.5);
  EXPECT_EQ(*item(3), 0.5);
  // Addresses are compared because cracks 2 and 3 have the same opening; the value 0.5 could not
  // tell which of them was chosen.
  EXPECT_EQ(item(4), &record.at(2, 5));
  EXPECT_EQ(text(widths.item_label(4)), "COD_MAX");
  EXPECT_EQ(text(widths.item_label(2)), "COD2");
  // An item beyond the cracks of the point reads 0.
  record.set(1, 3);
  record.at(1, 5) = 0.1;
  EXPECT_EQ(*item(2), 0.0);
  EXPECT_EQ(*item(4), 0.1);
}

// The normals turn by the transpose of the element's frame; sizes, openings and stresses
// are copied and the band is not.
TEST_F(FractRecords, CrackRecordsTurnIntoElementAxes) {
  ZKCrackAttr source(3), target(3);
  source.set(1, 3);
  source.at(1, 1) = 1.0;
  // Positions 4 to 8 each hold their own index, so a value copied to the wrong place would show.
  for (int p = 4; p <= 8; ++p) source.at(1, p) = p;
  RM T(3, 3);
  T.zero();
  // A quarter turn about z; the normal (1, 0, 0) becomes column 1 of T transposed: (0, 1, 0).
  T(1, 2) = 1.0, T(2, 1) = -1.0, T(3, 3) = 1.0;
  zk_fr_detail::rotate_crack_record(T, source, target);
  ASSERT_EQ(target.number_of_cracks, 1);
  EXPECT_EQ(target.at(1, 1), 0.0);
  // The sign tells the transpose from the frame itself: multiplying by T without transposing would
  // give (0, -1, 0).
  EXPECT_EQ(target.at(1, 2), 1.0);
  EXPECT_EQ(target.at(1, 3), 0.0);
  for (int p = 4; p <= 7; ++p) EXPECT_EQ(target.at(1, p), p);
  // Position 8 is the band. The source holds 8 there, so the 0 shows that it was not carried over.
  EXPECT_EQ(target.at(1, 8), 0.0);
  // An empty source has to overwrite the count of 1 left in the target by the call before,
  // otherwise an old crack would still be shown.
  source.set(0, 3);
  zk_fr_detail::rotate_crack_record(T, source, target);
  EXPECT_EQ(target.number_of_cracks, 0);
}

TEST_F(FractRecords, CrackVolumeItemsAndCopies) {
  ZKData_ELEMENT_CRACK_VOLUME volume;
  EXPECT_EQ(volume.number_of_items(), 6);
  EXPECT_EQ(text(volume.item_label(1)), "X");
  // The six items are described even when nothing has been located, so a caller must test the
  // pointer before reading a value.
  EXPECT_EQ(text(volume.item_label(6)), "Crack Z");
  EXPECT_EQ(text(volume.item_label(7)), "Unknown");
  EXPECT_EQ(volume.item_ptr(1), nullptr);
  volume.cracked_points = 2;
  volume.node_coordinates.assign(8, {1.0, 2.0, 3.0});
  ZKData_ELEMENT_CRACK_VOLUME copy(volume);
  EXPECT_EQ(copy.cracked_points, 2);
  EXPECT_EQ(copy.node_coordinates.size(), 8u);
  // Without a current model nothing is located.
  AB_UM<int, int> ids;
  // The size has to be set before the three elements are assigned.
  ids.SetSize(3, -1);
  ids(1) = ids(2) = ids(3) = 1;
  // The status starts at 9 so that the 0 expected below must have been written by access_data,
  // even though it returns null.
  unsigned status = 9, depth = 0;
  EXPECT_EQ(volume.access_data(ids, status, depth), nullptr);
  EXPECT_EQ(status, 0u);
}

}  // namespace
