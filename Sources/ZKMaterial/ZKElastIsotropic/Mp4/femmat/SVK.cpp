// The base chain of the microplane family: the step fields (MAT), the elastic constants
// with the conversions between the model's units and the chain's (SVK) and the thermal
// expansion (SVKT).
#include <cmath>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKVerezudaru4/ZKMicroplaneFamily.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The current model's unit index of a quantity (0 without a model).
int unit(int kind) {
  // Looked up at each call, so the conversions below follow a change of the current model at once.
  const ZKFEModel* model = FE_Model_Ptr.get();
  return model != nullptr ? model->units[kind].id : 0;
}

// Never returns, so in SVK::set_parameter a rejected value does not reach the member.
[[noreturn]] void illegal(double value) {
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 6));
}

// Compares whole names without regard to case: "ny" matches "NY", but "E_f" does not match "E".
bool is(const CString& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name.CompareNoCase(n) == 0) return true;
  return false;
}

// The archive holds the row count and then the values from index 1.
void write_vector(CArchive& ar, RCV& v) {
  if (ar.IsStoring()) {
    ar << static_cast<int32_t>(v.rows());
    for (int i = 1; i <= v.rows(); ++i) ar << v(i);
    return;
  }
  int32_t n = 0;
  ar >> n;
  // Checked before the resize, so a damaged count fails here and does not cause a huge allocation.
  if (n < 0 || n > 1000000) throw_zk(ZKException, 303, "n >= 0");
  v.resize(n);
  for (int i = 1; i <= n; ++i) ar >> v(i);
}

}  // namespace

// ---- MAT ----

void MAT::copy_mat(const MAT& src) {
  // Covers the same fields as Serialize below; a new step field has to be added to both.
  nhist = src.nhist, ncreep = src.ncreep;
  t = src.t, T = src.T, dT = src.dT, h = src.h, dh = src.dh;
  spare1 = src.spare1, spare2 = src.spare2, deps_free = src.deps_free, spare3 = src.spare3;
  deps = src.deps;
  second = src.second;
}

// The order of the fields is the archive format: base, scalars, then the two vectors. Both
// branches must list them alike.
void MAT::Serialize(CArchive& ar) {
  ZKMicroplaneElastic::Serialize(ar);
  if (ar.IsStoring())
    ar << nhist << ncreep << t << T << dT << h << dh << spare1 << spare2 << deps_free << spare3;
  else
    ar >> nhist >> ncreep >> t >> T >> dT >> h >> dh >> spare1 >> spare2 >> deps_free >> spare3;
  write_vector(ar, deps);
  write_vector(ar, second);
}

int MAT::read() {
  const int result = ZKGeneralElastIsotropic::read();
  // Runs after the base has read its input, whatever the result, which is passed on unchanged.
  set_material(M4::work_record());
  return result;
}

// ---- SVK ----

SVK::SVK() {
  // The defaults are given in kPa and kg/m3 and converted to the current model's units. The
  // stiffness and compliance are computed last, since they depend on E and mu.
  E = stress_from_kPa(32173000.0);
  mu = 0.18;
  rho = density_from_kgm3(2287.0);
  take_model_units();
  calculate_elast_stiff();
  calculate_elast_compl();
}

// Takes its values as already being in the model's units; nothing is converted, unlike in the
// default constructor.
SVK::SVK(double e, double nu, double density) {
  E = e, mu = nu, rho = density;
  take_model_units();
  calculate_elast_stiff();
  calculate_elast_compl();
}

void SVK::take_model_units() {
  const ZKFEModel* model = FE_Model_Ptr.get();
  // Without a model the units keep their present content.
  if (model == nullptr) return;
  // Fixes the meaning of the slots of units: 0 force, 1 length, 2 temperature, 3 mass, 4 time, 5
  // stress.
  const int order[6] = {ZK_UNITS_FORCE, ZK_UNITS_LENGTH, ZK_UNITS_TEMPERATURE,
                        ZK_UNITS_MASS,  ZK_UNITS_TIME,   ZK_UNITS_STRESS};
  for (int i = 0; i < 6; ++i) {
    units[i].name = model->units[order[i]].name;
    units[i].index = model->units[order[i]].id;
  }
}

