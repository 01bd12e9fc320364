// The printed-track object: defaults in the model's units, copies and the archive.
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKDigitalConcrete/ZKDigitalConcrete.h"
#include "ZKSchemaFields.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKDigitalConcrete, ZKObject, 17)

namespace {

// Equals the number in the macro above and the highest field tag in Serialize; a field added under
// a new tag needs it raised.
constexpr int kSchema = 17;

// Throws when no model is current, so default construction of a track needs one.
ZKFEModel& current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return *model;
}

// A value in metre, second, kilogram and pascal with the powers of length and time of its
// unit, in the model's units.
double in_model_units(ZKFEModel& m, double x, int length_power, int time_power) {
  // At most one loop of each pair runs, because a negative power fails the first condition at
  // once. Powers 3 and -1 convert a volume rate: three length conversions, then one inverse time
  // conversion.
  for (int i = 0; i < length_power; ++i) x = m.convert_length_from_units(x, 0, 1);
  for (int i = 0; i < -length_power; ++i) x = m.convert_length_to_units(x, 0, 1);
  for (int i = 0; i < time_power; ++i) x = m.convert_time_from_units(x, 0, 1);
  for (int i = 0; i < -time_power; ++i) x = m.convert_time_to_units(x, 0, 1);
  return x;
}

}  // namespace

ZKDigitalConcrete::ZKDigitalConcrete() {
  ZKFEModel& m = current_model();
  LinearBucklingPlasticCollapseEstimate& e = estimate;
  e.g = m.gravity_accel;
  e.Q = in_model_units(m, 5.4427e-5, 3, -1);
  e.h = in_model_units(m, 0.055, 1, 0);
  e.b = in_model_units(m, 0.25, 1, 0);
  e.v_n = in_model_units(m, 0.10416666666666667, 1, -1);
  // Needs b and v_n already converted, so the quotient comes out in the model's time unit; in
  // metres and seconds it is 0.25 / 0.104167 = 2.4.
  e.T_l = e.b / e.v_n;
  e.E0 = m.convert_stress_from_units(48564.0, 0, 1);
  // The rate multiplies a time in p0 (1 + xi t), hence the time power of -1.
  e.xi_E = in_model_units(m, 0.0008953820388216237, 0, -1);
  e.rho = m.convert_density_from_units(2100.0, 0, 0, 1);
  e.sigma_p0 = m.convert_stress_from_units(2835.0, 0, 1);
  e.xi_sigma_p = in_model_units(m, 0.001934, 0, -1);
}

// Does not run the default constructor, so the unit conversions there are not repeated; the
// estimate arrives already in the source's units.
ZKDigitalConcrete::ZKDigitalConcrete(const ZKDigitalConcrete& src) : ZKObject(src) { *this = src; }

// Members are copied one by one, so a new member must be added here or copies will lack it. The
// ZKObject part is copied by the copy constructor's base initialiser, not here.
ZKDigitalConcrete& ZKDigitalConcrete::operator=(const ZKDigitalConcrete& src) {
  if (this == &src) return *this;
  use_track_nodes_type = src.use_track_nodes_type;
  name = src.name;
  gcode_import_file = src.gcode_import_file;
  gcode_export_file = src.gcode_export_file;
  group_name = src.group_name;
  velocity = src.velocity;
  thickness = src.thickness;
  thickness_mode = src.thickness_mode;
  min_cos_angle = src.min_cos_angle;
  thick_min_coeff = src.thick_min_coeff;
  thick_max_coeff = src.thick_max_coeff;
  width = src.width;
  simplify_vert = src.simplify_vert;
  simplify_horiz = src.simplify_horiz;
  simplify_angle = src.simplify_angle;
  min_rel_height = src.min_rel_height;
  max_rel_height = src.max_rel_height;
  start_time = src.start_time;
  time_between_layers = src.time_between_layers;
  allow_reverse_printing = src.allow_reverse_printing;
  track_offset = src.track_offset;
  direction = src.direction;
  deviation_delay_function = src.deviation_delay_function;
  track_print_time = src.track_print_time;
  element_shape = src.element_shape;
  sub_melement_counter = src.sub_melement_counter;
  estimate = src.estimate;
  return *this;
}

