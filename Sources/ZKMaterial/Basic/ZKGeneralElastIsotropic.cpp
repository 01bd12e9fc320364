// The general isotropic elastic material: parameters, their protocol, echo and data items.
#include "ZKMaterial/ZKElastIsotropic/ZKGeneralElastIsotropic.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <cmath>
#include <cstdio>
#include <ios>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Holds the constants of an isotropic elastic material and serves them by parameter name or by
// item number. Constructors fill in defaults in the model's units; read then overwrites them from
// the input and rebuilds stiffness and compliance once at the end. The idealisation is either read
// or decided from the number of stress components at a point, and the decision can be stored back
// in the material. The equivalent stress is a static helper that needs no material data. Response,
// stiffness and state creation raise an error in this class.
ZK_IMPLEMENT_OBJECT(ZKGeneralElastIsotropic, ZKMaterial, 1)
ZK_IMPLEMENT_OBJECT(ZKGeneralElastState, ZKMaterState, 1)

const char* const ZKGeneralElastIsotropic::IDEAL_NAMES[NUM_IDEAL_NAMES] = {
    "1D", "PLANE_STRESS", "PLANE_STRAIN", "AXISYMMETRIC", "3D", "SHELL", "BEAM_3D", "MEMBRANE_AXI"};

namespace {

// The positions are the case numbers in set_parameter, get_parameter and change_parameter, so a
// reordered or inserted name means changing all three. MU, NY and POISSON are three spellings of
// the same value.
constexpr const char* ZK_ELAST_PARAMETERS[] = {"E",       "MU",    "NY",           "POISSON",
                                               "RHO",     "ALPHA", "DAMPING_MASS", "DAMPING_STIFF"};
// Must match the length of the list above, since parameter_index loops up to it.
constexpr int ZK_NUM_ELAST_PARAMETERS = 8;

// Ignores case, so "poisson" gives 3. Unknown names give -1, which lands in the default branch of
// the callers' switches.
int parameter_index(const CString& name) {
  for (int i = 0; i < ZK_NUM_ELAST_PARAMETERS; ++i)
    if (name.CompareNoCase(ZK_ELAST_PARAMETERS[i]) == 0) return i;
  return -1;
}

// Leaves by an exception tied to the input stream, so set_parameter stores nothing after a
// rejected value.
[[noreturn]] void illegal_real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
}

// The model's unit id of quantity type, 0 (the SI unit) without a model.
int unit_id(const ZKFEModel* model, int type) { return model != nullptr ? model->units[type].id : 0; }

CString unit_name(int type) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

}  // namespace

ZKGeneralElastIsotropic::ZKGeneralElastIsotropic() { set_defaults(); }

ZKGeneralElastIsotropic::ZKGeneralElastIsotropic(int n, int thread) : ZKMaterial(n, thread) { set_defaults(); }

ZKGeneralElastIsotropic::ZKGeneralElastIsotropic(const ZKGeneralElastIsotropic& src) : ZKMaterial(src) {
  copy_fields(src);
}

ZKGeneralElastIsotropic::~ZKGeneralElastIsotropic() = default;

ZKGeneralElastIsotropic& ZKGeneralElastIsotropic::operator=(const ZKGeneralElastIsotropic& src) {
  if (&src == this) return *this;
  ZKMaterial::operator=(src);
  copy_fields(src);
  return *this;
}

// Shared by the copy constructor and the assignment. A new parameter has to be added here or
// copies will silently keep their old value.
void ZKGeneralElastIsotropic::copy_fields(const ZKGeneralElastIsotropic& src) {
  E = src.E;
  mu = src.mu;
  rho = src.rho;
  alpha = src.alpha;
  ideal_type = src.ideal_type;
  damping_mass = src.damping_mass;
  damping_stiff = src.damping_stiff;
}

// Works without a model too, because unit_id then falls back to index 0 in each factor table.
void ZKGeneralElastIsotropic::set_defaults() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[unit_id(model, ZK_UNITS_STRESS)];
  const double mass = ZKFEModel::MASS_UNITS_FACTOR[unit_id(model, ZK_UNITS_MASS)];
  const double length = ZKFEModel::LENGTH_UNITS_FACTOR[unit_id(model, ZK_UNITS_LENGTH)];
  const double temperature = ZKFEModel::TEMPERATURE_UNITS_FACTOR[unit_id(model, ZK_UNITS_TEMPERATURE)];
  // The constants are SI values multiplied by the unit factor: with a stress factor of 1e-6, E
  // becomes 210000.
  E = 2.1e11 * stress;
  mu = 0.3;
  // Density is per volume, so the length factor enters cubed: with a length factor of 1000 and a
  // mass factor of 1 the default is 7.85e-6.
  rho = 7850.0 * mass / (length * length * length);
  // Expansion is per degree, hence division by the temperature factor.
  alpha = 1.2e-5 / temperature;
  ideal_type = ZKIdealisationTypes::THREE_D;
  damping_mass = 0.0;
  damping_stiff = 0.0;
}

