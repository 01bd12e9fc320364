// Analysis and seismic parameters: importance factor and DLS factor by class and zone,
// the spectrum by soil class and type, the accelerations with their change log, the
// project-file records and the values the engine input gives the pushover evaluation.
#include <gtest/gtest.h>

#include <string>

#include "../ZeltoConsole/ConsoleTestSupport.h"
#include "Project/MvSeismicParameters.h"
#include "ProjectRecordBytes.h"

using namespace mv_test;

namespace {

// Each test gets its own document, and the references reach the analysis and seismic parts inside
// it, so a lookup made through one part shows up in the other. Values flow in a fixed order: class
// and zone give the importance and damage factors, and these scale the ground acceleration into
// the design and damage accelerations. The spectrum lookup by soil class and type is a separate
// path. The later tests pass the same values through versioned records and through engine text,
// which a console job finally runs.
struct MvSeismic : ::testing::Test {
  TestDocument doc;
  Mv_AnalysisParameters& ap = doc.analysis_parameters;
  Mv_SeismicParameters& sp = doc.seismic_parameters;
  // Hands out a reference into the document's own standard, so assigning to it overrides that
  // value for the running test. The key must be one that find_value finds, as the result is
  // dereferenced unchecked.
  double& standard(const char* key) { return *doc.building_standard.find_value(key); }
};

TEST_F(MvSeismic, ImportanceClassLookUp) {
  standard("dlsReductionFactor_III") = 0.6;
  standard("dlsReductionFactor_IV") = 0.4;
  const struct {
    const char* name;
    const char* importance_class;
    int zone;
    double gamma_i, ny;  // expected; 0.77 and 0.5 are the values before the call
  } cases[] = {{"class III zone 2", "III", 2, 1.2, 0.6},
               {"class I zone 0", "I", 0, 0.8, 1.0},
               {"lower case changes nothing", "iii", 2, 0.77, 0.5},
               {"zone 7 keeps Gamma_I, ny by class", "IV", 7, 0.77, 0.4},
               {"negative zone", "II", -1, 0.77, 1.0}};
  for (const auto& c : cases) {
    ap.importance_class = c.importance_class;
    ap.importance_factor = 0.77;
    sp.seismic_zone = c.zone;
    sp.ny = 0.5;
    ap.update_importance_factor();
    EXPECT_DOUBLE_EQ(ap.importance_factor, c.gamma_i) << c.name;
    EXPECT_DOUBLE_EQ(sp.ny, c.ny) << c.name;
  }
}

TEST_F(MvSeismic, DesignAndDamageAccelerations) {
  ap.importance_class = "III";
  sp.seismic_zone = 2;
  sp.agr = 0.9;
  ap.update_importance_factor();  // Gamma_I 1.2, ny 1.0
  sp.update_design_acceleration();
  // The product is rounded in binary floating point, hence a tolerance instead of equality.
  EXPECT_NEAR(sp.ag, 1.08, 1e-12);   // 1.2 x 0.9
  EXPECT_NEAR(sp.adg, 1.08, 1e-12);  // 1.0 x 1.08
}

TEST_F(MvSeismic, AgrChangeLogsDamageThenDesignAcceleration) {
  // Both factors are set directly, so class and zone play no part: adg goes from 0.5 x 0.9 = 0.45
  // to 0.5 x 1.2 = 0.6.
  ap.importance_factor = 1.0;
  sp.ny = 0.5;
  sp.agr = 0.9;
  sp.update_design_acceleration();
  // Drops whatever the setup call logged, so the indexes below count from the second update.
  doc.log.clear();
  sp.agr = 1.2;
  sp.update_design_acceleration();
  ASSERT_EQ(doc.log.size(), 2u);
  EXPECT_EQ(doc.log[0], "Seismic parameters: Damage acceleration (adg = ny x ag):: 0.45 -> 0.6\n");
  EXPECT_EQ(doc.log[1], "Seismic parameters: Ultimate ground acceleration (ag=agr x Gamma_I)[m/s^2]:: 0.9 -> 1.2\n");
  doc.log.clear();
  sp.update_design_acceleration();  // nothing changes
  EXPECT_TRUE(doc.log.empty());
}

// EN 1998-1 Tables 3.2 (Type 1) and 3.3 (Type 2): S, TB, TC, TD of each ground type.
TEST_F(MvSeismic, SoilClassLookUp) {
  const struct {
    const char* soil;
    int type;
    double S, TB, TC, TD;
  } cases[] = {{"A", 1, 1.0, 0.15, 0.4, 2.0},  {"B", 1, 1.2, 0.15, 0.5, 2.0},  {"C", 1, 1.15, 0.2, 0.6, 2.0},
               {"D", 1, 1.35, 0.2, 0.8, 2.0},  {"E", 1, 1.4, 0.15, 0.5, 2.0},  {"A", 2, 1.0, 0.05, 0.25, 1.2},
               {"B", 2, 1.35, 0.05, 0.25, 1.2}, {"C", 2, 1.5, 0.1, 0.25, 1.2},  {"D", 2, 1.8, 0.1, 0.3, 1.2},
               {"E", 2, 1.6, 0.05, 0.25, 1.2}};
  // All rows run on one object, so each lookup must replace the values of the row before; from E
  // type 1 to A type 2 all four change.
  for (const auto& c : cases) {
    sp.soil_class = c.soil;
    sp.spectrum_type = c.type;
    sp.update_spectrum_parameters();
    const std::string name = std::string(c.soil) + " type " + std::to_string(c.type);
    EXPECT_EQ(sp.S, c.S) << name;
    EXPECT_EQ(sp.TB, c.TB) << name;
    EXPECT_EQ(sp.TC, c.TC) << name;
    EXPECT_EQ(sp.TD, c.TD) << name;
    EXPECT_EQ(sp.beta0, 2.0) << name;  // the built-in standard's plateau factor
  }
}

TEST_F(MvSeismic, UnknownSpectrumTypeOrSoilClass) {
  // Leaves S 1.2, TC 0.5 and TD 2 in place, the values that the steps below expect to be kept.
  sp.soil_class = "B";
  sp.spectrum_type = 1;
  sp.update_spectrum_parameters();
  doc.log.clear();
  sp.spectrum_type = 3;
  // Differs from the standard's 2.0, so it shows that an unknown type returns before even beta0 is
  // taken.
  sp.beta0 = 2.5;
  sp.update_spectrum_parameters();
  EXPECT_EQ(sp.beta0, 2.5);
  EXPECT_EQ(sp.S, 1.2);
  EXPECT_TRUE(doc.log.empty());
  // An unknown soil class still takes beta0 and keeps S, TB, TC, TD.
  sp.spectrum_type = 2;
  // Soil classes are matched with their case: "b" is unknown, so TC stays at 0.5 where B type 2
  // would give 0.25. The change of beta0 back to 2.0 is not logged.
  sp.soil_class = "b";
  sp.update_spectrum_parameters();
  EXPECT_EQ(sp.beta0, 2.0);
  EXPECT_EQ(sp.TC, 0.5);
  EXPECT_TRUE(doc.log.empty());
  // The log names S, TB, TC, TD in this order.
  sp.soil_class = "C";
  // C type 2 differs from the values still held from B type 1 in all four places, hence four
  // entries.
  sp.update_spectrum_parameters();
  ASSERT_EQ(doc.log.size(), 4u);
  EXPECT_EQ(doc.log[0], "Seismic parameters: Soil factor (S):: 1.2 -> 1.5\n");
  EXPECT_EQ(doc.log[3], "Seismic parameters: Period Td [s]:: 2 -> 1.2\n");
}

TEST_F(MvSeismic, ResetToDefaults) {
  doc.building_standard.name = "Eurocode";
  doc.building_standard.default_importance_class = "IV";
  standard("eccentricity_of_load") = 7.5;
  sp.seismic_zone = 1;
  sp.soil_class = "D";
  sp.spectrum_type = 1;
  ap.use_mean_values = 0;
  // The class comes from the standard before the factor is looked up: IV in zone 1 gives 1.4. The
  // spectrum is looked up again too, from the soil class and type already set.
  ap.reset_to_defaults();
  EXPECT_STREQ(ap.standard_name, "Eurocode");
  EXPECT_STREQ(ap.importance_class, "IV");
  EXPECT_EQ(ap.importance_factor, 1.4);
  EXPECT_EQ(ap.masonry_bending_drift, 0.008);
  EXPECT_EQ(ap.concrete_shear_drift, 0.004);
  EXPECT_EQ(ap.masonry_damage_drift, 0.005);
  EXPECT_EQ(ap.crack_coefficient, 0.5);
  EXPECT_EQ(ap.p_d, 1.5);
  EXPECT_EQ(ap.p_f, 0.8);
  EXPECT_EQ(ap.load_eccentricity, 7.5);
  // The reset leaves this flag alone.
  EXPECT_EQ(ap.use_mean_values, 0);
  EXPECT_EQ(sp.S, 1.35);
  EXPECT_EQ(sp.TC, 0.8);
}

TEST_F(MvSeismic, AnalysisParametersFileVersions) {
  // The versions lie around the points where fields were added: 49 already holds p_d and
  // load_eccentricity but not yet p_f.
  for (int v : {11, 48, 49, 91}) {
    Mv_AnalysisParameters read;
    // A preset that version 11 must leave untouched, as its record has no such field.
    read.concrete_bending_drift = 0.25;
    EXPECT_EQ(load_after_general_info(doc, v, analysis_parameters_bytes(v), [&](CArchive& ar) { read.Serialize(ar); }),
              kSentinel)
        << v;
    EXPECT_STREQ(read.standard_name, "Romania CR6+P100 2006") << v;
    EXPECT_STREQ(read.importance_class, "III");
    EXPECT_EQ(read.importance_factor, 1015.0);
    EXPECT_EQ(read.concrete_bending_drift, v > 11 ? 1010.0 : 0.25) << v;
    EXPECT_EQ(read.use_mean_values, v > 11 ? 0 : 1) << v;
    EXPECT_EQ(read.p_d, v > 48 ? 1016.0 : 1.5) << v;
    EXPECT_EQ(read.load_eccentricity, v > 48 ? 1017.0 : 0.05) << v;
    EXPECT_EQ(read.p_f, v > 90 ? 1018.0 : 0.8) << v;
  }
}

TEST_F(MvSeismic, SeismicParametersFileVersions) {
  // Builds the record as each version lays it out, with later fields inserted in place: version 47
  // has agr and beta0 but no ny.
  auto bytes = [](int v) {
    Bytes b = cat({i32(3), wtext("C"), i32(2), f64(5.0)});
    if (v >= 28) b = cat({b, f64(2.4)});
    b = cat({b, f64s({2.88, 1.44, 1.5, 0.1, 0.25, 1.2})});
    if (v >= 47) b = cat({b, f64(2.5)});
    if (v > 53) b = cat({b, f64(0.4)});
    return b;
  };
  for (int v : {27, 44, 47, 54}) {
    // Set before loading because the result depends on it: under the Romanian name the version 44
    // record's "C" is read as "Z1-Tc 0,7".
    doc.building_standard.name = v == 44 ? "Romania CR6+P100 2013" : "Eurocode";
    Mv_SeismicParameters read;
    // Neither preset may survive: records without beta0 or ny must yield 2.5 and 0.5, not 3.0 and
    // 0.7.
    read.beta0 = 3.0;
    read.ny = 0.7;
    EXPECT_EQ(load_after_general_info(doc, v, bytes(v), [&](CArchive& ar) { read.Serialize(ar); }), kSentinel) << v;
    EXPECT_EQ(read.seismic_zone, 3);
    EXPECT_STREQ(read.soil_class, v == 44 ? "Z1-Tc 0,7" : "C") << v;
    EXPECT_EQ(read.spectrum_type, 2);
    EXPECT_EQ(read.agr, v >= 28 ? 2.4 : 0.9) << v;  // else the standard's ground_Acceleration
    EXPECT_EQ(read.TD, 1.2);
    EXPECT_EQ(read.beta0, 2.5) << v;
    EXPECT_EQ(read.ny, v > 53 ? 0.4 : 0.5) << v;
  }
}

TEST_F(MvSeismic, RecordsRoundTrip) {
  ap.standard_name = "Eurocode";
  ap.p_f = 0.7;
  ap.load_eccentricity = 5.0;
  sp.soil_class = "E";
  sp.TB = 0.15;
  sp.ny = 0.45;
  const Bytes b = zk_test::store_bytes([&](CArchive& ar) {
    ap.Serialize(ar);
    sp.Serialize(ar);
  });
  Mv_AnalysisParameters ap2;
  Mv_SeismicParameters sp2;
  // Both records share one archive, so they must be read in the order they were stored.
  zk_test::load_bytes(b, [&](CArchive& ar) {
    ap2.Serialize(ar);
    sp2.Serialize(ar);
  });
  EXPECT_STREQ(ap2.standard_name, "Eurocode");
  EXPECT_EQ(ap2.p_f, 0.7);
  EXPECT_EQ(ap2.load_eccentricity, 5.0);
  EXPECT_STREQ(sp2.soil_class, "E");
  EXPECT_EQ(sp2.TB, 0.15);
  EXPECT_EQ(sp2.ny, 0.45);
}

// Soil B, Type 1 spectrum, class II, agr 2.5: ag = 1.0 x 2.5, adg = 1.0 x 2.5.
TEST_F(MvSeismic, EngineInputValues) {
  sp.soil_class = "B";
  sp.spectrum_type = 1;
  sp.seismic_zone = 0;
  sp.agr = 2.5;
  ap.importance_class = "II";
  ap.update_importance_factor();
  sp.update_design_acceleration();
  sp.update_spectrum_parameters();
  // Each line starts with its line break and none ends the text, so the fragments can be appended
  // to an open block. Whole numbers print without decimals.
  EXPECT_STREQ(sp.get_periods_text(), "\nPERIOD_T_B 0.15\nPERIOD_T_C 0.5\nPERIOD_T_D 2");
  EXPECT_STREQ(sp.get_spectrum_text(), "\nBETA0 2\nSOIL_FACTOR 1.2\nACCEL_GROUND 2.5\nACCEL_GROUND_D 2.5");
}

class MvSeismicEngineInput : public zk_console_test::ConsoleJobTest {};

// The engine reads the spectrum values in the pushover evaluation block.
TEST_F(MvSeismicEngineInput, TheEngineAcceptsTheSpectrumValues) {
  TestDocument doc;
  Mv_SeismicParameters& sp = doc.seismic_parameters;
  sp.soil_class = "C";
  sp.spectrum_type = 2;
  sp.agr = 1.9;
  // Set directly, without a class lookup, so ag becomes 1.2 x 1.9 = 2.28.
  doc.analysis_parameters.importance_factor = 1.2;
  sp.update_design_acceleration();
  sp.update_spectrum_parameters();
  // Puts both fragments into one block, with ETA_FACTOR between them, and ends it with the
  // semicolon.
  const std::string text = std::string("PUSHOVER_ANALYSIS\nIS_ACTIVE 0") + std::string(sp.get_periods_text()) +
                           "\nETA_FACTOR 1" + std::string(sp.get_spectrum_text()) + "\n ;\n";
  EXPECT_EQ(run(text), 0) << text << output << job_file("job.err");
  // The message file is searched as well, so a zero result alone does not pass.
  EXPECT_EQ(job_file("job.msg").find("Syntax error"), std::string::npos) << text << job_file("job.msg");
}

}  // namespace
