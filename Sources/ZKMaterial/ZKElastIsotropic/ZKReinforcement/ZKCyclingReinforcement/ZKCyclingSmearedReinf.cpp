// The cyclic reinforcement law in a smeared layer.
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKCyclingReinforcement/ZKCyclingReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedReinf.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKCyclingSmearedReinfState, ZKCyclingReinfState, 1)
ZK_IMPLEMENT_OBJECT(ZKCyclingSmearedReinf, ZKCyclingReinforcement, 1)

const ZKSmearedSlots ZKCyclingSmearedReinf::slots = {279, 278, 280, 281, 283, 282, 284};

ZKMaterState& ZKCyclingSmearedReinfState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKCyclingSmearedReinfState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKCyclingSmearedReinf& ZKCyclingSmearedReinf::operator=(const ZKCyclingReinforcement& src) {
  if (const auto* s = dynamic_cast<const ZKCyclingSmearedReinf*>(&src)) return *this = *s;
  ZKCyclingReinforcement::operator=(src);
  return *this;
}

ZKCyclingSmearedReinf& ZKCyclingSmearedReinf::operator=(const ZKCyclingSmearedReinf& src) {
  if (&src == this) return *this;
  ZKCyclingReinforcement::operator=(static_cast<const ZKCyclingReinforcement&>(src));
  layer = src.layer;
  return *this;
}

void ZKCyclingSmearedReinf::Serialize(CArchive& ar) {
  ZKCyclingReinforcement::Serialize(ar);
  layer.Serialize(ar);
}

CString ZKCyclingSmearedReinf::item_label(int item) const {
  const int n = ZKCyclingReinforcement::number_of_items();
  return item <= n ? ZKCyclingReinforcement::item_label(item) : layer.item_label(item - n);
}
int ZKCyclingSmearedReinf::item_type(int item) const {
  const int n = ZKCyclingReinforcement::number_of_items();
  return item <= n ? ZKCyclingReinforcement::item_type(item) : layer.item_type(item - n);
}
CString ZKCyclingSmearedReinf::item_units(int item) const {
  const int n = ZKCyclingReinforcement::number_of_items();
  return item <= n ? ZKCyclingReinforcement::item_units(item) : layer.item_units(item - n);
}
void* ZKCyclingSmearedReinf::item_ptr(int item) const {
  const int n = ZKCyclingReinforcement::number_of_items();
  return item <= n ? ZKCyclingReinforcement::item_ptr(item) : layer.item_ptr(item - n);
}

void ZKCyclingSmearedReinf::write() const {
  ZKCyclingReinforcement::write();
  layer.write();
}

ZKCyclingSmearedReinfState& ZKCyclingSmearedReinf::smeared_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKCyclingSmearedReinfState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKCyclingSmearedReinf::create_state() const {
  ZKCyclingSmearedReinfState* state = new (std::nothrow) ZKCyclingSmearedReinfState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  ZKSmearedLayer::label_items(*state, name);
  reset_state(*state);
  return state;
}

void ZKCyclingSmearedReinf::reset_state(ZKMaterState& s) const {
  ZKCyclingReinforcement::reset_state(s);
  RCVD& d = dynamic_cast<ZKCyclingSmearedReinfState&>(s).direction();
  d.resize(layer.direction.rows());
  for (int i = 1; i <= d.rows(); ++i) d(i) = layer.direction(i);
}

double ZKCyclingSmearedReinf::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point,
                                                 RCV& s) const {
  ZKCyclingSmearedReinfState& state = smeared_state(point);
  RCV& q = *ZKTLSGlobalObjectPtr<RCV>::get(slots.q, thread_index);
  const int n = de.rows();
  ZKSmearedLayer::build_strain_transf(state.direction(), n, q);
  double ds = 0.0;
  for (int i = 1; i <= n && i <= q.rows(); ++i) ds += q(i) * de(i);
  const double sigma = cyclic_response(ds, flag, state);
  s.resize(n);
  for (int i = 1; i <= n; ++i) s(i) = q(i) * layer.ratio * sigma;
  return 0.0;
}

void ZKCyclingSmearedReinf::tangent_stiff(ZKMaterPoint& point, RM& K) {
  ZKCyclingSmearedReinfState& state = smeared_state(point);
  layer.transform_stiffness(cyclic_tangent(state), state.direction(), K, slots.stiffness_q, thread_index);
}
void ZKCyclingSmearedReinf::secant_stiff(ZKMaterPoint& point, RM& K) {
  ZKCyclingSmearedReinfState& state = smeared_state(point);
  layer.transform_stiffness(cyclic_secant(state), state.direction(), K, slots.stiffness_q, thread_index);
}
void ZKCyclingSmearedReinf::elast_stiff(RM& K) {
  layer.transform_stiffness(modulus(), layer.direction, K, slots.stiffness_q, thread_index);
}
void ZKCyclingSmearedReinf::elast_stiff(ZKMaterPoint&, RM& K) { elast_stiff(K); }
void ZKCyclingSmearedReinf::tangent_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKCyclingSmearedReinf::secant_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKCyclingSmearedReinf::elast_compl(RM&) { zk_smeared_compliance_refused(); }
void ZKCyclingSmearedReinf::elast_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }

void ZKCyclingSmearedReinf::transform_state(const RM& F, ZKMaterPoint& point) const {
  ZKSmearedLayer::rotate(F, smeared_state(point).direction(), slots, thread_index);
}

void ZKCyclingSmearedReinf::register_output_data(const CString& suffix) const {
  ZKSmearedLayer::register_outputs(name, suffix);
}
