// The interface material: its records and state, parameters, echo, archive, data items
// and result registration. The response and the stiffness operators are in
// ZKInterface_Response.cpp.
#include "ZKMaterial/ZKInterface/ZKInterface.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <cstdio>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Holds the parameters of an interface law and builds the state the law works on, for one, two or
// three components. Component N is normal to the interface and the ones before it are tangential,
// in the records as in the elastic matrices. create_state allocates a state, whose constructor
// adds the records and keeps their indices, and reset_state puts it into the unloaded condition.
// The elastic matrices are derived from K_NN and K_TT, so whoever changes these must run
// calculate_elast_stiff and calculate_elast_compl afterwards. Serialize uses the class version to
// skip what older archives lack.
ZK_IMPLEMENT_OBJECT(ZKInterfaceStress, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKInterfaceRelativeDisp, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKInterfaceRelPlasticDisp, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKInterfaceRelInelasticDisp, RCVD, 1)

namespace {

constexpr int kNumParameters = 14;

CString unit_name(int type) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->units[type].name;
}

// Falls back to 0 without a model, so the default constructor still works and takes entry 0 of
// each factor table. unit_name throws in that case.
int unit_id(const ZKFEModel* model, int type) { return model != nullptr ? model->units[type].id : 0; }

// Items count from 1 and the last is the normal component: with n = 3, items 1 and 2 give Sig_t(1)
// and Sig_t(2) and item 3 gives Sig_n. With n = 1 just the normal label is left.
CString indexed_label(const char* format, int item, int n, const char* normal) {
  if (item < 1 || item > n) return "Unknown";
  if (item == n) return normal;
  char text[32];
  std::snprintf(text, sizeof text, format, item);
  return text;
}

CString record_units(int item, int n, int type) { return item >= 1 && item <= n ? unit_name(type) : CString("None"); }

template <class T>
T* new_item(int n) {
  // nothrow turns a failed allocation into a null pointer, so that it is reported as ZKAllocExc
  // and not as std::bad_alloc.
  T* item = new (std::nothrow) T(n);
  if (item == nullptr) throw_zk(ZKAllocExc, 401);
  return item;
}

[[noreturn]] void illegal_real(double value) {
  throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 0).GetString());
}

}  // namespace

// ---- records ----

#define ZK_INTERFACE_RECORD_TEXTS(Name, Text, Tangential, Normal, Units)                                \
  CString Name::description() const { return Text; }                                                    \
  CString Name::item_label(int item) const { return indexed_label(Tangential, item, rows(), Normal); } \
  CString Name::item_units(int item) const { return record_units(item, rows(), Units); }

ZK_INTERFACE_RECORD_TEXTS(ZKInterfaceStress, "Interface Stress", "Sig_t(%i)", "Sig_n", ZK_UNITS_STRESS)
ZK_INTERFACE_RECORD_TEXTS(ZKInterfaceRelativeDisp, "Interface Relative Displacements", "dV(%i)", "dU",
                          ZK_UNITS_LENGTH)
ZK_INTERFACE_RECORD_TEXTS(ZKInterfaceRelPlasticDisp, "Interface Relative Plastic Displacements", "dV_p(%i)", "dU_p",
                          ZK_UNITS_LENGTH)
ZK_INTERFACE_RECORD_TEXTS(ZKInterfaceRelInelasticDisp, "Interface Relative Inelastic Displacements", "dV_inel(%i)",
                          "dU_inel", ZK_UNITS_LENGTH)

// ---- state ----

