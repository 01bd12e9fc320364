// The UPDATE_ELEMENT_CONSTRUCT_TIME command: selects or creates printed-track objects,
// sets their parameters and runs the fabrication actions in the order of their words.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKDigitalConcreteInput.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKElementDescriptionItems.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

using namespace zk_printed_track_input;

// read_keyword gets this table and read() compares its result with the Keyword constants, so a
// word's place decides its action. A new word must go in at the same place in both lists; two
// swapped entries would still compile and give one word the other's action.
const char* const kKeywords[] = {
    "TRACK", "TRACKS", "TRACK_NODES", "TRACK_MNODES", "TRACK_MNODES_ALL", "GROUP", "GROUPS", "LAYER", "THICKNESS",
    "WIDTH", "DIRECTION", "EXECUTE", "VELOCITY", "START_TIME", "VERBOSE", "TRACK_OFFSET", "TIME_BETWEEN_LAYERS",
    "ALLOW_REVERSE_PRINTING", "OPTIMIZE_TRACK", "IS_POINT", "IS_EDGE", "MIN_REL_HEIGHT", "MAX_REL_HEIGHT",
    "ADD_MAX_CONSTR_TIME", "DEVIATION_DELAY_FNC", "DEVIATION_TIME_DELAY_FNC", "USE_2_OPT", "USE_3_OPT", "USE_4_OPT",
    "USE_5_OPT", "ESTIMATE", "IMPORT_TRACK_GCODE", "EXPORT_TRACK_GCODE", "APPEND_GCODE", "OVERWRITE_GCODE",
    "RECALCULATE", "CONSTRUCT_MODEL", "SHAPE", "QUAD", "HEXA", "SUB_MELEMENT_COUNTER", "SIMPLIFY_VERT",
    "SIMPLIFY_HORIZ", "SIMPLIFY_ANGLE"};
constexpr int kNumKeywords = static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]);
// Notices a word added to or dropped from the table, but not a wrong order and not a change in the
// enum alone.
static_assert(kNumKeywords == 44);

// The order matters beyond the match with the table: read() takes everything up to
// K_TRACK_MNODES_ALL as a track selection and computes the optimisation level from the distance to
// K_USE_2_OPT, so these groups must stay together and in this order.
enum Keyword {
  K_TRACK, K_TRACKS, K_TRACK_NODES, K_TRACK_MNODES, K_TRACK_MNODES_ALL, K_GROUP, K_GROUPS, K_LAYER, K_THICKNESS,
  K_WIDTH, K_DIRECTION, K_EXECUTE, K_VELOCITY, K_START_TIME, K_VERBOSE, K_TRACK_OFFSET, K_TIME_BETWEEN_LAYERS,
  K_ALLOW_REVERSE_PRINTING, K_OPTIMIZE_TRACK, K_IS_POINT, K_IS_EDGE, K_MIN_REL_HEIGHT, K_MAX_REL_HEIGHT,
  K_ADD_MAX_CONSTR_TIME, K_DEVIATION_DELAY_FNC, K_DEVIATION_TIME_DELAY_FNC, K_USE_2_OPT, K_USE_3_OPT, K_USE_4_OPT,
  K_USE_5_OPT, K_ESTIMATE, K_IMPORT_TRACK_GCODE, K_EXPORT_TRACK_GCODE, K_APPEND_GCODE, K_OVERWRITE_GCODE,
  K_RECALCULATE, K_CONSTRUCT_MODEL, K_SHAPE, K_QUAD, K_HEXA, K_SUB_MELEMENT_COUNTER, K_SIMPLIFY_VERT,
  K_SIMPLIFY_HORIZ, K_SIMPLIFY_ANGLE
};

// Throws when there is no model, so callers use the reference without a check of their own.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// The output item of the construction times, registered once per model.
void register_construct_time_item(ZKFEModel& model) {
  if (model.output_register.find_data_attr("ELEMENT_CONSTR_TIME", "ELEMENTS", -1, 0) >= 1) return;
  auto* item = new ZKData_ELEMENT_CONSTR_TIME;
  int id = 0;
  model.output_register.register_data(item, id, nullptr, nullptr, 1);
}

