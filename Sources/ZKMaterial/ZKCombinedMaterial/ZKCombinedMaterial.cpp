// Combined materials: components by material id and ratio, the weighted responses and
// matrices with each component on its own state, the soil variant's static and
// transport components, and the combined state's concatenated items.
#include "ZKMaterial/ZKCombinedMaterial/ZKCombinedMaterial.h"
#include "ZKMaterial/ZKMaterialParameterInput.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGeneralElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterialBasicExc.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKTLSPointer.h"

// Computes a material as the weighted sum of other materials, which it holds as ids and looks up
// in the calling thread's model when they are needed. create_state builds one state per component
// in the same order, and with_state lends the matching one to the material point while that
// component works. Responses and matrices are then summed by ratio, whereas properties such as
// Young's modulus come from component 1 alone. The soil variant fixes two components and takes its
// mechanical answers from the first. Components must be set before states are created, since the
// indices of both have to agree.
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp<class Op<class ZKMaterState * __ptr64>,class Op<class ZKMaterState * __ptr64> & __ptr64>",
    AOp<Op<ZKMaterState*>, Op<ZKMaterState*>&>)
ZK_IMPLEMENT_OBJECT(ZKCombinedMaterState, ZKMaterState, 2)
ZK_IMPLEMENT_OBJECT(ZKCombinedMaterial, ZKMaterial, 1)
ZK_IMPLEMENT_OBJECT(ZKSoilCombinedMaterial, ZKCombinedMaterial, 1)

namespace {

// Per-thread scratch slots of the combined materials.
enum { kElastComplSlot = 10, kElastStiffSlot = 11, kResponseSlot = 12, kSecantStiffSlot = 13,
       kTangentComplSlot = 14, kTangentStiffSlot = 15 };

int model_dimension() {
  ZKFEModel* model = FE_Model_Ptr.get();
  const int d = model != nullptr ? model->get_dimension() : 3;
  // Without a model, or with a dimension outside 1 to 3, three dimensions are assumed.
  return d >= 1 && d <= 3 ? d : 3;
}

void add_scaled(RM& to, const RM& from, double r) {
  // A target of another shape is resized and cleared, which drops what it held. Summing several
  // parts therefore relies on all of them having the same shape.
  if (to.rows() != from.rows() || to.columns() != from.columns()) {
    to.resize(from.rows(), from.columns());
    to.zero();
  }
  for (int c = 1; c <= from.columns(); ++c)
    for (int k = 1; k <= from.rows(); ++k) to(k, c) += r * from(k, c);
}

ZKCombinedMaterState& combined_state(ZKMaterPoint& point) {
  // The point must carry a state made by create_state of a combined material. A missing state or
  // that of a plain material ends in the exception.
  auto* state = dynamic_cast<ZKCombinedMaterState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "combined_state != NULL");
  return *state;
}

}  // namespace

// ---- the combined state ----

ZKCombinedMaterState::ZKCombinedMaterState(const ZKCombinedMaterState& src) : ZKMaterState(src) {
  for (int i = 1; i <= const_cast<ZKCombinedMaterState&>(src).components.GetSize(); ++i) {
    ZKMaterState* s = const_cast<ZKCombinedMaterState&>(src).component(i);
    // Each component state is copied through its own run-time class, so a derived state is not cut
    // down to ZKMaterState. A null component stays null at the same index, which keeps the later
    // ones aligned with their materials.
    ZKObject* copy = s != nullptr ? s->get_copy_constructor_ptr()(*s) : nullptr;
    if (s != nullptr && copy == nullptr) throw_zk(ZKAllocExc, 401);
    components.GetAtGrowF(i) = static_cast<ZKMaterState*>(copy);
  }
}

ZKMaterState& ZKCombinedMaterState::operator=(const ZKMaterState& src) {
  ZKMaterState::operator=(src);
  auto* other = dynamic_cast<const ZKCombinedMaterState*>(&src);
  if (other == nullptr || other == this) return *this;
  auto& o = const_cast<ZKCombinedMaterState&>(*other);
  // Values are assigned into the existing component states; none is created, removed or replaced.
  // The target must therefore have its components already, and an index that is missing or null on
  // either side is skipped. From a source that is not combined, only the base part is taken.
  for (int i = 1; i <= o.components.GetSize() && i <= components.GetSize(); ++i)
    if (component(i) != nullptr && o.component(i) != nullptr) *component(i) = *o.component(i);
  return *this;
}

