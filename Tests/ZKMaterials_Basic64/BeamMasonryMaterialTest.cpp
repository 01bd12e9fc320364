// The masonry beam section material: defaults, keyword table with synonyms and integer
// rounding, the elastic checks, items and units, copies, the archive and its older schemas.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../ZKFEModel64/ProcessInputTestFixture.h"
#include "ZKArchiveBytes.h"
#include "ZKMaterial/ZKBeamSectionMaterials.h"

namespace {

class BeamMasonryMaterialTest : public ProcessInputTest {
 protected:
  static int set(ZKMaterial& m, const char* keyword, double value) { return m.set_parameter(keyword, value); }
  // The start value shows up in the failure output if the keyword is unknown. The check is an
  // EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
  static double get(ZKMaterial& m, const char* keyword) {
    double v = -999.0;
    EXPECT_EQ(m.get_parameter(keyword, v), 1) << keyword;
    return v;
  }
  // The archive an older schema wrote: the class levels' schemas with the masonry one
  // replaced, the base part, then the given fields.
  static zk_test::Bytes older(unsigned schema, ZKBeamMasonryMaterial& m,
                              const std::function<void(CArchive&)>& fields) {
    // The qualified call bypasses virtual dispatch, so just the base part is written and the
    // masonry fields come from the callback.
    zk_test::Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
      m.ZKBeamBaseMaterial::Serialize(ar);
      fields(ar);
    });
    // The archive starts with the schema numbers, the most derived class first. Overwriting the
    // first four bytes therefore changes the masonry schema and leaves the base schema as it is.
    const zk_test::Bytes first = zk_test::u32(schema);
    std::copy(first.begin(), first.end(), bytes.begin());
    return bytes;
  }
};

TEST_F(BeamMasonryMaterialTest, Defaults) {
  ZKBeamMasonryMaterial m;
  // Base: 3 degrees = pi/60, 0.5 degrees = pi/360.
  EXPECT_DOUBLE_EQ(m.REL_TOL, 0.001);
  EXPECT_EQ(m.ITER_MAX, 20);
  EXPECT_DOUBLE_EQ(m.EPS_SMALL, 1e-6);
  EXPECT_DOUBLE_EQ(m.ALPHA_STEP, M_PI / 60.0);
  EXPECT_DOUBLE_EQ(m.ALPHA_TOL, M_PI / 360.0);
  EXPECT_DOUBLE_EQ(m.FLEX_DRIFT_COEFF, 0.008);
  EXPECT_DOUBLE_EQ(m.SHEAR_DRIFT_COEFF, 0.004);
  // Masonry.
  for (const char* zero : {"F_D", "F_VD", "F_VD_I", "F_XD_INPLANE", "F_XD_OUTPLANE", "F_K", "F_VK0", "F_B", "F_VLT",
                           "F_VLT_COEFF", "F_XK_INPLANE", "F_XK_OUTPLANE", "STIRRUPS_SPACING", "STIRRUPS_AREA",
                           "STIRRUPS_MATERIAL", "IS_CONFINED", "V_RSC"})
    EXPECT_EQ(get(m, zero), 0.0) << zero;
  EXPECT_DOUBLE_EQ(get(m, "EPS_MU"), -0.0035);
  EXPECT_DOUBLE_EQ(get(m, "EPS_M"), -0.002);
  EXPECT_DOUBLE_EQ(get(m, "ETA"), 1.0);
  EXPECT_DOUBLE_EQ(get(m, "LAMBDA"), 0.8);
  EXPECT_DOUBLE_EQ(get(m, "COEFF_F_VK"), 0.4);
  EXPECT_DOUBLE_EQ(get(m, "R_RATIO"), 1.0);
  EXPECT_DOUBLE_EQ(get(m, "GAMMA_M"), 1.0);
  EXPECT_DOUBLE_EQ(get(m, "COEFF_LAMBDA_C"), 0.2);
  EXPECT_EQ(m.description(), "Beam Elastic Isotropic Material Data For Masonry");
  EXPECT_EQ(m.get_material_ideal_type(), ZKIdealisationTypes::ONE_D);
}

