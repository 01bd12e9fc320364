// Analysis records: defaults, copies, the engine-input pieces of the settings, and the
// project-file layouts of every version gate.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Project/MvAnalysisRecords.h"
#include "ProjectRecordBytes.h"

using namespace mv_test;

// The versions on either side of 79 show that the extra integer belongs to that one version alone.
TEST(MvAnalysisGeneralInfo, VersionComesFromTheFileAndTheExtraIntOnlyAt79) {
  for (int v : {78, 79, 80}) {
    TestDocument doc;
    const Bytes bytes = cat({u32(static_cast<unsigned>(v)), u32(2), wtext("Task"), wtext("Cu"), wtext("De"),
                             wtext("Co"), v == 79 ? i32(77) : Bytes{}, u64(1700000000ull), i32(kSentinel)});
    // The sentinel follows the record in the archive. Reading one field too few or too many would
    // shift the position and spoil its value.
    int sentinel = 0;
    zk_test::load_bytes(bytes, [&](CArchive& ar) {
      doc.general_info.Serialize(ar);
      ar >> sentinel;
    });
    EXPECT_EQ(sentinel, kSentinel) << v;
    EXPECT_EQ(doc.general_info.version, v);
    // The version just read is also published through a static accessor, so records without a link
    // to the document can choose their layout by it.
    EXPECT_EQ(Mv_ProjectDocument::project_file_version(), v);
    EXPECT_STREQ(doc.general_info.description, "Task");
    EXPECT_STREQ(doc.general_info.company, "Co");
    EXPECT_EQ(doc.general_info.date, 1700000000ll);
    // The title joins the three texts after the description.
    EXPECT_STREQ(doc.general_info.get_title(), "Cu, De, Co");
  }
}

TEST(MvAnalysisGeneralInfo, WritesTheNewestVersionAndWideTexts) {
  TestDocument doc;
  // An older version is set on purpose: storing must ignore it, write 119 and raise the member to
  // 119 as well.
  doc.general_info.version = 80;
  doc.general_info.description = "Z\xC3\xBCrich";  // "Zürich" in UTF-8
  doc.general_info.date = 5;
  const Bytes bytes = zk_test::store(doc.general_info);
  // schema 119, ZKObject 2, then "Zürich" as six UTF-16 units (ü = U+00FC)
  const Bytes head = cat({u32(119), u32(2), {0xFF, 0xFE, 0xFF, 6, 'Z', 0, 0xFC, 0, 'r', 0, 'i', 0, 'c', 0, 'h', 0}});
  // The range below takes head.size() bytes, so a shorter result has to end the test first.
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);
  EXPECT_EQ(doc.general_info.version, 119);

  Mv_AnalysisGeneralInfo back;
  zk_test::load(bytes, back);
  EXPECT_STREQ(back.description, "Z\xC3\xBCrich");
  EXPECT_EQ(back.date, 5);
  // The results version is a number of its own and differs from the file version 119.
  EXPECT_EQ(back.results_version, 118);
}

TEST(MvAnalysisTypes, SchemaOneHasNoStaticFlag) {
  Mv_AnalysisTypes types;
  // Set beforehand, so that the zero after loading proves the load cleared the flag and did not
  // just leave it.
  types.flags[16] = 1;
  Bytes one = cat({u32(1), u32(2)});
  // Alternating values put a 1 in the last of the sixteen, flags[15], which shows that all of them
  // were read in place.
  for (int i = 0; i < 16; ++i) one = cat({one, i32(i % 2)});
  zk_test::load(one, types);
  EXPECT_EQ(types.flags[16], 0);
  EXPECT_EQ(types.flags[15], 1);

  Bytes two = cat({u32(2), u32(2)});
  // Schema 2 stores seventeen flags, the last being the static one.
  for (int i = 0; i < 17; ++i) two = cat({two, i32(1)});
  zk_test::load(two, types);
  EXPECT_EQ(types.flags[16], 1);
}

