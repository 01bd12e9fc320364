// The printed-track macro element: its parameters, its archive and its generation.
#include "ZKDigitalConcrete/ZKEnhancedIsoMacroElement3.h"

#include <cmath>

#include "ZKDigitalConcreteInput.h"
#include "ZKSchemaFields.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Reads a printed track's parameters from keyword input and generates the macro elements of the
// track from them. Keywords act in input order: parameter words store a value, while
// OPTIMIZE_TRACK and EXECUTE work at once with what has been read so far, so the values they use
// must come before them. A G-code import is only noted by read() and carried out at the next
// EXECUTE, ahead of generate_elements. The steps find the track's node list by its name.
ZK_IMPLEMENT_OBJECT(ZKEnhancedIsoMacroElement3, ZKMacroElement, 6)

namespace {

using namespace zk_printed_track_input;

// Same number as in ZK_IMPLEMENT_OBJECT. A field added to Serialize needs both raised and the new
// number as its `from`, or older archives would be read as if they held it.
constexpr int kSchema = 6;

// read_keyword returns an index into this table that read() uses as a Keyword, so both lists must
// keep one order; the static_assert guards the count alone.
const char* const kKeywords[] = {
    "TRACK_MNODES", "TRACK_MNODES_ALL", "LAYER", "THICKNESS", "WIDTH", "DIRECTION", "EXECUTE", "VELOCITY",
    "VERBOSE", "ALLOW_REVERSE_PRINTING", "OPTIMIZE_TRACK", "IS_POINT", "IS_EDGE", "MIN_REL_HEIGHT",
    "MAX_REL_HEIGHT", "DEVIATION_DELAY_FNC", "DEVIATION_TIME_DELAY_FNC", "USE_2_OPT", "USE_3_OPT", "USE_4_OPT",
    "USE_5_OPT", "IMPORT_TRACK_GCODE", "EXPORT_TRACK_GCODE", "APPEND_GCODE", "OVERWRITE_GCODE",
    "SUB_MELEMENT_COUNTER", "SIMPLIFY_VERT", "SIMPLIFY_HORIZ", "SIMPLIFY_ANGLE", "SHAPE", "HEXA", "QUAD", "BAR"};
constexpr int kNumKeywords = static_cast<int>(sizeof kKeywords / sizeof kKeywords[0]);
static_assert(kNumKeywords == 33);

enum Keyword {
  K_TRACK_MNODES, K_TRACK_MNODES_ALL, K_LAYER, K_THICKNESS, K_WIDTH, K_DIRECTION, K_EXECUTE, K_VELOCITY, K_VERBOSE,
  K_ALLOW_REVERSE_PRINTING, K_OPTIMIZE_TRACK, K_IS_POINT, K_IS_EDGE, K_MIN_REL_HEIGHT, K_MAX_REL_HEIGHT,
  K_DEVIATION_DELAY_FNC, K_DEVIATION_TIME_DELAY_FNC, K_USE_2_OPT, K_USE_3_OPT, K_USE_4_OPT, K_USE_5_OPT,
  K_IMPORT_TRACK_GCODE, K_EXPORT_TRACK_GCODE, K_APPEND_GCODE, K_OVERWRITE_GCODE, K_SUB_MELEMENT_COUNTER,
  K_SIMPLIFY_VERT, K_SIMPLIFY_HORIZ, K_SIMPLIFY_ANGLE, K_SHAPE, K_HEXA, K_QUAD, K_BAR
};

ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

}  // namespace

ZKEnhancedIsoMacroElement3::ZKEnhancedIsoMacroElement3() {
  // The default goes through the model's unit conversions, so it is set only while a model is
  // current.
  if (ZKFEModel* m = FE_Model_Ptr.get()) velocity = m->convert_time_to_units(m->convert_length_from_units(0.033, 0, 1), 0, 1);
}

ZKEnhancedIsoMacroElement3::ZKEnhancedIsoMacroElement3(const ZKEnhancedIsoMacroElement3& src) : ZKMacroElement(src) {
  copy_fields(src);
}

ZKEnhancedIsoMacroElement3& ZKEnhancedIsoMacroElement3::operator=(const ZKEnhancedIsoMacroElement3& src) {
  if (this == &src) return *this;
  ZKMacroElement::operator=(src);
  copy_fields(src);
  return *this;
}

