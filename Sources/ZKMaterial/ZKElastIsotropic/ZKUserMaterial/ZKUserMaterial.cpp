// The user-defined material: parameters and their input, the response, stiffness and
// transform handed to the bound library, the states and the archive record.
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserMaterial.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <cmath>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKLocationDataAttrs.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

// Runs a material law that lives in a library bound at run time. Input names the library, and its
// parameter and state variable names then size the tables kept here. Each point's state carries
// stress, strain and a record of the library's variables. A response call copies these into plain
// arrays, hands them to the library and writes them back only when the step is committed, while
// increments without six components go through the elastic base's driver with a saved state to
// return to. Binding must come before the tables are built, and both before a state is created or
// parameter values are restored.
ZK_IMPLEMENT_OBJECT(ZKUserStateData, RCVD, 1)
ZK_IMPLEMENT_OBJECT(ZKUserState, (ZKElastState<Sig3D, EEps3D>), 1)
// Registered under its run-time type name, as archives hold it.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKUS<3,3,class Sig3D,class EEps3D,class ZKUserStateData>", ZKUserState)
ZK_IMPLEMENT_OBJECT(ZK3DUserMaterial, (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 1)

namespace {

// The record is stored under this label, get_user_state_data_by_name finds it by the same label,
// and the output attribute is registered under it plus a suffix, so the three must stay in step.
const char* const kRecordName = "USER_STATE_VARS";

// Records count from 1 and the library's arrays from 0, so record(1) lands in values[0]. The
// vector is cut or grown to the record's length; a spare element has to be appended after this
// call, not before.
void copy_out(RCVD& record, std::vector<double>& values) {
  values.resize(static_cast<size_t>(record.rows()));
  for (int i = 1; i <= record.rows(); ++i) values[static_cast<size_t>(i - 1)] = record(i);
}

// The record's row count decides how many values are taken. The vector may be longer, as it is
// with the spare element callers append, but must not be shorter.
void copy_in(const std::vector<double>& values, RCVD& record) {
  for (int i = 1; i <= record.rows(); ++i) record(i) = values[static_cast<size_t>(i - 1)];
}

// The driver's own test on the stress residual r left at a stress of norm s (the user
// response itself adds nothing to the driver's value).
bool reduced_response_converged(double r, const RCV& stress) {
  using namespace zk_driver_detail;
  if (!std::isfinite(r)) return false;
  const double s = stress.two_norm();
  // The residual is taken relative to the stress norm only where that norm is large enough to
  // divide by. With r = 0.02 and s = 4 the measure is 0.005, provided 4 also exceeds
  // kRelativeBound times r; at s = 0 it stays 0.02.
  const double e = s > kRelativeBound * r && s > 1e-10 ? r / s : r;
  return e <= kTolerance;
}

}  // namespace

// ---- state variables ----

void ZKUserStateData::Serialize(CArchive& ar) {
  // The base goes first because loading needs the restored row count to know how many names
  // follow.
  RCVD::Serialize(ar);
  if (ar.IsStoring()) {
    // No count is written with the names. The reader expects one name per row, so the name list
    // must be as long as the record.
    for (const CString& name : state_var_names) ar << name;
    return;
  }
  state_var_names.assign(static_cast<size_t>(rows()), CString());
  for (CString& name : state_var_names) ar >> name;
}

// Items count from 1 and the vector from 0. An item outside the list gets an empty label instead
// of an out-of-range read.
CString ZKUserStateData::item_label(int item) const {
  return item >= 1 && item <= static_cast<int>(state_var_names.size()) ? state_var_names[static_cast<size_t>(item - 1)]
                                                                         : CString();
}

// ---- state ----

ZKMaterState& ZKUserState::operator=(const ZKMaterState& src) {
  // Only another user state can be assigned, since a plain elastic state has no variable record to
  // take over; other types throw.
  if (const auto* s = dynamic_cast<const ZKUserState*>(&src)) return *this = *s;
  throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
}

// The record is replaced by a copy, not assigned: assignment would keep this state's names.
ZKUserState& ZKUserState::operator=(const ZKUserState& src) {
  if (&src == this) return *this;
  base_state::operator=(src);
  // The index is taken over as well because it is a position in the item list, and the copied
  // record is put at that same position below.
  user_data_index = src.user_data_index;
  // An index below 1 means the source was never set up, so there is no record to copy.
  if (user_data_index < 1) return *this;
  const ZKObject* held =
      user_data_index <= src.items.GetSize() ? static_cast<ZKObject*>(src.items.GetAtF(user_data_index)) : nullptr;
  const auto* record = dynamic_cast<const ZKUserStateData*>(held);
  // A source whose index does not lead to a variable record is refused here, before the copy is
  // made, though the base part has already been assigned by then.
  if (record == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "usd");
  auto* copy = new (std::nothrow) ZKUserStateData(*record);
  if (copy == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  // The list may be shorter than the source's position, for instance when this state was only just
  // constructed, so it is lengthened before the slot is written.
  if (items.GetSize() < user_data_index) items.SetSize(user_data_index, -1);
  items.GetAtF(user_data_index) = copy;
  items.GetAtF(user_data_index).data_note(kRecordName);
  return *this;
}

// Only the position of the record is archived here in addition to the base part. On loading, the
// lookup is called purely for its check: it throws if the restored index does not lead to a
// variable record.
void ZKUserState::Serialize(CArchive& ar) {
  base_state::Serialize(ar);
  if (ar.IsStoring()) {
    ar << user_data_index;
    return;
  }
  ar >> user_data_index;
  // A restored index must name the record again (0: a state never set up).
  if (user_data_index != 0) get_user_material_state_data();
}

// Sets up a fresh state: one named variable per library state variable, all zero, and the index by
// which the record is found later. It has to run before reset, which writes into the record that
// is added here.
void ZKUserState::CreateDefaultZKUserState(const ZKUserLibrary& library) {
  sigma().zero();
  eps().zero();
  const int m = library.state_var_count();
  std::vector<CString> names;
  for (int i = 1; i <= m; ++i) names.push_back(library.state_var_name(i));
  ZKUserStateData* record = new (std::nothrow) ZKUserStateData(m, names);
  if (record == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  record->zero();
  user_data_index = add_state_data(record, kRecordName);
}

// Lets the library choose the starting values of its variables. They are collected in a temporary
// array and copied only as far as both the record and the library's count reach, so a record of 3
// rows with a count of 5 takes the first 3.
void ZKUserState::reset(const ZKUserLibrary& library, double E, double mu, double* params) {
  sigma().zero();
  eps().zero();
  const int m = library.guarded_state_var_count();
  // The extra element keeps the array non-empty when the library has no state variables, so that a
  // pointer can still be passed.
  std::vector<double> values(static_cast<size_t>(m > 0 ? m : 0) + 1, 0.0);
  library.reset_state(E, mu, params, values.data());
  RCVD& record = get_user_material_state_data();
  for (int i = 1; i <= record.rows() && i <= m; ++i) record(i) = values[static_cast<size_t>(i - 1)];
}

// Turns the stored index into the record. The range is tested before the item list is touched, and
// both an index out of range and an item of another type end in the same exception, so callers may
// use the reference without a test.
ZKUserStateData& ZKUserState::get_user_material_state_data() {
  ZKObject* item = user_data_index >= 1 && user_data_index <= get_num_data() ? get_data(user_data_index) : nullptr;
  auto* record = dynamic_cast<ZKUserStateData*>(item);
  if (record == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "usd");
  return *record;
}

// Finds the record by its label instead of by the index, then compares names exactly, case
// included. With duplicate names the first one wins, and an unknown name throws. The reference
// points into the record, so writing through it changes the state.
double& ZKUserState::get_user_state_data_by_name(const CString& name) {
  auto* record = dynamic_cast<ZKUserStateData*>(get_data(kRecordName, 0));
  if (record == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "usd");
  for (int i = 1; i <= record->number_of_items(); ++i)
    if (record->item_label(i) == name) return (*record)(i);
  throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
}

// ---- material ----

ZK3DUserMaterial::ZK3DUserMaterial() : elastic(0) {}

// A copy shares the bound library, which stays loaded while any holder lives.
ZK3DUserMaterial::ZK3DUserMaterial(const ZK3DUserMaterial& src) : elastic(src) { *this = src; }

// The tables are copied along with the library handle because they are sized from that library.
// The transform flag is not copied: the new material starts with the library's transform enabled
// and asks it again.
ZK3DUserMaterial& ZK3DUserMaterial::operator=(const ZK3DUserMaterial& src) {
  if (this == &src) return *this;
  elastic::operator=(src);
  library = src.library;
  library_path = src.library_path;
  param_count = src.param_count;
  state_var_count = src.state_var_count;
  param_names = src.param_names;
  param_values = src.param_values;
  transform_enabled = 1;
  return *this;
}

// Gate for the calls that cannot do without a library: it throws when none has been bound yet, so
// the reference it returns can be used directly.
const ZKUserLibrary& ZK3DUserMaterial::bound() const {
  if (!library) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "UserMaterialDLL");
  return *library;
}

// The response, tangent and transform functions take the point's state through here, so a point
// carrying another kind of state stops with an exception before its data is read.
ZKUserState& ZK3DUserMaterial::user_state(ZKMaterPoint& point) {
  ZKMaterState* held = point.state;
  auto* state = dynamic_cast<ZKUserState*>(held);
  if (state == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  return *state;
}

// The library writes as many values as it has variables: a restored state holding
// another number of them is refused rather than written past.
RCVD& ZK3DUserMaterial::state_vars(ZKUserState& state) const {
  ZKUserStateData& record = state.get_user_material_state_data();
  if (record.rows() != state_var_count) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "usd");
  return record;
}

// Returns the 1-based position among the library's parameters, or 0 for none, which callers use as
// false. The search starts at 1 because slot 0 holds the library keyword, and the comparison is
// exact.
int ZK3DUserMaterial::user_parameter(const CString& name) const {
  for (int k = 1; k <= param_count; ++k)
    if (param_names[static_cast<size_t>(k)] == name) return k;
  return 0;
}

int ZK3DUserMaterial::LoadUserMaterialDLLandFunctions() {
  // Rebinding drops this material's hold on the earlier library.
  library = ZKUserLibrary::bind(library_path);
  return 1;
}

// Rebuilds the tables from the bound library and discards values set before, so parameters must be
// given after the library name. Slot 0 of the names holds the keyword that read matches, and slot
// 0 of the values is unused; the library therefore receives the values from element 1 on.
int ZK3DUserMaterial::UserArrayInit() {
  const ZKUserLibrary& lib = bound();
  const int n = lib.param_count();
  state_var_count = lib.state_var_count();
  param_names.assign(1, CString("UserMaterialDLL"));
  for (int k = 1; k <= n; ++k) param_names.push_back(lib.param_name(k));
  // A parameter the input never sets is 0 rather than whatever the memory held.
  param_values.assign(static_cast<size_t>(n) + 1, 0.0);
  param_count = n;
  return 0;
}

// Reads name and value pairs until a word is not accepted or the input ends, and returns how many
// entries were taken. The elastic matrices are computed once at the end, when E and MU have their
// final values.
int ZK3DUserMaterial::read() {
  int passes = 0;
  for (;;) {
    // The table is rebuilt on every turn because naming a library replaces param_names, which
    // would leave older pointers dangling and the new parameters unknown.
    std::vector<const char*> table;
    for (const CString& name : param_names) table.push_back(name);
    const int k = zkinp.read_keyword(static_cast<int>(table.size()), table.data());
    CString name, word;
    if (k == 0) {
      zkinp >> word;
      if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
      // A leading quote means the last character is dropped too, so "a.dll" in quotes becomes
      // a.dll. A word without a leading quote is kept as it is.
      if (word.GetLength() >= 2 && word[0] == '"') word = word.Mid(1, word.GetLength() - 2);
      library_path = word;
      // The order matters: the library must be bound before its parameter names can be asked for,
      // and the next turn already matches against them.
      LoadUserMaterialDLLandFunctions();
      UserArrayInit();
      ++passes;
      continue;
    }
    if (k > 0) {
      name = param_names[static_cast<size_t>(k)];
    } else {
      zkinp >> name;
      if (zkinp.fail()) {
        // Running out of input is the normal end here, so the failure flag is cleared before
        // leaving the loop.
        zkinp.clear();
        break;
      }
      if (name.CompareNoCase("IDEALISATION") == 0) {
        const int t = zkinp.read_keyword(NUM_IDEAL_NAMES, IDEAL_NAMES);
        if (t < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
        ideal_type = t;
        ++passes;
        continue;
      }
    }
    if (!read_material_parameter_value(*this, name)) break;
    ++passes;
  }
  calculate_elast_stiff();
  calculate_elast_compl();
  return passes;
}

// Library parameters are searched first, so a library name that equals an elastic one hides the
// elastic parameter. Other names go on to the elastic base.
int ZK3DUserMaterial::set_parameter(const CString& name, double& value) {
  if (const int k = user_parameter(name)) {
    param_values[static_cast<size_t>(k)] = value;
    return 1;
  }
  return elastic::set_parameter(name, value);
}

int ZK3DUserMaterial::get_parameter(const CString& name, double& value) {
  if (const int k = user_parameter(name)) {
    value = param_values[static_cast<size_t>(k)];
    return 1;
  }
  return elastic::get_parameter(name, value);
}

// Differs from set_parameter in two ways: library names are matched without regard to case, and
// the library itself cannot be exchanged, since states already hold records made for it.
int ZK3DUserMaterial::change_parameter(const CString& name, double& value) {
  if (name.CompareNoCase("UserMaterialDLL") == 0)
    throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 503, zkreal_to_zkstring(value, 0, 6));
  for (int k = 1; k <= param_count; ++k)
    if (param_names[static_cast<size_t>(k)].CompareNoCase(name) == 0) {
      param_values[static_cast<size_t>(k)] = value;
      return 1;
    }
  return elastic::set_parameter(name, value);
}

// ---- output items ----

CString ZK3DUserMaterial::item_label(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_label(item);
  if (item == n + 1) return "DLL name";
  // After the n elastic items comes the library path, then the parameters. With n = 4, item 5 is
  // the path and item 6 gives k = 1, the first parameter. item_type and item_ptr use the same
  // numbering and must change together with this.
  const int k = item - n - 1;
  return k <= param_count ? param_names[static_cast<size_t>(k)] : CString("UNKNOWN");
}

int ZK3DUserMaterial::item_type(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_type(item);
  if (item == n + 1) return 2;
  return item - n - 1 <= param_count ? 5 : 0;
}

CString ZK3DUserMaterial::item_units(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_units(item);
  return "None";
}

// The pointers lead into this material's own members, so those to parameter values become invalid
// when UserArrayInit rebuilds the table.
void* ZK3DUserMaterial::item_ptr(int item) const {
  const int n = elastic::number_of_items();
  if (item <= n) return elastic::item_ptr(item);
  if (item == n + 1) return const_cast<CString*>(&library_path);
  const int k = item - n - 1;
  return k <= param_count ? const_cast<double*>(&param_values[static_cast<size_t>(k)]) : nullptr;
}

void ZK3DUserMaterial::write() const {
  elastic::write();
  zkout << " UserDLLName " << library_path;
  for (int k = 1; k <= param_count; ++k)
    zkout << " " << param_names[static_cast<size_t>(k)] << " " << param_values[static_cast<size_t>(k)];
}

// ---- states ----

ZKMaterState* ZK3DUserMaterial::create_state() const {
  ZKUserState* state = new (std::nothrow) ZKUserState;
  if (state == nullptr) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  // Both the set-up and the library's reset can throw, for example when no library is bound. The
  // half-built state is deleted before the exception travels on.
  try {
    state->CreateDefaultZKUserState(bound());
    reset_state(*state);
  } catch (...) {
    delete state;
    throw;
  }
  return state;
}

void ZK3DUserMaterial::reset_state(ZKMaterState& state) const {
  auto* user = dynamic_cast<ZKUserState*>(&state);
  if (user == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0");
  // The library takes a writable pointer, so it gets a copy and cannot alter the material's
  // parameters, which all points share. The other calls into the library do the same.
  std::vector<double> params = param_values;
  user->reset(bound(), E, mu, params.data() + 1);
}

// ---- response ----

double ZK3DUserMaterial::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  // With six components the library is called directly and the point is written only under
  // UPDATE_STATE. With any other number the driver works on the point's own state, so a copy is
  // saved first and put back after an exception, a missed tolerance or a trial step.
  ZKUserState& state = user_state(point);
  if (de.rows() != 6) {
    ZKUserState& copy = zk_basic_scratch<ZKUserState>(kScratchSlot, thread_index);
    copy = state;
    double r = 0.0;
    try {
      r = const_cast<ZK3DUserMaterial*>(this)->calculate_reduced_response(de, point, s);
    } catch (...) {
      state = copy;
      throw;
    }
    // The driver answers its last residual whether or not it met its tolerance; an
    // unbalanced point must fail the iteration (and so reduce the step), not commit.
    if (!reduced_response_converged(r, state.sigma())) {
      state = copy;
      throw_zk(ZKMaterialExtendedAExc, 314, "mixed-control response did not converge");
    }
    if (flag != UPDATE_STATE) state = copy;
    return r;
  }
  double dstrain[6], strain[6], stress[6];
  Sig3D& sigma = state.sigma();
  EEps3D& eps = state.eps();
  for (int i = 0; i < 6; ++i) {
    dstrain[i] = de(i + 1);
    // The library receives the strain at the end of the step together with the stress and
    // variables from its start; it overwrites the latter two in the local arrays.
    strain[i] = eps(i + 1) + de(i + 1);
    stress[i] = sigma(i + 1);
  }
  std::vector<double> params = param_values;
  std::vector<double> vars;
  RCVD& record = state_vars(state);
  copy_out(record, vars);
  vars.push_back(0.0);  // no empty array for m = 0
  bound().calculate_response(dstrain, strain, stress, E, mu, params.data() + 1, vars.data());
  // The stress is returned for trial steps as well; only the point's strain, stress and variables
  // depend on the flag.
  s.resize(6);
  for (int i = 0; i < 6; ++i) s(i + 1) = stress[i];
  if (flag == UPDATE_STATE) {
    for (int i = 0; i < 6; ++i) {
      eps(i + 1) += dstrain[i];
      sigma(i + 1) = stress[i];
    }
    copy_in(vars, record);
  }
  return 0.0;
}

// Takes 36 values row by row, so values[7] becomes D(2, 2). The caller's matrix tells which size
// is wanted: an empty or six-row K receives the full matrix, any other is reduced for idealisation
// t.
void ZK3DUserMaterial::place_stiffness(const double* values, RM& K, int t) const {
  RM D;
  D.resize(6, 6);
  for (int k = 0; k < 36; ++k) D(k / 6 + 1, k % 6 + 1) = values[k];
  if (K.rows() == 6 || K.rows() == 0) {
    K = D;
    return;
  }
  reduce_stiffness_for(D, K, t);
}

void ZK3DUserMaterial::tangent_stiff(ZKMaterPoint& point, RM& K) {
  ZKUserState& state = user_state(point);
  std::vector<double> vars;
  copy_out(state_vars(state), vars);
  vars.push_back(0.0);
  // An empty K stands for the full six components, matching what place_stiffness does with it.
  const int t = ideal_type_for(K.rows() > 0 ? K.rows() : 6, point);
  std::vector<double> params = param_values;
  double values[36] = {};
  bound().tangent_stiff(values, E, mu, params.data() + 1, vars.data());
  place_stiffness(values, K, t);
}

void ZK3DUserMaterial::elastic_stiffness_for(RM& K, int t) {
  // Without the library's entry the isotropic stiffness from E and MU stands in: that is
  // what the entry would have been given to start from.
  if (!library || !library->has_elastic_stiff()) {
    if (K.rows() == 6 || K.rows() == 0)
      K = get_elast_stiff();
    else
      reduce_stiffness_for(get_elast_stiff(), K, t);
    return;
  }
  const RM& D = get_elast_stiff();
  // The library's entry gets the isotropic stiffness as its starting content, so terms it leaves
  // alone keep those values.
  double values[36];
  for (int k = 0; k < 36; ++k) values[k] = D(k / 6 + 1, k % 6 + 1);
  std::vector<double> params = param_values;
  library->elastic_stiff(values, E, mu, params.data() + 1);
  place_stiffness(values, K, t);
}

void ZK3DUserMaterial::elast_stiff(RM& K) { elastic_stiffness_for(K, ideal_type); }

void ZK3DUserMaterial::elast_stiff(ZKMaterPoint& point, RM& K) {
  elastic_stiffness_for(K, ideal_type_for(K.rows() > 0 ? K.rows() : 6, point));
}

int ZK3DUserMaterial::change_parameter(const CString&, CString&) { throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0"); }
int ZK3DUserMaterial::change_parameter(const CString&, int&) { throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0"); }
void ZK3DUserMaterial::secant_stiff(ZKMaterPoint&, RM&) { throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0"); }
void ZK3DUserMaterial::tangent_compl(ZKMaterPoint&, RM&) { throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0"); }
void ZK3DUserMaterial::secant_compl(ZKMaterPoint&, RM&) { throw_zk_m(ZKException, "ZKUtils_MFC", 303, "0"); }

void ZK3DUserMaterial::transform_state(const RM& T, ZKMaterPoint& point) const {
  // Once the library has answered 0, this flag keeps later calls for every point of the material
  // away from it. The flag is atomic because points may be handled by several threads; relaxed
  // order is enough, as a late reader merely asks the library once more.
  if (transform_enabled.load(std::memory_order_relaxed) == 0) {
    elastic::transform_state(T, point);
    return;
  }
  ZKUserState& state = user_state(point);
  const int rows = T.rows();
  std::vector<double> frame(static_cast<size_t>(rows * rows) + 1, 0.0);
  // The matrix is handed over row by row: in a 3 by 3 frame T(2, 3) goes to element 5.
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= rows; ++j) frame[static_cast<size_t>((i - 1) * rows + j - 1)] = T(i, j);
  double strain[6], stress[6];
  for (int i = 0; i < 6; ++i) {
    strain[i] = state.eps()(i + 1);
    stress[i] = state.sigma()(i + 1);
  }
  std::vector<double> params = param_values;
  std::vector<double> vars;
  RCVD& record = state_vars(state);
  copy_out(record, vars);
  vars.push_back(0.0);
  const int result = bound().transform_state(frame.data(), strain, stress, E, mu, params.data() + 1, vars.data());
  // The answer says how much the library did itself: 0 and 1 leave the work to the elastic base,
  // with 0 also ending further questions; 2 adds the library's variables to the base's result; 3
  // takes strain, stress and variables all from the library. Until here the state is unchanged, so
  // an unknown answer throws without altering it.
  switch (result) {
    case 0:
      transform_enabled.store(0, std::memory_order_relaxed);
      elastic::transform_state(T, point);
      return;
    case 1: elastic::transform_state(T, point); return;
    case 2:
      elastic::transform_state(T, point);
      copy_in(vars, record);
      return;
    case 3:
      for (int i = 0; i < 6; ++i) {
        state.eps()(i + 1) = strain[i];
        state.sigma()(i + 1) = stress[i];
      }
      copy_in(vars, record);
      return;
    default:
      throw_zk(ZKMaterialExtendedAExc, 314,
               CString("UserDLLTransformState returned ") + zkreal_to_zkstring(result, 0, 6));
  }
}

void ZK3DUserMaterial::register_output_data(const CString& suffix) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  elastic::register_output_data(suffix);
  const CString name = CString(kRecordName) + suffix;
  ZKOutputRegister& output = model->output_register;
  int id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  // The attribute is created only if the register has none of that name, so a second material with
  // the same suffix reuses it. Its position is looked up again after registering.
  if (id < 1) {
    id = -1;
    output.register_data(new ZKElemIntPointDataAttr(name, static_cast<ZKDataAttr::Identification>(0),
                                                    static_cast<ZKDataAttr::PostProcessingFlag>(2), 1, 1),
                         id, nullptr, nullptr, 1);
    id = output.find_data_attr(name, "ELEMENT_IPS", -1, 0);
  }
  for (int k : {id, id + 1}) {
    if (k < 1 || k > output.GetSize()) continue;
    if (ZKDataAttr* attribute = output.data_attr(k)) {
      attribute->iterator_fix_flag = 2;
      attribute->iterator_fix_mode = 2;
    }
  }
}

// ---- archive ----

void ZK3DUserMaterial::Serialize(CArchive& ar) {
  elastic::Serialize(ar);
  if (ar.IsStoring()) {
    // The reader depends on this order: a count of extra strings, here 0, then the path, both
    // table sizes and the transform flag, followed by name and value pairs.
    ar << static_cast<int32_t>(0) << library_path << param_count << state_var_count
       << static_cast<int32_t>(transform_enabled.load());
    for (int k = 1; k <= param_count; ++k)
      ar << param_names[static_cast<size_t>(k)] << param_values[static_cast<size_t>(k)];
    return;
  }
  const int version = ZKObject::get_archive_version_id(GetThisClass());
  if (!(version > 0)) throw_zk_m(ZKException, "ZKUtils_MFC", 303, "archive_version_id > 0");
  int32_t reserved = 0, n = 0, m = 0, enabled = 1;
  ar >> reserved >> library_path;
  // Archives that carry extra strings after the path have them read and dropped, so that the
  // stream stands at the parameter count.
  for (int32_t i = 0; i < reserved; ++i) {
    CString text;
    ar >> text;
  }
  LoadUserMaterialDLLandFunctions();
  ar >> n;
  const int library_n = bound().param_count();
  // The count is compared before the tables are built and filled, because the loop below runs to n
  // and writes into a table sized by the library.
  if (n != library_n) throw_zk_m(ZKException, "ZKUtils_MFC", 307, n, library_n);
  UserArrayInit();
  ar >> m;
  if (m != state_var_count) throw_zk_m(ZKException, "ZKUtils_MFC", 308, m, state_var_count);
  ar >> enabled;
  transform_enabled = enabled;
  for (int k = 1; k <= n; ++k) {
    CString name;
    ar >> name >> param_values[static_cast<size_t>(k)];
    // The names were archived to show that the library still lists the same parameters in the same
    // order. A difference beyond letter case stops the load, since values would otherwise land on
    // the wrong parameters.
    if (name.CompareNoCase(param_names[static_cast<size_t>(k)]) != 0)
      throw_zk_m(ZKException, "ZKUtils_MFC", 306, name, param_names[static_cast<size_t>(k)]);
  }
}
