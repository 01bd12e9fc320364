// The temperature-dependent and the variable-property wrapper materials: parameter
// values from the model's functions of the element temperature and age, set into the
// base material before it answers.
#include "ZKMaterial/ZKMaterialWithTempDepProperties.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>

#include "ClassLib/CArchive.h"
#include "ZKElementLoad/ZKElementLoadAttrs.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGeneralElastIsotropic.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Two wrappers that change a base material's parameters before it answers. The first evaluates one
// function per parameter at the highest temperature the point has reached, kept in the point's
// state, and sets ALPHA from the slope of a separate function. The second multiplies a stored
// value by a function of age and a function of temperature, and adds no state. Both keep parallel
// arrays indexed by parameter, so names and functions must change size together. The values go
// into the one base object, even from const methods, so each point query has to set them first.
ZK_IMPLEMENT_OBJECT(ZKPhysicalParameters, RCVD, 3)
ZK_IMPLEMENT_OBJECT(ZKMaterialWithTempDepProperties, ZKMaterial, 3)
ZK_IMPLEMENT_OBJECT(ZKMaterialWithVariableProperties, ZKMaterial, 3)

namespace {

// Key of the point's temperature record: create_state() adds the data under it, and the lookups
// and the output registration refer to it.
constexpr const char* kPhysicalName = "PHYSICAL_PARAMETERS";
constexpr double kTiny = 2.2250738585072014e-303;
constexpr double kEps = 2.220446049250313e-13;

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

int read_int() {
  int v = 0;
  if ((zkinp >> v).fail()) syntax_error();
  return v;
}

double read_real() {
  double v = 0.0;
  if ((zkinp >> v).fail()) syntax_error();
  return v;
}

// A missing function is allowed here and yields the caller's fallback value, so callers that must
// tell the two cases apart have to look the function up themselves.
double evaluate(const SId<int, int, ZKFunction>& id, double x, double otherwise) {
  const ZKFunction* f = ZKParameterWrapperSupport::function(id);
  return f != nullptr ? (*f)(x) : otherwise;
}

}  // namespace

ZKPhysicalParameters& ZKPhysicalParameters::operator=(const ZKPhysicalParameters& src) {
  if (&src != this) RM::operator=(static_cast<const RM&>(src));
  return *this;
}

void ZKPhysicalParameters::Serialize(CArchive& ar) {
  ZKData::Serialize(ar);
  RM::Serialize(ar);
}

CString ZKPhysicalParameters::item_label(int item) const {
  CString label;
  if (item == 1)
    label.Format("T_max %i", item);
  else if (item == 2)
    label.Format("Eps_T %i", item);
  else
    label = "Unknown";
  return label;
}

// ---- the temperature-dependent material ----

ZKMaterialWithTempDepProperties::ZKMaterialWithTempDepProperties() = default;

ZKMaterialWithTempDepProperties::ZKMaterialWithTempDepProperties(const ZKMaterialWithTempDepProperties& src)
    : ZKParameterWrapperMaterial(src),
      functions(src.functions),
      par_a(src.par_a),
      eps_t_function(src.eps_t_function),
      total_flag(src.total_flag),
      total_value(src.total_value) {}

ZKMaterialWithTempDepProperties& ZKMaterialWithTempDepProperties::operator=(
    const ZKMaterialWithTempDepProperties& src) {
  if (&src == this) return *this;
  ZKParameterWrapperMaterial::operator=(src);
  functions = src.functions;
  par_a = src.par_a;
  eps_t_function = src.eps_t_function;
  total_flag = src.total_flag;
  total_value = src.total_value;
  return *this;
}

// Storing writes the newest layout; loading follows the version found in the archive. The two
// branches must list their fields in the same order.
void ZKMaterialWithTempDepProperties::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    ar << total_flag << total_value;
    base.Serialize(ar);
    ZKParameterWrapperSupport::serialize_names(ar, names);
    functions.Serialize(ar);
    eps_t_function.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  // Defaults for archives that lack these fields, set before reading so that each version
  // overwrites just what it contains.
  total_flag = 0;
  total_value = 10;
  if (v >= 2) ar >> total_flag;
  // Version 2 has the flag but no value to go with it. The flag must still be read to keep the
  // position in the archive, and is then dropped; from version 3 on both are present and kept.
  if (v == 2) total_flag = 0;
  if (v >= 3) ar >> total_value;
  base.Serialize(ar);
  ZKParameterWrapperSupport::serialize_names(ar, names);
  functions.Serialize(ar);
  if (v >= 2) eps_t_function.Serialize(ar);
}