template <int N>
ZKInterfaceState<N>::ZKInterfaceState() {
  // Records are reached through the index that add_state_data returns, not by pointer. Names
  // listed in register_output_data must stay the same as here, so change them in both places.
  stress_index = add_state_data(new_item<ZKInterfaceStress>(N), "INTERFACE_STRESS");
  displacement_index = add_state_data(new_item<ZKInterfaceRelativeDisp>(N), "INTERFACE_DISPLACEMENTS");
  ZKYieldInfo* yield = new (std::nothrow) ZKYieldInfo;
  if (yield == nullptr) throw_zk(ZKAllocExc, 401);
  yield_index = add_state_data(yield, "YIELD/CRUSH_INFO");
  plastic_index = add_state_data(new_item<ZKInterfaceRelPlasticDisp>(N), "INTERFACE_PLAST_DISPLACEMENTS");
  // Two entries for any N: entry 1 adds up the length of the tangential slip and entry 2 the
  // opening. The response combines them as a root of squares, so 3 and 4 give 5 as the argument of
  // the softening laws.
  inelastic_index =
      add_state_data(new_item<ZKInterfaceRelInelasticDisp>(2), "INTERFACE_TOTAL_INELASTIC_DISPLACEMENTS");
  ZKFRDirInfo<1>* cracking = new (std::nothrow) ZKFRDirInfo<1>;
  if (cracking == nullptr) throw_zk(ZKAllocExc, 401);
  cracking_index = add_state_data(cracking, "CRACKING_STATUS");
  ZKPerformanceIndex* performance = new (std::nothrow) ZKPerformanceIndex;
  if (performance == nullptr) throw_zk(ZKAllocExc, 401);
  performance_index = add_state_data(performance, "PERFORMANCE_INDEX");
}

template <int N>
ZKInterfaceState<N>& ZKInterfaceState<N>::operator=(const ZKInterfaceState& src) {
  if (&src == this) return *this;
  ZKMaterState::operator=(src);
  stress_index = src.stress_index;
  displacement_index = src.displacement_index;
  yield_index = src.yield_index;
  plastic_index = src.plastic_index;
  inelastic_index = src.inelastic_index;
  cracking_index = src.cracking_index;
  performance_index = src.performance_index;
  return *this;
}

template <int N>
void ZKInterfaceState<N>::Serialize(CArchive& ar) {
  ZKMaterState::Serialize(ar);
  if (ar.IsStoring()) {
    ar << stress_index << displacement_index << yield_index << plastic_index << inelastic_index << cracking_index
       << performance_index;
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  ar >> stress_index >> displacement_index >> yield_index >> plastic_index;
  // Version 1 archives have no such index, so the value set by the constructor stands. The other
  // indices must be read in the order they were stored.
  if (v > 1) ar >> inelastic_index;
  ar >> cracking_index >> performance_index;
  // Loaded indices are checked against the expected record type, and the sized records also
  // against their length, before the accessors rely on them.
  zk_check_interface_item<ZKInterfaceStress>(*this, stress_index, N);
  zk_check_interface_item<ZKInterfaceRelativeDisp>(*this, displacement_index, N);
  zk_check_interface_item<ZKYieldInfo>(*this, yield_index);
  zk_check_interface_item<ZKInterfaceRelPlasticDisp>(*this, plastic_index, N);
  zk_check_interface_item<ZKInterfaceRelInelasticDisp>(*this, inelastic_index, 2);
  zk_check_interface_item<ZKFRDirInfo<1>>(*this, cracking_index);
  zk_check_interface_item<ZKPerformanceIndex>(*this, performance_index);
}

// ---- material ----

template <int N>
ZKInterface<N>::ZKInterface() : ZKMaterial(N, 0) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  const double force = ZKFEModel::FORCE_UNITS_FACTOR[unit_id(model, ZK_UNITS_FORCE)];
  const double length = ZKFEModel::LENGTH_UNITS_FACTOR[unit_id(model, ZK_UNITS_LENGTH)];
  const double temperature = ZKFEModel::TEMPERATURE_UNITS_FACTOR[unit_id(model, ZK_UNITS_TEMPERATURE)];
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[unit_id(model, ZK_UNITS_STRESS)];
  K_NN = K_TT = 2.1e15 * force / length;
  // One ten-thousandth of the elastic stiffness (2.1e11 against 2.1e15). The tangent operators use
  // it for an open or sliding interface, which keeps their diagonal above zero.
  K_NN_MIN = K_TT_MIN = 2.1e11 * force / length;
  ALPHA = 1.2e-5 / temperature;
  FT = 3e6 * stress;
  COHESION = 0.0;
  FRICTION = 0.1;
  calculate_elast_stiff();
  calculate_elast_compl();
}