// The object under the track's note, created on its first mention.
ZKDigitalConcrete* select_track(ZKFEModel& model, int nodes_type) {
  // A missing or empty quoted name is a syntax error. The object stays in the model's named
  // selections, so a later command that names the same track starts from the values set before,
  // not from the defaults.
  CString name;
  if (zkinp.read_quotation(name) < 0 || name.IsEmpty()) syntax_error();
  AOp_UM<Op_UM<ZKObject*>>& heap = *zk_named_selections(&model);
  const CString note = "DIGITAL_CONCRETE_FOR_" + name;
  ZKDigitalConcrete* track = nullptr;
  if (const int index = heap.FindNoteF(note.GetString(), 0, 0, -1, 0); index > 0) {
    // An object of another class under this note gives a null cast and ends as a syntax error
    // instead of being replaced.
    track = dynamic_cast<ZKDigitalConcrete*>(get_object_ptr(heap, index));
    if (track == nullptr) syntax_error();
  } else {
    track = new ZKDigitalConcrete;
    track->name = name;
    // Indices start at 1, so after growing by one the size is the index of the new slot. The note
    // given to that slot is what the search finds at the next mention: a track named WALL has
    // DIGITAL_CONCRETE_FOR_WALL.
    heap.SetSize(heap.GetSize() + 1, -1);
    Op_UM<ZKObject*>& slot = heap(heap.GetSize());
    slot = track;
    slot.data_note(note.GetString());
  }
  // Set at each selection, also for an existing track, so the latest track word decides whether
  // the ids mean nodes or macro nodes.
  track->use_track_nodes_type = nodes_type;
  return track;
}

// What one command sets for itself only.
struct CommandOptions {
  // These belong to the command and not to a track: VERBOSE given before a second TRACK in the
  // same command still holds for that one.
  int verbose = 0, recalculate = 0, append_gcode = 0;
  int city_flag = 4, opt_level = 2;  // of the track ordering
  // Set by IMPORT_TRACK_GCODE and cleared by construct_model, so the file is read at the
  // CONSTRUCT_MODEL word with the width and simplification values known by then.
  int import_pending = 0;
};

// A pending import runs first, because the thickness can depend on the spacing it leaves behind. A
// second CONSTRUCT_MODEL without a new import word skips that step and builds from what is stored
// under the track's name.
void construct_model(ZKDigitalConcrete& t, CommandOptions& options) {
  if (options.import_pending != 0) {
    double spacing = 0.0;
    ZKDigitalConcrete::import_gcode_track_points(t.gcode_import_file, t.name, spacing, t.width, t.simplify_vert,
                                                 t.simplify_horiz, t.simplify_angle, t.direction, t.thickness_mode,
                                                 t.min_cos_angle, t.thick_min_coeff, t.thick_max_coeff);
    // A thickness given in the input wins. Otherwise, with simplify_vert 3 and a spacing of 0.01,
    // the thickness becomes 0.03, and the division below hands 0.01 to the construction.
    if (t.simplify_vert > 0.0 && std::fabs(t.thickness) <= 1e-10) t.thickness = t.simplify_vert * spacing;
    options.import_pending = 0;
  }
  // Zero counts as a given simplify_vert here: a positive thickness mode passes only together with
  // a negative value.
  if (t.thickness_mode > 0 && t.simplify_vert >= 0.0) throw_zk(ZKFEModelGenerateExc, 324);
  const double layer = t.simplify_vert > 0.0 ? t.thickness / t.simplify_vert : t.thickness;
  ZKDigitalConcrete::construct_gcode_model(t.direction, t.use_track_nodes_type, t.name, layer, t.width,
                                           t.min_rel_height, t.max_rel_height, t.element_shape,
                                           t.sub_melement_counter);
}

}  // namespace