void ZKCombinedMaterState::Serialize(CArchive& ar) {
  ZKMaterState::Serialize(ar);
  if (ar.IsStoring()) {
    components.Serialize(ar);
    return;
  }
  const int v = ZKObject::get_archive_version_id(GetThisClass());
  if (v < 1) throw_zk(ZKException, 303, "archive_version_id > 0");
  if (v >= 2) {
    components.Serialize(ar);
    return;
  }
  // Version 1 archives hold the components as plain ZKObject pointers. They are read into a
  // temporary array, and detach takes each object out of it so that the component list can hold it
  // after the temporary is gone.
  AOp_UM<Op_UM<ZKObject*>> old;
  old.Serialize(ar);
  components.SetSize(0, -1);
  for (int i = 1; i <= old.GetSize(); ++i) {
    ZKObject* object = old(i).detach();
    components.GetAtGrowF(i) = dynamic_cast<ZKMaterState*>(object);
  }
}

ZKObject* ZKCombinedMaterState::get_data(int i) {
  int before = 0;
  for (int c = 1; c <= components.GetSize(); ++c) {
    ZKMaterState* s = component(c);
    const int n = s != nullptr ? s->get_num_data() : 0;
    // Item numbers run through the components one after another. With 3 items in the first
    // component and 2 in the second, item 4 is found with before = 3 and becomes item 1 of the
    // second. A null component takes up no numbers.
    if (i > before && i <= before + n) return s->get_data(i - before);
    before += n;
  }
  return nullptr;
}

ZKObject* ZKCombinedMaterState::get_data(const char* name, int n) {
  if (name == nullptr) return nullptr;
  CString plain = name;
  int first = 1;
  // The search starts at the second character, so a name that begins with the mark is kept whole.
  // The number after the mark is one less than the component index: "X_#1" gives plain name "X"
  // and first = 2, matching the suffixes from register_output_data. A name without a mark, or with
  // no readable number, starts at component 1.
  const char* mark = std::strstr(name + (name[0] != '\0' ? 1 : 0), "_#");
  if (mark != nullptr) {
    int j = 0;
    first = std::sscanf(mark + 2, "%d", &j) == 1 ? j + 1 : 1;
    plain = CString(name).Left(static_cast<int>(mark - name));
  }
  if (first >= 1 && first <= components.GetSize() && component(first) != nullptr)
    if (ZKObject* found = component(first)->get_data(plain.GetString(), n)) return found;
  // If the component asked for lacks the item, the first one that has it answers. A suffixed name
  // can thus return data of another component.
  for (int c = 1; c <= components.GetSize(); ++c)
    if (component(c) != nullptr)
      if (ZKObject* found = component(c)->get_data(plain.GetString(), n)) return found;
  return nullptr;
}

int ZKCombinedMaterState::get_num_data() const {
  int n = 0;
  auto& self = const_cast<ZKCombinedMaterState&>(*this);
  for (int c = 1; c <= self.components.GetSize(); ++c)
    if (self.component(c) != nullptr) n += self.component(c)->get_num_data();
  return n;
}

// Walks the components in the same way as get_data(int). The two and get_num_data must count
// alike, or labels would be shown with the wrong items.
CString ZKCombinedMaterState::get_data_label(int i) const {
  auto& self = const_cast<ZKCombinedMaterState&>(*this);
  int before = 0;
  for (int c = 1; c <= self.components.GetSize(); ++c) {
    ZKMaterState* s = self.component(c);
    const int n = s != nullptr ? s->get_num_data() : 0;
    if (i > before && i <= before + n) return s->get_data_label(i - before);
    before += n;
  }
  return CString();
}

// ---- the combined material ----

