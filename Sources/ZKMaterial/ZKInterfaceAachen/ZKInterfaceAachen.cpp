// The Aachen interface material: its state, parameters, echo, archive, data items and
// result registration. The response and the stiffness operators are in
// ZKInterfaceAachen_Response.cpp.
#include "ZKMaterial/ZKInterfaceAachen/ZKInterfaceAachen.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// Holds the parameters of the material and creates the records that its states carry, for two or
// three components. The 17 parameters are handled through tables that share one index: the field,
// its label, its unit code and its input name. field turns that index into a pointer, which
// Serialize, write, item_ptr and the parameter methods use. The elastic matrices come from K_NN
// and K_TT and are computed on construction, by read and after loading. create_state builds a
// state and passes it through reset_state before returning it.
ZK_IMPLEMENT_OBJECT(ZKInterfaceAachenStateVars, RCVD, 1)

namespace {

constexpr int kNumParameters = 17;

// The order also fixes the archive layout, because Serialize runs through this table. Moving an
// entry makes existing archives load into the wrong fields; kLabels, kUnits and
// ZK_INTERFACE_AACHEN_PARAMETERS must follow the same order.
double ZKAachenParameters::* const kFields[kNumParameters] = {
    &ZKAachenParameters::K_NN, &ZKAachenParameters::K_TT,    &ZKAachenParameters::F_T,
    &ZKAachenParameters::GAMMA_N, &ZKAachenParameters::GAMMA_T, &ZKAachenParameters::K_T,
    &ZKAachenParameters::S_N,  &ZKAachenParameters::S_T,     &ZKAachenParameters::F_C,
    &ZKAachenParameters::F_S,  &ZKAachenParameters::F_C0,    &ZKAachenParameters::C_N,
    &ZKAachenParameters::C_T,  &ZKAachenParameters::R_N,     &ZKAachenParameters::R_T,
    &ZKAachenParameters::M,    &ZKAachenParameters::ETA};

const char* const kLabels[kNumParameters] = {"K_nn", "K_tt", "F_t",  "Gamma_n", "Gamma_t", "K_t", "S_n", "S_t", "F_c",
                                             "F_s",  "F_c0", "C_n",  "C_t",     "R_n",     "R_t", "M",   "Eta"};

// Units of the parameters: 0 stress/length, 1 stress, 2 force/length, 3 none.
const int kUnits[kNumParameters] = {0, 0, 1, 0, 0, 0, 2, 2, 1, 1, 1, 3, 3, 3, 3, 3, 3};

// Throws without a model, whereas unit_id below falls back to 0, so the default constructor works
// without a model but unit texts do not.
CString unit_name(int type) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model->units[type].name;
}

int unit_id(const ZKFEModel* model, int type) { return model != nullptr ? model->units[type].id : 0; }

// Takes any number of arguments, none included, so it serves records with and without a length. A
// failed allocation is reported as ZKAllocExc.
template <class T, class... Args>
T* new_item(Args... args) {
  T* item = new (std::nothrow) T(args...);
  if (item == nullptr) throw_zk(ZKAllocExc, 401);
  return item;
}

}  // namespace

// ---- state variables ----

CString ZKInterfaceAachenStateVars::item_label(int item) const {
  static const char* const labels[] = {"z_T",          "Z_T",           "alpha_N",       "alpha_Tx",
                                       "alpha_Ty",     "X_N",           "X_Tx",          "X_Ty",
                                       "Y_N",          "Y_T",           "omega_N",       "omega_T",
                                       "u_p_N comp",   "u_p_N tension", "u_p_T",         "plast_T_disip",
                                       "damage_T_disip", "plast_N_disip", "damage_N_disip"};
  return item >= 1 && item <= 19 ? CString(labels[item - 1]) : CString("Unknown");
}

CString ZKInterfaceAachenStateVars::item_units(int item) const {
  return item >= 1 && item <= rows() ? unit_name(ZK_UNITS_LENGTH) : CString("None");
}

// ---- state ----

