// The spring material: parameters, the incremental or function-defined spring law, its
// stiffness and compliance, the state's two items, the echo and the data items.
#include "ZKMaterial/ZKSpringMaterial/ZKSpringMaterial.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Models a one-component spring whose force comes either from a constant stiffness K, added
// increment by increment, or from a model function of the total displacement. Reading input and
// loading an archive both end by rebuilding the cached 1x1 elastic matrices from K. Each material
// point carries a state with the current force and displacement, which calculate_response
// overwrites only for UPDATE_STATE. Tangent and secant matrices use that stored state, not a
// trial. The function is looked up in the current model at each use, and K takes over when none is
// found.
ZK_IMPLEMENT_OBJECT(ZKSpringForce, ZKData, 1)
ZK_IMPLEMENT_OBJECT(ZKSpringRelDisplacement, ZKData, 1)
ZK_IMPLEMENT_OBJECT(ZKSpringState, ZKMaterState, 1)
ZK_IMPLEMENT_OBJECT(ZKSpringMaterial, ZKMaterial, 2)

namespace {

// Serves as a relative floor in the secant ratios and as the absolute floor below which a
// stiffness is not inverted.
constexpr double kSmall = 2.220446049250313e-13;
constexpr double kTiny = 2.2250738585072014e-303;
constexpr int kNumParameters = 6;

// The result is the position in ZK_SPRING_PARAMETERS, ignoring case. The case numbers in
// set_parameter and get_parameter rely on that order, and -1 for an unknown name lands in their
// default branch.
int parameter_index(const CString& name) {
  for (int i = 0; i < kNumParameters; ++i)
    if (name.CompareNoCase(ZK_SPRING_PARAMETERS[i]) == 0) return i;
  return -1;
}

// Without a model the id is 0, so set_defaults uses the first entry of each factor table.
int unit_id(const ZKFEModel* model, int type) { return model != nullptr ? model->units[type].id : 0; }

CString unit_name(int type) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[type].name : CString();
}

template <class T>
T* new_item() {
  // The nothrow form gives null on failure, which is turned into the program's own allocation
  // exception.
  T* item = new (std::nothrow) T;
  if (item == nullptr) throw_zk(ZKAllocExc, 401);
  return item;
}

void set_1x1(RM& M, double v) {
  M.resize(1, 1);
  M(1, 1) = v;
}

}  // namespace

// ---- the state's items ----

void ZKSpringForce::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

CString ZKSpringForce::item_units(int) const { return unit_name(ZK_UNITS_STRESS); }

void ZKSpringRelDisplacement::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  if (ar.IsStoring())
    ar << value;
  else
    ar >> value;
}

ZKSpringState::ZKSpringState() {
  // The positions returned here are kept because the items are later found by index; they are also
  // archived and copied with the state.
  force_index = add_state_data(new_item<ZKSpringForce>(), "SPRING_STRESS");
  displacement_index = add_state_data(new_item<ZKSpringRelDisplacement>(), "SPRING_STRAIN");
}

// The items are not added again as in the default constructor; the base copy is left to bring
// them, and the indices go along.
ZKSpringState::ZKSpringState(const ZKSpringState& src)
    : ZKMaterState(src), force_index(src.force_index), displacement_index(src.displacement_index) {}

ZKMaterState& ZKSpringState::operator=(const ZKMaterState& src) { return ZKMaterState::operator=(src); }

ZKSpringState& ZKSpringState::operator=(const ZKSpringState& src) {
  ZKMaterState::operator=(src);
  force_index = src.force_index;
  displacement_index = src.displacement_index;
  return *this;
}

void ZKSpringState::Serialize(CArchive& ar) {
  ZKMaterState::Serialize(ar);
  if (ar.IsStoring())
    ar << force_index << displacement_index;
  else
    ar >> force_index >> displacement_index;
  if (ar.IsStoring()) return;
  // force() and displacement() read the items at the two indices as their classes.
  auto holds = [this](int index, CRuntimeClass* expected) {
    // The range is tested before get_data is called, so an index of 0 or one past the end counts
    // as a missing item.
    ZKObject* item = index >= 1 && index <= items.GetSize() ? get_data(index) : nullptr;
    // Comparing the class records demands the exact class; an item of a derived class is refused
    // too.
    return item != nullptr && item->GetRuntimeClass() == expected;
  };
  if (!holds(force_index, ZKSpringForce::GetThisClass()) ||
      !holds(displacement_index, ZKSpringRelDisplacement::GetThisClass()))
    throw_zk(ZKException, 303, "spring state items");
}