void ZKDigitalConcrete::LinearBucklingPlasticCollapseEstimate::serialize(CArchive& ar, int schema) {
  // One table drives both writing and reading, which keeps the two in step. Its order is the
  // archive layout: moving an entry would make existing archives load values into the wrong
  // members.
  double* const first[] = {&g, &Q, &h, &b, &v_n, &T_l, &E0, &xi_E, &nu, &rho,
                           &K, &sigma_p0, &xi_sigma_p, &phi0, &xi_phi, &c0, &xi_c};
  if (ar.IsStoring()) {
    for (double* x : first) ar << *x;
    ar << edge_support << gamma_E << gamma_sigma_p << curing;
    return;
  }
  for (double* x : first) ar >> *x;
  ar >> edge_support;
  // Archives below schema 8 end the estimate at edge_support, so reading further would consume
  // bytes of the next field; the three values get fixed defaults instead.
  if (schema >= 8) {
    ar >> gamma_E >> gamma_sigma_p >> curing;
  } else {
    gamma_E = 5.0;
    gamma_sigma_p = 5.0;
    curing = 0;
  }
}

// The order of calls is the archive layout, and the number beside a field is the schema that
// introduced it. An archive of schema 9 therefore holds gcode_export_file but not
// gcode_import_file, although the latter comes first here.
void ZKDigitalConcrete::Serialize(CArchive& ar) {
  ZKObject::Serialize(ar);
  ZKSchemaFields f(ar, GetThisClass(), kSchema);
  f(name);
  f(use_track_nodes_type, 10);
  f(gcode_import_file, 10);
  f(gcode_export_file, 9);
  f(group_name);
  f(velocity);
  f(thickness);
  f(thickness_mode, 16);
  f(min_cos_angle, 16);
  f(thick_min_coeff, 17);
  f(thick_max_coeff, 17);
  f(width);
  f(simplify_vert, 14);
  f(simplify_horiz, 14);
  f(simplify_angle, 15);
  f(min_rel_height, 4);
  f(max_rel_height, 4);
  f(track_offset, 5);
  f(start_time);
  f(time_between_layers, 2);
  f(allow_reverse_printing, 3);
  f(track_print_time, 11);
  serialize_direction(ar, direction);
  if (f.has(6)) deviation_delay_function.Serialize(ar);
  f(element_shape, 12);
  // The estimate has its own threshold at 8, so it is given the schema: an archive of schema 7
  // contains an estimate, but without the gamma values and curing.
  if (f.has(7)) estimate.serialize(ar, f.schema());
  f(sub_melement_counter, 13);
}

// The direction is archived as a vector object, so it is copied out and back with the index
// shifted by one. A loaded vector shorter than three fills the missing components with zero; when
// storing, the copy back changes nothing.
void ZKDigitalConcrete::serialize_direction(CArchive& ar, Point& direction) {
  RCV vector(3);
  for (int i = 0; i < 3; ++i) vector(i + 1) = direction[static_cast<size_t>(i)];
  vector.Serialize(ar);
  for (int i = 0; i < 3; ++i) direction[static_cast<size_t>(i)] = vector.GetSize() > i ? vector(i + 1) : 0.0;
}

// Looks the track up among the named selections under a prefixed name, so "wall" is sought as
// "DIGITAL_CONCRETE_FOR_wall". The dynamic_cast also turns an object of another type into null, so
// callers must check the result.
ZKDigitalConcrete* ZKDigitalConcrete::find_track(ZKFEModel* model, const CString& track_name) {
  AOp_UM<Op_UM<ZKObject*>>* heap = zk_named_selections(model);
  if (heap == nullptr) return nullptr;
  int index = 0;
  const CString note = "DIGITAL_CONCRETE_FOR_" + track_name;
  return dynamic_cast<ZKDigitalConcrete*>(get_object_ptr(*heap, note.GetString(), index, -1, 0));
}

// Ids count from 1, so 0 or an id past the end gives null. calculate_deviation_time_delay accepts
// that null and returns no delay.
const ZKFunction* ZKDigitalConcrete::function_of(ZKFEModel* model, const SId<int, int, ZKFunction>& id) {
  if (model == nullptr) return nullptr;
  const int at = static_cast<int>(id);
  if (at < 1 || at > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(at));
}