// Every keyword of the table sets its field, read back by get_parameter and through its item.
TEST_F(BeamMasonryMaterialTest, EveryKeywordSetsItsFieldAndItem) {
  // Pairs a keyword with the number of the item that must expose the same field.
  struct Case {
    const char* keyword;
    int item;
  };
  const Case cases[] = {
      {"F_D", 8},           {"F_VD", 9},           {"F_XD_INPLANE", 11},      {"F_XD_OUTPLANE", 12},
      {"EPS_MU", 13},       {"EPS_M", 14},         {"ETA", 15},               {"LAMBDA", 16},
      {"F_K", 17},          {"F_VK0", 18},         {"COEFF_F_VK", 20},        {"F_VLT", 21},
      {"F_VLT_COEFF", 22},  {"F_XK_INPLANE", 23},  {"F_XK_OUTPLANE", 24},     {"R_RATIO", 25},
      {"GAMMA_M", 26},      {"STIRRUPS_SPACING", 34}, {"STIRRUPS_AREA", 35},  {"FLEX_DRIFT_COEFF", 32},
      {"SHEAR_DRIFT_COEFF", 33}, {"REL_TOL", 27},  {"EPS_SMALL", 29},         {"ALPHA_STEP", 30},
      {"ALPHA_TOL", 31},    {"F_VD_I", 10},        {"F_B", 19},               {"COEFF_LAMBDA_C", 37},
      {"V_RSC", 39}};
  ZKBeamMasonryMaterial m;
  double value = 1.0;
  for (const Case& c : cases) {
    // Each keyword gets a value of its own, 1.25, 1.5 and so on, so an item that points at a
    // neighbouring field shows up. Quarters are exact in binary, which permits comparing without a
    // tolerance.
    value += 0.25;
    EXPECT_EQ(set(m, c.keyword, value), 1) << c.keyword;
    EXPECT_EQ(get(m, c.keyword), value) << c.keyword;
    // item_ptr returns an untyped pointer, and the item type tells what it points to: 5 is a
    // double and 3 a 32-bit integer. The assertion stops the test before a cast to the wrong type.
    ASSERT_EQ(m.item_type(c.item), 5) << c.keyword;
    EXPECT_EQ(*static_cast<double*>(m.item_ptr(c.item)), value) << c.keyword;
  }
  // Integer items.
  EXPECT_EQ(set(m, "ITER_MAX", 7.0), 1);
  EXPECT_EQ(m.item_type(28), 3);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(28)), 7);
  EXPECT_EQ(set(m, "IS_CONFINED", 1.0), 1);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(38)), 1);
}

TEST_F(BeamMasonryMaterialTest, SynonymsCaseAndIntegerRounding) {
  ZKBeamMasonryMaterial m;
  // The short names F_XD and F_XK stand for the out-of-plane values, not the in-plane ones, and
  // keywords are matched without regard to case.
  EXPECT_EQ(set(m, "f_xd", 0.3), 1);
  EXPECT_DOUBLE_EQ(m.F_XD_OUTPLANE, 0.3);
  EXPECT_EQ(set(m, "F_Vlt_Const", 0.5), 1);
  EXPECT_DOUBLE_EQ(m.F_VLT, 0.5);
  EXPECT_DOUBLE_EQ(get(m, "F_VLT"), 0.5);
  EXPECT_EQ(set(m, "F_XK", 0.7), 1);
  EXPECT_DOUBLE_EQ(get(m, "F_XK_OUTPLANE"), 0.7);
  // Halves away from zero.
  EXPECT_EQ(set(m, "ITER_MAX", 2.5), 1);
  EXPECT_EQ(m.ITER_MAX, 3);
  // Rounding is symmetric about zero: 2.5 becomes 3 and -2.5 becomes -3. Adding 0.5 and truncating
  // would give -2 here. No range check applies to the result.
  EXPECT_EQ(set(m, "ITER_MAX", -2.5), 1);
  EXPECT_EQ(m.ITER_MAX, -3);
  EXPECT_EQ(set(m, "IS_CONFINED", 0.4), 1);
  EXPECT_EQ(m.IS_CONFINED, 0);
  EXPECT_DOUBLE_EQ(get(m, "ITER_MAX"), -3.0);
  // ALPHA is the expansion coefficient, ALPHA_STEP the diagram step.
  EXPECT_EQ(set(m, "ALPHA", 1e-5), 1);
  EXPECT_EQ(set(m, "ALPHA_STEP", 0.1), 1);
  EXPECT_DOUBLE_EQ(m.alpha, 1e-5);
  EXPECT_DOUBLE_EQ(m.ALPHA_STEP, 0.1);
  // A keyword no level knows.
  double v = 1.0;
  // An unknown keyword is reported by a return value of 0 in all three calls, not by an error.
  EXPECT_EQ(m.set_parameter("F_CD", v), 0);
  EXPECT_EQ(m.get_parameter("F_CD", v), 0);
  EXPECT_EQ(m.change_parameter("F_CD", v), 0);
  // change_parameter knows the same keywords.
  v = 4.5;
  EXPECT_EQ(m.change_parameter("f_k", v), 1);
  EXPECT_DOUBLE_EQ(m.F_K, 4.5);
}