CString ZKMaterialWithTempDepProperties::item_label(int item) const {
  if (item == 1) return "Base mat. id";
  if (item == 2) return "Eps_T_F";
  if (item == 3) return "TOTAL";
  // After the three fixed items each parameter takes two: items 4 and 5 are the name and function
  // of the first, 6 and 7 those of the second. item_type() and item_ptr() rely on the same even
  // and odd split.
  if (item > 3 && item <= number_of_items()) return item % 2 == 0 ? "Parameter" : "Function";
  return "UNKNOWN";
}

int ZKMaterialWithTempDepProperties::item_type(int item) const {
  if (item > 3 && item <= number_of_items() && item % 2 == 0) return 2;
  return 3;
}

// Names are returned by their own address, ids through one scratch integer per thread. A caller
// must use an id before asking for another integer item on the same thread, since that call
// overwrites it.
void* ZKMaterialWithTempDepProperties::item_ptr(int item) const {
  // Integer items are answered from a scratch copy of the user ids.
  static thread_local int32_t reported = 0;
  auto* self = const_cast<ZKMaterialWithTempDepProperties*>(this);
  if (item == 1) return &(reported = base.get_ref_id());
  if (item == 2) return &(reported = eps_t_function.get_ref_id());
  // Reports the value when TOTAL was given in the input, and 0 otherwise, so the default held in
  // total_value does not look like a user setting.
  if (item == 3) return &(reported = total_flag == 1 ? total_value : 0);
  if (item < 4 || item > number_of_items()) return nullptr;
  // Integer division maps both items of a pair to one parameter: items 4 and 5 give 1, items 6 and
  // 7 give 2.
  const int i = (item - 2) / 2;
  if (item % 2 == 0) return &self->names(i);
  return &(reported = self->functions(i).get_ref_id());
}

void ZKMaterialWithTempDepProperties::write() const {
  std::ostream& out = zkout;
  auto* self = const_cast<ZKMaterialWithTempDepProperties*>(this);
  out << "BASE" << " " << base.get_ref_id() << "PAR_A" << " " << par_a;
  for (int i = 1; i <= names.GetSize(); ++i)
    out << " " << "PARAM" << " " << self->names(i) << " " << "EPS_T_F" << " " << eps_t_function.get_ref_id() << " "
        << "F" << " " << self->functions(i).get_ref_id();
}

// Reads settings until an unknown word and returns how many were completed. For example, PARAM "E"
// F 3 appends the name E with function id 3 and counts as one.
int ZKMaterialWithTempDepProperties::read() {
  static const char* const kWords[] = {"BASE", "PARAMETER", "PARAM", "PAR_A", "EPS_T_F", "TOTAL", "FUNCTION", "F"};
  static const char* const kFunction[] = {"FUNCTION", "F"};
  int count = 0;
  for (;;) {
    const int word = zkinp.read_keyword(8, kWords);
    // FUNCTION and F have a meaning only after a parameter name. Met on their own at this level,
    // they end the reading like an unknown word.
    if (word < 0 || word >= 6) break;
    switch (word) {
      case 0: base.set_ref_id(read_int(), -1); break;
      case 1:
      case 2: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        // The arrays grow after both the name and the function id were read, so leaving here adds
        // no half-filled parameter.
        if (zkinp.read_keyword(2, kFunction) < 0) return count;
        const int f = read_int();
        const int n = names.GetSize() + 1;
        names.SetSize(n, -1);
        names(n) = name;
        functions.SetSize(n, -1);
        functions(n).set_ref_id(f, -1);
        break;
      }
      case 3: par_a = read_real(); break;
      case 4: eps_t_function.set_ref_id(read_int(), -1); break;
      default: {
        const int t = read_int();
        // Accepts 1 to 1000, both ends included; anything else is an input error that reports the
        // given number.
        if (t < 1 || t > 1000) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(t, 0));
        total_value = t;
        total_flag = 1;
        break;
      }
    }
    ++count;
  }
  return count;
}

void ZKMaterialWithTempDepProperties::delete_contents() {
  base.attach_id(0);
  names.SetSize(0, -1);
  for (int i = 1; i <= functions.GetSize(); ++i) functions(i).attach_id(0);
  functions.SetSize(0, -1);
}