template <class F>
auto ZKCombinedMaterial::with_state(ZKMaterPoint& point, int i, F f) {
  ZKCombinedMaterState& combined = combined_state(point);
  // A state created before a component was added has too few entries, and it is refused here
  // instead of being read out of range.
  if (i < 1 || i > combined.components.GetSize()) throw_zk(ZKException, 303, "component_state != NULL");
  // The component sees a point that holds its own state; the point gets its own back.
  struct Restore {
    ZKMaterPoint& point;
    ZKMaterState* own;
    // The destructor runs after f has returned and also when f throws, so the point gets its
    // combined state back either way. If a component state stayed attached, the next
    // combined_state call on this point would fail.
    ~Restore() { point.state.attach(own); }
  } restore{point, point.state.attach(combined.component(i))};
  return f();
}

ZKCombinedMaterial::ZKCombinedMaterial() : ZKMaterial(model_dimension(), 0) {}

ZKCombinedMaterial::ZKCombinedMaterial(const ZKCombinedMaterial& src)
    : ZKMaterial(src), component_ids(src.component_ids), ratios(src.ratios), selected(src.selected) {}

ZKCombinedMaterial::~ZKCombinedMaterial() {
  for (int i = 1; i <= component_ids.GetSize(); ++i) component_ids(i).attach_id(0);
  component_ids.SetSize(0, -1);
  ratios.SetSize(0, -1);
}

ZKCombinedMaterial& ZKCombinedMaterial::operator=(const ZKCombinedMaterial& src) {
  if (this == &src) return *this;
  ZKMaterial::operator=(src);
  component_ids = src.component_ids;
  ratios = src.ratios;
  selected = src.selected;
  return *this;
}

// The component selected by get_parameter is not stored. Ids and ratios follow the base part in
// this order, and reading depends on it.
void ZKCombinedMaterial::Serialize(CArchive& ar) {
  ZKMaterial::Serialize(ar);
  component_ids.Serialize(ar);
  ratios.Serialize(ar);
}

// The id is resolved anew on each call, so no material pointer is kept between calls. An index out
// of range becomes id 0 and throws like an unknown material; get_component_material_id returns 0
// instead, for callers that want to skip it.
ZKMaterial& ZKCombinedMaterial::component(int i) const {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  const int m = i >= 1 && i <= component_ids.GetSize() ? static_cast<int>(const_cast<ZKCombinedMaterial*>(this)->component_ids(i)) : 0;
  ZKMaterial* material = m >= 1 ? model->get_material_ptr(m) : nullptr;
  if (material == nullptr) throw_zk(ZKException, 303, "component_material != NULL");
  return *material;
}

int ZKCombinedMaterial::get_component_material_id(int i) const {
  if (i < 1 || i > component_ids.GetSize()) return 0;
  return static_cast<int>(const_cast<ZKCombinedMaterial*>(this)->component_ids(i));
}

// ---- data items ----

CString ZKCombinedMaterial::item_label(int item) const {
  if (item == 1) return "Name           ";
  // After the name, items come in pairs: an even one is the id and the following odd one the ratio
  // of component item / 2. Items 4 and 5 thus both belong to component 2. item_type and item_ptr
  // use the same split and must change along with it.
  if (item >= 2 && item <= number_of_items()) return item % 2 == 0 ? "Mat. ID" : "Ratio";
  return "UNKNOWN";
}

int ZKCombinedMaterial::item_type(int item) const {
  if (item == 1) return 2;
  if (item >= 2 && item <= number_of_items()) return item % 2 == 0 ? 3 : 5;
  return 0;
}

void* ZKCombinedMaterial::item_ptr(int item) const {
  auto* self = const_cast<ZKCombinedMaterial*>(this);
  if (item == 1) return &self->name;
  if (item < 2 || item > number_of_items()) return nullptr;
  const int j = item / 2;
  if (item % 2 == 1) return &self->ratios(j);
  // Ids are handed out through the one member reported_id, so the pointer shows the id of the
  // latest call. Read it before asking for another id item, and do not expect a write through it
  // to change the component. Ratio pointers, by contrast, lead into the array itself.
  self->reported_id = self->component_ids(j).get_ref_id();
  return &self->reported_id;
}

// ---- parameters ----

void ZKCombinedMaterial::write() const {
  std::ostream& out = zkout;
  auto* self = const_cast<ZKCombinedMaterial*>(this);
  for (int i = 1; i <= component_ids.GetSize(); ++i)
    out << " " << "COMPONENT" << " " << "\n *data_id_ptr: " << static_cast<int>(self->component_ids(i)) << " "
        << "RATIO" << " " << ratio(i);
}

