// SET: the analysis parameters of the model core. Every keyword reads its own value
// words; the first word that is no keyword ends the command and stays in the input.
#include <cmath>
#include <cstdint>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// read_keyword answers with the index of the matched word, and read_set compares that index with
// the set_keyword constants. The two lists must therefore keep the same order entry for entry:
// "SOLVER" sits at index 32, which is S_SOLVER.
constexpr const char* ZK_SET_KEYWORDS[] = {
    // solution method, iterations and switches
    "AND", "NEWTON-RAPHSON", "LINEAR", "STATIC", "TRANSIENT", "ITERATION", "MODIFIED_NR", "FULL_NR",
    "UPDATE_IP_EACH_STEP", "UPDATE_IP_EACH_ITERATION", "ELASTIC_PREDICTOR", "TANGENT_PREDICTOR",
    "SECANT_PREDICTOR", "SOLVER_KEYS", "REFERENCE_ETA", "UNBALANCED_ENERGY_LIMIT",
    // tolerances and stop factors
    "ABSOLUTE", "RELATIVE", "DISPLACEMENT", "RESIDUAL", "ENERGY", "STEP_STOP_DISPLACEMENT", "STEP_STOP_RESIDUAL",
    "STEP_STOP_ENERGY", "ITER_STOP_DISPLACEMENT", "ITER_STOP_RESIDUAL", "ITER_STOP_ENERGY", "NEGLIGIBLE_SIZE",
    "NEGLIGIBLE_DISPLACEMENT", "NEGLIGIBLE_RESIDUAL", "NEGLIGIBLE_TIME_FRACTION",
    "NEGLIGIBLE_ELEMENT_CONTRIBUTION_COEFF",
    // equation solver
    "SOLVER", "SLAP_ITERATION", "SLAP_SAVED_VECTOR", "SOLVER_BLOCK_SIZE", "EXTEND_ACCURACY_FACTOR",
    "PARDISO_REQUIRED_ACCURACY", "PARDISO_REQUEST_POS_DEF_SOLVER", "OPTIMIZE", "SOLVE_LHS_BCS_ON",
    "SOLVE_LHS_BCS_OFF", "MIN_LHS_BCS_MASTER_NODE_COEFF", "MIN_LHS_BCS_SLAVE_NODE_COEFF",
    "MIN_LHS_BCS_SOLUTION_COEFF", "OPTIMIZE_SM_MAPPING_SIZE", "OPTIMIZE_SM_MAPPING_SPEED", "SPARSE_MAP_INDEXING",
    // step-load reduction and best iteration
    "STEP_LOAD_REDUCTION_ALLOWANCE", "REDUCE_STEP_LOAD_COEFF", "STEP_LOAD_ADD_EXECS_ALLOWANCE",
    "USE_BEST_ITERATION_FOR_CRITERION", "USE_BEST_ITERATION_FOR_CRITERIA", "UNUSE_BEST_ITERATION_FOR_CRITERION",
    "UNUSE_BEST_ITERATION_FOR_CRITERIA", "BEST_ITERATION_MIN_ID",
    // progress reports, archive contents, identifiers
    "DISABLE_REPORT_TASK", "ENABLE_REPORT_TASK", "DISABLE_REPORT_LOCATION", "ENABLE_REPORT_LOCATION",
    "REPORT_LOCATION_STEP", "REPORT_AFTER_INPUT_LINES", "SERIALIZE", "INTERNAL_IDENTIFIERS",
    "EXTERNAL_IDENTIFIERS", "MAX_REF_ID", "REFERENCE_CONFIGURATION",
    // gravity, building code, fatigue, archiver, step time
    "GRAVITY_VECTOR", "GRAVITY_ACCEL", "BUILDING_CODE", "FATIGUE_TASK", "FATIGUE_CYCLES",
    "FATIGUE_MAX_FRACT_STRAIN_MULT", "FATIGUE_COD_LOAD_COEFF", "ZIP_EXECUTABLE", "ZIP_OPTIONS",
    "STEP_TIME_FUNCT_ID"};
constexpr int ZK_NUM_SET_KEYWORDS = sizeof(ZK_SET_KEYWORDS) / sizeof(ZK_SET_KEYWORDS[0]);
// Checks the length of the table, not its order. A new keyword needs its word here, its constant
// at the same position in the enum, a case in read_set and a new count.
static_assert(ZK_NUM_SET_KEYWORDS == 77);