TEST(MvAnalysisTypes, FlagsOfADirectionSelectEccentricityTimesPattern) {
  Mv_AnalysisTypes types;
  for (int kind = 1; kind <= 17; ++kind) EXPECT_FALSE(types.is_enabled(kind)) << kind;
  // A kind needs both its eccentricity flag and its pattern flag. With flags 0 and 2 set only kind
  // 2 qualifies; adding 1 and 3 completes the pairs for kinds 1 to 4.
  types.flags[0] = types.flags[2] = 1;  // +X positive eccentricity, triangular
  for (int kind = 1; kind <= 17; ++kind) EXPECT_EQ(types.is_enabled(kind), kind == 2) << kind;
  types.flags[1] = types.flags[3] = 1;  // all four combinations of +X
  for (int kind = 1; kind <= 17; ++kind) EXPECT_EQ(types.is_enabled(kind), kind <= 4) << kind;

  Mv_AnalysisTypes fresh;
  fresh.set_new_project_defaults();
  // Kind 10 is the +Y counterpart of kind 2, eight places on, as each of the four directions takes
  // four kinds.
  for (int kind = 1; kind <= 17; ++kind) EXPECT_EQ(fresh.is_enabled(kind), kind == 2 || kind == 10) << kind;
}

TEST(MvAnalysisKinds, KeysAndOldNumbering) {
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_XPOS_EXCPOS_UNI"), 1);
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_XPOS_EXCNEG_TRI"), 4);
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_YNEG_EXCNEG_TRI"), 16);
  EXPECT_EQ(get_analysis_kind("MV_ANALYSIS_STATIC"), 17);
  // Keys are matched with regard to case, and an unknown key gives -1.
  EXPECT_EQ(get_analysis_kind("mv_analysis_static"), -1);
  // The old numbers 30332 to 30347 stand for kinds 1 to 16, an offset of 30331. The next number,
  // 30348, is outside the range and comes back unchanged.
  EXPECT_EQ(mv_translate_old_analysis_kind(30332), 1);
  EXPECT_EQ(mv_translate_old_analysis_kind(30347), 16);
  EXPECT_EQ(mv_translate_old_analysis_kind(30348), 30348);
  // The table is indexed from zero, so index 3 holds kind 4 and index 16 holds kind 17.
  EXPECT_STREQ(mv_load_string(MV_ANALYSIS_KINDS[3].name_id), "X+, exc.neg, tri");
  EXPECT_STREQ(mv_load_string(MV_ANALYSIS_KINDS[16].name_id), "Static");
}

// ---------------------------------------------------------------------------------
// Settings

TEST(MvAnalysesSettings, EngineInputOfEachSetting) {
  Mv_Analyses_Settings s;
  // The whole text is compared, spaces and line ends included, so any change to its layout or to a
  // default shows here.
  EXPECT_STREQ(s.get_error_limits_text(),
               "\nSET Static ; \n              SET Energy Error 0.000100 ; \n"
               "              SET Displacement error 0.010000 ; \n              SET Residual error 0.010000 ; \n"
               "              SET Absolute Residual Error 0.010000 ; \n              SET Iteration Limit 60 ; ");
  EXPECT_NE(std::string(s.get_arc_length_text()).find("REFERENCE_NUMBER_OF_ITERATIONS 40\n"), std::string::npos);
  EXPECT_STREQ(s.get_failure_force_ratio_text(), "\nEXT_P_F 0.6");

  // Criteria 0 and 1 write the same flag with opposite values, 2 writes a different flag, and
  // values outside 0 to 2 write nothing.
  const struct {
    int stop;
    const char* text;
  } stops[] = {{0, "\nPO_STOP_IF_ULS_AND_DLS_FLAG 1"},
               {1, "\nPO_STOP_IF_ULS_AND_DLS_FLAG 0"},
               {2, "\nPO_STOP_ONLY_IF_UNSTABLE_FLAG 1"},
               {3, ""},
               {-1, ""}};
  for (const auto& c : stops) {
    s.stop_criterion = c.stop;
    EXPECT_STREQ(s.get_stop_criterion_text(), c.text) << c.stop;
  }
  EXPECT_STREQ(s.get_best_iteration_text(), "\nSET USE_BEST_ITERATION_FOR_CRITERION 2 3 4\n");
  // Switched off, the setting yields an empty text and not a command with a zero value.
  s.use_best_iteration = 0;
  EXPECT_STREQ(s.get_best_iteration_text(), "");
  EXPECT_STREQ(s.get_step_reduction_text(),
               "\nSET STEP_LOAD_REDUCTION_ALLOWANCE 2\n\nSET REDUCE_STEP_LOAD_COEFF 0.5\n");
  s.step_reduction_allowance = 0;
  EXPECT_STREQ(s.get_step_reduction_text(), "");
}