void SVK::copy_units(const SVK& src) {
  for (int i = 0; i < 6; ++i) {
    // Built from the characters, so the copy gets a string of its own and does not share the
    // buffer of src.
    units[i].name = CString(static_cast<const char*>(src.units[i].name));
    units[i].index = src.units[i].index;
  }
}

void SVK::Serialize(CArchive& ar) {
  MAT::Serialize(ar);
  if (ar.IsStoring())
    ar << E << rho << mu;
  else
    ar >> E >> rho >> mu;
  // Units and elastic matrices are not archived. They are rebuilt from the current model and the
  // values just read, so this must follow the reading of E and mu.
  if (!ar.IsStoring()) {
    take_model_units();
    calculate_elast_stiff();
    calculate_elast_compl();
  }
}

// Returns 1 for a name handled here and otherwise the base's answer. After any of its own names it
// recomputes the elastic matrices, so they never lag behind E and mu.
int SVK::set_parameter(const CString& name, double& value) {
  if (is(name, {"E"})) {
    // Written as a negated test so that a NaN is rejected too.
    if (!(value > 0.0)) illegal(value);
    E = value;
  } else if (is(name, {"MU", "NY", "POISSON"})) {
    // At 0.5 the factor 1 - 2 * nu in calD becomes zero and the division fails, so the bound
    // itself is excluded.
    if (!(value >= 0.0 && value < 0.5)) illegal(value);
    mu = value;
  } else if (is(name, {"RHO"})) {
    // Kept in the model's units, as the elastic base uses it for weight.
    rho = value;
  } else {
    return ZKGeneralElastIsotropic::set_parameter(name, value);
  }
  calculate_elast_stiff();
  calculate_elast_compl();
  return 1;
}

int SVK::get_parameter(const CString& name, double& value) {
  // The comma operator assigns the value first and then returns 1 for "found".
  if (is(name, {"E"})) return value = E, 1;
  if (is(name, {"MU", "NY", "POISSON"})) return value = mu, 1;
  if (is(name, {"RHO"})) return value = rho, 1;
  return ZKGeneralElastIsotropic::get_parameter(name, value);
}

// Fills the elastic matrix from index 1: state 0 is plane stress, 1 plane strain, 2 full 3D with 6
// components and 3 axisymmetric with three normal and one shear component. Only the n by n block
// is written. The caller must provide rows and columns up to n.
void SVK::calD(int state, double** D) {
  const int n = state == 2 ? 6 : state == 3 ? 4 : 3;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) D[i][j] = 0.0;
  // For E = 30 and nu = 0.2: c = 41.67, e = 33.33, nu * c = 8.33 and G = 12.5, which equals E / (2
  // * (1 + nu)). The shear terms are for engineering strains.
  const double nu = mu, c = E / ((1.0 + nu) * (1.0 - 2.0 * nu)), G = (1.0 - 2.0 * nu) * c / 2.0, e = (1.0 - nu) * c;
  if (state == 0) {
    // Plane stress has its own modulus: with the same numbers b = 31.25 and the shear term is
    // again 12.5.
    const double b = E / (1.0 - nu * nu);
    D[1][1] = D[2][2] = b;
    D[1][2] = D[2][1] = nu * b;
    D[3][3] = (1.0 - nu) * b / 2.0;
    return;
  }
  if (state == 1) {
    D[1][1] = D[2][2] = e;
    D[1][2] = D[2][1] = nu * c;
    D[3][3] = G;
    return;
  }
  const int normal = 3;
  for (int i = 1; i <= normal; ++i)
    for (int j = 1; j <= normal; ++j) D[i][j] = i == j ? e : nu * c;
  for (int i = normal + 1; i <= n; ++i) D[i][i] = G;
}

