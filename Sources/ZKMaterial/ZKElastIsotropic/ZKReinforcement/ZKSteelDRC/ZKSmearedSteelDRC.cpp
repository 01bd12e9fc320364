// The cyclic steel model as a smeared reinforcement layer.
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedReinf.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSteelDRC/ZKSteelDRC.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"

ZK_IMPLEMENT_OBJECT(ZKSmearedSteelDRCState, ZKSteelDRCState, 1)
ZK_IMPLEMENT_OBJECT(ZKSmearedSteelDRC, ZKSteelDRC, 1)

const ZKSmearedSlots ZKSmearedSteelDRC::slots = {286, 285, 287, 288, 290, 289, 291};

ZKMaterState& ZKSmearedSteelDRCState::operator=(const ZKMaterState& src) {
  if (const auto* s = dynamic_cast<const ZKSmearedSteelDRCState*>(&src)) return *this = *s;
  return base_state::operator=(src);
}

ZKSmearedSteelDRC& ZKSmearedSteelDRC::operator=(const ZKSmearedSteelDRC& src) {
  if (&src == this) return *this;
  ZKSteelDRC::operator=(static_cast<const ZKSteelDRC&>(src));
  layer = src.layer;
  return *this;
}

void ZKSmearedSteelDRC::Serialize(CArchive& ar) {
  ZKSteelDRC::Serialize(ar);
  layer.Serialize(ar);
}

CString ZKSmearedSteelDRC::item_label(int item) const {
  const int n = ZKSteelDRC::number_of_items();
  return item <= n ? ZKSteelDRC::item_label(item) : layer.item_label(item - n);
}
int ZKSmearedSteelDRC::item_type(int item) const {
  const int n = ZKSteelDRC::number_of_items();
  return item <= n ? ZKSteelDRC::item_type(item) : layer.item_type(item - n);
}
CString ZKSmearedSteelDRC::item_units(int item) const {
  const int n = ZKSteelDRC::number_of_items();
  return item <= n ? ZKSteelDRC::item_units(item) : layer.item_units(item - n);
}
void* ZKSmearedSteelDRC::item_ptr(int item) const {
  const int n = ZKSteelDRC::number_of_items();
  return item <= n ? ZKSteelDRC::item_ptr(item) : layer.item_ptr(item - n);
}

void ZKSmearedSteelDRC::write() const {
  ZKSteelDRC::write();
  layer.write();
}

ZKSmearedSteelDRCState& ZKSmearedSteelDRC::smeared_state(ZKMaterPoint& point) {
  auto* state = dynamic_cast<ZKSmearedSteelDRCState*>(static_cast<ZKMaterState*>(point.state));
  if (state == nullptr) throw_zk(ZKException, 303, "0");
  return *state;
}

ZKMaterState* ZKSmearedSteelDRC::create_state() const {
  ZKSmearedSteelDRCState* state = new (std::nothrow) ZKSmearedSteelDRCState;
  if (state == nullptr) throw_zk(ZKAllocExc, 401);
  ZKSmearedLayer::label_items(*state, name);
  reset_state(*state);
  return state;
}

void ZKSmearedSteelDRC::reset_state(ZKMaterState& s) const {
  ZKSteelDRC::reset_state(s);
  RCVD& d = dynamic_cast<ZKSmearedSteelDRCState&>(s).direction();
  d.resize(layer.direction.rows());
  for (int i = 1; i <= d.rows(); ++i) d(i) = layer.direction(i);
}

double ZKSmearedSteelDRC::calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
  ZKSmearedSteelDRCState& state = smeared_state(point);
  RCV& q = *ZKTLSGlobalObjectPtr<RCV>::get(slots.q, thread_index);
  const int n = de.rows();
  ZKSmearedLayer::build_strain_transf(state.direction(), n, q);
  double ds = 0.0;
  for (int i = 1; i <= n && i <= q.rows(); ++i) ds += q(i) * de(i);
  const double sigma = drc_response(ds, flag, state);
  s.resize(n);
  for (int i = 1; i <= n; ++i) s(i) = q(i) * layer.ratio * sigma;
  return 0.0;
}

void ZKSmearedSteelDRC::tangent_stiff(ZKMaterPoint& point, RM& K) {
  ZKSmearedSteelDRCState& state = smeared_state(point);
  layer.transform_stiffness(drc_tangent(state), state.direction(), K, slots.stiffness_q, thread_index);
}
void ZKSmearedSteelDRC::secant_stiff(ZKMaterPoint& point, RM& K) {
  layer.transform_stiffness(E, smeared_state(point).direction(), K, slots.stiffness_q, thread_index);
}
void ZKSmearedSteelDRC::elast_stiff(RM& K) {
  layer.transform_stiffness(modulus(), layer.direction, K, slots.stiffness_q, thread_index);
}
void ZKSmearedSteelDRC::elast_stiff(ZKMaterPoint&, RM& K) { elast_stiff(K); }
void ZKSmearedSteelDRC::tangent_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedSteelDRC::secant_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedSteelDRC::elast_compl(RM&) { zk_smeared_compliance_refused(); }
void ZKSmearedSteelDRC::elast_compl(ZKMaterPoint&, RM&) { zk_smeared_compliance_refused(); }

void ZKSmearedSteelDRC::transform_state(const RM& F, ZKMaterPoint& point) const {
  ZKSmearedLayer::rotate(F, smeared_state(point).direction(), slots, thread_index);
}

void ZKSmearedSteelDRC::register_output_data(const CString& suffix) const {
  ZKSmearedLayer::register_outputs(name, suffix);
}
