// The smeared reinforcement layer and its hoop form: the bar law along the point's
// direction.
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedReinf.h"

#include <new>

#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKSmearedReinfState, ZKReinforcementState, 1)
ZK_IMPLEMENT_OBJECT(ZKSmearedReinf, ZKReinforcement, 1)
ZK_IMPLEMENT_OBJECT(ZKCircumferentialSmearedReinf, ZKSmearedReinf, 1)

const ZKSmearedSlots ZKSmearedReinf::slots = {272, 271, 273, 274, 276, 275, 277};

void zk_smeared_compliance_refused() {
  zkerr << "\nCompliance not implemented for smeared reinforcement.";
  throw_zk(ZKException, 303, "0");
}

ZKMaterState& ZKSmearedReinfState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKSmearedReinfState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKSmearedReinf::ZKSmearedReinf() = default;

ZKSmearedReinf& ZKSmearedReinf::operator=(const ZKReinforcement& src) {
  if (const auto* s = dynamic_cast<const ZKSmearedReinf*>(&src)) return *this = *s;
  ZKReinforcement::operator=(src);
  return *this;
}

ZKSmearedReinf& ZKSmearedReinf::operator=(const ZKSmearedReinf& src) {
  if (&src == this) return *this;
  ZKReinforcement::operator=(static_cast<const ZKReinforcement&>(src));
  layer = src.layer;
  return *this;
}

void ZKSmearedReinf::Serialize(CArchive& ar) {
  ZKReinforcement::Serialize(ar);
  layer.Serialize(ar);
}

CString ZKSmearedReinf::item_label(int item) const {
  const int n = ZKReinforcement::number_of_items();
  return item <= n ? ZKReinforcement::item_label(item) : layer.item_label(item - n);
}
int ZKSmearedReinf::item_type(int item) const {
  const int n = ZKReinforcement::number_of_items();
  return item <= n ? ZKReinforcement::item_type(item) : layer.item_type(item - n);
}
CString ZKSmearedReinf::item_units(int item) const {
  const int n = ZKReinforcement::number_of_items();
  return item <= n ? ZKReinforcement::item_units(item) : layer.item_units(item - n);
}
void* ZKSmearedReinf::item_ptr(int item) const {
  const int n = ZKReinforcement::number_of_items();
  return item <= n ? ZKReinforcement::item_ptr(item) : layer.item_ptr(item - n);
}

void ZKSmearedReinf::write() const {
  ZKReinforcement::write();
  layer.write();
}

int ZKSmearedReinf::read() { return layer.read(*this, true); }

ZKSmearedReinfState& ZKSmearedReinf::smeared_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKSmearedReinfState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKSmearedReinf::create_state() const {
  ZKSmearedReinfState* state = new (std::nothrow) ZKSmearedReinfState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  ZKSmearedLayer::label_items(*state, name);
  reset_state(*state);
  return state;
}

void ZKSmearedReinf::reset_state(ZKMaterState& s) const {
  ZKReinforcement::reset_state(s);
  auto& state = dynamic_cast<ZKSmearedReinfState&>(s);
  RCVD& d = state.direction();
  d.resize(layer.direction.rows());
  for (int i = 1; i <= d.rows(); ++i) d(i) = layer.direction(i);
}

double ZKSmearedReinf::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKSmearedReinfState& state = smeared_state(point);
  RCV& q = *ZKTLSGlobalObjectPtr<RCV>::get(slots.q, thread_index);
  const int n = de.rows();
  ZKSmearedLayer::build_strain_transf(state.direction(), n, q);
  double ds = 0.0;
  for (int i = 1; i <= n && i <= q.rows(); ++i) ds += q(i) * de(i);
  const double sigma = bar_response(ds, flag, point, state);
  s.resize(n);
  for (int i = 1; i <= n; ++i) s(i) = q(i) * layer.ratio * sigma;
  return 0.0;
}

void ZKSmearedReinf::tangent_stiff(ZKMaterPoint& point, RM& K) {
  ZKSmearedReinfState& state = smeared_state(point);
  layer.transform_stiffness(bar_tangent(state), state.direction(), K, slots.stiffness_q, thread_index);
}

void ZKSmearedReinf::secant_stiff(ZKMaterPoint& point, RM& K) {
  ZKSmearedReinfState& state = smeared_state(point);
  layer.transform_stiffness(bar_secant(state), state.direction(), K, slots.stiffness_q, thread_index);
}

void ZKSmearedReinf::elast_stiff(RM& K) {
  layer.transform_stiffness(modulus(), layer.direction, K, slots.stiffness_q, thread_index);
}
void ZKSmearedReinf::elast_stiff(ZKMaterPoint&, RM& K) { elast_stiff(K); }
void ZKSmearedReinf::tangent_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedReinf::secant_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedReinf::elast_compl(RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedReinf::elast_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }

void ZKSmearedReinf::transform_state(const RM& F, ZKMaterPoint& point) const {
  ZKSmearedLayer::rotate(F, smeared_state(point).direction(), slots, thread_index);
}

void ZKSmearedReinf::register_output_data(const CString& suffix) const {
  ZKSmearedLayer::register_outputs(name, suffix);
}

ZKCircumferentialSmearedReinf::ZKCircumferentialSmearedReinf() {
  layer.direction.resize(3);
  layer.direction.zero();
  layer.direction(3) = 1.0;
}

int ZKCircumferentialSmearedReinf::read() { return layer.read(*this, false); }