// ---- the material ----

ZKSpringMaterial::ZKSpringMaterial() : ZKMaterial(1, 0) {
  set_defaults();
  calculate_elast_stiff();
  calculate_elast_compl();
}

ZKSpringMaterial::ZKSpringMaterial(const ZKSpringMaterial& src) : ZKMaterial(src) { copy_fields(src); }

ZKSpringMaterial& ZKSpringMaterial::operator=(const ZKSpringMaterial& src) {
  if (&src == this) return *this;
  ZKMaterial::operator=(src);
  copy_fields(src);
  return *this;
}

// Shared by the copy constructor and the assignment, so a new parameter has to be added here once.
// The elastic matrices are not rebuilt from K in this step.
void ZKSpringMaterial::copy_fields(const ZKSpringMaterial& src) {
  K = src.K;
  function = src.function;
  function_input_id = src.function_input_id;
  rho = src.rho;
  alpha = src.alpha;
  reserved = src.reserved;
  damping_mass = src.damping_mass;
  damping_stiff = src.damping_stiff;
}

// The function reference is left alone, which matters when Serialize calls this after reading it
// from a version 1 archive.
void ZKSpringMaterial::set_defaults() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[unit_id(model, ZK_UNITS_STRESS)];
  const double mass = ZKFEModel::MASS_UNITS_FACTOR[unit_id(model, ZK_UNITS_MASS)];
  const double length = ZKFEModel::LENGTH_UNITS_FACTOR[unit_id(model, ZK_UNITS_LENGTH)];
  const double temperature = ZKFEModel::TEMPERATURE_UNITS_FACTOR[unit_id(model, ZK_UNITS_TEMPERATURE)];
  K = 3e10 * stress;
  // The length factor enters cubed: with a mass factor of 1 and a length factor of 1000 the
  // density becomes 7850 / 1e9 = 7.85e-6.
  rho = 7850.0 * mass / (length * length * length);
  alpha = 1.2e-5 / temperature;
  reserved = 0;
  damping_mass = 0.0;
  damping_stiff = 0.0;
}

void ZKSpringMaterial::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    ar << K;
    function.Serialize(ar);
    ar << function_input_id << rho << alpha << reserved << damping_mass << damping_stiff;
    return;
  }
  // Version 1 records end after function_input_id; reading further fields from them would consume
  // data of the next object.
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  ar >> K;
  function.Serialize(ar);
  ar >> function_input_id;
  if (v >= 2) {
    ar >> rho >> alpha >> reserved >> damping_mass >> damping_stiff;
  } else {
    // set_defaults overwrites K, so the value just read is set aside and put back.
    const double k = K;
    set_defaults();
    K = k;
  }
  // The matrices are derived from K, so they are rebuilt after either version has been read.
  calculate_elast_stiff();
  calculate_elast_compl();
}

// ---- data items ----

CString ZKSpringMaterial::item_label(int item) const {
  // The numbering 1 to 7 is shared with item_type, item_units and item_ptr; a new item has to be
  // entered in all four.
  static const char* const labels[] = {"Name           ", "K", "Function", "RHO", "ALPHA", "DAMP M", "DAMP K"};
  return item >= 1 && item <= 7 ? CString(labels[item - 1]) : CString("UNKNOWN");
}

int ZKSpringMaterial::item_type(int item) const {
  if (item == 1) return 2;
  if (item == 3) return 3;
  return item >= 2 && item <= 7 ? 5 : 0;
}

CString ZKSpringMaterial::item_units(int item) const {
  switch (item) {
    case 2: return unit_name(ZK_UNITS_STRESS);
    case 4: return unit_name(ZK_UNITS_MASS) + "/" + unit_name(ZK_UNITS_LENGTH) + "^3";
    case 5: return CString("1/") + unit_name(ZK_UNITS_TEMPERATURE);
    case 1:
    case 3:
    case 6:
    case 7: return "None";
    default: return "Unknown";
  }
}

