// Building standard: keys and built-in values, text keys with their change log, the
// reinforcement coefficient, and the project-file layout of every version gate.
#include <gtest/gtest.h>

#include <cmath>

#include "Project/MvBuildingStandard.h"
#include "ProjectRecordBytes.h"

using namespace mv_test;

// The 271 keys are 265 numeric ones plus six text keys: the five soil types and the default
// importance class. The case table samples entries from many groups, so a shifted or mistyped
// built-in value shows up here rather than in a calculation. The checks after it settle which
// lookup answers for which kind of key.
TEST(MvBuildingStandard, KeysAndBuiltInValues) {
  Mv_Building_Standard s;
  EXPECT_EQ(s.key_count, 271);
  EXPECT_TRUE(s.name.IsEmpty());
  const struct {
    const char* key;
    double value;
  } cases[] = {{"lambda_c", 0.2},
               {"gamma_S_RC_EN2_1_1", 1.15},
               {"fck_EN2_1_1_C90", 90},
               {"ec_EN2_1_1_C45", 36000},
               {"gc_EN2_1_1_C25", 12917},  // 31000 / 2.4 to the nearest whole number
               {"fcvk_EN2_1_1_C20", 0.39},
               {"fcvk_EN2_1_1_C25", 0.45},
               {"eps_cu3_EN2_1_1_C50", -0.0035},
               {"eps_cu3_EN2_1_1_C60", -0.0029},
               {"eps_c3_EN2_1_1_C90", -2.3},
               {"k_Table_3_3_EN6_1_1_e2_3", 0.25},
               {"k_Table_3_3_EN6_1_1_e4_2", 0.35},
               {"f_vk0_EN6_1_1_Table_3_4_e1_3", 0.15},
               {"gamma_I_EN8_1_Sec_4_2_5_III_zone4", 1.2},
               {"sum_of_soil_type", 5},
               {"table_3_2_EN8_1_e3_3", 0.6},  // TC of soil class 3, spectrum type 1
               {"table_3_3_EN8_1_e4_1", 1.8},
               {"gamma_D_EN8_1_Sec2_1_4", 0.584},
               {"damageDriftRC_DLR_EN8_1_Sec", 0.005},
               {"ceilingLoadSnowLoadKsi0", 0.7},
               {"reinforcementDefaultModulE", 210000},
               {"alfa_Table_3_3_EN6_1_1_e1_2", 0.85},  // mortar column 2, unit group 1
               {"beta_Table_3_3_EN6_1_1_e3_2", 0.0},
               {"beta_Table_3_3_EN6_1_1_e4_3", 0.3},
               {"eccentricity_of_load", 5.0},
               {"eta_reinforcedconcrete", 0.8}};
  for (const auto& c : cases) {
    // An unknown key gives a null pointer, so the assertion has to end the test before the value
    // is read through it.
    const double* v = s.find_value(c.key);
    ASSERT_NE(v, nullptr) << c.key;
    EXPECT_DOUBLE_EQ(*v, c.value) << c.key;
  }
  // The lookup tells upper from lower case, and text keys are unknown to it although they count in
  // key_count.
  EXPECT_EQ(s.find_value("Lambda_c"), nullptr);
  EXPECT_EQ(s.find_value("soil_type_1"), nullptr);
  EXPECT_EQ(s.find_value("default_importanceClass"), nullptr);
  // Pins a position near the end of the numeric keys: a key added or removed ahead of it shifts
  // the index and fails here.
  EXPECT_EQ(Mv_Building_Standard::numeric_key_index("eta_masonryplain"), 263);
  // The value is reachable for writing.
  *s.find_value("cover") = 0.025;
  // get_value sees what was written through find_value's pointer, so both reach the same stored
  // number.
  EXPECT_EQ(*s.get_value("cover"), 0.025);
  EXPECT_STREQ(s.get_text_value("soil_type_5"), "E");
  EXPECT_STREQ(s.get_text_value("default_importanceClass"), "II");
}

// set_text_value returns the text held after the call. It logs a line only when the text changes
// and the last argument, quiet, is 0: C over the built-in C logs nothing, C to C1 logs one line,
// and II to III with quiet 1 leaves the count at 1.
TEST(MvBuildingStandard, TextKeysStoreAndLogTheirChanges) {
  TestDocument doc;
  Mv_Building_Standard s;
  EXPECT_STREQ(s.set_text_value("soil_type_3", "C", 0), "C");
  EXPECT_TRUE(doc.log.empty());
  EXPECT_STREQ(s.set_text_value("soil_type_3", "C1", 0), "C1");
  ASSERT_EQ(doc.log.size(), 1u);
  EXPECT_EQ(doc.log[0], "soil_type_3: C -> C1\n");
  EXPECT_STREQ(s.get_text_value("soil_type_3"), "C1");
  EXPECT_STREQ(s.set_text_value("default_importanceClass", "III", 1), "III");
  EXPECT_EQ(doc.log.size(), 1u);  // quiet
  // This key is numeric, so the text setter answers with an empty text and leaves the number at
  // its built-in 2.2.
  EXPECT_STREQ(s.set_text_value("gamma_M_EN6_1_1", "3", 0), "");
  EXPECT_EQ(*s.find_value("gamma_M_EN6_1_1"), 2.2);
}