TEST(MvAnalysesSettings, RoundTripKeepsEverythingButTheSavedStepFrequency) {
  TestDocument doc;
  Mv_Analyses_Settings s;
  // The one value that is expected not to survive: 5 goes in and 1 comes back.
  s.saved_step_frequency = 5;
  s.maximum_steps = 300;
  s.maximum_iterations = 70;
  s.required_iterations = 30;
  s.energy_tolerance = 0.0002;
  s.equilibrium_tolerance = 0.02;
  s.displacement_tolerance = 0.03;
  s.force_tolerance = 0.04;
  s.reserved = 9;
  s.pause_analyses = 1;
  s.use_minimum_relative_step_length = 0;
  s.use_maximum_relative_step_length = 0;
  s.use_step_length = 1;
  s.only_top_master_displacement = 0;
  s.stop_criterion = 2;
  s.use_best_iteration = 0;
  s.step_reduction_allowance = 0;
  s.failure_force_ratio = 0.45;
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    // The general information goes first on writing and on reading, because it sets the file
    // version by which the settings choose their fields.
    doc.general_info.Serialize(ar);
    s.Serialize(ar);
  });
  Mv_Analyses_Settings back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  Mv_Analyses_Settings expected = s;
  // The expected record differs from the source in this field only.
  expected.saved_step_frequency = 1;
  // Comparing the stored bytes covers every field that is written, without naming each one.
  EXPECT_EQ(zk_test::store(back), zk_test::store(expected));
  EXPECT_EQ(back.stop_criterion, 2);
  EXPECT_EQ(back.failure_force_ratio, 0.45);

  // Starts from a record full of other values, so a stored field that set_defaults forgot would
  // differ from a fresh record.
  back.set_defaults();
  Mv_Analyses_Settings defaults;
  EXPECT_EQ(zk_test::store(back), zk_test::store(defaults));
}