template <int N>
ZKInterfaceAachenState<N>::ZKInterfaceAachenState() {
  // The records are found by the returned index. The stress, displacement and plastic records are
  // the classes that ZKInterface uses, so they have its labels, with the normal component last.
  stress_index = add_state_data(new_item<ZKInterfaceStress>(N), "INTERFACE_STRESS");
  displacement_index = add_state_data(new_item<ZKInterfaceRelativeDisp>(N), "INTERFACE_DISPLACEMENTS");
  plastic_index = add_state_data(new_item<ZKInterfaceRelPlasticDisp>(N), "INTERFACE_PLAST_DISPLACEMENTS");
  // N entries here, where ZKInterfaceState has two: for N = 3 the labels are dV_inel(1),
  // dV_inel(2) and dU_inel.
  inelastic_index = add_state_data(new_item<ZKInterfaceRelInelasticDisp>(N), "INTERFACE_INELASTIC_DISPLACEMENTS");
  vars_index = add_state_data(new_item<ZKInterfaceAachenStateVars>(kStateVars), "INTERFACE_STATEVARS");
  cracking_index = add_state_data(new_item<ZKFRDirInfo<1>>(), "CRACKING_STATUS");
  performance_index = add_state_data(new_item<ZKPerformanceIndex>(), "PERFORMANCE_INDEX");
}

template <int N>
ZKInterfaceAachenState<N>& ZKInterfaceAachenState<N>::operator=(const ZKInterfaceAachenState& src) {
  if (&src == this) return *this;
  ZKMaterState::operator=(src);
  stress_index = src.stress_index;
  displacement_index = src.displacement_index;
  plastic_index = src.plastic_index;
  inelastic_index = src.inelastic_index;
  vars_index = src.vars_index;
  cracking_index = src.cracking_index;
  performance_index = src.performance_index;
  return *this;
}

template <int N>
void ZKInterfaceAachenState<N>::Serialize(CArchive& ar) {
  ZKMaterState::Serialize(ar);
  if (ar.IsStoring()) {
    ar << stress_index << displacement_index << plastic_index << inelastic_index << vars_index << cracking_index
       << performance_index;
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  ar >> stress_index >> displacement_index >> plastic_index;
  // Older archives have no inelastic displacements; the constructor's index stands.
  if (v > 1) ar >> inelastic_index;
  ar >> vars_index >> cracking_index >> performance_index;
  // Loaded indices are checked for record type and, where a length is given, for that length,
  // before the accessors rely on them.
  zk_check_interface_item<ZKInterfaceStress>(*this, stress_index, N);
  zk_check_interface_item<ZKInterfaceRelativeDisp>(*this, displacement_index, N);
  zk_check_interface_item<ZKInterfaceRelPlasticDisp>(*this, plastic_index, N);
  zk_check_interface_item<ZKInterfaceRelInelasticDisp>(*this, inelastic_index, N);
  zk_check_interface_item<ZKInterfaceAachenStateVars>(*this, vars_index, kStateVars);
  zk_check_interface_item<ZKFRDirInfo<1>>(*this, cracking_index);
  zk_check_interface_item<ZKPerformanceIndex>(*this, performance_index);
}

// ---- material ----

template <int N>
ZKInterfaceAachen<N>::ZKInterfaceAachen() : ZKMaterial(N, 0) {
  // Sets just the two stiffnesses and the tensile strength; the other 14 parameters keep what
  // ZKAachenParameters starts with. Without a model, entry 0 of each factor table is used.
  const ZKFEModel* model = FE_Model_Ptr.get();
  const double force = ZKFEModel::FORCE_UNITS_FACTOR[unit_id(model, ZK_UNITS_FORCE)];
  const double length = ZKFEModel::LENGTH_UNITS_FACTOR[unit_id(model, ZK_UNITS_LENGTH)];
  const double stress = ZKFEModel::STRESS_UNITS_FACTOR[unit_id(model, ZK_UNITS_STRESS)];
  law.K_NN = law.K_TT = 2.1e15 * force / length;
  law.F_T = 3e6 * stress;
  calculate_elast_stiff();
  calculate_elast_compl();
}

template <int N>
ZKInterfaceAachen<N>::ZKInterfaceAachen(const ZKAachenParameters& parameters) : ZKMaterial(N, 0), law(parameters) {
  calculate_elast_stiff();
  calculate_elast_compl();
}

template <int N>
ZKInterfaceAachen<N>& ZKInterfaceAachen<N>::operator=(const ZKInterfaceAachen& src) {
  if (&src == this) return *this;
  ZKMaterial::operator=(src);
  // Copies the whole parameter struct, so a field added to it is carried over without a change
  // here.
  law = src.law;
  return *this;
}

// index counts from 0 and is not checked, so callers must stay below kNumParameters. The cast lets
// const methods such as write and item_ptr share the access with those that store.
template <int N>
double* ZKInterfaceAachen<N>::field(int index) const {
  return &(const_cast<ZKAachenParameters&>(law).*kFields[index]);
}

template <int N>
void ZKInterfaceAachen<N>::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  // The 17 values pass in table order without a version test, so adding a parameter changes the
  // archive layout and calls for such a test. After loading, the matrices are derived again from
  // the new stiffnesses.
  for (int i = 0; i < kNumParameters; ++i) {
    if (ar.IsStoring())
      ar << *field(i);
    else
      ar >> *field(i);
  }
  if (!ar.IsStoring()) {
    calculate_elast_stiff();
    calculate_elast_compl();
  }
}