enum set_keyword {
  S_AND = 0, S_NEWTON_RAPHSON, S_LINEAR, S_STATIC, S_TRANSIENT, S_ITERATION, S_MODIFIED_NR, S_FULL_NR,
  S_UPDATE_IP_EACH_STEP, S_UPDATE_IP_EACH_ITERATION, S_ELASTIC_PREDICTOR, S_TANGENT_PREDICTOR,
  S_SECANT_PREDICTOR, S_SOLVER_KEYS, S_REFERENCE_ETA, S_UNBALANCED_ENERGY_LIMIT,
  S_ABSOLUTE, S_RELATIVE, S_DISPLACEMENT, S_RESIDUAL, S_ENERGY, S_STEP_STOP_DISPLACEMENT, S_STEP_STOP_RESIDUAL,
  S_STEP_STOP_ENERGY, S_ITER_STOP_DISPLACEMENT, S_ITER_STOP_RESIDUAL, S_ITER_STOP_ENERGY, S_NEGLIGIBLE_SIZE,
  S_NEGLIGIBLE_DISPLACEMENT, S_NEGLIGIBLE_RESIDUAL, S_NEGLIGIBLE_TIME_FRACTION,
  S_NEGLIGIBLE_ELEMENT_CONTRIBUTION_COEFF,
  S_SOLVER, S_SLAP_ITERATION, S_SLAP_SAVED_VECTOR, S_SOLVER_BLOCK_SIZE, S_EXTEND_ACCURACY_FACTOR,
  S_PARDISO_REQUIRED_ACCURACY, S_PARDISO_REQUEST_POS_DEF_SOLVER, S_OPTIMIZE, S_SOLVE_LHS_BCS_ON,
  S_SOLVE_LHS_BCS_OFF, S_MIN_LHS_BCS_MASTER_NODE_COEFF, S_MIN_LHS_BCS_SLAVE_NODE_COEFF,
  S_MIN_LHS_BCS_SOLUTION_COEFF, S_OPTIMIZE_SM_MAPPING_SIZE, S_OPTIMIZE_SM_MAPPING_SPEED, S_SPARSE_MAP_INDEXING,
  S_STEP_LOAD_REDUCTION_ALLOWANCE, S_REDUCE_STEP_LOAD_COEFF, S_STEP_LOAD_ADD_EXECS_ALLOWANCE,
  S_USE_BEST_CRITERION, S_USE_BEST_CRITERIA, S_UNUSE_BEST_CRITERION, S_UNUSE_BEST_CRITERIA,
  S_BEST_ITERATION_MIN_ID,
  S_DISABLE_REPORT_TASK, S_ENABLE_REPORT_TASK, S_DISABLE_REPORT_LOCATION, S_ENABLE_REPORT_LOCATION,
  S_REPORT_LOCATION_STEP, S_REPORT_AFTER_INPUT_LINES, S_SERIALIZE, S_INTERNAL_IDENTIFIERS,
  S_EXTERNAL_IDENTIFIERS, S_MAX_REF_ID, S_REFERENCE_CONFIGURATION,
  S_GRAVITY_VECTOR, S_GRAVITY_ACCEL, S_BUILDING_CODE, S_FATIGUE_TASK, S_FATIGUE_CYCLES,
  S_FATIGUE_MAX_FRACT_STRAIN_MULT, S_FATIGUE_COD_LOAD_COEFF, S_ZIP_EXECUTABLE, S_ZIP_OPTIONS,
  S_STEP_TIME_FUNCT_ID
};

constexpr const char* ZK_SET_LIMIT[] = {"LIMIT"};
// Callers choose how much of this table applies by the length they pass: with 1 just "ERROR"
// matches, with 2 either word does.
constexpr const char* ZK_SET_ERROR_FACTOR[] = {"ERROR", "FACTOR"};
// The index found here is stored as it is in solver, so a word inserted in the middle would
// renumber the solvers after it. The table has 19 entries, and read_set passes that number
// literally.
constexpr const char* ZK_SET_SOLVERS[] = {"LU",   "JAC",  "GS",   "ILUR", "DCG",     "ICCG",     "DCGN",
                                          "LUCN", "DBCG", "LUBC", "DCGS", "LUCS",    "DOMN",     "LUOM",
                                          "DGMR", "LUGM", "DSS_LLT", "DSS_LDLT", "PARDISO"};
