// The smeared-layer transformation shared by the smeared reinforcement materials: a
// layer of ratio rho along a direction d takes the strain q^T eps (engineering shears)
// and returns rho sigma_s q, with the stiffness rho E_s q q^T. The direction of each
// point rotates with the rotation part of the deformation gradient.
#pragma once

#include <new>

#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKUtils/ZKTLSGlobalObjectPtr.h"
#include "ZKUtils/ZKException.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"

class ZKMaterial;

// The scratch slots of one smeared family: response (bar stress, bar strain, q), the
// frame change (new direction, V, R) and the stiffness transformation (q).
struct ZKSmearedSlots {
  int stress, strain, q, direction, V, R, stiffness_q;
};

class ZKSmearedLayer {
 public:
  RCV direction;
  double ratio = 0.1;

  ZKSmearedLayer();  // the current model's dimension, first component 1

  // q for a strain vector of n components.
  static void build_strain_transf(const RCV& d, int n, RCV& q);
  // K (its rows give n) = ratio Es q q^T.
  void transform_stiffness(double Es, const RCV& d, RM& K, int slot, int thread) const;
  // d <- R d with F = V R.
  static void rotate(const RM& F, RCVD& d, const ZKSmearedSlots& slots, int thread);

  // Reads DIRECTION and RATIO (DIRECTION only when with_direction), handing other names
  // with a number to set(name, value); the first refused pair goes back to the input.
  int read(ZKMaterial& material, bool with_direction);
  void write() const;
  void Serialize(CArchive& ar);

  // Items "Ratio", "Dir.1" ... "Dir.3" after first items of the bar.
  int number_of_items() const;
  CString item_label(int k) const;
  int item_type(int k) const;
  CString item_units(int k) const;
  void* item_ptr(int k) const;

  // "_(" + upper-cased name + ")".
  static CString suffix_of(const CString& name);
  // Every item label but the last gets the material's suffix.
  static void label_items(ZKMaterState& state, const CString& name);
  // The first item whose label begins with prefix, searched from item 2, item 1 last.
  static RCVD* item_with_prefix(ZKMaterState* state, const char* prefix);
  static void register_outputs(const CString& name, const CString& suffix);
};

// "REINFORCEMENT_DIR" appended to a bar state.
template <class Base>
class ZKWithDirection : public Base {
 public:
  int32_t direction_index = 0;

  ZKWithDirection() {
    RCVD* d = new (std::nothrow) RCVD;
    if (d == nullptr) throw_zk(ZKAllocExc, 401);
    direction_index = this->add_state_data(d, "REINFORCEMENT_DIR");
  }
  ZKWithDirection(const ZKWithDirection& src) : Base(src), direction_index(src.direction_index) {}
  using Base::operator=;
  ZKWithDirection& operator=(const ZKWithDirection& src) {
    Base::operator=(src);
    direction_index = src.direction_index;
    return *this;
  }
  void Serialize(CArchive& ar) override {
    Base::Serialize(ar);
    if (ar.IsStoring())
      ar << direction_index;
    else
      ar >> direction_index;
  }
  RCVD* direction_item() const {
    auto* self = const_cast<ZKWithDirection*>(this);
    if (direction_index < 1 || direction_index > self->items.GetSize()) return nullptr;
    return dynamic_cast<RCVD*>(static_cast<ZKObject*>(self->get_data(direction_index)));
  }
  RCVD& direction() {
    RCVD* d = direction_item();
    if (d == nullptr) throw_zk(ZKException, 303, "REINFORCEMENT_DIR");
    return *d;
  }
  const RM* reinforcement_direction() const override { return direction_item(); }
};

// Raises 303 "0" after the error-stream line: a layer has no compliance.
[[noreturn]] void zk_smeared_compliance_refused();

// A bar law laid as a smeared layer: Bar offers law_response (one strain component on
// its state), law_tangent and law_secant; LayerState is its state with the direction.
template <class Bar, class LayerState>
class ZKSmearedOf : public Bar {
 public:
  ZKSmearedLayer layer;

  ZKSmearedOf() = default;
  ZKSmearedOf(const ZKSmearedOf&) = default;
  ZKSmearedOf& operator=(const ZKSmearedOf& src) {
    if (&src == this) return *this;
    Bar::operator=(static_cast<const Bar&>(src));
    layer = src.layer;
    return *this;
  }