void ZKGeneralElastIsotropic::Serialize(CArchive& ar) { ZKMaterial::Serialize(ar); }

// ---- data items ----

CString ZKGeneralElastIsotropic::description() const { return "Elastic Isotropic Material Data"; }
int ZKGeneralElastIsotropic::type_of_items() const { return 7; }
unsigned int ZKGeneralElastIsotropic::data_format() const { return 1; }
int ZKGeneralElastIsotropic::number_of_items() const { return 7; }

// Item numbers start at 1 and must mean the same thing here and in item_type, item_units and
// item_ptr.
CString ZKGeneralElastIsotropic::item_label(int item) const {
  static const char* const labels[] = {"Name           ", "E", "MU", "RHO", "ALPHA", "DAMP M", "DAMP K"};
  return item >= 1 && item <= 7 ? CString(labels[item - 1]) : CString("Unknown");
}

// Item 1 is the name; the items of type 5 are those for which item_ptr gives the address of a
// double.
int ZKGeneralElastIsotropic::item_type(int item) const {
  if (item == 1) return 2;
  return item >= 2 && item <= 7 ? 5 : 0;
}

CString ZKGeneralElastIsotropic::item_units(int item) const {
  switch (item) {
    case 2: return unit_name(ZK_UNITS_STRESS);
    // Composed from the current unit names, for example kg and m give "kg/m^3".
    case 4: return unit_name(ZK_UNITS_MASS) + "/" + unit_name(ZK_UNITS_LENGTH) + "^3";
    case 5: return CString("1/") + unit_name(ZK_UNITS_TEMPERATURE);
    case 1:
    case 3:
    case 6:
    case 7: return "None";
    default: return "Unknown";
  }
}

// Hands out writable addresses despite the const. A value written through them bypasses the range
// checks of set_parameter and does not rebuild stiffness or compliance.
void* ZKGeneralElastIsotropic::item_ptr(int item) const {
  auto* self = const_cast<ZKGeneralElastIsotropic*>(this);
  switch (item) {
    case 1: return &self->name;
    case 2: return &self->E;
    case 3: return &self->mu;
    case 4: return &self->rho;
    case 5: return &self->alpha;
    case 6: return &self->damping_mass;
    case 7: return &self->damping_stiff;
    default: return nullptr;
  }
}

// ---- parameters ----

void ZKGeneralElastIsotropic::write() const {
  std::ostream& out = zkout;
  out.setf(std::ios::scientific, std::ios::floatfield);
  out.precision(2);
  // An idealisation outside the name table prints as empty text instead of reading past the array.
  const char* ideal = ideal_type >= 0 && ideal_type < NUM_IDEAL_NAMES ? IDEAL_NAMES[ideal_type] : "";
  out << "E " << E << "MU " << mu << "RHO " << rho << "ALPHA " << alpha << "DAMPING_MASS " << damping_mass
      << "DAMPING_STIFF " << damping_stiff << "IDEALISATION " << ideal;
  // zkout is shared with other output, so the number format set above is put back; otherwise later
  // numbers would print in scientific form.
  out.unsetf(std::ios::scientific);
  out.precision(6);
}