void* ZKSpringMaterial::item_ptr(int item) const {
  // The pointers give write access to the fields of a const object. A change of K made through
  // them does not refresh the elastic matrices.
  auto* self = const_cast<ZKSpringMaterial*>(this);
  switch (item) {
    case 1: return &self->name;
    case 2: return &self->K;
    case 3: return &self->function_input_id;
    case 4: return &self->rho;
    case 5: return &self->alpha;
    case 6: return &self->damping_mass;
    case 7: return &self->damping_stiff;
    default: return nullptr;
  }
}

// ---- parameters ----

void ZKSpringMaterial::write() const {
  std::ostream& out = zkout;
  out << "K" << " " << K << " ";
  const int f = function;
  // A reference of 0 or less means no usable function and is not echoed.
  if (f > 0) out << "FUNCTION" << " " << "\n *data_id_ptr: " << f << " ";
}

int ZKSpringMaterial::read() {
  const int count = read_material_parameter_pairs(*this);
  if (const ZKFunction* f = law()) {
    // A function overrides the K given in the input with its slope at zero displacement: f(u) = 2u
    // + u^2 gives K = 2. A slope equal to K within the tolerances leaves K untouched. This has to
    // come before the matrices are built.
    const double slope = f->df_dx(0.0);
    if (!is_equal(slope, K, kTiny, kSmall)) K = slope;
  }
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

// Returns 1 for a parameter that was stored and 0 for an unknown name; a bad stiffness or function
// id throws.
int ZKSpringMaterial::set_parameter(const CString& parameter, double& value) {
  switch (parameter_index(parameter)) {
    case 0:
      // Written as a negation so that NaN is refused along with zero and negative values.
      if (!(value > 0.0)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, text);
      }
      K = value;
      return 1;
    case 1: {
      // The cast drops the fraction, so 3.7 selects function 3. The input id is kept beside the
      // reference, which is read back below because a result of 0 or less means rejection.
      function_input_id = static_cast<int32_t>(value);
      function.set_ref_id(function_input_id, -1);
      const int f = function;
      if (f <= 0) throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 504, zkint_to_zkstring(f, 0));
      return 1;
    }
    case 2: rho = value; return 1;
    case 3: alpha = value; return 1;
    case 4: damping_mass = value; return 1;
    case 5: damping_stiff = value; return 1;
    default: return 0;
  }
}

int ZKSpringMaterial::get_parameter(const CString& parameter, double& value) {
  switch (parameter_index(parameter)) {
    case 0: value = K; return 1;
    // Gives the reference as it now stands, not the function_input_id that was typed in.
    case 1: value = static_cast<int>(function); return 1;
    case 2: value = rho; return 1;
    case 3: value = alpha; return 1;
    case 4: value = damping_mass; return 1;
    case 5: value = damping_stiff; return 1;
    default: return 0;
  }
}

void ZKSpringMaterial::check(ZKFEModel* model) {
  if (model == nullptr) return;
  const int f = function;
  // Zero means no function and passes, and ids count from 1. With 4 functions, 0 to 4 pass while 5
  // and -2 raise the error; std::abs turns -2 into 2 for the message.
  if (f >= 0 && f <= model->functions.GetSize()) return;
  const CString id_text = mapped_zkint_to_zkstring(std::abs(f), model->functions_smart_ids_map, 0);
  throw_zk(ZKFEModelExc, 301, "function_id", id_text.GetString(), label(model).GetString());
}

// Null means the linear law applies: no reference, no current model, or an id beyond the model's
// functions. Callers have to test for it.
const ZKFunction* ZKSpringMaterial::law() const {
  const int f = function;
  if (f <= 0) return nullptr;
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr || f > model->functions.GetSize()) return nullptr;
  return static_cast<ZKFunction*>(model->functions(f));
}

// ---- states and responses ----

ZKSpringState& ZKSpringMaterial::state_of(ZKMaterPoint& point) {
  // A null state and a state of another class both end in the same exception.
  auto* state = dynamic_cast<ZKSpringState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "state != NULL");
  return *state;
}