TEST_F(BeamMasonryMaterialTest, ElasticChecks) {
  ZKBeamMasonryMaterial m;
  set_input("");
  // MU has no upper bound on a beam material.
  EXPECT_EQ(set(m, "MU", 0.6), 1);
  EXPECT_DOUBLE_EQ(m.mu, 0.6);
  // Zero is a permitted ratio. The cases below show that negative ratios are rejected, and that E
  // has to be greater than zero.
  EXPECT_EQ(set(m, "POISSON", 0.0), 1);
  struct Case {
    const char* keyword;
    double value;
    const char* text;
  };
  const Case bad[] = {{"E", 0.0, "Illegal real number: 0"}, {"E", -3.0, "Illegal real number: -3"},
                      {"MU", -0.01, "Illegal real number: -0.01"}, {"NY", -1.0, "Illegal real number: -1"}};
  for (const Case& c : bad) {
    const zk_test::Raised r = zk_test::raised_by([&] { set(m, c.keyword, c.value); });
    EXPECT_EQ(r.number, 503) << c.keyword;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
  // The value stays stored.
  EXPECT_DOUBLE_EQ(m.E, -3.0);
  EXPECT_DOUBLE_EQ(m.mu, -1.0);
}

TEST_F(BeamMasonryMaterialTest, StirrupMaterialReference) {
  ZKBeamMasonryMaterial m;
  EXPECT_EQ(get(m, "STIRRUPS_MATERIAL"), 0.0);
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(36)), 0);
  // The reference is set by material id, passed as a double like other parameters and rounded to
  // the nearest integer: 4.6 gives id 5.
  EXPECT_EQ(set(m, "STIRRUPS_MATERIAL", 4.6), 1);
  EXPECT_EQ(m.STIRRUPS_MATERIAL.get_ref_id(), 5);
  EXPECT_EQ(get(m, "STIRRUPS_MATERIAL"), 5.0);
  EXPECT_EQ(m.item_label(36), "stirr_mat");
  EXPECT_EQ(m.item_type(36), 3);
  // The item exposes the id as an integer, so code that walks the items can treat the reference
  // like a plain number.
  EXPECT_EQ(*static_cast<int32_t*>(m.item_ptr(36)), 5);
}

TEST_F(BeamMasonryMaterialTest, ItemsLabelsAndUnits) {
  // Item units are put together from the names in the model, so these have to be set before the
  // items are queried. An area gets the length name with "^2" appended.
  model->units[ZK_UNITS_STRESS].name = "kPa";
  model->units[ZK_UNITS_LENGTH].name = "m";
  model->units[ZK_UNITS_FORCE].name = "kN";
  ZKBeamMasonryMaterial m;
  EXPECT_EQ(m.number_of_items(), 39);
  EXPECT_EQ(m.type_of_items(), 7);
  EXPECT_EQ(m.data_format(), 1u);
  struct Case {
    int item;
    const char* label;
    const char* unit;
  };
  // Stresses, lengths, the area and the force carry units, while strains, ratios, counts and flags
  // report "None". Item 40 lies just past the last one and must give "Unknown" and a null pointer
  // instead of failing.
  const Case cases[] = {{2, "E", "kPa"},           {8, "f_d", "kPa"},           {10, "f_vd_i", "kPa"},
                        {12, "f_xd_outp.", "kPa"}, {13, "eps_mu", "None"},      {19, "f_bk", "kPa"},
                        {21, "f_vlt_cf", "kPa"},   {22, "f_vlt_co", "None"},    {28, "miter", "None"},
                        {32, "flex_drift_coeff", "None"}, {34, "stirr_spac", "m"}, {35, "A_sw", "m^2"},
                        {37, "lambda_c", "None"},  {38, "confi", "None"},       {39, "V_rsc", "kN"},
                        {40, "Unknown", "Unknown"}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.item_label(c.item), c.label) << c.item;
    EXPECT_EQ(m.item_units(c.item), c.unit) << c.item;
  }
  EXPECT_EQ(m.item_ptr(40), nullptr);
  EXPECT_EQ(m.item_type(38), 3);
}