template <int N>
ZKInterface<N>::ZKInterface(const double& k_nn, const double& k_tt, const double& k_nn_min, const double& k_tt_min,
                            const double& alpha, const double& ft, const double& cohesion, const double& friction,
                            int reset)
    : ZKMaterial(N, 0),
      K_NN(k_nn),
      K_TT(k_tt),
      K_NN_MIN(k_nn_min),
      K_TT_MIN(k_tt_min),
      ALPHA(alpha),
      FT(ft),
      COHESION(cohesion),
      FRICTION(friction),
      TENSION_ELIPS(1),
      RESET_DISPLS(reset) {
  calculate_elast_stiff();
  calculate_elast_compl();
}

template <int N>
ZKInterface<N>::ZKInterface(const ZKInterface& src) : ZKMaterial(src) {
  copy_fields(src);
}

template <int N>
ZKInterface<N>& ZKInterface<N>::operator=(const ZKInterface& src) {
  if (&src == this) return *this;
  ZKMaterial::operator=(src);
  copy_fields(src);
  return *this;
}

// Shared by the copy constructor and the assignment, so a new parameter has to be added here once,
// and in Serialize.
template <int N>
void ZKInterface<N>::copy_fields(const ZKInterface& src) {
  K_NN = src.K_NN;
  K_TT = src.K_TT;
  K_NN_MIN = src.K_NN_MIN;
  K_TT_MIN = src.K_TT_MIN;
  ALPHA = src.ALPHA;
  FT = src.FT;
  COHESION = src.COHESION;
  FRICTION = src.FRICTION;
  tension_function = src.tension_function;
  cohesion_function = src.cohesion_function;
  TENSION_ELIPS = src.TENSION_ELIPS;
  RESET_DISPLS = src.RESET_DISPLS;
}

template <int N>
void ZKInterface<N>::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  if (ar.IsStoring()) {
    ar << K_NN << K_TT << K_NN_MIN << K_TT_MIN << ALPHA << FT << COHESION << FRICTION;
    tension_function.Serialize(ar);
    cohesion_function.Serialize(ar);
    ar << TENSION_ELIPS << RESET_DISPLS;
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  ar >> K_NN >> K_TT >> K_NN_MIN >> K_TT_MIN >> ALPHA >> FT >> COHESION >> FRICTION;
  // Archives hold the two laws from version 2 on, TENSION_ELIPS from version 3 and RESET_DISPLS
  // from version 4. A version 2 archive thus leaves TENSION_ELIPS as it was and sets RESET_DISPLS
  // to 0.
  if (v > 1) {
    tension_function.Serialize(ar);
    cohesion_function.Serialize(ar);
  }
  if (v > 2) ar >> TENSION_ELIPS;
  if (v > 3)
    ar >> RESET_DISPLS;
  else
    RESET_DISPLS = 0;
  // The matrices are not read here but derived again from the loaded stiffnesses.
  calculate_elast_stiff();
  calculate_elast_compl();
}

template <int N>
CString ZKInterface<N>::item_label(int item) const {
  static const char* const labels[] = {"Name           ", "K_nn", "K_tt", "K_nn_min", "K_tt_min", "ALPHA",
                                       "F_t",             "Cohesion", "Friction", "Elips", "RDipl"};
  // Item 1 is labels[0]. item_type, item_units and item_ptr use the same numbering, so a new item
  // needs a change in each of them and a higher limit here.
  return item >= 1 && item <= 11 ? CString(labels[item - 1]) : CString("UNKNOWN");
}

template <int N>
int ZKInterface<N>::item_type(int item) const {
  if (item == 1) return 2;
  if (item >= 2 && item <= 9) return 5;
  return item == 10 || item == 11 ? 3 : 0;
}

template <int N>
CString ZKInterface<N>::item_units(int item) const {
  if (item >= 2 && item <= 5) return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH) + "^3";
  if (item == 6) return CString("1/") + unit_name(ZK_UNITS_TEMPERATURE);
  if (item == 7 || item == 8) return unit_name(ZK_UNITS_STRESS);
  if (item == 1 || (item >= 9 && item <= 11)) return "None";
  return "Unknown";
}

template <int N>
void* ZKInterface<N>::item_ptr(int item) const {
  // Strips const so that one function serves reading and writing. A write to item 2 or 3 does not
  // touch the elastic matrices, which then have to be calculated again.
  auto* self = const_cast<ZKInterface*>(this);
  switch (item) {
    case 1: return &self->name;
    case 2: return &self->K_NN;
    case 3: return &self->K_TT;
    case 4: return &self->K_NN_MIN;
    case 5: return &self->K_TT_MIN;
    case 6: return &self->ALPHA;
    case 7: return &self->FT;
    case 8: return &self->COHESION;
    case 9: return &self->FRICTION;
    case 10: return &self->TENSION_ELIPS;
    case 11: return &self->RESET_DISPLS;
    default: return nullptr;
  }
}

