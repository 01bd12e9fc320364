// The fracture-plastic concretes over the second and third smeared-crack materials: their
// registered names, descriptions, flag bits and output items, the strength checks, the
// hand-over of cracking to the compressive strength, the second name of the reference
// material, and the archive of a material with its parts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlastic2Materials.h"
#include "ZKArchiveBytes.h"
#include "ZKEngineInput.h"
#include "ZKRaised.h"

namespace {

using zk_test::raised_by;
typedef zk_test::NoModelTest FractPlastic2;

int set(ZKMaterial& material, const char* name, double value) { return material.set_parameter(CString(name), value); }

struct Instance {
  CRuntimeClass* record;
  const char* name;
  const char* description;
  // Counts the items a material adds after those of ZKGeneralElastIsotropic, so its own items run
  // from base + 1 to base + own_items.
  int own_items;
  int flag;
};

TEST_F(FractPlastic2, NamesDescriptionsFlagsAndItemCounts) {
  const Instance instances[] = {
      {FP_NonLinCementitious2::GetThisClass(), "ZK3DNonLinCementitious2",
       "3D Cementitious incremental material with non-linear hardening and rate effect.", 13, 0x800},
      {FP_NonLinCementitious2SHCC::GetThisClass(), "ZK3DNonLinCementitious2SHCC",
       "3D Cementitious incremental material with user curves", 22, 0x10000},
      {FP_NonLinCementitious2User::GetThisClass(), "ZK3DNonLinCementitious2User",
       "3D Cementitious incremental material with user curves", 19, 0x10000},
      {FP_NonLinCementitious3::GetThisClass(), "ZK3DNonLinCementitious3",
       "3D Cementitious incremental confinement sensitive material", 18, 0x800},
      {FP_NonLinCementitious4::GetThisClass(), "ZK3DNonLinCementitious4",
       "3D Cementitious incremental confinement sensitive material with TARNO improvements", 16, 0x800},
      {FP_NonLinCementitious2FRC::GetThisClass(), "ZK3DNonLinCementitious2MaterialFRC",
       "3D Cementitious material v2 with added fracture energy for FRC.", 15, 0x800},
      {ZK3DNonLinCementitiousM2v2::GetThisClass(), "ZK3DNonLinCementitiousM2v2",
       "3D Cementitious incremental material 2 v2 with non-linear hardening and rate effect.", 13, 0x800},
  };
  for (const Instance& i : instances) {
    SCOPED_TRACE(i.name);
    EXPECT_STREQ(i.record->m_lpszClassName, i.name);
    std::unique_ptr<CObject> object(i.record->CreateObject());
    auto* m = dynamic_cast<ZKGeneralElastIsotropic*>(object.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->description().GetString()), i.description);
    // The qualified name bypasses the virtual call and gives the count of the base class alone,
    // while the plain call on the next line gives the full count of the instance.
    const int base = m->ZKGeneralElastIsotropic::number_of_items();
    EXPECT_EQ(m->number_of_items(), base + i.own_items);
    // One past the last item: the label becomes UNKNOWN and the pointer null, which also proves
    // that own_items is not too small.
    EXPECT_EQ(std::string(m->item_label(base + i.own_items + 1).GetString()), "UNKNOWN");
    EXPECT_EQ(m->item_ptr(base + i.own_items + 1), nullptr);
    // A mask test: the expected bit must be set, and other bits in properties may be set as well.
    EXPECT_NE(m->properties & i.flag, 0);
    EXPECT_STREQ(m->GetRuntimeClass()->m_lpszClassName, i.name);
  }
}

