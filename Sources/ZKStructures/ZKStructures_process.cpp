// The structural command loop and SET keywords, in front of the model core's readers:
// a word not in the structural tables goes to the model core's reader.
#include <memory>

#include "ZKStep/ZKStep.h"
#include "ZKStructures/ZKPushoverAnalysis.h"
#include "ZKStructures/ZKPushoverDataItems.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Reads the structural commands and SET keywords from the shared input zkinp and turns them into
// settings, calls of further readers or eigenvalue runs. Each of the two loops looks a word up in
// its own table first and hands an unknown one to ZKFEModel, whose return of 0 stops the loop. SET
// values land in arc_length, sspace and solution_method; the last of these picks the branch taken
// by execute_model_load_step. The pushover queries share the object in pushover_analysis, which
// the first PUSHOVER_ANALYSIS command creates, and give neutral answers while it is absent or
// inactive.
constexpr const char* ZK_STRUCTURES_COMMANDS[] = {"EMPTY", "DEFINE", "EIGENVALUES", "EIGENVECTORS",
                                                  "PUSHOVER_ANALYSIS", "NODAL", "ZKSTRUCTURES", ";"};
// Enumerators are positions in the table above, so both lists change together: a word inserted
// before NODAL in the table alone would move NODAL to 6 and run the ZKSTRUCTURES branch for it.
enum { C_EMPTY = 0, C_DEFINE, C_EIGENVALUES, C_EIGENVECTORS, C_PUSHOVER, C_NODAL, C_ZKSTRUCTURES, C_END };

// A word's position is its case label in read_set, so a new word goes at the end together with a
// new case.
constexpr const char* ZK_STRUCTURES_SET_KEYWORDS[] = {
    "AND", "CRISFIELD", "NORMAL_UPDATE", "CONSISTENTLY_LINEARISED", "EXPLICIT_ORTHOGONAL",
    "LOADING_DISPLACEMENT_RATIO_CONSTANT", "LOADING_DISPLACEMENT_SCALE_CONSTANT",
    "LOADING_DISPLACEMENT_BERGAN_CONSTANT", "ARC_LENGTH_CONSTANT", "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/2",
    "ARC_LENGTH_VARIABLE_CONSERVATIVE_1/4", "ARC_LENGTH_VARIABLE_PROGRESSIVE", "LINE_SEARCH_WITH_ITERATIONS",
    "LINE_SEARCH_WITHOUT_ITERATIONS", "LIMIT_ETA", "LINE_SEARCH_ITERATION_LIMIT",
    "ARC_LENGTH_PREVIOUS_STEP_LENGTH", "ARC_LENGTH_RESET_STEP_LENGTH", "ARC_LENGTH_RESET_STEP_LENGTH_ONCE",
    "STEP_LENGTH", "STEP_LENGTH_ONCE", "MIN_STEP_LENGTH", "MAX_STEP_LENGTH", "MIN_REL_STEP_LENGTH",
    "MAX_REL_STEP_LENGTH", "MIN_REL_REF_STEP_LENGTH", "MAX_REL_REF_STEP_LENGTH", "REL_STEP_LENGTH",
    "REL_STEP_LENGTH_ONCE", "REL_REF_STEP_LENGTH", "REL_REF_STEP_LENGTH_ONCE", "LOAD_DISPLACEMENT_RATIO",
    "REFERENCE_NUMBER_OF_ITERATIONS", "MINIMUM_ETA", "MAXIMUM_ETA", "ARC-LENGTH",
    "NEWTON-RAPHSON_AND_LINE-SEARCH", "ARC-LENGTH_AND_LINE-SEARCH", "LOCATION", "LINE-SEARCH",
    "NUMBER_OF_EIGENVALS", "MAX_EIGENVAL_ERROR", "MAX_NUMBER_OF_SSPACE_ITERATIONS", "STURM_SEQUENCE_CHECK",
    "MAX_NUMBER_OF_JACOBI_ITERATIONS", "NUMBER_OF_PROJ_VECS", "SHIFT_EIGENVALUES", "NORMALIZE_EIGENVECTORS",
    "DLAMBDA_MAX", "DLAMBDA_MIN", "REF_DLAMBDA_MAX", "REF_DLAMBDA_MIN"};
constexpr int ZK_NUM_STRUCTURES_SET_KEYWORDS =
    sizeof(ZK_STRUCTURES_SET_KEYWORDS) / sizeof(ZK_STRUCTURES_SET_KEYWORDS[0]);
// Catches a word added or dropped, but not two words swapped, which would silently exchange their
// cases.
static_assert(ZK_NUM_STRUCTURES_SET_KEYWORDS == 52);