// Adds the temperature record to the base's own state. It starts at 0, so a point counts as having
// reached 0 before its first update.
ZKMaterState* ZKMaterialWithTempDepProperties::create_state() const {
  ZKMaterState* state = base_material().create_state();
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  auto* physical = new (std::nothrow) ZKPhysicalParameters;
  if (physical == nullptr) {
    delete state;
    throw_zk(ZKAllocExc, 401);
  }
  (*physical)(1) = 0.0;
  state->add_state_data(physical, kPhysicalName);
  return state;
}

// Puts the point back to a highest temperature of 0 and sets the base parameters to their
// functions' values at 0. This comes before the base resets its part of the state, so that the
// base works with the matching parameters.
void ZKMaterialWithTempDepProperties::reset_state(ZKMaterState& state) const {
  get_physical_params(state)(1) = 0.0;
  ZKMaterial& material = base_material();
  auto* self = const_cast<ZKMaterialWithTempDepProperties*>(this);
  for (int i = 1; i <= names.GetSize(); ++i) {
    double v = evaluate(self->functions(i), 0.0, 0.0);
    // A parameter whose function cannot be found keeps the base's value; without this check it
    // would be set to the fallback 0.
    if (ZKParameterWrapperSupport::function(self->functions(i)) != nullptr) material.change_parameter(self->names(i), v);
  }
  material.reset_state(state);
}

ZKPhysicalParameters& ZKMaterialWithTempDepProperties::get_physical_params(ZKMaterState& state) const {
  auto* physical = dynamic_cast<ZKPhysicalParameters*>(state.get_data(kPhysicalName, 0));
  if (physical == nullptr) throw_zk(ZKAllocExc, 401);
  return *physical;
}

// Sets the parameters for one end of the step and returns the base: current equal to 1 means the
// end of the step, any other value its start. A commit of 0 stores the temperature used as the
// point's new record, other values leave the record alone.
ZKMaterial& ZKMaterialWithTempDepProperties::update_temp_dep_params(int commit, ZKMaterPoint& point,
                                                                     int current) const {
  double T = 0.0, dT = 0.0;
  ZKParameterWrapperSupport::element_temperature(point, T, dT);
  const double T_prev = T - dT;
  // A point without this material's state (a load's scratch point) has reached nothing.
  auto* state = static_cast<ZKMaterState*>(point.state);
  auto* physical = state != nullptr ? dynamic_cast<ZKPhysicalParameters*>(state->get_data(kPhysicalName, 0)) : nullptr;
  const double T_max = physical != nullptr ? (*physical)(1) : 0.0;
  double T_eff = 0.0;
  if (current == 1)
    T_eff = std::max(T_max, T);
  else
    T_eff = T > T_max ? T_prev : T_max;
  if (commit == 0 && physical != nullptr) (*physical)(1) = T_eff;
  ZKMaterial& material = base_material();
  auto* self = const_cast<ZKMaterialWithTempDepProperties*>(this);
  for (int i = 1; i <= names.GetSize(); ++i) {
    const ZKFunction* f = ZKParameterWrapperSupport::function(self->functions(i));
    if (f == nullptr) continue;
    double v = (*f)(T_eff);
    material.change_parameter(self->names(i), v);
  }
  if (const ZKFunction* G = ZKParameterWrapperSupport::function(eps_t_function)) {
    // ALPHA is the secant slope of the function over the actual temperature step, not over the
    // highest temperature. From 20 to 30 degrees with values 0.0002 and 0.0003 it is 0.0001 / 10 =
    // 0.00001.
    const double g0 = (*G)(T_prev), g1 = (*G)(T_prev + dT);
    double alpha = 0.0;
    // With no temperature change, or one negligible beside the change of the function, the
    // quotient would divide by zero or grow out of bounds, so ALPHA is set to 0 instead.
    if (std::fabs(dT) > kTiny && std::fabs(dT) > kEps * std::fabs(g1 - g0)) alpha = (g1 - g0) / dT;
    material.change_parameter("ALPHA", alpha);
  }
  return material;
}