template <int N>
CString ZKInterfaceAachen<N>::item_label(int item) const {
  // Item 1 is the name, so parameter i is item i + 2: item 4 gives kLabels[2], which is F_t. The
  // upper limit 18 is the 17 parameters plus the name.
  if (item == 1) return "Name           ";
  return item >= 2 && item <= 18 ? CString(kLabels[item - 2]) : CString("UNKNOWN");
}

template <int N>
CString ZKInterfaceAachen<N>::item_units(int item) const {
  if (item == 1) return "None";
  if (item < 2 || item > 18) return "Unknown";
  switch (kUnits[item - 2]) {
    case 0: return unit_name(ZK_UNITS_STRESS) + "/" + unit_name(ZK_UNITS_LENGTH);
    case 1: return unit_name(ZK_UNITS_STRESS);
    case 2: return unit_name(ZK_UNITS_FORCE) + "/" + unit_name(ZK_UNITS_LENGTH);
    default: return "None";
  }
}

template <int N>
void* ZKInterfaceAachen<N>::item_ptr(int item) const {
  // The pointer allows writing. After a new value in item 2 or 3 the elastic matrices have to be
  // calculated again.
  if (item == 1) return &const_cast<ZKInterfaceAachen*>(this)->name;
  return item >= 2 && item <= 18 ? field(item - 2) : nullptr;
}

template <int N>
void ZKInterfaceAachen<N>::write() const {
  std::ostream& out = zkout;
  for (int i = 0; i < kNumParameters; ++i) out << " " << ZK_INTERFACE_AACHEN_PARAMETERS[i] << " " << *field(i);
}

template <int N>
int ZKInterfaceAachen<N>::read() {
  // set_parameter leaves the matrices alone, so they are computed after the last pair.
  const int count = read_material_parameter_pairs(*this);
  calculate_elast_stiff();
  calculate_elast_compl();
  return count;
}

template <int N>
int ZKInterfaceAachen<N>::set_parameter(const CString& parameter, double& value) {
  ZKMaterial::set_parameter(parameter, value);
  const int index = is_string_in_array(kNumParameters, ZK_INTERFACE_AACHEN_PARAMETERS, parameter.GetString());
  // Tested on both sides because field does not check its index. An unknown name gives 0 and
  // changes no entry of law.
  if (index < 0 || index >= kNumParameters) return 0;
  *field(index) = value;
  // The stiffnesses are kept, but they must be positive.
  if (index <= 1 && !(value > 0.0))
    throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 0).GetString());
  return 1;
}

template <int N>
int ZKInterfaceAachen<N>::get_parameter(const CString& parameter, double& value) {
  const int index = is_string_in_array(kNumParameters, ZK_INTERFACE_AACHEN_PARAMETERS, parameter.GetString());
  // value keeps what the caller put in when the name is not found.
  if (index < 0 || index >= kNumParameters) return 0;
  value = *field(index);
  return 1;
}

