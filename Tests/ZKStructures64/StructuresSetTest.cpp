// SET keywords of the structural model and of the model core, read through the
// structural reader.
#include <cmath>
#include <functional>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "StructuresTestFixture.h"

namespace {

// One row of the keyword table: the input goes through the SET reader, then the value function
// picks one member of the model. Rows that share an input check different members after the same
// command.
struct SetCase {
  const char* name;
  const char* input;
  // Integers, flag words and real numbers all come back as double, which holds flag words of this
  // size exactly, so one comparison serves every row.
  std::function<double(ZKStructures&)> value;
  // Some values worked out: 2.5 cycles round to 3 and -2.5 to -3, halves going away from zero.
  // Criteria 2, 3 and 4 set bits 1 to 3, which is 0xE. A minimum id of 3 sits above the lower 16
  // bits, so with criterion 1 the word is 0x30001.
  double expected;
  const char* left = "";  // the word that ends the command
};

// The fixture builds a new model for each row, so no keyword can leak from one row into the next.
class SetTable : public StructuresInputTest, public ::testing::WithParamInterface<SetCase> {};

// Expected values by hand from the keyword tables.
const SetCase kCases[] = {
    {"ReportStepClampsHigh", "REPORT_LOCATION_STEP 250 ;", [](ZKStructures& m) { return m.report_location_step; },
     100, ";"},
    {"ReportStepClampsLow", "REPORT_LOCATION_STEP -5", [](ZKStructures& m) { return m.report_location_step; }, 0},
    {"FatigueCyclesRoundUp", "FATIGUE_CYCLES 2.5", [](ZKStructures& m) { return m.fatigue_cycles; }, 3},
    {"FatigueCyclesRoundDown", "FATIGUE_CYCLES LIMIT -2.5", [](ZKStructures& m) { return m.fatigue_cycles; }, -3},
    {"GravityNormalised", "GRAVITY_VECTOR 0 0 -2", [](ZKStructures& m) { return m.gravity_vector(3); }, -1},
    {"GravityNormalisedX", "GRAVITY_VECTOR 3 0 4", [](ZKStructures& m) { return m.gravity_vector(1); }, 0.6},
    {"RelativeStopFactorAnyCase", "relative STEP_STOP_DISPLACEMENT error factor 1000",
     [](ZKStructures& m) { return m.step_stop_displacement_rel; }, 1000},
    {"AbsoluteResidual", "ABSOLUTE RESIDUAL ERROR 0.001 RESIDUAL ERROR 0.02",
     [](ZKStructures& m) { return m.residual_error_abs; }, 0.001},
    {"RelativeResidualAfterAbsolute", "ABSOLUTE RESIDUAL ERROR 0.001 RESIDUAL ERROR 0.02",
     [](ZKStructures& m) { return m.residual_error_rel; }, 0.02},
    {"EnergyKeepsPrefix", "ABSOLUTE ENERGY ERROR 0.1 DISPLACEMENT ERROR 0.03",
     [](ZKStructures& m) { return m.displacement_error_abs; }, 0.03},
    {"EnergyValue", "ABSOLUTE ENERGY ERROR 0.1 DISPLACEMENT ERROR 0.03",
     [](ZKStructures& m) { return m.energy_error; }, 0.1},
    {"BestIterationBits", "USE_BEST_ITERATION_FOR_CRITERION 2 3 4 ITERATION 30",
     [](ZKStructures& m) { return m.best_iteration_criteria; }, 0xE},
    {"IterationAfterBestList", "USE_BEST_ITERATION_FOR_CRITERION 2 3 4 ITERATION 30",
     [](ZKStructures& m) { return m.iterations; }, 30},
    {"BestIterationZeroClears", "USE_BEST_ITERATION_FOR_CRITERION 1 BEST_ITERATION_MIN_ID 3 "
                                "USE_BEST_ITERATION_FOR_CRITERIA 0",
     [](ZKStructures& m) { return m.best_iteration_criteria; }, 0},
    {"BestIterationMinId", "USE_BEST_ITERATION_FOR_CRITERION 1 BEST_ITERATION_MIN_ID 3",
     [](ZKStructures& m) { return m.best_iteration_criteria; }, 0x30001},
    // UNUSE empties the whole word and consumes its list; ITERATION is read after it.
    {"UnuseClearsTheWord", "USE_BEST_ITERATION_FOR_CRITERION 1 2 BEST_ITERATION_MIN_ID 3 "
                           "UNUSE_BEST_ITERATION_FOR_CRITERIA 1 ITERATION 12",
     [](ZKStructures& m) { return m.best_iteration_criteria; }, 0},
    {"IterationAfterUnuseList", "UNUSE_BEST_ITERATION_FOR_CRITERION 4 ITERATION 12",
     [](ZKStructures& m) { return m.iterations; }, 12},
    {"BuildingCodeDefault", "BUILDING_CODE ITERATION 20", [](ZKStructures& m) { return m.building_code; }, 0},
    {"BuildingCodeP100", "BUILDING_CODE ROMANIAN_CR6_P100_2013", [](ZKStructures& m) { return m.building_code; }, 3},
    {"SerializeFillers", "SERIALIZE MODEL STATE AND NODAL", [](ZKStructures& m) { return m.serialize_flags; },
     0x200},
    {"SerializeAlone", "SERIALIZE ;", [](ZKStructures& m) { return m.serialize_flags; }, 0, ";"},
    {"SolverPardiso", "SOLVER PARDISO", [](ZKStructures& m) { return m.solver; }, 18},
    {"OptimizeGibbsPooleOnce", "OPTIMIZE GIBBS-POOLE ONCE", [](ZKStructures& m) { return m.optimize_flags; }, 0x12},
    {"LhsBcsSlaveVariable", "SOLVE_LHS_BCS_ON SLAVE_DOFS VARIABLE_EQUATIONS",
     [](ZKStructures& m) { return m.solve_lhs_bcs; }, 0xA},
    {"TangentPredictorFullNR", "FULL_NR TANGENT_PREDICTOR", [](ZKStructures& m) { return m.arc_length.options; },
     0x4001},
    // structural keywords
    {"ArcLengthThenLineSearch", "ARC-LENGTH STEP_LENGTH 0.5 ITERATION 40 LINE-SEARCH",
     [](ZKStructures& m) { return m.solution_method; }, 6},
    {"LineSearchThenArcLength", "LINE-SEARCH ARC-LENGTH", [](ZKStructures& m) { return m.solution_method; }, 2},
    {"NewtonLineSearch", "NEWTON-RAPHSON_AND_LINE-SEARCH", [](ZKStructures& m) { return m.solution_method; }, 4},
    {"MixedIteration", "ARC-LENGTH STEP_LENGTH 0.5 ITERATION 40 LINE-SEARCH",
     [](ZKStructures& m) { return m.iterations; }, 40},
    {"StepLength", "ARC-LENGTH STEP_LENGTH 0.5", [](ZKStructures& m) { return m.arc_length.step_length; }, 0.5},
    {"RefDlambdaMaxAlias", "REF_DLAMBDA_MAX 2",
     [](ZKStructures& m) { return m.arc_length.max_rel_ref_step_length; }, 2},
    {"MinimumEtaLimits", "MINIMUM_ETA 0.2", [](ZKStructures& m) { return m.arc_length.options; }, 0x800},
    {"LineSearchBackKeepsEta", "MINIMUM_ETA 0.2 LINE_SEARCH_WITH_ITERATIONS",
     [](ZKStructures& m) { return m.arc_length.minimum_eta; }, 0.2},
    {"LineSearchBackClearsField", "MINIMUM_ETA 0.2 LINE_SEARCH_WITH_ITERATIONS",
     [](ZKStructures& m) { return m.arc_length.options; }, 0},
    {"ConstraintAndAdaptation", "EXPLICIT_ORTHOGONAL ARC_LENGTH_VARIABLE_PROGRESSIVE NORMAL_UPDATE",
     [](ZKStructures& m) { return m.arc_length.options; }, 0x182},
    {"ResetFlagsCleared", "ARC_LENGTH_RESET_STEP_LENGTH ARC_LENGTH_RESET_STEP_LENGTH_ONCE "
                          "ARC_LENGTH_PREVIOUS_STEP_LENGTH",
     [](ZKStructures& m) { return m.arc_length.options; }, 0},
    {"SturmOtherWord", "STURM_SEQUENCE_CHECK NO STURM_SEQUENCE_CHECK MAYBE",
     [](ZKStructures& m) { return m.sspace.sturm_sequence_check; }, 1, "MAYBE"},
    {"NormalizeNo", "NORMALIZE_EIGENVECTORS NO NUMBER_OF_EIGENVALS 5",
     [](ZKStructures& m) { return m.sspace.normalize_eigenvectors; }, 0},
    {"EigenvalsAfterNormalize", "NORMALIZE_EIGENVECTORS NO NUMBER_OF_EIGENVALS 5",
     [](ZKStructures& m) { return m.sspace.num_eigenvalues; }, 5},
};

// The order of words inside a row matters. ARC-LENGTH followed by LINE-SEARCH gives method 6, that
// is 2 with 4 added, while the reverse order ends at 2 because ARC-LENGTH replaces what was there.
TEST_P(SetTable, StoresTheValue) {
  const SetCase& c = GetParam();
  // The number of components GRAVITY_VECTOR reads depends on the dimension, and the rows of the
  // table give three.
  model->dimension = 3;  // a three-dimensional model
  const auto r = set(c.input);
  ASSERT_EQ(r.number, -1) << r.text;
  // The tolerance is for computed values such as the gravity component 3 / 5 = 0.6; flags and
  // counts come out exact.
  EXPECT_NEAR(c.value(*model), c.expected, 1e-12);
  // An empty expectation means that the reader used up the whole input. A semicolon or an unknown
  // word such as MAYBE has to stay in the stream for whoever reads next.
  EXPECT_EQ(rest(), c.left);
}

// The row's name becomes part of the test name, so names have to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Keywords, SetTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A row needs no expected value, since each of these inputs has to fail with the same error
// number.
struct BadSet {
  const char* name;
  const char* input;
};
class BadSetTable : public StructuresInputTest, public ::testing::WithParamInterface<BadSet> {};

// Each row breaks one rule of its keyword. A zero gravity vector has no direction to normalise,
// and criterion 17 would fall on bit 16, where the minimum iteration id is kept. The two
// displacement rows lack the word ERROR that the accepted forms carry.
const BadSet kBad[] = {
    {"StopFactorSingleWord", "STEP_STOP_DISPLACEMENT FACTOR 10"},
    {"DisplacementWithoutError", "DISPLACEMENT 0.1"},
    {"UnknownSolver", "SOLVER FAST"},
    {"ZeroGravity", "GRAVITY_VECTOR 0 0 0"},
    {"CriterionAbove16", "USE_BEST_ITERATION_FOR_CRITERION 17"},
    {"ReferenceEtaZero", "REFERENCE_ETA 0"},
    {"ZipNotQuoted", "ZIP_EXECUTABLE 7z"},
    {"StepLengthNotNumber", "STEP_LENGTH big"},
};

TEST_P(BadSetTable, IsSyntaxError) {
  // With three dimensions the gravity row is read in full, so it fails for its zero length and not
  // for a surplus number.
  model->dimension = 3;
  const auto r = set(GetParam().input);
  EXPECT_EQ(r.number, 501) << r.text;
}

INSTANTIATE_TEST_SUITE_P(Keywords, BadSetTable, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Keywords take effect as they are read and are not rolled back. ITERATION 25 therefore stays,
// while the refused vector leaves the earlier gravity direction, -1 along the third axis,
// untouched.
TEST_F(StructuresInputTest, FailedSetKeepsEarlierKeywords) {
  model->dimension = 3;
  const auto r = set("ITERATION 25 GRAVITY_VECTOR 0 0 0");
  EXPECT_EQ(r.number, 501);
  EXPECT_EQ(model->iterations, 25);
  EXPECT_DOUBLE_EQ(model->gravity_vector(3), -1.0);
}

TEST_F(StructuresInputTest, SetOfNoKeywordReturnsZero) {
  ASSERT_EQ(set("; STEP").number, -1);
  // The fixture starts this at -1, so the 0 is really the reader's answer for a command without
  // any keyword.
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(rest(), ";");
}

TEST_F(StructuresInputTest, ProcessedDofList) {
  // The range 1 to 10 is stored as one interval, not as ten entries, and its coefficient goes into
  // a parallel list at the same position.
  ASSERT_EQ(set("LOCATION DOF AT 1 NODE FROM 1 TO 10 COEFF 2.0 ;").number, -1);
  const ZKArcLength& a = model->arc_length;
  ASSERT_EQ(a.processed_dof_intervals.GetSize(), 1);
  ASSERT_EQ(a.processed_dof_coeffs.GetSize(), 1);
  EXPECT_DOUBLE_EQ(a.processed_dof_coeffs(1), 2.0);
  EXPECT_EQ(rest(), ";");
  // COEFF leaves the mode: AT takes no interval and 5 ends the list (then the SET).
  ASSERT_EQ(set("LOCATION COEFF 3.0 AT 5").number, -1);
  // The new coefficient stands at position 1, where 2.0 stood before, so a further LOCATION does
  // not append behind the old values.
  EXPECT_DOUBLE_EQ(model->arc_length.processed_dof_coeffs(1), 3.0);
  EXPECT_EQ(rest(), "5");
  // REMOVE empties the intervals, the coefficients and the selection name together, even the name
  // given just before it in the same command.
  ASSERT_EQ(set("LOCATION NODE SELECTION \"top\" REMOVE").number, -1);
  EXPECT_EQ(model->arc_length.processed_dof_intervals.GetSize(), 0);
  EXPECT_EQ(model->arc_length.processed_dof_coeffs.GetSize(), 0);
  EXPECT_TRUE(model->arc_length.processed_nodes_selection.IsEmpty());
}

}  // namespace

namespace {
TEST_F(StructuresInputTest, GravityInTwoDimensionsReadsTwoComponents) {
  model->dimension = 2;
  // In the plane only two numbers belong to the vector, and (0, -5) becomes (0, -1). A reader
  // expecting a third would run into the word ITERATION, so the 7 below shows that it stopped in
  // time.
  ASSERT_EQ(set("GRAVITY_VECTOR 0 -5 ITERATION 7").number, -1);
  EXPECT_DOUBLE_EQ(model->gravity_vector(2), -1.0);
  EXPECT_DOUBLE_EQ(model->gravity_vector(3), 0.0);
  EXPECT_EQ(model->iterations, 7);
}
}  // namespace

namespace {
TEST_F(StructuresInputTest, MaxRefIdSetsTheBaseCounters) {
  // One MAX_REF_ID takes several pairs of map name and number, and the first word that names no
  // map, here ITERATION, goes back to the SET reader.
  ASSERT_EQ(set("MAX_REF_ID NODES_SMART_IDS_MAP 5000 STEPS_SMART_IDS_MAP 70 ITERATION 9").number, -1);
  EXPECT_EQ(model->nodes_smart_ids_map.ref_id_counter, 5000);
  EXPECT_EQ(model->steps_smart_ids_map.ref_id_counter, 70);
  EXPECT_EQ(model->iterations, 9);
  // An element map of a group that does not exist.
  EXPECT_EQ(set("MAX_REF_ID ELEMENTS_SMART_IDS_MAP FOR GROUP 4 100").number, 501);
}

TEST_F(StructuresInputTest, SameSolverKeepsTheGlobalMatrix) {
  int at = 0;
  ZKObject* held = nullptr;
  // Puts an entry under the name of the global matrix into the heap, so that its later presence or
  // absence shows what the SOLVER keyword did.
  allocate_object_ptr(model->global_data_heap, "GlobalStiff", at, held, -1);
  // LU is the solver a fresh model already has, so nothing changes and the entry must survive.
  ASSERT_EQ(set("SOLVER LU").number, -1);
  EXPECT_GE(model->global_data_heap.FindNoteF("GlobalStiff"), 1);
  // The first PARDISO changes the solver, and the stored matrix goes with the old one. The second
  // repeats the setting and must leave both the solver and the empty place as they are.
  ASSERT_EQ(set("SOLVER PARDISO SOLVER PARDISO").number, -1);
  EXPECT_EQ(model->solver, 18);
  EXPECT_LT(model->global_data_heap.FindNoteF("GlobalStiff"), 1);
}
}  // namespace

namespace {
// REFERENCE_CONFIGURATION: the current coordinates become the reference ones, and the
// elements' reference vectors of the nonlinear beams ("REF_VS_T_Vector", "REF_VT_T_Vector")
// are dropped, so that they are set up again on the new reference; other objects stay.
TEST_F(StructuresInputTest, ReferenceConfigurationTakesTheCurrentCoordinates) {
  // Builds the smallest model that has both nodes and an element: a unit square of four joints
  // with one quadrilateral in group 1.
  ASSERT_EQ(run("TASK DIMENSION 2\n"
                "MATERIAL ID 1 TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
                "ELEMENT TYPE ID 1 TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
                "GEOMETRY ID 1 TYPE \"2D\" THICKNESS 1\n"
                "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                "JOINT COORDINATES 1 0 0  2 1 0  3 1 1  4 0 1\n"
                "ELEMENT INCIDENCES NNODES 4 1 1 2 3 4\n")
                .number,
            -1)
      << err.str();
  // Joint 3 is the user's number; the node arrays are indexed by the internal id it maps to, and a
  // value below 1 would mean that the joint is unknown.
  const int three = model->nodes_smart_ids_map.get_id(3, -1, 1);
  ASSERT_GE(three, 1);
  // Only the current x coordinate moves, from 1 to 1.25. The reference still holds 1 at this
  // point, so 1.25 found there later must have been copied by the keyword.
  model->nodes(three).coords(1) = 1.25;
  ZKElement& element = model->element_groups(1).elements(1);
  int at = 0;
  AB_UM<double, double>* held = nullptr;
  // The entry that has to stay lies between the two that go, so a removal that skips a neighbour
  // or shifts the list wrongly shows up in the final check.
  for (const char* name : {"REF_VT_T_Vector", "STEP_LOAD", "REF_VS_T_Vector"})
    allocate_object_ptr(element.data_list(), name, at, held, -1);
  ASSERT_EQ(set("REFERENCE_CONFIGURATION ITERATION 11").number, -1);
  EXPECT_DOUBLE_EQ(model->reference_nodes(three).coords(1), 1.25);
  // The y coordinate was not moved, so taking over the current position must leave it at 1.
  EXPECT_DOUBLE_EQ(model->reference_nodes(three).coords(2), 1.0);
  EXPECT_EQ(model->iterations, 11);
  AOp_UM<Op_UM<ZKObject*>>& list = element.data_list();
  // Three entries went in and one may remain; its name is checked as well, since the size alone
  // would not tell which one was kept.
  ASSERT_EQ(list.GetSize(), 1);
  EXPECT_EQ(std::string(list(1).data_note().GetString()), "STEP_LOAD");
}
}  // namespace