TEST_F(BeamMasonryMaterialTest, DesignValuesAreDerivedPerCallAndNotStored) {
  ZKBeamMasonryMaterial m;
  m.F_K = -6.0;
  m.GAMMA_M = 2.0;
  m.F_XK_INPLANE = 0.3;
  m.F_XK_OUTPLANE = 0.5;
  // f_d = f_k / gamma_m = -6 / 2 = -3; f_xd = f_xk / gamma_m.
  EXPECT_DOUBLE_EQ(m.design_f_d(), -3.0);
  // 0.3 / 2 = 0.15 in plane and 0.5 / 2 = 0.25 out of plane.
  EXPECT_DOUBLE_EQ(m.design_f_xd_inplane(), 0.15);
  EXPECT_DOUBLE_EQ(m.design_f_xd_outplane(), 0.25);
  EXPECT_EQ(m.F_D, 0.0) << "nothing stored back";
  m.F_D = 1e-11;  // at most 1e-10: still derived
  EXPECT_DOUBLE_EQ(m.design_f_d(), -3.0);
  // A design value that was entered takes precedence over the derived one. The limit applies to
  // the magnitude, since the negative -2 counts as entered.
  m.F_D = -2.0;
  EXPECT_DOUBLE_EQ(m.design_f_d(), -2.0);
  m.F_D = 0.0;
  m.GAMMA_M = 0.0;
  EXPECT_DOUBLE_EQ(m.design_f_d(), -6.0) << "a zero safety factor counts as 1, not a division by zero";
}

TEST_F(BeamMasonryMaterialTest, CopiesAndArchiveRoundTrip) {
  ZKBeamMasonryMaterial m;
  // The values run 1.5, 2.5, 3.5 and so on, so two fields swapped in a copy or in the archive
  // would be noticed. MU receives 2.5, which works because it has no upper limit here.
  double value = 0.5;
  for (const char* k : {"E", "MU", "RHO", "F_D", "F_VD", "F_VD_I", "F_XD_INPLANE", "F_XD", "EPS_MU", "EPS_M", "ETA",
                        "LAMBDA", "F_K", "F_VK0", "F_B", "COEFF_F_VK", "F_VLT", "F_VLT_COEFF", "F_XK_INPLANE", "F_XK",
                        "R_RATIO", "GAMMA_M", "STIRRUPS_SPACING", "STIRRUPS_AREA", "COEFF_LAMBDA_C", "V_RSC",
                        "REL_TOL", "EPS_SMALL", "ALPHA_STEP", "ALPHA_TOL", "FLEX_DRIFT_COEFF", "SHEAR_DRIFT_COEFF"}) {
    value += 1.0;
    set(m, k, value);
  }
  set(m, "ITER_MAX", 9);
  set(m, "IS_CONFINED", 1);
  set(m, "STIRRUPS_MATERIAL", 3);
  // Compares the items from 2 to 39, reading each by its type. A new field is covered by this
  // check once it has an item within that range, and it also needs a value in the list above.
  auto same = [](ZKBeamMasonryMaterial& a, ZKBeamMasonryMaterial& b, const char* what) {
    for (int item = 2; item <= 39; ++item) {
      if (a.item_type(item) == 3)
        EXPECT_EQ(*static_cast<int32_t*>(a.item_ptr(item)), *static_cast<int32_t*>(b.item_ptr(item)))
            << what << " item " << item;
      else
        EXPECT_EQ(*static_cast<double*>(a.item_ptr(item)), *static_cast<double*>(b.item_ptr(item)))
            << what << " item " << item;
    }
  };
  std::unique_ptr<ZKObject> copy(m.get_copy_constructor_ptr()(m));
  // The cast succeeds only if the function returned a masonry material and not merely one of its
  // bases.
  auto* c = dynamic_cast<ZKBeamMasonryMaterial*>(copy.get());
  ASSERT_NE(c, nullptr);
  same(m, *c, "copy");
  ZKBeamMasonryMaterial assigned;
  // Both sides are cast to the base class so that the assignment goes through its operator. The
  // masonry fields arrive only if that call is dispatched to the derived class.
  static_cast<ZKObject&>(assigned) = static_cast<const ZKObject&>(m);
  same(m, assigned, "assignment");

  const zk_test::Bytes bytes = zk_test::store(m);
  // Schemas of the class levels, most derived first: masonry 5, base 2.
  EXPECT_EQ(zk_test::Bytes(bytes.begin(), bytes.begin() + 8), zk_test::cat({zk_test::u32(5), zk_test::u32(2)}));
  ZKBeamMasonryMaterial loaded;
  zk_test::load(bytes, loaded);
  same(m, loaded, "archive");
  EXPECT_EQ(loaded.STIRRUPS_MATERIAL.get_ref_id(), 3);
}