// Bar data of a material of bars of diameter d [mm]: area pi d^2 / 4 to three decimals.
Mv_ReinforcementBarData bars(double d, double fyk, double gamma_s) {
  Mv_ReinforcementBarData m;
  m.fyk = fyk;
  m.gamma_s = gamma_s;
  // Adding 0.5 before floor rounds to the nearest thousandth: for d = 14 the area 153.93804
  // becomes 153938.54, floor gives 153938, and 153.938 is stored.
  m.bar_area = std::floor(3.1415926535 * d * d / 4.0 * 1000.0 + 0.5) / 1000.0;
  return m;
}

// The standard's name picks the method. Under the 2013 name a table T is indexed by the transverse
// bars' strength class, the longitudinal bars' strength class, the transverse diameter and the
// longitudinal diameter. The class follows fyd = fyk / gamma_s, so 235 / 1.15 is class 0 while 235
// / 1.0 is class 1. bars() sets no diameter, so the lookup has to work from the area.
TEST(MvBuildingStandard, ReinforcementCoefficient) {
  Mv_Building_Standard s;
  s.name = "Romania CR6+P100 2013";
  const Mv_ReinforcementBarData l14 = bars(14, 500, 1.15);  // fyd 434.8: class 1
  const Mv_ReinforcementBarData t8 = bars(8, 235, 1.15);    // fyd 204.3: class 0
  const Mv_ReinforcementBarData t8_mean = bars(8, 235, 1.0);  // flag 0: fyd 235, class 1
  const Mv_ReinforcementBarData l13 = bars(13, 500, 1.15);
  EXPECT_EQ(s.get_reinforcement_coefficient(&l14, &t8), 0.25);       // T[0][1][1][1]
  EXPECT_EQ(s.get_reinforcement_coefficient(&l14, &t8_mean), 0.35);  // T[1][1][1][1]
  // Only the longitudinal diameter differs from the first case, yet the result is 0.1 and not
  // 0.25: a 13 mm bar does not borrow the 14 mm entry.
  EXPECT_EQ(s.get_reinforcement_coefficient(&l13, &t8), 0.1);
  const Mv_ReinforcementBarData l12 = bars(12, 200, 1.0), t6 = bars(6, 200, 1.0);
  EXPECT_EQ(s.get_reinforcement_coefficient(&l12, &t6), 0.25);  // T[0][0][0][0]
  const Mv_ReinforcementBarData l16 = bars(16, 200, 1.0);
  EXPECT_EQ(s.get_reinforcement_coefficient(&l16, &t6), 1.5);   // T[0][0][0][2], 1.5 as the table holds
  // A missing material on either side gives -1, which no coefficient expected in this test can be
  // confused with.
  EXPECT_EQ(s.get_reinforcement_coefficient(nullptr, &t8), -1.0);
  EXPECT_EQ(s.get_reinforcement_coefficient(&l14, nullptr), -1.0);
  // Under the 2006 name the bars no longer matter: the 14 and the 13 mm case both return lambda_c,
  // set to 0.3 here so that it differs from the built-in 0.2.
  s.name = "Romania CR6+P100 2006";
  *s.find_value("lambda_c") = 0.3;
  EXPECT_EQ(s.get_reinforcement_coefficient(&l14, &t8), 0.3);
  EXPECT_EQ(s.get_reinforcement_coefficient(&l13, &t8), 0.3);
}

// Reads a record of a chosen version into a standard that already holds values. Expected numbers
// above 1000 are row marks, 1000 plus the row of the record, so 1011 means the value came from row
// 11. A preset or built-in value that is still there afterwards was not supplied by that version's
// record.
struct MvBuildingStandardFile : ::testing::Test {
  TestDocument doc;
  Mv_Building_Standard s;
  // Values the table file gave just before the record is read.
  void SetUp() override {
    // The presets differ from the row marks, and a reader that reset the standard before reading
    // would lose them.
    for (const char* c : {"I", "II", "III", "IV"}) *s.find_value(zone_key(c, 0).c_str()) = 9.9;
    *s.find_value("sum_of_seismic_zone") = 7;
    *s.find_value("phi_fvlt") = 0.33;
  }
  static std::string zone_key(const char* c, int z) {
    return std::string("gamma_I_EN8_1_Sec_4_2_5_") + c + "_zone" + std::to_string(z);
  }
  double value(const char* key) { return *s.find_value(key); }
  void load(int v, const std::string& name) {
    EXPECT_EQ(load_after_general_info(doc, v, standard_bytes(v, name), [&](CArchive& ar) { s.Serialize(ar); }),
              kSentinel)
        << v;
  }
};