int ZKCombinedMaterial::read() {
  const int count = read_material_parameter_pairs(*this);
  return count;
}

void ZKCombinedMaterial::delete_contents() {
  for (int i = 1; i <= component_ids.GetSize(); ++i) component_ids(i).attach_id(0);
  component_ids.SetSize(0, -1);
  ratios.SetSize(0, -1);
}

int ZKCombinedMaterial::set_parameter(const CString& parameter, double& value) {
  if (parameter.CompareNoCase("COMP") == 0 || parameter.CompareNoCase("COMPONENT") == 0) {
    // Each COMPONENT appends an entry with ratio 1.0, and a following RATIO overwrites the last
    // one. COMPONENT 3 COMPONENT 5 RATIO 0.4 gives the ratios 1.0 and 0.4. Both arrays must grow
    // together, because they are read with the same index.
    const int n = component_ids.GetSize() + 1;
    component_ids.SetSize(n, -1);
    component_ids(n).set_ref_id(static_cast<int>(value), -1);
    ratios.SetSize(n, -1);
    ratios(n) = 1.0;
    return 1;
  }
  if (parameter.CompareNoCase("RATIO") == 0) {
    // A ratio belongs to the component given before it.
    if (component_ids.GetSize() < 1)
      throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 506, "ZKCombinedMaterial RATIO before COMPONENT");
    ratios(ratios.GetSize()) = value;
    return 1;
  }
  return 0;
}

int ZKCombinedMaterial::get_parameter(const CString& parameter, double& value) {
  if (parameter.CompareNoCase("COMP") == 0 || parameter.CompareNoCase("COMPONENT") == 0) {
    // Asking for COMPONENT also selects it: later RATIO queries, other parameters and
    // change_parameter refer to that component until the next selection. A number out of range
    // selects component 1, and the caller sees the number actually used in value.
    const int k = zkreal_to_zkint(value);
    selected = k >= 1 && k <= component_ids.GetSize() ? k : 1;
    value = selected;
    return 1;
  }
  if (parameter.CompareNoCase("RATIO") == 0) {
    if (selected < 1 || selected > ratios.GetSize()) return 0;
    value = ratio(selected);
    return 1;
  }
  return component_ids.GetSize() >= 1 ? component(selected).get_parameter(parameter, value) : 0;
}

// The change goes to the selected component's material in the model, not to a copy held here, so
// whatever else uses that material id sees it too.
int ZKCombinedMaterial::change_parameter(const CString& parameter, CString& value) {
  return component(selected).change_parameter(parameter, value);
}
int ZKCombinedMaterial::change_parameter(const CString& parameter, int& value) {
  return component(selected).change_parameter(parameter, value);
}
int ZKCombinedMaterial::change_parameter(const CString& parameter, double& value) {
  return component(selected).change_parameter(parameter, value);
}

// ---- states and responses ----

ZKMaterState* ZKCombinedMaterial::create_state() const {
  auto* state = new (std::nothrow) ZKCombinedMaterState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  // The loop index ties state i to component i, and with_state relies on that pairing.
  for (int i = 1; i <= component_ids.GetSize(); ++i) state->components.GetAtGrowF(i) = component(i).create_state();
  return state;
}

void ZKCombinedMaterial::reset_state(ZKMaterState& state) const {
  // The reference cast throws std::bad_cast for a state that is not combined. Components without a
  // state are passed over.
  auto& combined = dynamic_cast<ZKCombinedMaterState&>(state);
  for (int i = 1; i <= component_ids.GetSize() && i <= combined.components.GetSize(); ++i)
    if (combined.component(i) != nullptr) component(i).reset_state(*combined.component(i));
}

double ZKCombinedMaterial::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  // The scratch vector belongs to the thread and is reused between calls, so it has to be cleared
  // before each component writes to it.
  RCV& r = *ZKTLSGlobalObjectPtr<RCV>::get(kResponseSlot, thread_index);
  r.resize(s.rows());
  r.zero();
  s.zero();
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    r.zero();
    with_state(point, i, [&] { return component(i).calculate_response(de, flag, point, r); });
    // A component may give its stress another length than the caller's vector. The sum then takes
    // that length and starts again from zero, so the components have to agree on it.
    if (s.rows() != r.rows()) {
      s.resize(r.rows());
      s.zero();
    }
    // Every component receives the full strain increment, and only the stresses are weighted. With
    // ratios 0.02 and 0.98 and stresses 400 and 10, the sum is 8 + 9.8 = 17.8.
    for (int k = 1; k <= r.rows(); ++k) s(k) += ratio(i) * r(k);
  }
  return 0.0;
}