constexpr const char* ZK_SET_OPTIMIZE[] = {"BAND", "WIDTH", "SLOAN", "GIBBS-POOLE", "NONE", "ONCE", "IGNORE_BCS"};
constexpr const char* ZK_SET_LHS_BCS[] = {"OPTIMIZE", "VARIABLE_SLAVE_DOFS", "SLAVE_DOFS", "DOFS",
                                          "VARIABLE_EQUATIONS", "EQUATIONS", "AND"};
constexpr const char* ZK_SET_SERIALIZE[] = {"MODEL", "STATE", "AND", "STANDARD", "DEEP",
                                            "BASICS", "NODAL", "ELEMENT", "ALL"};
// The order is the one of the switch in read_set_max_ref_id. The last word falls into its default
// branch, since element maps belong to a group and need a group number first.
constexpr const char* ZK_SET_MAPS[] = {"MACRO_NODES_SMART_IDS_MAP",    "MACRO_ELEMENTS_SMART_IDS_MAP",
                                       "MATERIALS_SMART_IDS_MAP",      "LOAD_CASES_SMART_IDS_MAP",
                                       "STEPS_SMART_IDS_MAP",          "FUNCTIONS_SMART_IDS_MAP",
                                       "GEOMETRIES_SMART_IDS_MAP",     "ELEMENT_TYPES_SMART_IDS_MAP",
                                       "NODES_SMART_IDS_MAP",          "ELEMENT_GROUPS_SMART_IDS_MAP",
                                       "ELEMENTS_SMART_IDS_MAP"};
constexpr const char* ZK_SET_FOR_GROUP[] = {"FOR", "GROUP"};
constexpr const char* ZK_SET_CODES[] = {"GENERIC_CODE", "EURO_CODE", "ROMANIAN_CODE", "ROMANIAN_CR6_P100_2006",
                                        "ROMANIAN_CR6_P100_2013"};
// Runs parallel to ZK_SET_CODES, one value for each word. ROMANIAN_CODE and ROMANIAN_CR6_P100_2006
// both give 2, so the two spellings cannot be told apart once stored.
constexpr int ZK_SET_CODE_VALUES[] = {0, 1, 2, 2, 3};