// Zone 0 is not in the record and keeps its preset. Four classes times zones 1 to 4 make 16
// factors, and the cracked wall coefficient is the seventeenth value of the same row, so all of
// them carry 1011.
TEST_F(MvBuildingStandardFile, Version26ReadsSeventeenImportanceValues) {
  load(26, "Germany");
  for (const char* c : {"I", "II", "III", "IV"}) {
    EXPECT_EQ(value(zone_key(c, 0).c_str()), 9.9) << c;
    for (int z = 1; z <= 4; ++z) EXPECT_EQ(value(zone_key(c, z).c_str()), 1011.0) << c << z;
  }
  EXPECT_EQ(value("crackedWallCoeff_EN8_Sec_4_3_1"), 1011.0);
  EXPECT_EQ(value("sum_of_seismic_zone"), 7.0);
  for (const char* k : {"sum_of_spectrum_type_soil1", "sum_of_spectrum_type_soil5"}) EXPECT_EQ(value(k), 1012.0);
  EXPECT_EQ(value("sum_of_soil_type"), 5.0);
  EXPECT_STREQ(s.soil_types[0], "A");
  EXPECT_EQ(value("eps_cu3_EN2_1_1_C12"), -0.0035);  // row 3 absent
  EXPECT_EQ(value("gamma_M_EN6_1_1"), 1007.0);
  EXPECT_EQ(value("table_3_3_EN8_1_e5_4"), 1013.0);
}

// Unlike in version 26, the one factor per class also replaces the preset 9.9 of zone 0, while
// sum_of_seismic_zone still keeps its 7.
TEST_F(MvBuildingStandardFile, Version24CopiesOneFactorPerClassIntoEveryZone) {
  load(24, "Germany");
  for (int z = 0; z <= 4; ++z) EXPECT_EQ(value(zone_key("III", z).c_str()), 1011.0) << z;
  EXPECT_EQ(value("sum_of_seismic_zone"), 7.0);
  EXPECT_EQ(value("sum_of_spectrum_type_soil3"), 1012.0);
}

// The name decides the soil classes here: three are named and the two spare places get a dash. The
// spectrum type of a fourth class still comes from row 12, so the reader must not shorten that row
// to the class count.
TEST_F(MvBuildingStandardFile, Version44RomanianNamesGetThreeSoilClasses) {
  load(44, "Romania CR6+P100 2013");
  EXPECT_STREQ(s.name, "Romania CR6+P100 2013");
  EXPECT_EQ(value("sum_of_soil_type"), 3.0);
  const char* names[5] = {"Z1-Tc 0,7", "Z2-Tc 1,0", "Z3-Tc 1,6", "-", "-"};
  for (int k = 0; k < 5; ++k) EXPECT_STREQ(s.soil_types[k], names[k]);
  EXPECT_EQ(value("sum_of_spectrum_type_soil4"), 1012.0);
  EXPECT_EQ(value("dynamic_amplification_beta0_spectrum1"), 2.0);
}

// Together with version 39 this brackets a gate: alfa and beta come from row 30 here, but keep
// their built-in values there.
TEST_F(MvBuildingStandardFile, Version42HasTheExponentTablesButNoPhiFvlt) {
  load(42, "Germany");
  EXPECT_EQ(value("phi_fvlt"), 0.33);
  EXPECT_EQ(value("phi_fvk"), 1028.0);
  EXPECT_EQ(value("alfa_Table_3_3_EN6_1_1_e1_1"), 1030.0);
  EXPECT_EQ(value("beta_Table_3_3_EN6_1_1_e4_3"), 1030.0);
  EXPECT_EQ(value("k_Table_3_3_EN6_1_1_e4_3"), 1009.0);
  EXPECT_EQ(value("eccentricity_of_load"), 5.0);  // v > 48 only
}

TEST_F(MvBuildingStandardFile, Version39HasNeither) {
  load(39, "Germany");
  EXPECT_EQ(value("phi_fvlt"), 0.33);
  EXPECT_EQ(value("alfa_Table_3_3_EN6_1_1_e1_1"), 0.7);
  EXPECT_EQ(value("beta_Table_3_3_EN6_1_1_e1_1"), 0.3);
  EXPECT_EQ(value("k_Table_3_3_EN6_1_1_e4_1"), 0.35);
  EXPECT_EQ(value("def_fb_horizontal_Group2"), 1027.0);
}