void ZKCombinedMaterial::matrix_sum(ZKMaterPoint& point, RM& M, void (ZKMaterial::*form)(ZKMaterPoint&, RM&),
                                    int slot) {
  RM& part = *ZKTLSGlobalObjectPtr<RM>::get(slot, thread_index);
  M.zero();
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    // The caller's matrix sets the shape. The part is resized and cleared on every turn, so
    // neither the size nor the values left by the component before carry over.
    part.resize(M.rows(), M.columns());
    part.zero();
    with_state(point, i, [&] {
      (component(i).*form)(point, part);
      return 0;
    });
    add_scaled(M, part, ratio(i));
  }
}

void ZKCombinedMaterial::tangent_stiff(ZKMaterPoint& point, RM& D) {
  matrix_sum(point, D, &ZKMaterial::tangent_stiff, kTangentStiffSlot);
}
void ZKCombinedMaterial::tangent_compl(ZKMaterPoint& point, RM& C) {
  matrix_sum(point, C, &ZKMaterial::tangent_compl, kTangentComplSlot);
}
void ZKCombinedMaterial::secant_stiff(ZKMaterPoint& point, RM& D) {
  matrix_sum(point, D, &ZKMaterial::secant_stiff, kSecantStiffSlot);
}
void ZKCombinedMaterial::secant_compl(ZKMaterPoint& point, RM& C) { elast_compl(point, C); }

void ZKCombinedMaterial::transform_state(const RM& T, ZKMaterPoint& point) const {
  for (int i = 1; i <= component_ids.GetSize(); ++i)
    with_state(point, i, [&] {
      component(i).transform_state(T, point);
      return 0;
    });
}

void ZKCombinedMaterial::calculate_elast_stiff() {
  // The sum is built directly in the matrix that get_elast_stiff returns, and its size at entry
  // decides the size of the parts. elast_stiff sets that size first.
  RM& K = const_cast<RM&>(get_elast_stiff());
  RM& part = *ZKTLSGlobalObjectPtr<RM>::get(kElastStiffSlot, thread_index);
  K.zero();
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    part.resize(K.rows(), K.columns());
    part.zero();
    component(i).elast_stiff(part);
    add_scaled(K, part, ratio(i));
  }
}

void ZKCombinedMaterial::calculate_elast_compl() {
  RM& C = const_cast<RM&>(get_elast_compl());
  RM& part = *ZKTLSGlobalObjectPtr<RM>::get(kElastComplSlot, thread_index);
  C.zero();
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    part.resize(C.rows(), C.columns());
    part.zero();
    component(i).elast_compl(part);
    add_scaled(C, part, ratio(i));
  }
}

void ZKCombinedMaterial::elast_stiff(RM& D) {
  // The stored matrix takes the caller's shape before it is calculated, then is copied out. It is
  // rebuilt on every call, so a changed ratio or component shows at once.
  const_cast<RM&>(get_elast_stiff()).resize(D.rows(), D.columns());
  calculate_elast_stiff();
  D = get_elast_stiff();
}
void ZKCombinedMaterial::elast_stiff(ZKMaterPoint&, RM& D) { elast_stiff(D); }
void ZKCombinedMaterial::elast_compl(RM& C) {
  const_cast<RM&>(get_elast_compl()).resize(C.rows(), C.columns());
  calculate_elast_compl();
  C = get_elast_compl();
}
void ZKCombinedMaterial::elast_compl(ZKMaterPoint&, RM& C) { elast_compl(C); }

RCVD* ZKCombinedMaterial::get_sigma(ZKMaterPoint& point) {
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    auto* elastic = dynamic_cast<ZKGeneralElastIsotropic*>(&component(i));
    // The first component that returns a vector answers, without weighting. A component that is
    // not a ZKGeneralElastIsotropic ends the search with null, even if later ones could answer.
    if (elastic == nullptr) return nullptr;
    if (RCVD* v = with_state(point, i, [&] { return elastic->get_sigma(point); })) return v;
  }
  return nullptr;
}