template <int N>
void ZKInterfaceAachen<N>::calculate_elast_stiff() {
  // Indices start at 1 with the normal component last: N = 2 gives K_TT, K_NN on the diagonal. The
  // matrix is zeroed first because the lines below fill the diagonal alone.
  RM& D = const_cast<RM&>(get_elast_stiff());
  D.resize(N, N);
  D.zero();
  for (int i = 1; i < N; ++i) D(i, i) = law.K_TT;
  D(N, N) = law.K_NN;
}

template <int N>
void ZKInterfaceAachen<N>::calculate_elast_compl() {
  RM& C = const_cast<RM&>(get_elast_compl());
  C.resize(N, N);
  C.zero();
  for (int i = 1; i < N; ++i) C(i, i) = 1.0 / law.K_TT;
  // K_NN and K_TT must not be zero, as the inverse of the diagonal matrix is made of their
  // reciprocals: 200 gives 0.005.
  C(N, N) = 1.0 / law.K_NN;
}

template <int N>
ZKMaterState* ZKInterfaceAachen<N>::create_state() const {
  auto* state = new (std::nothrow) ZKInterfaceAachenState<N>;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  reset_state(*state);
  return state;
}

template <int N>
void ZKInterfaceAachen<N>::reset_state(ZKMaterState& state) const {
  // The reference cast throws std::bad_cast for a state of another type or another N before
  // anything is changed.
  auto& s = dynamic_cast<ZKInterfaceAachenState<N>&>(state);
  s.stress().zero();
  s.displacement().zero();
  s.plastic().zero();
  s.inelastic().zero();
  s.vars().zero();
  // 1 is the same start value that ZKInterface gives its cracking record, where it is the intact
  // bit.
  s.cracking()(1) = 1;
  s.performance().value = 0.0;
}

template <int N>
void ZKInterfaceAachen<N>::register_output_data(const CString& suffix) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  ZKOutputRegister& output = model->output_register;
  struct Result {
    const char* name;
    int post, interpolate;
  };
  static const Result results[] = {{"INTERFACE_STRESS", 1, 1},
                                   {"INTERFACE_DISPLACEMENTS", 1, 1},
                                   {"INTERFACE_PLAST_DISPLACEMENTS", 1, 1},
                                   {"INTERFACE_INELASTIC_DISPLACEMENTS", 1, 1},
                                   {"INTERFACE_STATEVARS", 1, 1},
                                   {"CRACKING_STATUS", 2, 0},
                                   {"PERFORMANCE_INDEX", 2, 0}};
  for (const Result& r : results) {
    const CString name = CString(r.name) + suffix;
    // A name that is registered already is skipped. ZKInterface uses some of the same names, so
    // with equal suffixes the first material to register defines the entry.
    if (output.find_data_attr(name, "ELEMENT_IPS", -1, 0) >= 1) continue;
    int id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(r.post),
                                                    r.interpolate, 1),
                         id, nullptr, nullptr, 1);
  }
}

// The state's 2 is the version its Serialize tests for the inelastic displacements; raise it when
// the stored indices change.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKInterfaceAachenState<N>), ZKInterfaceAachenState, ZKMaterState, 2,
                             "ZKInterfaceAachenState<N>::classZKInterfaceAachenState")
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <int N>), (ZKInterfaceAachen<N>), ZKInterfaceAachen, ZKMaterial, 4,
                             "ZKInterfaceAachen<N>::classZKInterfaceAachen")

template class ZKInterfaceAachenState<2>;
// The member definitions live in this source, so other sources can use just N = 2 and N = 3;
// another N needs entries here and in the names below.
template class ZKInterfaceAachenState<3>;
template class ZKInterfaceAachen<2>;
template class ZKInterfaceAachen<3>;

IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKInterfaceAachenState<2>", ZKInterfaceAachenState<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKInterfaceAachenState<3>", ZKInterfaceAachenState<3>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZK2DInterfaceAachen", ZKInterfaceAachen<2>)
IMPLEMENT_TEMPLATE_CLASS_NAME("ZK3DInterfaceAachen", ZKInterfaceAachen<3>)