// Version 20 already supplies rows 22, 24 and 25, but the Ksi values, rho_n and gamma_M_EN6_1_1
// keep what the program built in.
TEST_F(MvBuildingStandardFile, Versions20And21LackTheKsiRows) {
  load(20, "Germany");
  EXPECT_EQ(value("ceilingLoadLifeLoadPOKsi2"), 0.8);
  EXPECT_EQ(value("ceilingLoadSnowLoadPOKsi2"), 0.2);
  EXPECT_EQ(value("ceilingLoadSnowLoadKsi0"), 0.7);
  EXPECT_EQ(value("ceilingLoadSnowLoadGammaQ"), 1022.0);
  EXPECT_EQ(value("ceilingLoadDeadLoad"), 1024.0);
  EXPECT_EQ(value("reinforcementDefaultFykFym"), 1025.0);
  EXPECT_EQ(value("rho_n"), 0.75);
  EXPECT_EQ(value("gamma_M_EN6_1_1"), 2.2);

  // A fresh object is needed, since s now holds the row marks of version 20 and would hide what
  // version 21 leaves alone.
  Mv_Building_Standard t;
  EXPECT_EQ(load_after_general_info(doc, 21, standard_bytes(21, "Germany"), [&](CArchive& ar) { t.Serialize(ar); }),
            kSentinel);
  EXPECT_EQ(*t.find_value("rho_t"), 1026.0);
  EXPECT_EQ(*t.find_value("ceilingLoadLifeLoadPOKsi2"), 0.8);

  // One version earlier the dead load is not supplied: it stays at 0.75, where version 20 gave
  // 1024.
  Mv_Building_Standard u;
  EXPECT_EQ(load_after_general_info(doc, 19, standard_bytes(19, "Germany"), [&](CArchive& ar) { u.Serialize(ar); }),
            kSentinel);
  EXPECT_EQ(*u.find_value("ceilingLoadDeadLoad"), 0.75);
  EXPECT_EQ(*u.find_value("ceilingLoadSnowLoadGammaQ"), 1022.0);
}

// An empty stored name becomes Austria, and the Romanian name without a year gets 2006 added. The
// year matters because get_reinforcement_coefficient chooses its method by the name. lambda_c
// comes from row 32 in version 110 but stays at 0.2 in version 50.
TEST_F(MvBuildingStandardFile, StoredNamesAreCorrected) {
  load(110, "");
  EXPECT_STREQ(s.name, "Austria");
  EXPECT_STREQ(s.default_importance_class, "IV");
  EXPECT_EQ(value("lambda_c"), 1032.0);
  EXPECT_EQ(value("eta_masonryplain"), 1031.0);
  Mv_Building_Standard t;
  EXPECT_EQ(load_after_general_info(doc, 50, standard_bytes(50, "Romania CR6+P100"),
                                    [&](CArchive& ar) { t.Serialize(ar); }),
            kSentinel);
  EXPECT_STREQ(t.name, "Romania CR6+P100 2006");
  EXPECT_STREQ(t.soil_types[2], "S3");
  EXPECT_EQ(*t.find_value("lambda_c"), 0.2);
}

TEST(MvBuildingStandard, NewestRecordRoundTrips) {
  TestDocument doc;
  Mv_Building_Standard s;
  s.name = "Slovenia";
  // Every key gets its own value, 1.0, 1.5, 2.0 and so on, so two swapped keys cannot pass. Halves
  // are exact in a double, which allows the plain equality check after loading.
  for (int i = 0; i < Mv_Building_Standard::NUMERIC_KEY_COUNT; ++i) s.values[i] = 0.5 * i + 1.0;
  for (int k = 0; k < 5; ++k) s.soil_types[k].Format("T%d", k);
  // One character against the two of each soil name, hence the two bytes taken off the expected
  // size below.
  s.default_importance_class = "I";
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    s.Serialize(ar);
  });
  // The name, 265 doubles and six texts of two characters each.
  EXPECT_EQ(bytes.size(), general_info_bytes(119).size() + wtext("Slovenia").size() + 265 * 8 + 6 * wtext("T0").size() - 2);
  Mv_Building_Standard back;
  // The general info was stored first and must be read first, or the standard would start reading
  // in the wrong place.
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_STREQ(back.name, "Slovenia");
  for (int i = 0; i < Mv_Building_Standard::NUMERIC_KEY_COUNT; ++i)
    EXPECT_EQ(back.values[i], s.values[i]) << Mv_Building_Standard::numeric_key(i);
  EXPECT_STREQ(back.soil_types[4], "T4");
  EXPECT_STREQ(back.default_importance_class, "I");
}