RCVD* ZKCombinedMaterial::get_eps(ZKMaterPoint& point) {
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    auto* elastic = dynamic_cast<ZKGeneralElastIsotropic*>(&component(i));
    if (elastic == nullptr) return nullptr;
    if (RCVD* v = with_state(point, i, [&] { return elastic->get_eps(point); })) return v;
  }
  return nullptr;
}

double ZKCombinedMaterial::get_weight_density(ZKMaterPoint& point) const {
  double rho = 0.0;
  // Densities are weighted by ratio: 0.1 of 80 and 0.9 of 20 give 26.
  for (int i = 1; i <= component_ids.GetSize(); ++i) rho += ratio(i) * component(i).get_weight_density(point);
  return rho;
}

// From here on component 1 stands for the whole material and its ratio is not applied, so the
// order of the components matters. With no component, the lookup throws.
double ZKCombinedMaterial::get_young_modulus(ZKMaterPoint& p) const { return component(1).get_young_modulus(p); }
double ZKCombinedMaterial::get_mu(ZKMaterPoint& p) const { return component(1).get_mu(p); }
double ZKCombinedMaterial::get_fc(ZKMaterPoint& p) const { return component(1).get_fc(p); }
double ZKCombinedMaterial::get_ft(ZKMaterPoint& p) const { return component(1).get_ft(p); }
double ZKCombinedMaterial::get_Gf(ZKMaterPoint& p) const { return component(1).get_Gf(p); }
double ZKCombinedMaterial::get_expansion_coeff(ZKMaterPoint& p) const { return component(1).get_expansion_coeff(p); }
double ZKCombinedMaterial::get_damping_alpha_coeff() const { return component(1).get_damping_alpha_coeff(); }
double ZKCombinedMaterial::get_damping_beta_coeff() const { return component(1).get_damping_beta_coeff(); }
int ZKCombinedMaterial::get_material_ideal_type() const {
  // An empty material can still be asked for its type, and falls back to the base class instead of
  // throwing.
  return component_ids.GetSize() >= 1 ? component(1).get_material_ideal_type() : ZKMaterial::get_material_ideal_type();
}
int ZKCombinedMaterial::get_native_mater_idealisation(const SId<int, int, ZKElementGroup>& group, int a, int b) const {
  return component(1).get_native_mater_idealisation(group, a, b);
}

void ZKCombinedMaterial::register_output_data(const CString& suffix) const {
  // A combined material cannot be a component of another.
  if (!suffix.IsEmpty()) throw_zk(ZKMaterialBasicExc, 103);
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) return;
  for (int i = 1; i <= component_ids.GetSize(); ++i) {
    const int m = get_component_material_id(i);
    ZKMaterial* material = m >= 1 ? model->get_material_ptr(m) : nullptr;
    if (material == nullptr || static_cast<int>(material->id) != m) continue;
    char text[32] = "";
    // Component 1 registers under plain names, component 2 with "_#1", component 3 with "_#2".
    // get_data by name undoes exactly this numbering.
    if (i >= 2) std::snprintf(text, sizeof text, "_#%d", i - 1);
    material->register_output_data(CString(text));
  }
}

void ZKCombinedMaterial::check(ZKFEModel* model) {
  for (int i = 1; i <= component_ids.GetSize(); ++i) component(i).check(model);
}

// ---- the soil material ----

ZKSoilCombinedMaterial::ZKSoilCombinedMaterial() {
  // Both entries exist from the start, so read can assign by index where the base class appends.
  component_ids.SetSize(2, -1);
  ratios.SetSize(2, -1);
  ratios(1) = 1.0;
  ratios(2) = 2.0;
}

ZKSoilCombinedMaterial& ZKSoilCombinedMaterial::operator=(const ZKSoilCombinedMaterial& src) {
  ZKCombinedMaterial::operator=(src);
  return *this;
}