TEST_F(FractPlastic2, OwnItemsOfTheVariants) {
  FP_NonLinCementitious2 ref;
  // This one count is the offset for all the materials below, so base + k means own item k in each
  // of them.
  const int base = ref.ZKGeneralElastIsotropic::number_of_items();
  set(ref, "FT", 3.0);
  EXPECT_EQ(std::string(ref.item_label(base + 9).GetString()), "Rate");
  EXPECT_EQ(ref.item_type(base + 9), 3);
  EXPECT_EQ(*static_cast<int32_t*>(ref.item_ptr(base + 9)), 0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(ref.item_ptr(base + 13)), 2.0);
  // The reference material has 13 own items, so 14 is past its end and still has type 5. An item
  // type alone does not prove that the item exists.
  EXPECT_EQ(ref.item_type(base + 14), 5);

  // The 15 own items of this variant are the 13 of the reference count plus two, at base + 14 and
  // base + 15.
  FP_NonLinCementitious2FRC frc;
  EXPECT_EQ(std::string(frc.item_label(base + 14).GetString()), "G_FF");
  EXPECT_DOUBLE_EQ(*static_cast<double*>(frc.item_ptr(base + 14)), 10000.0);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(frc.item_ptr(base + 15)), 0.07);
  EXPECT_DOUBLE_EQ(frc.ft_multiplier, 2.0);

  FP_NonLinCementitious2SHCC shcc;
  EXPECT_EQ(std::string(shcc.item_label(base + 19).GetString()), "CR_2");
  // With 22 own items, base + 23 is past the end, and its units read None.
  EXPECT_EQ(std::string(shcc.item_units(base + 23).GetString()), "None");

  // A function number stays valid after the call; the plastic part's lowest reduction is 0.
  FP_NonLinCementitious2User user;
  set(user, "FC_REDUCTION_FUNCTION", 7.0);
  EXPECT_EQ(std::string(user.item_label(base + 19).GetString()), "f_Fc_red");
  EXPECT_EQ(user.item_type(base + 19), 3);
  const int32_t* number = static_cast<int32_t*>(user.item_ptr(base + 19));
  // Asks for another item between taking the pointer and reading it. If item_ptr handed out one
  // shared buffer, this call could overwrite the 7.
  user.item_ptr(base + 3);
  EXPECT_EQ(*number, 7);
  EXPECT_EQ(user.plastic.fc_reduction, 0.0);

  FP_NonLinCementitious3 three;
  // All 18 own items have a place in the count but give a null pointer, so a caller must test the
  // pointer even for an index within number_of_items.
  for (int k = 1; k <= 18; ++k) EXPECT_EQ(three.item_ptr(base + k), nullptr) << k;
  EXPECT_EQ(std::string(three.item_label(base + 18).GetString()), "FT_mult");

  FP_NonLinCementitious4 four;
  EXPECT_EQ(std::string(four.item_label(base + 10).GetString()), "FC_red");
}