// A base not derived from ZKGeneralElastIsotropic gets the new parameters and answers directly.
// For the others the stored stress is first corrected for the change of stiffness between start
// and end of the step.
double ZKMaterialWithTempDepProperties::calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point,
                                                          RCV& stress) const {
  auto* general = dynamic_cast<ZKGeneralElastIsotropic*>(&base_material());
  if (general == nullptr) return update_temp_dep_params(flag, point, 1).calculate_response(strain, flag, point, stress);
  // The stored stress first moves to the new stiffness at the stored total strain.
  // Sized as the point's strain: a base of fewer components condenses to that size.
  const int m = strain.rows() >= 1 && strain.rows() <= 6 ? strain.rows() : 6;
  RM D_prev(m, m), D_cur(m, m);
  // The start of the step must be evaluated first and with a commit of 1: the second call may
  // store the new highest temperature, after which the old stiffness could no longer be found. The
  // second call also leaves the end values in the base, which the final calculate_response()
  // relies on.
  update_temp_dep_params(1, point, 0).elast_stiff(D_prev);
  update_temp_dep_params(flag, point, 1).elast_stiff(D_cur);
  RCVD* eps = general->get_eps(point);
  RCVD* sigma = general->get_sigma(point);
  if (eps != nullptr && sigma != nullptr) {
    const RCV kept = *sigma;
    // The loops stay within the smallest of the sizes involved, as the stored vectors may have a
    // different length from the stiffness matrices.
    const int n = std::min({sigma->rows(), D_cur.rows(), D_prev.rows()});
    for (int i = 1; i <= n; ++i) {
      double add = 0.0;
      // Adds the difference of the stiffnesses times the stored strain. For one component, a
      // stiffness falling from 30000 to 24000 at a strain of 0.001 changes the stress by -6.
      for (int j = 1; j <= n && j <= eps->rows(); ++j) add += (D_cur(i, j) - D_prev(i, j)) * (*eps)(j);
      (*sigma)(i) += add;
    }
    // A trial leaves the stored stress as it was.
    if (flag != UPDATE_STATE) static_cast<RM&>(*sigma) = kept;
  }
  return general->calculate_response(strain, flag, point, stress);
}

void ZKMaterialWithTempDepProperties::register_output_data(const CString& suffix) const {
  base_material().register_output_data(suffix);
  ZKParameterWrapperSupport::register_point_data(kPhysicalName, suffix);
}

// ---- the variable-property material ----

ZKMaterialWithVariableProperties::ZKMaterialWithVariableProperties(const ZKMaterialWithVariableProperties& src)
    : ZKParameterWrapperMaterial(src),
      time_functions(src.time_functions),
      temp_functions(src.temp_functions),
      values(src.values) {}

ZKMaterialWithVariableProperties& ZKMaterialWithVariableProperties::operator=(
    const ZKMaterialWithVariableProperties& src) {
  if (&src == this) return *this;
  ZKParameterWrapperMaterial::operator=(src);
  time_functions = src.time_functions;
  temp_functions = src.temp_functions;
  values = src.values;
  return *this;
}

// Storing writes the newest layout. On loading, the arrays that an older version lacks are built
// to the length of names, since the other methods index them by the same parameter number.
void ZKMaterialWithVariableProperties::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    base.Serialize(ar);
    ZKParameterWrapperSupport::serialize_names(ar, names);
    time_functions.Serialize(ar);
    temp_functions.Serialize(ar);
    values.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  // Archives without a valid version are refused before any data is read.
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  base.Serialize(ar);
  ZKParameterWrapperSupport::serialize_names(ar, names);
  time_functions.Serialize(ar);
  const int n = names.GetSize();
  if (v >= 3) {
    temp_functions.Serialize(ar);
  } else {
    temp_functions.SetSize(n, -1);
    // Id 0 stands for no function, so parameters from such archives do not depend on temperature.
    for (int i = 1; i <= n; ++i) temp_functions(i).attach_id(0);
  }
  if (v >= 2) {
    values.Serialize(ar);
  } else {
    values.SetSize(n, -1);
    // A value of 1 is neutral in the product formed by get_value(), so the time function's result
    // is used as it was.
    for (int i = 1; i <= n; ++i) values(i) = 1.0;
  }
}

CString ZKMaterialWithVariableProperties::item_label(int item) const {
  if (item == 1) return "Base mat. id";
  if (item < 2 || item > number_of_items()) return "UNKNOWN";
  static const char* const kLabels[4] = {"Parameter", "Value", "F_t", "F_T"};
  // Each parameter takes four items from item 2 on: name, value and two function ids. Item 7 gives
  // (7 - 2) % 4 = 1, the value, and belongs to parameter (7 - 2) / 4 + 1 = 2. item_type() and
  // item_ptr() use the same arithmetic and have to change with it.
  return kLabels[(item - 2) % 4];
}

int ZKMaterialWithVariableProperties::item_type(int item) const {
  if (item < 2 || item > number_of_items()) return 3;
  static const int kTypes[4] = {2, 5, 3, 3};
  return kTypes[(item - 2) % 4];
}