// Words act strictly in input order, so EXECUTE or CONSTRUCT_MODEL sees just the settings that
// came before it. A negative keyword index ends the command normally.
void ZKDigitalConcrete::read() {
  ZKFEModel& model = current_model();
  register_construct_time_item(model);
  CommandOptions o;
  ZKDigitalConcrete* track = nullptr;
  for (;;) {
    const int k = zkinp.read_keyword(kNumKeywords, kKeywords);
    if (k < 0) return;
    if (k <= K_TRACK_MNODES_ALL) {
      track = select_track(model, k <= K_TRACK_NODES ? USE_TRACK_NODES_IDS
                                  : k == K_TRACK_MNODES ? USE_TRACK_MACRO_NODES_IDS
                                                        : USE_TRACK_MACRO_NODES_IDS_FULL);
      continue;
    }
    // Words other than the track selections need a track before them; the dereference below relies
    // on syntax_error() not returning.
    if (track == nullptr) syntax_error();
    ZKDigitalConcrete& t = *track;
    switch (k) {
      case K_GROUP:
      case K_GROUPS:
        if (zkinp.read_quotation(t.group_name) < 0) syntax_error();
        break;
      case K_LAYER:
      // Accepted without an effect of their own, so input can read LAYER THICKNESS or SHAPE HEXA,
      // where the second word does the work.
      case K_SHAPE: break;
      case K_THICKNESS:
        read_thickness(t.thickness, t.thickness_mode, t.min_cos_angle, t.thick_min_coeff, t.thick_max_coeff);
        break;
      case K_WIDTH: t.width = read_number(); break;
      case K_DIRECTION: read_direction(t.direction); break;
      case K_EXECUTE: t.update_elem_construct_time(o.verbose, o.recalculate, o.append_gcode, &model); break;
      case K_VELOCITY: t.velocity = read_number(); break;
      case K_START_TIME: t.start_time = read_number(); break;
      case K_VERBOSE: o.verbose = 1; break;
      case K_TRACK_OFFSET: t.track_offset = read_number(); break;
      case K_TIME_BETWEEN_LAYERS: t.time_between_layers = read_number(); break;
      case K_ALLOW_REVERSE_PRINTING: t.allow_reverse_printing = 1; break;
      case K_OPTIMIZE_TRACK:
        // The ordering is skipped once the track has an import file, even one named in an earlier
        // command, since the file name stays in the object.
        if (t.gcode_import_file.IsEmpty())
          optimize_track(t.name, o.city_flag, t.use_track_nodes_type, t.allow_reverse_printing, o.verbose,
                         t.deviation_delay(&model), t.velocity, o.opt_level);
        break;
      case K_IS_POINT: o.city_flag = 8; break;
      case K_IS_EDGE: o.city_flag = 4; break;
      case K_MIN_REL_HEIGHT: t.min_rel_height = read_number(); break;
      case K_MAX_REL_HEIGHT: t.max_rel_height = read_number(); break;
      case K_ADD_MAX_CONSTR_TIME: {
        // Uses the latest time in the model at the moment of this word: START_TIME 10 and a latest
        // time of 250 give 260. A START_TIME that follows overwrites the sum.
        double earliest = 0.0, latest = 0.0;
        get_constr_time_range(&model, earliest, latest);
        // -1e20 means that no element has a time yet: nothing to start after.
        if (latest > -9.9e19) t.start_time += latest;
        break;
      }
      case K_DEVIATION_DELAY_FNC:
      case K_DEVIATION_TIME_DELAY_FNC: t.deviation_delay_function.set_ref_id(read_integer(), -1); break;
      case K_USE_2_OPT:
      case K_USE_3_OPT:
      case K_USE_4_OPT:
      // The level equals the digit in the word: USE_4_OPT lies two places after USE_2_OPT and
      // gives 2 + 2 = 4.
      case K_USE_5_OPT: o.opt_level = 2 + (k - K_USE_2_OPT); break;
      case K_ESTIMATE: t.estimate.read(t); break;
      case K_IMPORT_TRACK_GCODE:
        if (t.use_track_nodes_type == USE_TRACK_NODES_IDS) syntax_error();
        t.gcode_import_file = read_gcode_file_name(model, false);
        o.import_pending = 1;
        break;
      case K_EXPORT_TRACK_GCODE: t.gcode_export_file = read_gcode_file_name(model, true); break;
      case K_APPEND_GCODE: o.append_gcode = 1; break;
      // The export starts a new file unless asked to append.
      case K_OVERWRITE_GCODE: o.append_gcode = 0; break;
      case K_RECALCULATE: {
        o.recalculate = 1;
        // The word after RECALCULATE is consumed here. It selects nothing: no name is read and the
        // current track stays.
        const int w = zkinp.read_keyword(kNumKeywords, kKeywords);
        if (w != K_TRACK && w != K_TRACKS && w != K_TRACK_MNODES) syntax_error();
        break;
      }
      case K_CONSTRUCT_MODEL: construct_model(t, o); break;
      case K_QUAD: t.element_shape = 3; break;
      case K_HEXA: t.element_shape = 4; break;
      case K_SUB_MELEMENT_COUNTER: {
        int n = 0;
        zkinp >> n;
        t.sub_melement_counter = n;
        break;
      }
      case K_SIMPLIFY_VERT: t.simplify_vert = read_number(); break;
      case K_SIMPLIFY_HORIZ: t.simplify_horiz = read_number(); break;
      case K_SIMPLIFY_ANGLE: t.simplify_angle = read_number(); break;
      default: syntax_error();
    }
  }
}