TEST(MvAnalysesSettings, OldVersionsReadTheirGatedFields) {
  struct Case {
    // At version 90 a stop_int of 7 comes back as stop criterion 1, so the stored number is not
    // taken over as it is.
    int v, stop_int;
    int pause, reserved;
    double energy, failure;
    int use_step_length, only_top, stop, best, reduction;
  };
  // Closed gates keep the defaults: energy 0.0001, failure ratio 0.6, use step length 0,
  // only top master 1, stop 0, best 1, reduction 1.
  const Case cases[] = {
      {1, 0, 0, 0, 0.0001, 0.6, 0, 1, 0, 1, 1},    {5, 0, 1, 0, 0.0001, 0.6, 0, 1, 0, 1, 1},
      {59, 0, 1, 9, 0.0002, 0.6, 0, 1, 0, 1, 1},   {80, 0, 1, 9, 0.0002, 0.45, 0, 1, 0, 1, 1},
      {81, 0, 1, 9, 0.0002, 0.45, 1, 1, 0, 1, 1},  {83, 0, 1, 9, 0.0002, 0.45, 1, 0, 0, 1, 1},
      {90, 7, 1, 9, 0.0002, 0.45, 1, 0, 1, 1, 1},  {98, 0, 1, 9, 0.0002, 0.45, 1, 0, 0, 1, 1},
      {99, 0, 1, 9, 0.0002, 0.45, 1, 0, 2, 0, 1},  {100, 0, 1, 9, 0.0002, 0.45, 1, 0, 2, 0, 1},
      {101, 0, 1, 9, 0.0002, 0.45, 1, 0, 2, 0, 0},
  };
  // Neighbouring versions pin the gates: the step length flag arrives at 81, the stop criterion 2
  // and the best iteration flag at 99, the step reduction at 101. A field behind a closed gate
  // must keep its default.
  for (const Case& c : cases) {
    TestDocument doc;
    Mv_Analyses_Settings s;
    const int sentinel = load_after_general_info(doc, c.v, settings_bytes(c.v, c.stop_int),
                                                 [&](CArchive& ar) { s.Serialize(ar); });
    // Proves that the settings consumed exactly the bytes of their version, even where the values
    // agree with the defaults.
    EXPECT_EQ(sentinel, kSentinel) << c.v;
    EXPECT_EQ(s.saved_step_frequency, 1) << c.v;
    EXPECT_EQ(s.maximum_steps, 300) << c.v;
    EXPECT_EQ(s.displacement_tolerance, 0.03) << c.v;
    EXPECT_EQ(s.pause_analyses, c.pause) << c.v;
    EXPECT_EQ(s.reserved, c.reserved) << c.v;
    EXPECT_EQ(s.energy_tolerance, c.energy) << c.v;
    EXPECT_EQ(s.failure_force_ratio, c.failure) << c.v;
    EXPECT_EQ(s.use_step_length, c.use_step_length) << c.v;
    EXPECT_EQ(s.only_top_master_displacement, c.only_top) << c.v;
    EXPECT_EQ(s.stop_criterion, c.stop) << c.v;
    EXPECT_EQ(s.use_best_iteration, c.best) << c.v;
    EXPECT_EQ(s.step_reduction_allowance, c.reduction) << c.v;
  }
}

// ---------------------------------------------------------------------------------
// Analysis information

TEST(MvAnalysisInformation, OldFilesTranslateKindsAndLackLaterFields) {
  // File version and record schema vary separately. Schema 4 carries no parameters in files 14 and
  // 15, while schema 3 in file 90 does, so the file version decides about them.
  struct Case {
    int v, schema, kind_in, kind_out;
    bool has_flags, has_parameters;
  };
  const Case cases[] = {
      {14, 4, 30340, 9, true, false},       // old numbering, reading ends after the flags
      {15, 4, 30340, 30340, true, false},   // a kind without a name stays
      {89, 2, 3, 3, false, false},          // four int32 only
      {90, 3, 5, 5, true, true},
  };
  for (const Case& c : cases) {
    TestDocument doc;
    Mv_Analysis_Information info;
    // Both flags start opposite to their defaults. The record without flags must therefore reset
    // them to 1 and 0 and not leave them alone.
    info.selected = 0;
    info.is_static = 1;
    // The order after the schema is kind, load pattern, direction, eccentricity. The distinct
    // values 1, -1 and -4 would reveal swapped fields.
    Bytes record = cat({u32(static_cast<unsigned>(c.schema)), i32(c.kind_in), i32(1), i32(-1), i32(-4)});
    if (c.has_flags) record = cat({record, i32(0), i32(1)});
    if (c.has_parameters) record = cat({record, f64s({1.25, 0.75, 100.0, 150.0, 0.9})});
    const int sentinel = load_after_general_info(doc, c.v, record, [&](CArchive& ar) { info.Serialize(ar); });
    EXPECT_EQ(sentinel, kSentinel) << c.v;
    // The number 30340 becomes 30340 - 30331 = 9 in file version 14 but stays as it is from
    // version 15.
    EXPECT_EQ(info.kind, c.kind_out) << c.v;
    EXPECT_EQ(info.load_pattern, 1) << c.v;
    EXPECT_EQ(info.direction, -1) << c.v;
    EXPECT_EQ(info.eccentricity, -4) << c.v;
    EXPECT_EQ(info.selected, c.has_flags ? 0 : 1) << c.v;
    EXPECT_EQ(info.is_static, c.has_flags ? 1 : 0) << c.v;
    // The damping factor is the last of the five doubles, so 0.9 here means the whole block was
    // read. Without the block it is 0.
    EXPECT_EQ(info.pushover_parameters.damping_factor, c.has_parameters ? 0.9 : 0.0) << c.v;
  }
}