  void Serialize(CArchive& ar) override {
    Bar::Serialize(ar);
    layer.Serialize(ar);
  }
  int number_of_items() const override { return Bar::number_of_items() + layer.number_of_items(); }
  CString item_label(int item) const override {
    const int n = Bar::number_of_items();
    return item <= n ? Bar::item_label(item) : layer.item_label(item - n);
  }
  int item_type(int item) const override {
    const int n = Bar::number_of_items();
    return item <= n ? Bar::item_type(item) : layer.item_type(item - n);
  }
  CString item_units(int item) const override {
    const int n = Bar::number_of_items();
    return item <= n ? Bar::item_units(item) : layer.item_units(item - n);
  }
  void* item_ptr(int item) const override {
    const int n = Bar::number_of_items();
    return item <= n ? Bar::item_ptr(item) : layer.item_ptr(item - n);
  }
  void write() const override {
    Bar::write();
    layer.write();
  }
  int read() override { return layer.read(*this, reads_direction()); }
  RCVD* get_sigma(ZKMaterPoint& point) override { return ZKSmearedLayer::item_with_prefix(point.state, "STRESS"); }
  RCVD* get_eps(ZKMaterPoint& point) override { return ZKSmearedLayer::item_with_prefix(point.state, "STRAIN"); }
  int get_material_ideal_type() const override { return 4; }

  ZKMaterState* create_state() const override {
    LayerState* state = new (std::nothrow) LayerState;
    if (state == nullptr) throw_zk(ZKAllocExc, 401);
    ZKSmearedLayer::label_items(*state, this->name);
    reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override {
    Bar::reset_state(s);
    RCVD& d = dynamic_cast<LayerState&>(s).direction();
    d.resize(layer.direction.rows());
    for (int i = 1; i <= d.rows(); ++i) d(i) = layer.direction(i);
  }
  double calculate_response(const RCV& de, ZKMaterial::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override {
    LayerState& state = layer_state(point);
    RCV& q = *ZKTLSGlobalObjectPtr<RCV>::get(slots().q, this->thread_index);
    const int n = de.rows();
    ZKSmearedLayer::build_strain_transf(state.direction(), n, q);
    double ds = 0.0;
    for (int i = 1; i <= n && i <= q.rows(); ++i) ds += q(i) * de(i);
    const double sigma = this->law_response(ds, flag, point, state);
    s.resize(n);
    for (int i = 1; i <= n; ++i) s(i) = q(i) * layer.ratio * sigma;
    return 0.0;
  }
  void tangent_stiff(ZKMaterPoint& point, RM& K) override {
    LayerState& state = layer_state(point);
    layer.transform_stiffness(this->law_tangent(state), state.direction(), K, slots().stiffness_q, this->thread_index);
  }
  void secant_stiff(ZKMaterPoint& point, RM& K) override {
    LayerState& state = layer_state(point);
    layer.transform_stiffness(this->law_secant(state), state.direction(), K, slots().stiffness_q, this->thread_index);
  }
  void elast_stiff(RM& K) override {
    layer.transform_stiffness(this->modulus(), layer.direction, K, slots().stiffness_q, this->thread_index);
  }
  void elast_stiff(ZKMaterPoint&, RM& K) override { elast_stiff(K); }
  void tangent_compl(ZKMaterPoint&, RM&) override { zk_smeared_compliance_refused(); }
  void secant_compl(ZKMaterPoint&, RM&) override { zk_smeared_compliance_refused(); }
  void elast_compl(RM&) override { zk_smeared_compliance_refused(); }
  void elast_compl(ZKMaterPoint&, RM&) override { zk_smeared_compliance_refused(); }
  void transform_state(const RM& F, ZKMaterPoint& point) const override {
    ZKSmearedLayer::rotate(F, layer_state(point).direction(), slots(), this->thread_index);
  }
  void register_output_data(const CString& suffix) const override {
    ZKSmearedLayer::register_outputs(this->name, suffix);
  }

 protected:
  // The per-thread scratch slots of the family.
  virtual const ZKSmearedSlots& slots() const = 0;
  virtual bool reads_direction() const { return true; }
  static LayerState& layer_state(ZKMaterPoint& point) {
    auto* state = dynamic_cast<LayerState*>(static_cast<ZKMaterState*>(point.state));
    if (state == nullptr) throw_zk(ZKException, 303, "0");
    return *state;
  }
};