// Accepts parameters in any order and repeated ones, the last value winning. Reading ends at the
// first name that is not a parameter or when the stream fails; the result is the number of entries
// taken, IDEALISATION included.
int ZKGeneralElastIsotropic::read() {
  static const char* const ideal_keyword[] = {"IDEALISATION"};
  int count = 0;
  for (;;) {
    if (zkinp.read_keyword(1, ideal_keyword) == 0) {
      const int t = zkinp.read_keyword(NUM_IDEAL_NAMES, IDEAL_NAMES);
      if (t < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
      // The position in IDEAL_NAMES is stored directly as the type, so the order of that table is
      // part of the input's meaning.
      ideal_type = t;
      ++count;
      continue;
    }
    CString name;
    zkinp >> name;
    if (zkinp.fail()) break;
    if (!read_material_parameter_value(*this, name)) break;
    ++count;
  }
  // Done once after the loop, so both matrices see the final values whatever order they were given
  // in. This also runs when nothing was read.
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

// Returns 1 for a known name and 0 otherwise. Only the member is stored; the elastic matrices stay
// as they were until they are recalculated, as read does at its end.
int ZKGeneralElastIsotropic::set_parameter(const CString& parameter, double& value) {
  switch (parameter_index(parameter)) {
    case 0:
      // Written as a negated comparison so that NaN is rejected along with zero and negative
      // values.
      if (!(value > 0.0)) illegal_real(value);
      E = value;
      return 1;
    case 1:
    case 2:
    case 3:
      // The upper end is excluded because 1 - 2 * mu, a divisor in isotropic elasticity, vanishes
      // at 0.5. So 0.49 passes and 0.5 is refused; NaN fails as well.
      if (!(value >= -1.0 && value < 0.5)) illegal_real(value);
      mu = value;
      return 1;
    case 4: rho = value; return 1;
    case 5: alpha = value; return 1;
    case 6: damping_mass = value; return 1;
    case 7: damping_stiff = value; return 1;
    default: return 0;
  }
}

int ZKGeneralElastIsotropic::get_parameter(const CString& parameter, double& value) {
  switch (parameter_index(parameter)) {
    case 0: value = E; return 1;
    case 1:
    case 2:
    case 3: value = mu; return 1;
    case 4: value = rho; return 1;
    case 5: value = alpha; return 1;
    case 6: value = damping_mass; return 1;
    case 7: value = damping_stiff; return 1;
    default: return 0;
  }
}

// Changes a value after input. Poisson's ratio and density are not changeable here and return 0
// like unknown names.
int ZKGeneralElastIsotropic::change_parameter(const CString& parameter, double& value) {
  switch (parameter_index(parameter)) {
    case 0:
      E = value;
      // A new E makes the stored matrices stale, so they are rebuilt at once; the other values
      // accepted here trigger no rebuild.
      calculate_elast_stiff();
      calculate_elast_compl();
      return 1;
    case 5: alpha = value; return 1;
    case 6: damping_mass = value; return 1;
    case 7: damping_stiff = value; return 1;
    default: return 0;
  }
}

// Returns rho as stored, in mass per volume, with no gravity factor applied.
double ZKGeneralElastIsotropic::get_weight_density(ZKMaterPoint&) const { return rho; }
double ZKGeneralElastIsotropic::get_young_modulus(ZKMaterPoint&) const { return E; }
double ZKGeneralElastIsotropic::get_mu(ZKMaterPoint&) const { return mu; }
double ZKGeneralElastIsotropic::get_expansion_coeff(ZKMaterPoint&) const { return alpha; }
double ZKGeneralElastIsotropic::get_damping_alpha_coeff() const { return damping_mass; }
double ZKGeneralElastIsotropic::get_damping_beta_coeff() const { return damping_stiff; }

// Gives null when the point has no state or its STRESS data is of another type, so callers must
// test the result.
RCVD* ZKGeneralElastIsotropic::get_sigma(ZKMaterPoint& point) {
  ZKMaterState* state = point.state;
  return state != nullptr ? dynamic_cast<RCVD*>(state->get_data("STRESS", 0)) : nullptr;
}

RCVD* ZKGeneralElastIsotropic::get_eps(ZKMaterPoint& point) {
  ZKMaterState* state = point.state;
  return state != nullptr ? dynamic_cast<RCVD*>(state->get_data("STRAIN", 0)) : nullptr;
}

// ---- idealisation from the number of stress components ----

int ZKGeneralElastIsotropic::ideal_type_for(int components, int current, int element_ideal, int group,
                                            int element) const {
  int type = current;
  // The type is returned only if the component count, current type and element settle it.
  // Otherwise the consistency check gets the chance to report first, and the general error follows
  // if it returns.
  if (zk_decided_ideal_type(components, current, element_ideal, type)) return type;
  check_elem_and_mater_ideal_types(group, element, element_ideal);
  throw_zk(ZKFEModelExc, 343, zkint_to_zkstring(current, 0), zkint_to_zkstring(element_ideal, 0),
           zkint_to_zkstring(group, 0), zkint_to_zkstring(element, 0));
}

int ZKGeneralElastIsotropic::ideal_type_for(int components, ZKMaterPoint& point) {
  // Six components keep the current type without consulting the element.
  if (components == 6) return ideal_type;
  if (components < 1 || components > 6) raise_not_provided(__LINE__);
  // The element is asked only for three components; other counts pass 0.
  const int element_ideal = components == 3 ? get_elem_ideal_type(point) : 0;
  // The point's group and element only name the point in the message of a failed check.
  int type = ideal_type;
  if (zk_decided_ideal_type(components, ideal_type, element_ideal, type)) return type;
  // Reached only when no decision was possible, so the group and element indices are fetched just
  // for the error path.
  return ideal_type_for(components, ideal_type, element_ideal, point.get_group_index(), point.get_element_index());
}

int ZKGeneralElastIsotropic::get_native_mater_idealisation(const SId<int, int, ZKElementGroup>& group,
                                                           int components, int element_ideal) const {
  // No point is at hand here, so element 0 stands in the message of a failed check.
  return ideal_type_for(components, ideal_type, element_ideal, group, 0);
}

// Overwrites the material's own type, which then counts as the current one for the next point that
// is checked.
void ZKGeneralElastIsotropic::check_and_update_ideal_type(int components, ZKMaterPoint& point) {
  ideal_type = ideal_type_for(components, point);
}

// Maps a component number to its place among six 3D components. With three components the third is
// the shear, so 1, 2, 3 become 1, 2, 4 and place 3 stays free for the normal stress out of plane.
int ZKGeneralElastIsotropic::map_ip_item_to_generic_3D(int component, int components) {
  // A result of 0 means there is no such component; a count of 0 switches this test off.
  if (components != 0 && component > components) return 0;
  if (components == 3) {
    static const int plane_stress[] = {1, 2, 4};
    return component >= 1 ? plane_stress[component - 1] : component;
  }
  return component;
}

// Spreads the vector over six places and treats missing ones as zero, so one formula serves every
// vector length. The first argument is not used.
double ZKGeneralElastIsotropic::calculate_von_mises_stress(int, const RCV& stress) {
  // Seven entries because the places count from 1; g[0] is never filled.
  double g[7] = {0, 0, 0, 0, 0, 0, 0};
  const int n = stress.rows();
  for (int i = 1; i <= n; ++i) {
    const int p = map_ip_item_to_generic_3D(i, n);
    if (p > 0 && p <= 6) g[p] = stress(i);
  }
  const double normal = (g[1] - g[2]) * (g[1] - g[2]) + (g[2] - g[3]) * (g[2] - g[3]) + (g[1] - g[3]) * (g[1] - g[3]);
  // A single stress of 100 gives normal = 20000 and a result of 100. In a three-component vector a
  // shear of 50 alone gives sqrt(3 * 2500), about 86.6.
  return std::sqrt(0.5 * normal + 3.0 * (g[4] * g[4] + g[5] * g[5] + g[6] * g[6]));
}

// ---- not provided here ----

double ZKGeneralElastIsotropic::calculate_response(const RCV&, UpdateFlag, ZKMaterPoint&, RCV&) const {
  // No value is returned after this call, so raise_not_provided has to leave by an exception; the
  // line number tells which method was reached.
  raise_not_provided(__LINE__);
}
ZKMaterState* ZKGeneralElastIsotropic::create_state() const { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::reset_state(ZKMaterState&) const { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::tangent_stiff(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::secant_stiff(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::tangent_compl(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::secant_compl(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::elast_stiff(RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::elast_stiff(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::elast_compl(RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::elast_compl(ZKMaterPoint&, RM&) { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::transform_state(const RM&, ZKMaterPoint&) const { raise_not_provided(__LINE__); }
void ZKGeneralElastIsotropic::register_output_data(const CString&) const { raise_not_provided(__LINE__); }

// ---- the state ----

ZKGeneralElastState::ZKGeneralElastState(int n, int thread) : ZKMaterState(n, thread) {}
ZKGeneralElastState::ZKGeneralElastState(const ZKGeneralElastState& src) : ZKMaterState(src) {}
ZKGeneralElastState::~ZKGeneralElastState() = default;

// Allows assignment through a base reference; the overload below does the same base copy but
// returns the derived type.
ZKMaterState& ZKGeneralElastState::operator=(const ZKMaterState& src) { return ZKMaterState::operator=(src); }

ZKGeneralElastState& ZKGeneralElastState::operator=(const ZKGeneralElastState& src) {
  ZKMaterState::operator=(src);
  return *this;
}

void ZKGeneralElastState::Serialize(CArchive& ar) { ZKMaterState::Serialize(ar); }