TEST(MvAnalysisInformation, CopiesCarryThePushoverParameters) {
  Mv_Analysis_Information info;
  EXPECT_EQ(info.load_pattern, 2);
  EXPECT_EQ(info.direction, 1);
  EXPECT_EQ(info.eccentricity, 4);
  EXPECT_EQ(info.kind, -1);
  EXPECT_EQ(info.selected, 1);
  info.kind = 10;
  info.pushover_parameters = {};
  info.pushover_parameters.displacement_factor = 1.3;
  info.pushover_parameters.total_mass = 420.0;
  info.pushover_parameters.damping_factor = 0.95;
  // The copy is made through a function pointer that knows only the base class, so the cast below
  // checks that the full derived type was created.
  ZKObject* copy = info.get_copy_constructor_ptr()(info);
  ASSERT_NE(copy, nullptr);
  auto* c = dynamic_cast<Mv_Analysis_Information*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 10);
  EXPECT_EQ(c->pushover_parameters.displacement_factor, 1.3);
  EXPECT_EQ(c->pushover_parameters.total_mass, 420.0);
  EXPECT_EQ(c->pushover_parameters.damping_factor, 0.95);
  // The copy belongs to the caller and is deleted through its base pointer.
  delete copy;

  Mv_Analysis_Information other;
  // The casts to the base class force the assignment through the ZKObject interface, which must
  // still copy the derived fields.
  static_cast<ZKObject&>(other) = static_cast<const ZKObject&>(info);
  EXPECT_EQ(other.pushover_parameters.total_mass, 420.0);
  Mv_AnalysisTypes wrong;
  // Assigning from an unrelated record type must throw, not copy part of it.
  EXPECT_THROW(static_cast<ZKObject&>(other) = static_cast<const ZKObject&>(wrong), std::bad_cast);
}

TEST(MvAnalysisInformation, NewestRecordRoundTrips) {
  TestDocument doc;
  Mv_Analysis_Information info;
  info.kind = 17;
  info.direction = -3;
  info.eccentricity = 0;
  info.load_pattern = 0;
  info.is_static = 1;
  info.pushover_parameters.normalised_mass = 3.5;
  // The information is stored behind the general information so that its size can be found by
  // subtraction: 4 + 24 + 40 = 68 bytes.
  const Bytes bytes = zk_test::store_bytes([&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    info.Serialize(ar);
  });
  // After the general information: schema 4, six int32 and five doubles.
  EXPECT_EQ(bytes.size(), general_info_bytes(119).size() + 4 + 6 * 4 + 5 * 8);
  Mv_Analysis_Information back;
  zk_test::load_bytes(bytes, [&](CArchive& ar) {
    doc.general_info.Serialize(ar);
    back.Serialize(ar);
  });
  EXPECT_EQ(back.kind, 17);
  EXPECT_EQ(back.direction, -3);
  EXPECT_EQ(back.is_static, 1);
  EXPECT_EQ(back.pushover_parameters.normalised_mass, 3.5);
}
