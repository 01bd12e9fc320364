// The smeared-layer transformation shared by the smeared reinforcement materials: a
// layer of ratio rho along a direction d takes the strain q^T eps (engineering shears)
// and returns rho sigma_s q, with the stiffness rho E_s q q^T. The direction of each
// point rotates with the rotation part of the deformation gradient.
#pragma once

#include <new>

#include "ZKMaterial/ZKMaterState.h"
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