void ZKSoilCombinedMaterial::write() const {
  std::ostream& out = zkout;
  auto* self = const_cast<ZKSoilCombinedMaterial*>(this);
  out << "\nSTATIC_MATERIAL_ID: " << self->component_ids(1).get_ref_id() << "\nTRANSPORT_MATERIAL_ID: "
      << self->component_ids(2).get_ref_id();
}

int ZKSoilCombinedMaterial::read() {
  int count = 0;
  for (;;) {
    const int k = zkinp.read_keyword(2, ZK_SOIL_COMBINED_KEYWORDS);
    if (k < 0) break;
    int id = 0;
    zkinp >> id;
    if (zkinp.fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    // The keyword index 0 or 1 selects entry 1 or 2, so the two keywords may come in either order.
    // A repeated keyword replaces the earlier id but is still counted.
    component_ids(k + 1).set_ref_id(id, -1);
    ratios(k + 1) = k == 0 ? 1.0 : 2.0;
    ++count;
  }
  // Both components are needed: a missing one leaves nothing to compute with.
  for (int i = 1; i <= 2; ++i)
    if (static_cast<int>(component_ids(i)) == 0)
      throw_zk_in(zkinp, ZKInpFExc, 506,
                  (CString("ZKSoilCombinedMaterial without ") + ZK_SOIL_COMBINED_KEYWORDS[i - 1]).GetString());
  return count;
}

double ZKSoilCombinedMaterial::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point,
                                                  RCV& s) const {
  s.resize(3);
  s.zero();
  // Component 1 writes straight into the caller's vector, with its own state on the point and no
  // ratio. Component 2 adds nothing to the stress.
  with_state(point, 1, [&] { return component(1).calculate_response(de, flag, point, s); });
  return 0.0;
}

void ZKSoilCombinedMaterial::tangent_stiff(ZKMaterPoint& point, RM& D) {
  D.zero();
  with_state(point, 1, [&] {
    component(1).tangent_stiff(point, D);
    return 0;
  });
}
void ZKSoilCombinedMaterial::secant_stiff(ZKMaterPoint& point, RM& D) {
  D.zero();
  with_state(point, 1, [&] {
    component(1).secant_stiff(point, D);
    return 0;
  });
}
void ZKSoilCombinedMaterial::tangent_compl(ZKMaterPoint& point, RM& C) {
  C.zero();
  with_state(point, 1, [&] {
    component(1).tangent_compl(point, C);
    return 0;
  });
}

// Component 1 fills the stored matrix itself, so neither scratch nor ratio is involved.
void ZKSoilCombinedMaterial::calculate_elast_stiff() { component(1).elast_stiff(const_cast<RM&>(get_elast_stiff())); }
void ZKSoilCombinedMaterial::calculate_elast_compl() { component(1).elast_compl(const_cast<RM&>(get_elast_compl())); }

RCVD* ZKSoilCombinedMaterial::get_sigma(ZKMaterPoint& point) {
  auto* elastic = dynamic_cast<ZKGeneralElastIsotropic*>(&component(1));
  return elastic != nullptr ? with_state(point, 1, [&] { return elastic->get_sigma(point); }) : nullptr;
}

RCVD* ZKSoilCombinedMaterial::get_eps(ZKMaterPoint& point) {
  auto* elastic = dynamic_cast<ZKGeneralElastIsotropic*>(&component(1));
  return elastic != nullptr ? with_state(point, 1, [&] { return elastic->get_eps(point); }) : nullptr;
}

double ZKSoilCombinedMaterial::get_weight_density(ZKMaterPoint& point) const {
  // The inherited sum would also add component 2 with its ratio of 2.0, hence the override.
  return component(1).get_weight_density(point);
}

void ZKSoilCombinedMaterial::check(ZKFEModel* model) {
  ZKCombinedMaterial::check(model);
  // Both components must be ZKGeneralElastIsotropic materials. For the first, get_sigma and
  // get_eps depend on it, as they return null for another type. The separate error numbers tell
  // which of the two is wrong.
  if (dynamic_cast<ZKGeneralElastIsotropic*>(&component(1)) == nullptr)
    throw_zk(ZKMaterialBasicExc, 308, component(1).label(model).GetString());
  if (dynamic_cast<ZKGeneralElastIsotropic*>(&component(2)) == nullptr)
    throw_zk(ZKMaterialBasicExc, 309, component(2).label(model).GetString());
}