// Serves the copy constructor and the assignment, after each has copied the base part itself.
void ZKEnhancedIsoMacroElement3::copy_fields(const ZKEnhancedIsoMacroElement3& src) {
  allow_reverse_printing = src.allow_reverse_printing;
  use_track_nodes_type = src.use_track_nodes_type;
  name = src.name;
  gcode_import_file = src.gcode_import_file;
  gcode_export_file = src.gcode_export_file;
  direction = src.direction;
  min_rel_height = src.min_rel_height;
  max_rel_height = src.max_rel_height;
  thickness = src.thickness;
  width = src.width;
  thickness_mode = src.thickness_mode;
  min_cos_angle = src.min_cos_angle;
  thick_min_coeff = src.thick_min_coeff;
  thick_max_coeff = src.thick_max_coeff;
  simplify_vert = src.simplify_vert;
  simplify_horiz = src.simplify_horiz;
  simplify_angle = src.simplify_angle;
  deviation_delay_function = src.deviation_delay_function;
  velocity = src.velocity;
  sub_melement_counter = src.sub_melement_counter;
}

// The order of these calls is the archive layout, so newer fields may stand among older ones but
// must keep their place. An archive of schema 4 gives simplify_angle but leaves thickness_mode,
// min_cos_angle and the two coefficients as they were.
void ZKEnhancedIsoMacroElement3::Serialize(CArchive& ar) {
  ZKMacroElement::Serialize(ar);
  ZKSchemaFields f(ar, GetThisClass(), kSchema);
  f(name);
  f(use_track_nodes_type);
  f(gcode_import_file);
  f(gcode_export_file);
  f(velocity);
  f(thickness);
  f(thickness_mode, 5);
  f(min_cos_angle, 5);
  f(thick_min_coeff, 6);
  f(thick_max_coeff, 6);
  f(width);
  f(simplify_vert, 3);
  f(simplify_horiz, 3);
  if (f.has(4))
    f(simplify_angle);
  else
    simplify_angle = -1.0;  // what archives before the angle give
  f(min_rel_height);
  f(max_rel_height);
  f(allow_reverse_printing);
  ZKDigitalConcrete::serialize_direction(ar, direction);
  // Goes through its own Serialize instead of f(), hence the explicit schema test.
  if (f.has(2)) deviation_delay_function.Serialize(ar);
  f(sub_melement_counter, 2);
}

void ZKEnhancedIsoMacroElement3::import_pending_gcode() {
  double spacing = simplify_vert > 0.0 && std::fabs(thickness) <= 1e-10 ? 0.0 : thickness;
  ZKDigitalConcrete::import_gcode_track_points(gcode_import_file, name, spacing, width, simplify_vert,
                                               simplify_horiz, simplify_angle, direction, thickness_mode,
                                               min_cos_angle, thick_min_coeff, thick_max_coeff);
  // generate_elements divides by simplify_vert again: a spacing of 0.01 after the import and a
  // simplify_vert of 3 store 0.03, which gives back a layer of 0.01.
  if (simplify_vert > 0.0 && std::fabs(thickness) <= 1e-10) thickness = simplify_vert * spacing;
}