double SVK::length_to_m(double x) {
  // A factor tells how many of a unit make up the common reference, and index 0 is the metre. If
  // the model's factor is 1000 times that of index 0, a length of 250 becomes 0.25. Without a
  // model the length is unchanged.
  return x * ZKFEModel::LENGTH_UNITS_FACTOR[0] / ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)];
}
double SVK::length_from_m(double x) {
  return x * ZKFEModel::LENGTH_UNITS_FACTOR[unit(ZK_UNITS_LENGTH)] / ZKFEModel::LENGTH_UNITS_FACTOR[0];
}
double SVK::stress_to_kPa(double x) {
  // Here kPa is index 1 and not 0, so without a model the value is still converted, from the unit
  // at index 0.
  return x * ZKFEModel::STRESS_UNITS_FACTOR[1] / ZKFEModel::STRESS_UNITS_FACTOR[unit(ZK_UNITS_STRESS)];
}
double SVK::stress_from_kPa(double x) {
  return x * ZKFEModel::STRESS_UNITS_FACTOR[unit(ZK_UNITS_STRESS)] / ZKFEModel::STRESS_UNITS_FACTOR[1];
}
double SVK::time_to_day(double x) {
  // The day is index 1, so the same holds for times without a model.
  return x * ZKFEModel::TIME_UNITS_FACTOR[1] / ZKFEModel::TIME_UNITS_FACTOR[unit(ZK_UNITS_TIME)];
}
double SVK::time_from_day(double x) {
  return x * ZKFEModel::TIME_UNITS_FACTOR[unit(ZK_UNITS_TIME)] / ZKFEModel::TIME_UNITS_FACTOR[1];
}
double SVK::temperature_to_C(double x) {
  const int i = unit(ZK_UNITS_TEMPERATURE);
  // The shift is expressed in the model's unit, so it is removed before the scaling;
  // temperature_from_C scales first and shifts afterwards.
  return (x + ZKFEModel::TEMPERATURE_UNITS_SHIFT[0] - ZKFEModel::TEMPERATURE_UNITS_SHIFT[i]) /
         ZKFEModel::TEMPERATURE_UNITS_FACTOR[i];
}
double SVK::temperature_from_C(double x) {
  const int i = unit(ZK_UNITS_TEMPERATURE);
  return x * ZKFEModel::TEMPERATURE_UNITS_FACTOR[i] + ZKFEModel::TEMPERATURE_UNITS_SHIFT[i] -
         ZKFEModel::TEMPERATURE_UNITS_SHIFT[0];
}
double SVK::density_to_kgm3(double x) {
  const double* L = ZKFEModel::LENGTH_UNITS_FACTOR;
  const double* M = ZKFEModel::MASS_UNITS_FACTOR;
  // Metres per model length unit. For millimetres l = 0.001 and l * l * l = 1e-9, so a density per
  // cubic millimetre grows by 1e9.
  const double l = L[0] / L[unit(ZK_UNITS_LENGTH)];
  return x * M[0] / (l * l * l * M[unit(ZK_UNITS_MASS)]);
}
double SVK::density_from_kgm3(double x) {
  const double* L = ZKFEModel::LENGTH_UNITS_FACTOR;
  const double* M = ZKFEModel::MASS_UNITS_FACTOR;
  // The inverse ratio, model length units per metre: 1000 for millimetres.
  const double l = L[unit(ZK_UNITS_LENGTH)] / L[0];
  return x * M[unit(ZK_UNITS_MASS)] / (l * l * l * M[0]);
}

// ---- SVKT ----

SVKT::SVKT() { alpha = 0.0000185; }

void SVKT::Serialize(CArchive& ar) {
  SVK::Serialize(ar);
  if (ar.IsStoring())
    ar << alpha;
  else
    ar >> alpha;
}

// ALPHA is handled here without recomputing the elastic matrices; other names pass down to SVK and
// from there to ZKGeneralElastIsotropic.
int SVKT::set_parameter(const CString& name, double& value) {
  if (is(name, {"ALPHA"})) {
    alpha = value;
    if (!(E > 0.0)) illegal(E);
    return 1;
  }
  return SVK::set_parameter(name, value);
}

int SVKT::get_parameter(const CString& name, double& value) {
  if (is(name, {"ALPHA"})) return value = alpha, 1;
  return SVK::get_parameter(name, value);
}