void* ZKMaterialWithVariableProperties::item_ptr(int item) const {
  // Function ids and the base id share this integer per thread, so the next request for an id
  // replaces the previous one. Names and values are returned by the address of the member itself.
  static thread_local int32_t reported = 0;
  auto* self = const_cast<ZKMaterialWithVariableProperties*>(this);
  if (item == 1) return &(reported = base.get_ref_id());
  if (item < 2 || item > number_of_items()) return nullptr;
  const int i = (item - 2) / 4 + 1;
  switch ((item - 2) % 4) {
    case 0: return &self->names(i);
    case 1: return &self->values(i);
    case 2: return &(reported = self->time_functions(i).get_ref_id());
    default: return &(reported = self->temp_functions(i).get_ref_id());
  }
}

void ZKMaterialWithVariableProperties::write() const {
  std::ostream& out = zkout;
  auto* self = const_cast<ZKMaterialWithVariableProperties*>(this);
  out << "BASE" << " " << base.get_ref_id();
  for (int i = 1; i <= names.GetSize(); ++i)
    out << " " << "PARAM" << " " << self->names(i) << " " << "F" << " " << self->values(i) << " "
        << self->time_functions(i).get_ref_id() << " " << self->temp_functions(i).get_ref_id();
}

// Outer words start a BASE or parameter entry, and those are what the returned count covers; the
// settings that follow a parameter name are not counted.
int ZKMaterialWithVariableProperties::read() {
  static const char* const kWords[] = {"BASE", "PARAMETER", "PARAM"};
  static const char* const kSettings[] = {"FUNCTION", "F", "FUNCTION_T", "F_T", "FUNCTION_TEMP", "F_TEMP", "VALUE"};
  int count = 0;
  for (;;) {
    const int word = zkinp.read_keyword(3, kWords);
    if (word < 0) break;
    ++count;
    if (word == 0) {
      base.set_ref_id(read_int(), -1);
      continue;
    }
    CString name;
    if (zkinp.read_quotation(name) < 0) syntax_error();
    const int n = names.GetSize() + 1;
    names.SetSize(n, -1);
    names(n) = name;
    time_functions.SetSize(n, -1);
    temp_functions.SetSize(n, -1);
    values.SetSize(n, -1);
    // The new parameter starts with the neutral value 1, so a function given without VALUE acts as
    // the full parameter value.
    values(n) = 1.0;
    for (;;) {
      const int s = zkinp.read_keyword(7, kSettings);
      if (s < 0) break;
      // The position in kSettings decides the target: 0 to 3 set the time function, 4 and 5 the
      // temperature function, 6 the value. The settings may come in any order, and a repeated one
      // replaces the earlier.
      if (s <= 3)
        time_functions(n).set_ref_id(read_int(), -1);
      else if (s <= 5)
        temp_functions(n).set_ref_id(read_int(), -1);
      else
        values(n) = read_real();
    }
  }
  return count;
}

void ZKMaterialWithVariableProperties::delete_contents() {
  base.attach_id(0);
  names.SetSize(0, -1);
  time_functions.SetSize(0, -1);
  temp_functions.SetSize(0, -1);
  values.SetSize(0, -1);
}

// Forms the parameter as value times time function times temperature function, leaving out a
// factor whose function is missing. With a value of 3 and functions giving 0.5 and 0.8 the result
// is 1.2. Without a point the model time is used as it is and the temperature factor is skipped.
double ZKMaterialWithVariableProperties::get_value(int i, ZKFEModel* model, ZKMaterPoint* point) const {
  auto* self = const_cast<ZKMaterialWithVariableProperties*>(this);
  double v = self->values(i);
  if (const ZKFunction* F = ZKParameterWrapperSupport::function(self->time_functions(i))) {
    double t = model != nullptr ? model->current_time : 0.0;
    if (point != nullptr && model != nullptr) {
      const int g = point->get_group_index(), e = point->get_element_index();
      if (g >= 1 && g <= model->element_groups.GetSize()) {
        ZKElementGroup& group = model->element_groups(g);
        // Time becomes the age of the element: at a model time of 100, a group built at 20 and an
        // element time of 5 give 75. Indices outside the model's range skip the matching
        // subtraction.
        t -= group.construction_time;
        if (e >= 1 && e <= group.elements.GetSize()) t -= group.elements(e).construction_time();
      }
      // An element not yet built would have zero or negative age; a tiny positive one is used
      // instead, so the function is not evaluated at or below zero. The negated test catches a NaN
      // too.
      if (!(t > 0.0)) t = 1e-10;
    }
    v = (*F)(t) * v;
  }
  if (point != nullptr)
    if (const ZKFunction* G = ZKParameterWrapperSupport::function(self->temp_functions(i))) {
      double T = 0.0, dT = 0.0;
      ZKParameterWrapperSupport::element_temperature(*point, T, dT);
      // The temperature at the start of the step is used, so the value does not shift while the
      // step's own change dT is being worked out.
      v = (*G)(T - dT) * v;
    }
  return v;
}