int ZKEnhancedIsoMacroElement3::read() {
  ZKFEModel& model = current_model();
  int count = 0;
  bool import_pending = false;
  // Locals, so VERBOSE, IS_POINT, IS_EDGE and the k-opt words hold for this read() only and must
  // stand before OPTIMIZE_TRACK.
  int verbose = 0, city_kind = 4, opt_level = 2;
  for (;;) {
    const int k = zkinp.read_keyword(kNumKeywords, kKeywords);
    if (k < 0) {
      // A word not in the table is offered to the base class; the loop ends when the base takes
      // nothing either.
      const int base = ZKMacroElement::read();
      if (base == 0) break;
      count += base;
      continue;
    }
    ++count;
    switch (k) {
      case K_TRACK_MNODES:
      case K_TRACK_MNODES_ALL:
        if (zkinp.read_quotation(name) < 0 || name.IsEmpty()) syntax_error();
        use_track_nodes_type = k == K_TRACK_MNODES ? ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS
                                                   : ZKDigitalConcrete::USE_TRACK_MACRO_NODES_IDS_FULL;
        break;
      case K_THICKNESS:
        read_thickness(thickness, thickness_mode, min_cos_angle, thick_min_coeff, thick_max_coeff);
        break;
      case K_WIDTH: width = read_number(); break;
      case K_DIRECTION: read_direction(direction); break;
      case K_EXECUTE:
        // The import waits until here so that thickness, width and the simplify values may follow
        // the file name in the input; it runs once per file name read.
        if (import_pending) import_pending_gcode();
        import_pending = false;
        generate_elements(&model);
        break;
      case K_VELOCITY: velocity = read_number(); break;
      case K_ALLOW_REVERSE_PRINTING: allow_reverse_printing = 1; break;
      case K_VERBOSE: verbose = 1; break;
      case K_OPTIMIZE_TRACK:
        // An import file rules out the ordering, even after EXECUTE has carried the import out,
        // since the name stays set.
        if (gcode_import_file.IsEmpty())
          ZKDigitalConcrete::optimize_track(name, city_kind, use_track_nodes_type, allow_reverse_printing, verbose,
                                            ZKDigitalConcrete::function_of(&model, deviation_delay_function),
                                            velocity, opt_level);
        break;
      case K_IS_POINT: city_kind = 8; break;
      case K_IS_EDGE: city_kind = 4; break;
      case K_USE_2_OPT:
      case K_USE_3_OPT:
      case K_USE_4_OPT:
      // Needs the four enumerators in a row: K_USE_4_OPT gives 2 + 2 = 4.
      case K_USE_5_OPT: opt_level = 2 + (k - K_USE_2_OPT); break;
      case K_MIN_REL_HEIGHT: min_rel_height = read_number(); break;
      case K_MAX_REL_HEIGHT: max_rel_height = read_number(); break;
      case K_DEVIATION_DELAY_FNC:
      case K_DEVIATION_TIME_DELAY_FNC: deviation_delay_function.set_ref_id(read_integer(), -1); break;
      case K_IMPORT_TRACK_GCODE:
        if (use_track_nodes_type == ZKDigitalConcrete::USE_TRACK_NODES_IDS) syntax_error();
        gcode_import_file = read_gcode_file_name(model, false);
        import_pending = true;
        break;
      case K_EXPORT_TRACK_GCODE: gcode_export_file = read_gcode_file_name(model, true); break;
      case K_SUB_MELEMENT_COUNTER: sub_melement_counter = read_integer(); break;
      case K_SIMPLIFY_VERT: simplify_vert = read_number(); break;
      case K_SIMPLIFY_HORIZ: simplify_horiz = read_number(); break;
      case K_SIMPLIFY_ANGLE: simplify_angle = read_number(); break;
      case K_HEXA: shape = 4; break;
      case K_QUAD: shape = 3; break;
      case K_BAR: shape = 1; break;
      default: break;  // words of a phrase
    }
  }
  if (count != 0) id.data_available();
  return count;
}

int ZKEnhancedIsoMacroElement3::generate_elements(ZKFEModel* model) {
  // Generation happens once: after a run that made nodes, a further EXECUTE generates nothing.
  if (model == nullptr || generated_nodes.GetSize() > 0) return 0;
  // A thickness mode excludes vertical simplification; 0 is refused as well, so simplify_vert has
  // to be negative.
  if (thickness_mode > 0 && simplify_vert >= 0.0) throw_zk(ZKException, 303, "simplify_vert<0");
  auto* generator = dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(1));
  if (generator == nullptr) return 0;
  // Macro elements past this count are taken as made by construct_gcode_model, so the nodes of
  // earlier ones stay out of generated_nodes.
  const int before = generator->macro_elements.GetSize();
  const double layer = simplify_vert > 0.0 ? thickness / simplify_vert : thickness;
  ZKDigitalConcrete::construct_gcode_model(direction, use_track_nodes_type, name, layer, width, min_rel_height,
                                           max_rel_height, shape, sub_melement_counter);
  for (int i = before + 1; i <= generator->macro_elements.GetSize(); ++i)
    if (ZKMacroElement* me = generator->macro_elements(i))
      for (int n = 1; n <= me->generated_nodes.GetSize(); ++n) generated_nodes.AddF(me->generated_nodes(n));
  ZKMacroElement::generate_elements(model);
  return generated_nodes.GetSize() > 0 ? 1 : 0;
}