constexpr const char* ZK_YES_NO[] = {"YES", "NO"};
constexpr const char* ZK_NODAL_KEYWORDS[] = {"HUMIDITY", "TEMPERATURE"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

template <class T>
T read_number() {
  T value{};
  zkinp >> value;
  // Throws before the caller can store anything, so a malformed number leaves the former setting
  // in place.
  if (zkinp.fail()) syntax_error();
  return value;
}

// YES (0) gives 1 and NO (1) gives 0. A word that is neither also gives 1, so the keyword alone
// switches its option on.
int read_yes_no() { return zkinp.read_keyword(2, ZK_YES_NO) == 1 ? 0 : 1; }

// The value of a multi-bit field of the solution flags; the other fields stay.
void select_field(int32_t& options, uint32_t field, uint32_t value) {
  // Clearing before setting lets a smaller value replace a larger one: options 0x12 with field 0xE
  // and value 0x4 become 0x10, then 0x14.
  options = static_cast<int32_t>((static_cast<uint32_t>(options) & ~field) | value);
}

}  // namespace

// Returns the number of commands carried out, or 0 at the end of the input; with debug_mode set it
// returns after each command, so the caller drives the loop.
int ZKStructures::process_zelto_format() {
  int count = 0;
  AB_UM<int, int> location;
  location.SetSize(1, -1);
  for (;;) {
    const int k = zkinp.read_keyword(8, ZK_STRUCTURES_COMMANDS);
    location(1) = zkinp.line_number();
    report_location(1, location);
    bool to_core = k < 0;
    switch (k) {
      case C_EMPTY:
      case C_DEFINE: break;
      case C_EIGENVALUES:
      case C_EIGENVECTORS: {
        std::unique_ptr<ZKLoadStep> step(new ZKLoadStep);
        step->read();
        execute_eigenvalues_analysis(step.get());
        break;
      }
      case C_PUSHOVER: read_pushover_analysis(); break;
      case C_NODAL: read_nodal_setting(); break;
      case C_END:
        // When another class runs the top level, the terminator belongs to the core's reader: it
        // goes back with blanks around it, to be read again as a separate word. At this class's
        // own top level it is just counted and the loop goes on.
        if (top_level_process_zelto_format != ZKStructures::GetThisClass()) {
          zkinp.putback(CString(" ; "));
          to_core = true;
        }
        break;
      case C_ZKSTRUCTURES: to_core = true; break;
      default: break;
    }
    if (to_core && ZKFEModel::process_zelto_format() == 0) {
      if (top_level_process_zelto_format == nullptr) return 0;
      // A derived model gets the count back and the unread word with it; only a plain ZKStructures
      // decides below whether the input ended or the word is an error.
      if (GetRuntimeClass() != ZKStructures::GetThisClass()) return count;
      if (ZKZeltoStreams::use_out2 != 0) {
        if (ZKZeltoStreams::zkout2_ptr != nullptr) zkout2 << std::flush;
      } else if (ZKZeltoStreams::zkout1_ptr != nullptr) {
        zkout1 << std::flush;
      }
      if (ZKZeltoStreams::zkmsg_ptr != nullptr) zkmsg << std::flush;
      // The stream state is reset first, so that the failure tested below comes from this read
      // alone: no further word means a normal end, while a word nobody took is put back and
      // reported.
      zkinp.clear(0);
      CString word;
      zkinp >> word;
      if (zkinp.fail()) return 0;
      zkinp.putback(word + " ");
      syntax_error();
    }
    ++count;
    if (debug_mode != 0) {
      // The test of to_core also protects the table access, because k is negative for a word
      // outside the table.
      if (!to_core && ZKZeltoStreams::zkerr_ptr != nullptr)
        zkerr << "\n The command: " << ZK_STRUCTURES_COMMANDS[k] << " has been executed. Next line: "
              << zkinp.line_number() << std::flush;
      return count;
    }
  }
}

// Repeated commands refine the same analysis; its data items are registered once, when the object
// is made.
void ZKStructures::read_pushover_analysis() {
  auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  if (po == nullptr) {
    po = new ZKPushoverAnalysis;
    pushover_analysis = static_cast<ZKObject*>(po);
    zk_register_pushover_data_items(*this, *po, 0);
  }
  po->read_pushover_analysis();
}

// An active analysis gives up after an unconverged step, without being asked, and otherwise
// decides through stop_requested. execute_model_load_step calls this before it prepares anything
// and leaves only on exactly 1.
int ZKStructures::abandon_step_execution() {
  auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  if (po == nullptr || po->is_active == 0) return 0;
  return unconverged_step_id != 0 ? 1 : po->stop_requested();
}

int ZKStructures::ends_run_at_unconverged_step() {
  auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  return po != nullptr && po->is_active != 0 ? 1 : 0;
}

// The step's code passes through unchanged unless an active analysis replaces it with its own
// verdict.
unsigned int ZKStructures::pushover_after_load_step(ZKStep& step, unsigned int code) {
  auto* po = dynamic_cast<ZKPushoverAnalysis*>(static_cast<ZKObject*>(pushover_analysis));
  if (po && po->is_active) return po->after_load_step(*this, step, code);
  return code;
}