// Leaves by exception, so callers need no return after it and can go on as if the tested condition
// holds.
[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Reads one mandatory value. A word or the end of input in its place raises the syntax error
// before the caller stores anything, so the member about to be set keeps its old value.
template <class T>
T read_number() {
  T value{};
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

// The result is dropped on purpose: when the next word is not in the table it stays in the input
// for the read that follows.
void optional_word(int n, const char* const* table) { zkinp.read_keyword(n, table); }
void required_word(int n, const char* const* table) {
  if (zkinp.read_keyword(n, table) < 0) syntax_error();
}

// "ERROR" "FACTOR" of the stop factors: an optional word, then a required one.
void two_of_error_factor() {
  // Both calls look in the same table, so this one takes whichever word comes first and the next
  // still needs another. "ERROR FACTOR 0.1" passes, while a lone "FACTOR 0.1" ends in a syntax
  // error at the number.
  optional_word(2, ZK_SET_ERROR_FACTOR);
  required_word(2, ZK_SET_ERROR_FACTOR);
}

CString read_text() {
  CString text;
  if (zkinp.read_quotation(text) < 0) syntax_error();
  return text;
}

// Integers until a word that is not one; that word stays in the input.
template <class F>
void read_int_list(F f) {
  // The list has no count and no end mark, so the failed read is what ends it. An empty list is
  // accepted and simply makes no call to f.
  for (;;) {
    int n = 0;
    zkinp >> n;
    if (zkinp.fail()) {
      // Without clearing the failure state, the keyword read that comes after the list would find
      // the stream still failed.
      zkinp.clear(0);
      return;
    }
    f(n);
  }
}

}  // namespace

// Reads keywords in a loop and returns how many were handled, zero if the first word is none of
// them. "LINEAR AND STATIC" gives 3, since AND counts too. Each value goes straight into the model
// as it is read, so when a later word raises a syntax error the settings before it remain in
// force.
int ZKFEModel::read_set() {
  int handled = 0;
  // Both references alias 32-bit members of the model, so the bit operations below change the
  // model at once. The unsigned type keeps masks and shifts into the top bit well defined.
  uint32_t& flags = reinterpret_cast<uint32_t&>(arc_length.options);
  uint32_t& best = reinterpret_cast<uint32_t&>(best_iteration_criteria);
  // A keyword with an absolute and a relative target takes the pending prefix.
  auto store_pair = [this](double& relative, double& absolute) {
    // The number is read before the prefix is looked at, so a failed read leaves both targets and
    // the prefix as they were.
    const double v = read_number<double>();
    (pending_absolute != 0 ? absolute : relative) = v;
    // The prefix serves one value. "ABSOLUTE DISPLACEMENT ERROR 0.01 RESIDUAL ERROR 0.02" stores
    // 0.01 in displacement_error_abs, and then 0.02 in residual_error_rel.
    pending_absolute = 0;
  };
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_SET_KEYWORDS, ZK_SET_KEYWORDS);
    if (k < 0) return handled;
    switch (k) {
      case S_AND: break;
      case S_NEWTON_RAPHSON: solution_method = 1; break;
      case S_LINEAR: solution_method = 0; break;
      case S_STATIC: analysis_type = 0; break;
      case S_TRANSIENT:
        analysis_type = 1;
        // The nested reader consumes words until one is not in its own table, and this loop then
        // carries on with that word. General keywords can thus follow the transient ones in the
        // same command.
        read_set_transient();
        break;
      case S_ITERATION:
        // The filler word may be left out: "ITERATION LIMIT 40" and "ITERATION 40" both store 40.
        optional_word(1, ZK_SET_LIMIT);
        iterations = read_number<int>();
        break;
      // Bit 0x1 of the options holds this choice: clear for MODIFIED_NR, set for FULL_NR. Bit
      // 0x2000 does the same for the two UPDATE_IP keywords.
      case S_MODIFIED_NR: flags &= ~0x1u; break;
      case S_FULL_NR: flags |= 0x1u; break;
      case S_UPDATE_IP_EACH_STEP: flags &= ~0x2000u; break;
      case S_UPDATE_IP_EACH_ITERATION: flags |= 0x2000u; break;
      // The predictor takes the two bits 0xC000: none set is elastic, 0x4000 tangent, 0x8000
      // secant. Each keyword clears the bit of the other choice, so the two are not left set
      // together by these three cases.
      case S_ELASTIC_PREDICTOR: flags &= ~0xC000u; break;
      case S_TANGENT_PREDICTOR: flags = (flags & ~0x8000u) | 0x4000u; break;
      case S_SECANT_PREDICTOR: flags = (flags & ~0x4000u) | 0x8000u; break;
      // Replaces the whole word, including the switches set by the keywords above, so it has to
      // come before them if they are to count. The value 16385, which is 0x4001, means FULL_NR
      // with the tangent predictor and an update at each step.
      case S_SOLVER_KEYS: flags = read_number<unsigned int>(); break;
      case S_REFERENCE_ETA: {
        // A reference eta of zero or below makes the line-search steps meaningless.
        const double eta = read_number<double>();
        // Written as a negated comparison so that a NaN is refused as well. The test precedes the
        // assignment, so a refused value does not replace the stored one.
        if (!(eta > 0.0)) syntax_error();
        arc_length.displacement_factor = eta;
        break;
      }
      case S_UNBALANCED_ENERGY_LIMIT: arc_length.line_search_tolerance = read_number<double>(); break;

      case S_ABSOLUTE:
      case S_RELATIVE:
        // Stores no tolerance itself, just the prefix that store_pair uses next. RELATIVE cancels
        // an ABSOLUTE that is still waiting. The prefix is a member, so it outlives this call if
        // no paired keyword follows.
        pending_absolute = k == S_ABSOLUTE ? 1 : 0;
        optional_word(2, ZK_SET_ERROR_FACTOR);
        break;
      case S_DISPLACEMENT:
        // Length 1 limits the match to "ERROR", which is mandatory here. The number must come
        // right after it.
        required_word(1, ZK_SET_ERROR_FACTOR);
        store_pair(displacement_error_rel, displacement_error_abs);
        break;
      case S_RESIDUAL:
        required_word(1, ZK_SET_ERROR_FACTOR);
        store_pair(residual_error_rel, residual_error_abs);
        break;
      case S_ENERGY:
        required_word(1, ZK_SET_ERROR_FACTOR);
        // There is a single target for energy, so the pending prefix is neither used nor reset
        // here.
        energy_error = read_number<double>();
        break;
      case S_STEP_STOP_DISPLACEMENT:
        two_of_error_factor();
        store_pair(step_stop_displacement_rel, step_stop_displacement_abs);
        break;
      case S_STEP_STOP_RESIDUAL:
        two_of_error_factor();
        store_pair(step_stop_residual_rel, step_stop_residual_abs);
        break;
      case S_STEP_STOP_ENERGY:
        two_of_error_factor();
        step_stop_energy = read_number<double>();
        break;
      case S_ITER_STOP_DISPLACEMENT:
        two_of_error_factor();
        store_pair(iter_stop_displacement_rel, iter_stop_displacement_abs);
        break;
      case S_ITER_STOP_RESIDUAL:
        two_of_error_factor();
        store_pair(iter_stop_residual_rel, iter_stop_residual_abs);
        break;
      case S_ITER_STOP_ENERGY:
        two_of_error_factor();
        iter_stop_energy = read_number<double>();
        break;
      case S_NEGLIGIBLE_SIZE:
        // Takes at most one of the two words, unlike the stop factors, and also works with the
        // bare number.
        optional_word(2, ZK_SET_ERROR_FACTOR);
        store_pair(negligible_size_rel, negligible_size_abs);
        break;
      case S_NEGLIGIBLE_DISPLACEMENT:
        optional_word(2, ZK_SET_ERROR_FACTOR);
        store_pair(negligible_displacement_rel, negligible_displacement_abs);
        break;
      case S_NEGLIGIBLE_RESIDUAL:
        optional_word(2, ZK_SET_ERROR_FACTOR);
        store_pair(negligible_residual_rel, negligible_residual_abs);
        break;
      case S_NEGLIGIBLE_TIME_FRACTION: negligible_time_fraction = read_number<double>(); break;
      case S_NEGLIGIBLE_ELEMENT_CONTRIBUTION_COEFF:
        negligible_element_contribution_coeff = read_number<double>();
        break;

      case S_SOLVER: {
        const int s = zkinp.read_keyword(19, ZK_SET_SOLVERS);
        if (s < 0) syntax_error();
        // Naming the solver already in use keeps the stored global matrix; the break leaves the
        // switch and the keyword still counts as handled.
        if (s == solver) break;
        solver = s;
        // The next solution allocates a global matrix of the new kind.
        const int at = global_data_heap.FindNoteF("GlobalStiff");
        // FindNoteF counts from 1, and a result below 1 means that there is no such entry to drop.
        if (at >= 1) global_data_heap.RemoveAtF(at);
        break;
      }
      case S_SLAP_ITERATION:
        optional_word(1, ZK_SET_LIMIT);
        slap_iterations = read_number<int>();
        break;
      case S_SLAP_SAVED_VECTOR:
        optional_word(1, ZK_SET_LIMIT);
        slap_saved_vectors = read_number<int>();
        break;
      case S_SOLVER_BLOCK_SIZE: solver_block_size = read_number<int>(); break;
      case S_EXTEND_ACCURACY_FACTOR: extend_accuracy_factor = read_number<double>(); break;
      case S_PARDISO_REQUIRED_ACCURACY:
        optional_word(1, ZK_SET_LIMIT);
        pardiso_required_accuracy = read_number<double>();
        break;
      // No keyword of this command sets it back to 0.
      case S_PARDISO_REQUEST_POS_DEF_SOLVER: pardiso_request_pos_def_solver = 1; break;
      case S_OPTIMIZE:
        for (;;) {
          const int w = zkinp.read_keyword(7, ZK_SET_OPTIMIZE);
          // This break leaves just the inner loop. The word that did not match is still in the
          // input and is tried next against the main table.
          if (w < 0) break;
          // The low four bits hold one ordering method, so each choice clears the others: WIDTH
          // and SLOAN leave 0x1, GIBBS-POOLE leaves 0x2. BAND alone changes nothing.
          if (w == 1 || w == 2) optimize_flags = (optimize_flags & ~0xE) | 0x1;
          if (w == 3) optimize_flags = (optimize_flags & ~0xD) | 0x2;
          // Clears the extra bits 0x10 and 0x20 too, so the order of words matters: "NONE ONCE"
          // ends as 0x10, "ONCE NONE" as 0.
          if (w == 4) optimize_flags = 0;
          if (w == 5) optimize_flags |= 0x10;
          if (w == 6) optimize_flags |= 0x20;
        }
        break;
      case S_SOLVE_LHS_BCS_ON:
        // Starts from 1, the same state as VARIABLE_SLAVE_DOFS, so the bare keyword already
        // switches the feature on and drops earlier choices.
        solve_lhs_bcs = 1;
        for (;;) {
          const int w = zkinp.read_keyword(7, ZK_SET_LHS_BCS);
          if (w < 0) break;
          // Two independent groups share the word: bits 0x1, 0x2 and 0x4 for the degrees of
          // freedom, 0x8 and 0x10 for the equations. A word replaces the choice within its own
          // group. "SLAVE_DOFS EQUATIONS" goes from 1 to 0x2 and then to 0x12. OPTIMIZE and AND
          // are read without effect.
          if (w == 1) solve_lhs_bcs = (solve_lhs_bcs & ~0x6) | 0x1;
          if (w == 2) solve_lhs_bcs = (solve_lhs_bcs & ~0x5) | 0x2;
          if (w == 3) solve_lhs_bcs = (solve_lhs_bcs & ~0x3) | 0x4;
          if (w == 4) solve_lhs_bcs = (solve_lhs_bcs & ~0x10) | 0x8;
          if (w == 5) solve_lhs_bcs = (solve_lhs_bcs & ~0x8) | 0x10;
        }
        break;
      case S_SOLVE_LHS_BCS_OFF: solve_lhs_bcs = 0; break;
      case S_MIN_LHS_BCS_MASTER_NODE_COEFF: min_lhs_bcs_master_node_coeff = read_number<double>(); break;
      case S_MIN_LHS_BCS_SLAVE_NODE_COEFF: min_lhs_bcs_slave_node_coeff = read_number<double>(); break;
      case S_MIN_LHS_BCS_SOLUTION_COEFF: min_lhs_bcs_solution_coeff = read_number<double>(); break;
      // Three keywords write this one member, 1 for size, 8 for speed or a given number, and the
      // last one read wins.
      case S_OPTIMIZE_SM_MAPPING_SIZE: sparse_map_indexing = 1; break;
      case S_OPTIMIZE_SM_MAPPING_SPEED: sparse_map_indexing = 8; break;
      case S_SPARSE_MAP_INDEXING: sparse_map_indexing = read_number<int>(); break;

      case S_STEP_LOAD_REDUCTION_ALLOWANCE: step_load_reduction_allowance = read_number<int>(); break;
      case S_REDUCE_STEP_LOAD_COEFF: reduce_step_load_coeff = read_number<double>(); break;
      case S_STEP_LOAD_ADD_EXECS_ALLOWANCE: step_load_add_execs_allowance = read_number<int>(); break;
      case S_USE_BEST_CRITERION:
      case S_UNUSE_BEST_CRITERION:
      case S_USE_BEST_CRITERIA:
      case S_UNUSE_BEST_CRITERIA: {
        const bool use = k == S_USE_BEST_CRITERION || k == S_USE_BEST_CRITERIA;
        // Clears the whole word, so the minimum iteration number in the upper half goes as well.
        // BEST_ITERATION_MIN_ID has to be given after this keyword to take effect.
        if (!use) best = 0;
        read_int_list([&](int n) {
          if (!use) return;
          // Bits above 16 hold the minimum iteration number.
          if (n > 16) syntax_error();
          // Criterion n is bit n - 1, so "1 3" sets 0x1 and 0x4 and gives 5, and 16 is the last
          // bit of the lower half. Numbers add to those set earlier, and repeats change nothing.
          // Zero or a negative number empties the word, after which further numbers start afresh.
          if (n <= 0)
            best = 0;
          else
            best |= 1u << (n - 1);
        });
        break;
      }
      case S_BEST_ITERATION_MIN_ID: {
        const unsigned int v = read_number<unsigned int>();
        // The lower 16 bits keep the criteria and the upper 16 take the number, which has room for
        // 0 to 65535. With criteria 5 and the value 4 the word becomes 0x40005.
        best = (best & 0xFFFFu) | (v << 16);
        break;
      }

      case S_DISABLE_REPORT_TASK: report_task_disabled = 1; break;
      case S_ENABLE_REPORT_TASK: report_task_disabled = 0; break;
      case S_DISABLE_REPORT_LOCATION: report_location_disabled = 1; break;
      case S_ENABLE_REPORT_LOCATION: report_location_disabled = 0; break;
      case S_REPORT_LOCATION_STEP: {
        const int v = read_number<int>();
        // Out-of-range values are clamped, not refused: -3 becomes 0 and 250 becomes 100.
        report_location_step = v < 1 ? 0 : (v > 100 ? 100 : v);
        break;
      }
      case S_REPORT_AFTER_INPUT_LINES: report_after_input_lines = read_number<int>(); break;
      case S_SERIALIZE:
        // Each SERIALIZE states its selection from scratch. info_for_object is not reset with it
        // and keeps its value unless STANDARD or DEEP is given.
        serialize_flags = 0;
        for (;;) {
          const int w = zkinp.read_keyword(9, ZK_SET_SERIALIZE);
          if (w < 0) break;
          if (w == 3) ZKObject::info_for_object = 0;
          if (w == 4) ZKObject::info_for_object = 1;
          // The parts are separate bits and add up: "BASICS NODAL" gives 0x300, and ALL equals the
          // three together. MODEL, STATE and AND are fillers.
          if (w == 5) serialize_flags |= 0x100;
          if (w == 6) serialize_flags |= 0x200;
          if (w == 7) serialize_flags |= 0x400;
          if (w == 8) serialize_flags |= 0x700;
        }
        break;
      case S_INTERNAL_IDENTIFIERS: identifier_mode = 0; break;
      case S_EXTERNAL_IDENTIFIERS: identifier_mode = 1; break;
      case S_MAX_REF_ID: read_set_max_ref_id(); break;
      // An action rather than a setting: it takes the coordinates as they are at this point of the
      // input.
      case S_REFERENCE_CONFIGURATION: set_reference_configuration(); break;

      case S_GRAVITY_VECTOR: {
        double g[3] = {0.0, 0.0, 0.0};
        int n = get_dimension();
        if (n > 3) n = 3;
        // As many components are read as the model has dimensions, at most three, and the rest
        // stay zero. The dimension must therefore be set before this keyword.
        for (int i = 0; i < n; ++i) g[i] = read_number<double>();
        const double norm = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
        // A zero vector has no direction: refused, the stored one stays.
        if (!(norm > 0.0) || !std::isfinite(norm)) syntax_error();
        // Reached after all the checks, so a refused vector leaves the stored one whole. Only the
        // direction is kept: in two dimensions "0 -5" is stored as (0, -1, 0), and the magnitude
        // comes from GRAVITY_ACCEL.
        gravity_vector.SetSize(3, -1);
        for (int i = 0; i < 3; ++i) gravity_vector(i + 1) = g[i] / norm;
        break;
      }
      case S_GRAVITY_ACCEL: gravity_accel = read_number<double>(); break;
      case S_BUILDING_CODE: {
        const int w = zkinp.read_keyword(5, ZK_SET_CODES);
        // A missing or unknown name is no error: it selects 0, like GENERIC_CODE, and the word
        // stays for the main loop.
        building_code = w < 0 ? 0 : ZK_SET_CODE_VALUES[w];
        break;
      }
      case S_FATIGUE_TASK:
        optional_word(1, ZK_SET_LIMIT);
        fatigue_task = read_number<int>();
        break;
      case S_FATIGUE_CYCLES: {
        optional_word(1, ZK_SET_LIMIT);
        // Read as a real so that a count such as 1e6 can be written, then rounded to a whole
        // number.
        const double v = std::round(read_number<double>());
        // The range is tested before the cast, because converting a double that does not fit in an
        // int32_t is undefined. 1e10 is refused, and so is a NaN, as the comparison is negated.
        if (!(std::fabs(v) <= 2147483647.0)) syntax_error();
        fatigue_cycles = static_cast<int32_t>(v);
        break;
      }
      case S_FATIGUE_MAX_FRACT_STRAIN_MULT:
        optional_word(1, ZK_SET_LIMIT);
        fatigue_max_fract_strain_mult = read_number<double>();
        break;
      case S_FATIGUE_COD_LOAD_COEFF:
        optional_word(1, ZK_SET_LIMIT);
        fatigue_cod_load_coeff = read_number<double>();
        break;
      case S_ZIP_EXECUTABLE: zip_executable = read_text(); break;
      case S_ZIP_OPTIONS: zip_options = read_text(); break;
      case S_STEP_TIME_FUNCT_ID: {
        // Zero does not become a reference id but marks the function as not available. Other
        // values, negative ones included, are passed on as ids.
        const int id = read_number<int>();
        if (id == 0)
          step_time_function_id.data_not_available();
        else
          step_time_function_id.set_ref_id(id, -1);
        break;
      }
      // A keyword added to the table without a case would end up here and be counted as handled
      // with no effect.
      default: break;
    }
    ++handled;
  }
}