// Prepares the base for queries that depend on several parameters at once, such as the stiffness.
// A missing model is passed on as null, which get_value() accepts by taking time 0.
ZKMaterial& ZKMaterialWithVariableProperties::set_all(ZKMaterPoint& point) const {
  ZKMaterial& material = base_material();
  ZKFEModel* model = FE_Model_Ptr.get();
  auto* self = const_cast<ZKMaterialWithVariableProperties*>(this);
  for (int i = 1; i <= names.GetSize(); ++i) {
    double v = get_value(i, model, &point);
    material.change_parameter(self->names(i), v);
  }
  return material;
}

// Sets just the parameter behind a single query, given the spellings it may have, without regard
// to case. If no name matches, the base is returned as it stands and answers with its present
// value.
ZKMaterial& ZKMaterialWithVariableProperties::set_one(std::initializer_list<const char*> keys,
                                                      ZKMaterPoint* point) const {
  ZKMaterial& material = base_material();
  auto* self = const_cast<ZKMaterialWithVariableProperties*>(this);
  // The search runs backwards so that the last of several entries for the same parameter wins,
  // which agrees with set_all(), where later entries overwrite earlier ones.
  for (int i = names.GetSize(); i >= 1; --i)
    for (const char* key : keys)
      if (self->names(i).CompareNoCase(key) == 0) {
        double v = get_value(i, FE_Model_Ptr.get(), point);
        material.change_parameter(self->names(i), v);
        return material;
      }
  return material;
}

// Age and temperature are looked up afresh at each query, so the point needs no data beyond the
// base's own state.
ZKMaterState* ZKMaterialWithVariableProperties::create_state() const { return base_material().create_state(); }
void ZKMaterialWithVariableProperties::reset_state(ZKMaterState& s) const { base_material().reset_state(s); }
void ZKMaterialWithVariableProperties::register_output_data(const CString& s) const {
  base_material().register_output_data(s);
}
void ZKMaterialWithVariableProperties::elast_stiff(ZKMaterPoint& p, RM& D) { set_all(p).elast_stiff(D); }
void ZKMaterialWithVariableProperties::elast_compl(ZKMaterPoint& p, RM& C) { set_all(p).elast_compl(C); }
double ZKMaterialWithVariableProperties::get_young_modulus(ZKMaterPoint& p) const {
  return set_one({"E"}, &p).get_young_modulus(p);
}
double ZKMaterialWithVariableProperties::get_mu(ZKMaterPoint& p) const {
  // The keys are alternative spellings of one parameter. A name outside this list is still applied
  // by set_all() but is not found here.
  return set_one({"MU", "NY", "POISSON"}, &p).get_mu(p);
}
double ZKMaterialWithVariableProperties::get_weight_density(ZKMaterPoint& p) const {
  return set_one({"RHO"}, &p).get_weight_density(p);
}
double ZKMaterialWithVariableProperties::get_expansion_coeff(ZKMaterPoint& p) const {
  return set_one({"ALPHA"}, &p).get_expansion_coeff(p);
}
double ZKMaterialWithVariableProperties::get_fc(ZKMaterPoint& p) const { return set_one({"FC", "F_C"}, &p).get_fc(p); }
double ZKMaterialWithVariableProperties::get_ft(ZKMaterPoint& p) const { return set_one({"FT", "F_T"}, &p).get_ft(p); }
double ZKMaterialWithVariableProperties::get_Gf(ZKMaterPoint& p) const { return set_one({"GF", "G_F"}, &p).get_Gf(p); }
double ZKMaterialWithVariableProperties::get_damping_alpha_coeff() const {
  // Damping is asked for without a point, so its value can follow the model time but not an
  // element's age or temperature.
  return set_one({"DAMPING_MASS"}, nullptr).get_damping_alpha_coeff();
}
double ZKMaterialWithVariableProperties::get_damping_beta_coeff() const {
  return set_one({"DAMPING_STIFF"}, nullptr).get_damping_beta_coeff();
}