template <int N>
void ZKInterface<N>::write() const {
  std::ostream& out = zkout;
  const char* names[] = {"K_NN", "K_TT", "K_NN_MIN", "K_TT_MIN", "ALPHA", "FT", "COHESION", "PHI"};
  const double values[] = {K_NN, K_TT, K_NN_MIN, K_TT_MIN, ALPHA, FT, COHESION, FRICTION};
  for (int i = 0; i < 8; ++i) out << " " << names[i] << " " << values[i];
  out << " TENSION_SOFT_HARD_FUNCTION " << tension_function.get_ref_id() << " COHESION_SOFT_HARD_FUNCTION "
      << cohesion_function.get_ref_id() << " TENSION_ELIPS " << TENSION_ELIPS;
}

template <int N>
int ZKInterface<N>::read() {
  // set_parameter leaves the matrices alone, so they are computed once, after the last pair, and
  // not for each stiffness.
  const int count = read_material_parameter_pairs(*this);
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

template <int N>
int ZKInterface<N>::set_parameter(const CString& parameter, double& value) {
  // The base class sees each name first; its result is returned when the name is not in this
  // class's table.
  const int base = ZKMaterial::set_parameter(parameter, value);
  // Case numbers are positions in ZK_INTERFACE_PARAMETERS, so the table and the cases must be
  // changed together. The four stiffnesses break to the shared check at the end, the others return
  // on their own.
  switch (is_string_in_array(kNumParameters, ZK_INTERFACE_PARAMETERS, parameter.GetString())) {
    case 0: K_NN = value; break;
    case 1: K_TT = value; break;
    case 2: K_NN_MIN = value; break;
    case 3: K_TT_MIN = value; break;
    case 4: ALPHA = value; return 1;
    case 5: FT = value; return 1;
    case 6:
    case 7: COHESION = value; return 1;
    case 8:
    case 9:
      FRICTION = value;
      if (value < 0.0) illegal_real(value);
      return 1;
    case 10:
    case 11: {
      const int id = static_cast<int>(value);
      if (!(value > 0.0)) throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 504, zkint_to_zkstring(id, 0));
      (parameter.CompareNoCase("TENSION_SOFT_HARD_FUNCTION") == 0 ? tension_function : cohesion_function)
          .set_ref_id(id, -1);
      return 1;
    }
    case 12:
      RESET_DISPLS = zkreal_to_zkint(value);
      // The result is 1 for numbers from -3 to 3 and 0 outside: 3 gives 1, 4 gives 0.
      return RESET_DISPLS >= -3 && RESET_DISPLS <= 3 ? 1 : 0;
    // Stored as 0 or 1, since capacity compares it with 1: an input of 2.5 becomes 1.
    case 13: TENSION_ELIPS = value > 0.0 ? 1 : 0; return 1;
    default: return base;
  }
  // The four stiffnesses: kept, but they must be positive.
  if (!(value > 0.0)) illegal_real(value);
  return 1;
}

template <int N>
int ZKInterface<N>::get_parameter(const CString& parameter, double& value) {
  const int base = ZKMaterial::set_parameter(parameter, value);
  switch (is_string_in_array(kNumParameters, ZK_INTERFACE_PARAMETERS, parameter.GetString())) {
    case 0: value = K_NN; return 1;
    case 1: value = K_TT; return 1;
    case 2: value = K_NN_MIN; return 1;
    case 3: value = K_TT_MIN; return 1;
    case 4: value = ALPHA; return 1;
    case 5: value = FT; return 1;
    case 6:
    case 7: value = COHESION; return 1;
    case 8:
    case 9: value = FRICTION; return 1;
    case 10: value = static_cast<int>(tension_function); return 1;
    case 11: value = static_cast<int>(cohesion_function); return 1;
    case 12: value = RESET_DISPLS; return 1;
    case 13: value = TENSION_ELIPS; return 1;
    default: return base;
  }
}