TEST_F(BeamMasonryMaterialTest, OlderSchemas) {
  ZKBeamMasonryMaterial src;
  src.F_D = -2.0;
  src.F_VK0 = 0.1;
  src.GAMMA_M = 2.5;
  src.STIRRUPS_SPACING = 0.2;
  src.STIRRUPS_AREA = 1e-4;
  src.STIRRUPS_MATERIAL.set_ref_id(7, -1);
  // The flags tell which optional fields the schema holds: the stirrups come with 2, the shear
  // coefficient with 3 and the f_vlt coefficient with 4.
  struct Case {
    unsigned schema;
    bool stirrups, coeff_f_vk, f_vlt_coeff;
  };
  const Case cases[] = {{1, false, false, false}, {2, true, false, false}, {3, true, true, false},
                        {4, true, true, true}};
  for (const Case& c : cases) {
    const zk_test::Bytes bytes = older(c.schema, src, [&](CArchive& ar) {
      const double coeff_f_vk = 0.3, f_vlt_coeff = 0.6;
      // The order of the fields is the format. The optional coefficients sit between older fields,
      // not at the end, so a reader has to decide on each by schema at exactly that point.
      ar << src.F_D << src.F_VD << src.F_XD_INPLANE << src.F_XD_OUTPLANE << src.EPS_MU << src.EPS_M << src.ETA
         << src.LAMBDA << src.F_K << src.F_VK0;
      if (c.coeff_f_vk) ar << coeff_f_vk;
      ar << src.F_VLT;
      if (c.f_vlt_coeff) ar << f_vlt_coeff;
      ar << src.F_XK_INPLANE << src.F_XK_OUTPLANE << src.R_RATIO << src.GAMMA_M;
      if (c.stirrups) {
        ar << src.STIRRUPS_SPACING << src.STIRRUPS_AREA;
        src.STIRRUPS_MATERIAL.Serialize(ar);
      }
    });
    ZKBeamMasonryMaterial dst;
    // The target starts with values that differ from the defaults. Loading an older archive must
    // reset the fields it lacks, not leave in place what the object held before.
    dst.F_VD_I = dst.F_B = dst.V_RSC = 9.0;
    dst.COEFF_LAMBDA_C = dst.COEFF_F_VK = dst.F_VLT_COEFF = 9.0;
    dst.IS_CONFINED = 9;
    dst.STIRRUPS_SPACING = 9.0;
    dst.STIRRUPS_MATERIAL.set_ref_id(8, -1);
    zk_test::load(bytes, dst);
    const unsigned s = c.schema;
    EXPECT_DOUBLE_EQ(dst.F_D, -2.0) << s;
    EXPECT_DOUBLE_EQ(dst.F_VK0, 0.1) << s;
    EXPECT_DOUBLE_EQ(dst.GAMMA_M, 2.5) << s;
    // A coefficient found in the archive is taken over, and otherwise the constructor default of
    // 0.4 applies. The next line does the same with 0.6 and 0.
    EXPECT_DOUBLE_EQ(dst.COEFF_F_VK, c.coeff_f_vk ? 0.3 : 0.4) << s;
    EXPECT_DOUBLE_EQ(dst.F_VLT_COEFF, c.f_vlt_coeff ? 0.6 : 0.0) << s;
    EXPECT_DOUBLE_EQ(dst.STIRRUPS_SPACING, c.stirrups ? 0.2 : 0.0) << s;
    EXPECT_DOUBLE_EQ(dst.STIRRUPS_AREA, c.stirrups ? 1e-4 : 0.0) << s;
    // Without stirrups in the archive, the reference set to 8 above has to go back to 0.
    EXPECT_EQ(dst.STIRRUPS_MATERIAL.get_ref_id(), c.stirrups ? 7 : 0) << s;
    EXPECT_EQ(dst.F_VD_I, 0.0) << s;
    EXPECT_EQ(dst.F_B, 0.0) << s;
    EXPECT_DOUBLE_EQ(dst.COEFF_LAMBDA_C, 0.2) << s;
    EXPECT_EQ(dst.IS_CONFINED, 0) << s;
    EXPECT_EQ(dst.V_RSC, 0.0) << s;
    // The base's own fields are the current schema's.
    EXPECT_DOUBLE_EQ(dst.REL_TOL, 0.001) << s;
  }
  ZKBeamMasonryMaterial none;
  // Schema numbers start at 1. With 0 the load must stop with an error, and no masonry fields are
  // supplied for it.
  const zk_test::Bytes bad = older(0, src, [](CArchive&) {});
  const zk_test::Raised r = zk_test::raised_by([&] { zk_test::load(bad, none); });
  EXPECT_EQ(r.number, 303);
  EXPECT_NE(r.text.find("archive_version_id > 0"), std::string::npos) << r.text;
}

}  // namespace