// Reads pairs of a map name and a number until a word names no map. For each pair it first finds
// the map inside the model, then overwrites its ref_id_counter, so one MAX_REF_ID can set several
// counters.
void ZKFEModel::read_set_max_ref_id() {
  get_generator_ptr(1);
  for (;;) {
    const int w = zkinp.read_keyword(11, ZK_SET_MAPS);
    if (w < 0) return;
    SIdM<int, int>* map = nullptr;
    switch (w) {
      case 0:
      // May yield a null pointer, which is caught below once the number has been read.
      case 1: map = generator_macro_smart_ids_map(w == 0 ? 0 : 1); break;
      case 2: map = &materials_smart_ids_map; break;
      case 3: map = &load_cases_smart_ids_map; break;
      case 4: map = &steps_smart_ids_map; break;
      case 5: map = &functions_smart_ids_map; break;
      case 6: map = &geometries_smart_ids_map; break;
      case 7: map = &element_types_smart_ids_map; break;
      case 8: map = &nodes_smart_ids_map; break;
      case 9: map = &element_groups_smart_ids_map; break;
      default: {
        // FOR and GROUP are both optional, so the group number may also follow the map name
        // directly.
        zkinp.read_keyword(2, ZK_SET_FOR_GROUP);
        zkinp.read_keyword(2, ZK_SET_FOR_GROUP);
        const int group_ref = read_number<int>();
        const int g = element_groups_smart_ids_map.get_id(group_ref, -1);
        // The reference id is turned into a position in element_groups, counted from 1. A group
        // that is not defined yet falls outside the range and is refused, so groups must come
        // before this keyword.
        if (g < 1 || g > element_groups.GetSize()) syntax_error();
        map = &zk_group_elements_map(element_groups(g));
        break;
      }
    }
    const int counter = read_number<int>();
    if (map == nullptr) throw_zk(ZKFEModelExc, 323);
    map->ref_id_counter = counter;
  }
}