// Adds what set_parameter leaves out: after a new stiffness the matrices are rebuilt at once, as
// no read follows that would do it. If set_parameter throws, the rebuild is not reached and the
// old matrices stay.
template <int N>
int ZKInterface<N>::change_parameter(const CString& parameter, double& value) {
  const int result = set_parameter(parameter, value);
  if (parameter == "K_NN" || parameter == "K_TT" || parameter == "K_NN_MIN" || parameter == "K_TT_MIN") {
    calculate_elast_stiff();
    calculate_elast_compl();
  }
  return result;
}

template <int N>
void ZKInterface<N>::calculate_elast_stiff() {
  // The matrix is reached through a const getter, hence the cast. Indices start at 1: N = 3 gives
  // the diagonal K_TT, K_TT, K_NN, and N = 1 just K_NN.
  RM& D = const_cast<RM&>(get_elast_stiff());
  D.resize(N, N);
  D.zero();
  for (int i = 1; i < N; ++i) D(i, i) = K_TT;
  D(N, N) = K_NN;
}

template <int N>
void ZKInterface<N>::calculate_elast_compl() {
  RM& C = const_cast<RM&>(get_elast_compl());
  C.resize(N, N);
  C.zero();
  // The stiffness is diagonal, so reciprocals give its inverse: K_TT = 100 gives 0.01. Neither
  // stiffness may be zero.
  for (int i = 1; i < N; ++i) C(i, i) = 1.0 / K_TT;
  C(N, N) = 1.0 / K_NN;
}

template <int N>
ZKMaterState* ZKInterface<N>::create_state() const {
  auto* state = new (std::nothrow) ZKInterfaceState<N>;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

template <int N>
void ZKInterface<N>::reset_state(ZKMaterState& state) const {
  // Casting a reference throws std::bad_cast if the state belongs to another material or another
  // N, so such a state is left unchanged.
  auto& s = dynamic_cast<ZKInterfaceState<N>&>(state);
  s.stress().zero();
  s.displacement().zero();
  s.plastic().zero();
  s.inelastic().zero();
  // 1 is the elastic bit of the yield word, and the 1 below is the intact bit of the cracking
  // word, as ZKInterface_Response.cpp defines them.
  s.yield().flags = 1;
  s.cracking()(1) = 1;
  s.performance().value = 0.0;
}

template <int N>
void ZKInterface<N>::register_output_data(const CString& suffix) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  struct Result {
    const char* name;
    int post, interpolate;
  };
  static const Result results[] = {{"INTERFACE_STRESS", 1, 1},        {"INTERFACE_DISPLACEMENTS", 1, 1},
                                   {"INTERFACE_PLAST_DISPLACEMENTS", 1, 1}, {"YIELD/CRUSH_INFO", 2, 1},
                                   {"CRACKING_STATUS", 2, 1},         {"PERFORMANCE_INDEX", 2, 0}};
  for (const Result& r : results) {
    const CString name = CString(r.name) + suffix;
    // A name already in the register is passed over, so several materials with the same suffix add
    // each result once.
    if (output.find_data_attr(name, "ELEMENT_IPS", -1, 0) >= 1) continue;
    int id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(r.post),
                                                    r.interpolate, 1),
                         id, nullptr, nullptr, 1);
  }
}

// The 2 and the 4 are the archive versions that Serialize compares with; a newly stored field
// needs a higher number and a test on loading.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKInterfaceState<N>), ZKInterfaceState, ZKMaterState, 2,
                             "ZKInterfaceState<N>::classZKInterfaceState")
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKInterface<N>), ZKInterface, ZKMaterial, 4,
                             "ZKInterface<N>::classZKInterface")

template class ZKInterfaceState<1>;
template class ZKInterfaceState<2>;
template class ZKInterfaceState<3>;
// This creates the members defined in this source; those in ZKInterface_Response.cpp have their
// own instantiations there. Another N needs entries in both places and a class name below.
template class ZKInterface<1>;
template class ZKInterface<2>;
template class ZKInterface<3>;

IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKInterfaceState<1>", ZKInterfaceState<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKInterfaceState<2>", ZKInterfaceState<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKInterfaceState<3>", ZKInterfaceState<3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZK1DInterface", ZKInterface<1>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZK2DInterface", ZKInterface<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZK3DInterface", ZKInterface<3>)