// The caller receives a new state with zero force and displacement.
ZKMaterState* ZKSpringMaterial::create_state() const {
  ZKSpringState* state = new (std::nothrow) ZKSpringState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

void ZKSpringMaterial::reset_state(ZKMaterState& state) const {
  // The reference cast throws std::bad_cast when the state belongs to another kind of material.
  auto& spring = dynamic_cast<ZKSpringState&>(state);
  spring.force() = 0.0;
  spring.displacement() = 0.0;
}

double ZKSpringMaterial::calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point,
                                            RCV& stress) const {
  ZKSpringState& state = state_of(point);
  // An empty strain vector counts as a zero increment.
  const double du = strain.rows() >= 1 ? strain(1) : 0.0;
  const double u = state.displacement();
  // With K = 100, a stored force of 5 and du = 0.01 the trial force is 5 + 1 = 6.
  double F = state.force() + K * du;
  // A function gives the force of the total displacement in place of the linear trial.
  if (const ZKFunction* f = law()) F = (*f)(u + du);
  stress.resize(1);
  stress(1) = F;
  // Other flags leave the state alone, so trial increments can be repeated from the same starting
  // point.
  if (flag == UPDATE_STATE) {
    state.displacement() = u + du;
    state.force() = F;
  }
  return 0.0;
}

void ZKSpringMaterial::tangent_stiff(ZKMaterPoint& point, RM& D) {
  const ZKFunction* f = law();
  // The state is needed only with a function; the linear case does not look at the point.
  set_1x1(D, f != nullptr ? f->df_dx(state_of(point).displacement()) : K);
}

void ZKSpringMaterial::tangent_compl(ZKMaterPoint& point, RM& C) {
  const ZKFunction* f = law();
  if (f == nullptr) {
    elast_compl(C);
    return;
  }
  const double d = f->df_dx(state_of(point).displacement());
  // A nearly flat function gets a very large compliance instead of a division by zero; a negative
  // slope keeps its sign.
  set_1x1(C, std::fabs(d) > kSmall ? 1.0 / d : 1e20);
}

void ZKSpringMaterial::secant_stiff(ZKMaterPoint& point, RM& D) {
  ZKSpringState& state = state_of(point);
  const double u = state.displacement(), F = state.force();
  // Force 6 at displacement 0.03 gives 200. The strict comparison sends the unloaded state, where
  // both are 0, to K.
  double k = std::fabs(u) > kSmall * std::fabs(F) ? std::fabs(F / u) : K;
  // A displacement with no force would give zero stiffness, so K stands in.
  if (k < kSmall) k = K;
  set_1x1(D, k);
}

void ZKSpringMaterial::secant_compl(ZKMaterPoint& point, RM& C) {
  ZKSpringState& state = state_of(point);
  const double u = state.displacement(), F = state.force();
  // The floor is relative to the displacement here, and a vanishing force falls back to 1 / K.
  set_1x1(C, std::fabs(F) > kSmall * std::fabs(u) ? std::fabs(u / F) : 1.0 / K);
}

// The matrix is reached through a const accessor, hence the cast. This and the compliance have to
// be run again after each change of K.
void ZKSpringMaterial::calculate_elast_stiff() { set_1x1(const_cast<RM&>(get_elast_stiff()), K); }

void ZKSpringMaterial::calculate_elast_compl() {
  set_1x1(const_cast<RM&>(get_elast_compl()), std::fabs(K) > kSmall ? 1.0 / K : 1e20);
}

void ZKSpringMaterial::elast_stiff(RM& D) { D = get_elast_stiff(); }
void ZKSpringMaterial::elast_stiff(ZKMaterPoint&, RM& D) { D = get_elast_stiff(); }
void ZKSpringMaterial::elast_compl(RM& C) { C = get_elast_compl(); }
void ZKSpringMaterial::elast_compl(ZKMaterPoint&, RM& C) { C = get_elast_compl(); }

void ZKSpringMaterial::register_output_data(const CString& suffix) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  for (const char* base : {"SPRING_STRESS", "SPRING_STRAIN"}) {
    const CString name = CString(base) + suffix;
    // A name already registered for the integration points is skipped, so repeated calls with the
    // same suffix add it once.
    if (output.find_data_attr(name, "ELEMENT_IPS", -1, 0) >= 1) continue;
    int id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(1), 1, 3),
                         id, nullptr, nullptr, 1);
  }
}