// Everything but HUMIDITY goes to the temperature reader, so TEMPERATURE may be omitted: that
// reader also accepts words such as SETTING and NODE.
void ZKStructures::read_nodal_setting() {
  if (zkinp.read_keyword(2, ZK_NODAL_KEYWORDS) == 0)
    read_nodal_humidities();
  else
    read_nodal_temperatures();
}

// Returns how many rounds took a keyword; 0 tells the caller that nothing was recognised.
int ZKStructures::read_set() {
  int handled = 0;
  ZKArcLength& a = arc_length;
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_STRUCTURES_SET_KEYWORDS, ZK_STRUCTURES_SET_KEYWORDS);
    if (k < 0) {
      // One successful core call counts as one, however many words it consumed.
      if (ZKFEModel::read_set() == 0) return handled;
      ++handled;
      continue;
    }
    switch (k) {
      case 0: break;
      case 1: select_field(a.options, 0xE, 0x0); break;
      case 2: select_field(a.options, 0xE, 0x2); break;
      case 3: select_field(a.options, 0xE, 0x4); break;
      case 4: select_field(a.options, 0xE, 0x6); break;
      case 5: select_field(a.options, 0x70, 0x0); break;
      case 6: select_field(a.options, 0x70, 0x10); break;
      case 7: select_field(a.options, 0x70, 0x20); break;
      case 8: select_field(a.options, 0x380, 0x0); break;
      case 9: select_field(a.options, 0x380, 0x80); break;
      case 10: select_field(a.options, 0x380, 0x100); break;
      case 11: select_field(a.options, 0x380, 0x180); break;
      case 12: select_field(a.options, 0xC00, 0x0); break;
      case 13: select_field(a.options, 0xC00, 0x400); break;
      case 14: select_field(a.options, 0xC00, 0x800); break;
      case 15: a.line_search_iteration_limit = read_number<int>(); break;
      // Clears both reset flags, 0x1000 and 0x10000, that the next two keywords set.
      case 16: select_field(a.options, 0x11000, 0x0); break;
      case 17:
      case 18:
        a.options = static_cast<int32_t>(static_cast<uint32_t>(a.options) | (k == 17 ? 0x1000u : 0x10000u));
        // The negative lengths and scale drop the values of earlier steps; a new STEP_LENGTH below
        // drops just the scale and the reference length.
        a.current_step_length = -1.0;
        a.load_scale = -1.0;
        a.reference_step_length = -1.0;
        break;
      case 19:
      case 20:
        (k == 19 ? a.step_length : a.step_length_once) = read_number<double>();
        a.load_scale = -1.0;
        a.reference_step_length = -1.0;
        break;
      case 21: a.min_step_length = read_number<double>(); break;
      case 22: a.max_step_length = read_number<double>(); break;
      case 23: a.min_rel_step_length = read_number<double>(); break;
      case 24: a.max_rel_step_length = read_number<double>(); break;
      case 25:
      case 51: a.min_rel_ref_step_length = read_number<double>(); break;
      case 26:
      case 50: a.max_rel_ref_step_length = read_number<double>(); break;
      case 27: a.rel_step_length = read_number<double>(); break;
      case 28: a.rel_step_length_once = read_number<double>(); break;
      case 29: a.rel_ref_step_length = read_number<double>(); break;
      case 30: a.rel_ref_step_length_once = read_number<double>(); break;
      case 31: a.load_displacement_ratio = read_number<double>(); break;
      case 32: a.reference_number_of_iterations = read_number<int>(); break;
      case 33:
      case 34:
        (k == 33 ? a.minimum_eta : a.maximum_eta) = read_number<double>();
        // Giving a bound also selects the same line search variant as LIMIT_ETA, so a different
        // variant has to be named after the bounds.
        select_field(a.options, 0xC00, 0x800);
        break;
      case 35: solution_method = 2; break;
      case 36: solution_method = 4; break;
      case 37: solution_method = 6; break;
      case 38: a.read_processed_dofs(); break;
      // Depends on what came before: ARC-LENGTH then LINE-SEARCH gives 2, then 6, while
      // LINE-SEARCH from method 0 gives 4. ARC-LENGTH given last sets 2 again.
      case 39: solution_method = solution_method == 2 ? 6 : 4; break;
      case 40: sspace.num_eigenvalues = read_number<int>(); break;
      case 41: sspace.max_eigenvalue_error = read_number<double>(); break;
      case 42: sspace.max_sspace_iterations = read_number<int>(); break;
      case 43: sspace.sturm_sequence_check = read_yes_no(); break;
      case 44: sspace.max_jacobi_iterations = read_number<int>(); break;
      case 45: sspace.num_projection_vectors = read_number<int>(); break;
      case 46: sspace.eigenvalue_shift = read_number<double>(); break;
      case 47: sspace.normalize_eigenvectors = read_yes_no(); break;
      case 48: a.dlambda_max = read_number<double>(); break;
      case 49: a.dlambda_min = read_number<double>(); break;
      default: break;
    }
    ++handled;
  }
}