// Makes the current node coordinates the reference ones, then removes the entries noted
// REF_VS_T_Vector and REF_VT_T_Vector from both data lists of each element, so that none kept from
// before the copy remains.
void ZKFEModel::set_reference_configuration() {
  // The two arrays may differ in length; just the nodes present in both are copied.
  const int n = nodes.GetSize() < reference_nodes.GetSize() ? nodes.GetSize() : reference_nodes.GetSize();
  for (int i = n; i >= 1; --i) reference_nodes(i).coords = nodes(i).coords;
  for (int g = 1; g <= element_groups.GetSize(); ++g) {
    AO<ZKElement>& elements = zk_group_elements(element_groups(g));
    for (int e = 1; e <= elements.GetSize(); ++e) {
      for (auto* held : {&elements(e).data_list(), &elements(e).internal_data_list()}) {
        if (!held->holds_items()) continue;
        AOp_UM<Op_UM<ZKObject*>>* list = &held->get();
        const int vs = list->FindNoteF("REF_VS_T_Vector"), vt = list->FindNoteF("REF_VT_T_Vector");
        const int hi = vs > vt ? vs : vt, lo = vs > vt ? vt : vs;
        // Both positions were looked up before removing anything, so the higher one goes first and
        // the lower stays valid even when the list closes the gap. With 3 and 5, removing 3 first
        // would move the other entry to 4. A note not found gives a position below 1 and is
        // skipped.
        if (hi >= 1) list->RemoveAtF(hi);
        if (lo >= 1) list->RemoveAtF(lo);
      }
    }
  }
}

// The map belongs to the generator and is reached through a hook. Without a generator or a
// registered hook the result is null, which read_set_max_ref_id turns into exception 323.
SIdM<int, int>* ZKFEModel::generator_macro_smart_ids_map(int which) {
  ZKObject* g = get_generator_ptr(1);
  const auto map = zk_fe_model_generator_hooks().macro_smart_ids_map;
  return g != nullptr && map != nullptr ? map(g, which) : nullptr;
}