TEST_F(FractPlastic2, ChecksOfTheStrengthsNameTheInstancesSources) {
  // Row two gives a plastic tensile strength of 3.0 * 0.9 = 2.7, below FT. Row three has FC0
  // larger in size than FC, 40 against 30. In row four the FRC default multiplier of 2.0 turns FT
  // 16 into 32, against 30 for FC.
  const struct {
    std::vector<std::pair<const char*, double>> pairs;
    int message;  // -1: accepted
    const char* line;
  } cases[] = {
      {{{"FT", 3.0}, {"FC", -30.0}, {"FC0", -7.5}}, -1, ""},
      {{{"FT", 3.0}, {"FT_MULT", 0.9}}, 306, "467"},
      {{{"FT", 3.0}, {"FC", -30.0}, {"FC0", -40.0}}, 308, "484"},
      {{{"FT", 16.0}, {"FC", -30.0}, {"FC0", -7.5}}, 310, "496"},
  };
  for (const auto& c : cases) {
    FP_NonLinCementitious2 m;
    FP_NonLinCementitious2FRC frc;
    // Both materials get the same pairs in the listed order. Parameters that a row leaves out keep
    // their defaults, such as FC in the second row.
    for (const auto& [name, value] : c.pairs) set(m, name, value), set(frc, name, value);
    const zk_test::Raised r = raised_by([&] { m.check(nullptr); });
    EXPECT_EQ(r.number, c.message) << r.text;
    const zk_test::Raised f = raised_by([&] { frc.check(nullptr); });
    EXPECT_EQ(f.number, c.message) << f.text;
    // An accepted row raises nothing, so there is no message text to search.
    if (c.message < 0) continue;
    EXPECT_NE(r.text.find("ZKFractPlastic_(ZK3DNonLinCementitious2)"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(c.line), std::string::npos) << r.text;
    // The message calls this variant ZK3DNonLinCementitious2FRC, while its registered class name
    // is ZK3DNonLinCementitious2MaterialFRC. The two strings must not be merged.
    EXPECT_NE(f.text.find("ZKFractPlastic_(ZK3DNonLinCementitious2FRC)"), std::string::npos) << f.text;
  }
  // The variants test the tensile strengths only.
  FP_NonLinCementitious4 four;
  set(four, "FT", 3.0);
  set(four, "FT_MULT", 0.9);
  const zk_test::Raised r = raised_by([&] { four.check(nullptr); });
  EXPECT_EQ(r.number, 306);
  EXPECT_NE(r.text.find("ZKFractPlastic_(ZK3DNonLinCementitious4)"), std::string::npos) << r.text;
  FP_NonLinCementitious3 three;
  set(three, "FT", 16.0);
  set(three, "FC", -30.0);
  // The same FT of 16 and FC of -30 that raise 310 in the table are accepted here.
  EXPECT_EQ(raised_by([&] { three.check(nullptr); }).number, -1);
}

TEST_F(FractPlastic2, CrackingLowersTheCompressiveStrength) {
  FRS2_3D f;
  GPS2_3D p;
  auto crack = [&](double a, double b, double c) {
    f.max_fract_strain()(1) = a, f.max_fract_strain()(2) = b, f.max_fract_strain()(3) = c;
  };
  // 1 / (0.8 + 170 e), never above 1 nor below the lowest reduction, never recovering.
  p.fc_reduction() = 1.0;
  // 1 / (0.8 + 0.17) is about 1.03 and is cut to 1. Adding the two strains would give 1 / (0.8 +
  // 0.255), about 0.95, so the result of 1 also rules out a sum.
  crack(0.001, 0.0005, 0.0);
  zk_fp_detail::reduce_fc_by_cracking(0.0, f, p);
  EXPECT_EQ(p.fc_reduction(), 1.0);
  // 1 / (0.8 + 1.7) = 0.4, with no lower limit in the way.
  crack(0.01, 0.0, 0.0);
  zk_fp_detail::reduce_fc_by_cracking(0.0, f, p);
  EXPECT_DOUBLE_EQ(p.fc_reduction(), 0.4);
  // This strain alone would give 1 / (0.8 + 0.34), about 0.88, but the stored 0.4 is smaller and
  // stays.
  crack(0.002, 0.0, 0.0);
  zk_fp_detail::reduce_fc_by_cracking(0.0, f, p);
  EXPECT_DOUBLE_EQ(p.fc_reduction(), 0.4);
  // Reset because the stored value does not recover by itself. The strain of 0.01 then gives 0.4
  // again, and the limit of 0.6 lifts it.
  p.fc_reduction() = 1.0;
  crack(0.01, 0.0, 0.0);
  zk_fp_detail::reduce_fc_by_cracking(0.6, f, p);
  EXPECT_DOUBLE_EQ(p.fc_reduction(), 0.6);
  // Without a reduction function: the smaller of 1 and the stored value.
  SId<int, int, ZKFunction> none;
  p.fc_reduction() = 0.7;
  zk_fp_detail::reduce_fc_by_function(0.0, none, f, p);
  EXPECT_DOUBLE_EQ(p.fc_reduction(), 0.7);
  // c + (1 - c) exp(-(128 e)^2), recovering when the cracks close.
  zk_fp_detail::reduce_fc_by_confinement(0.8, f, p);
  // The strain is still 0.01 from the last crack call: 128 * 0.01 = 1.28, and its square is
  // 1.6384. The result rises above the stored 0.7, so this rule does not keep the smaller value.
  EXPECT_NEAR(p.fc_reduction(), 0.8 + 0.2 * std::exp(-1.6384), 1e-12);
  EXPECT_NEAR(p.fc_reduction(), 0.8389, 5e-5);
  crack(0.0, 0.0, 0.0);
  zk_fp_detail::reduce_fc_by_confinement(0.8, f, p);
  // With no strain the exponential is 1, and 0.8 + 0.2 * 1 gives the full strength back.
  EXPECT_EQ(p.fc_reduction(), 1.0);
}

TEST_F(FractPlastic2, SecondNameCopiesAndArchivesAsItself) {
  ZK3DNonLinCementitiousM2v2 m;
  set(m, "E", 30000.0);
  set(m, "FT", 3.0);
  set(m, "FT_MULT", 1.5);
  set(m, "FC", -30.0);
  std::unique_ptr<ZKObject> copy(m.get_copy_constructor_ptr()(m));
  auto* typed = dynamic_cast<ZK3DNonLinCementitiousM2v2*>(copy.get());
  // Fails if the copy was made as another class, such as the reference material, whose item labels
  // are the same.
  ASSERT_NE(typed, nullptr);
  // The plastic part holds FT times FT_MULT, 3.0 * 1.5 = 4.5, while the fracture part keeps the
  // plain 3.0, as checked after loading.
  EXPECT_DOUBLE_EQ(typed->plastic.yield_function.ft, 4.5);
  FP_NonLinCementitious2 reference;
  for (int k = 1; k <= reference.number_of_items(); ++k)
    EXPECT_EQ(std::string(m.item_label(k).GetString()), reference.item_label(k).GetString()) << k;

  // Storing through a CObject pointer writes the class along with the data, so the load below can
  // create the right class from a null base pointer.
  const zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) { ar << static_cast<const CObject*>(&m); });
  CObject* object = nullptr;
  zk_test::load_bytes(bytes, [&](CArchive& ar) { ar >> object; });
  // The loaded object belongs to the caller. It is owned before the assertion, which returns from
  // the test on failure and would otherwise leak it.
  std::unique_ptr<CObject> owned(object);
  auto* back = dynamic_cast<ZK3DNonLinCementitiousM2v2*>(object);
  ASSERT_NE(back, nullptr);
  EXPECT_DOUBLE_EQ(back->ft_multiplier, 1.5);
  EXPECT_DOUBLE_EQ(back->fracture.ft, 3.0);
  EXPECT_DOUBLE_EQ(back->plastic.yield_function.fc, -30.0);
}

}  // namespace
