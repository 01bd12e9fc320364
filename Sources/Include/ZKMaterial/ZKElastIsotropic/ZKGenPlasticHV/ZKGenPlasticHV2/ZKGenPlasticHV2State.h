// GPS2: the plastic state with "RATE_FACTOR" (the strength factor of the last step's
// strain rate) and "FC_REDUCTION" (the present reduction factor of the compressive
// strength) after the items of GPS; GPS3: the plastic state with the back stress
// "BACK_STRESS" of kinematic hardening.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVState.h"

// Extends the plastic history of a material point with named items that live in the base state's
// item list, so copying, assigning and archiving them is left to the base. The classes themselves
// add just an integer id that records where an item was allocated, and the accessors turn that id
// back into a reference. The id must therefore travel with the items in each copy, assignment and
// archive. GP2 reads both factors at the start of a response to scale the yield function, and for
// rate-dependent material writes the rate factor after a non-trial step, so a step's strain rate
// acts on the next step.
ZK_PLASTIC_SCALAR_CLASS_LABELLED(ZKRateFactor, "Rate Factor - Compression", "Value", 1.0)
ZK_PLASTIC_SCALAR_CLASS(ZKFcReduction, "FC Reduction")

// The per-thread start of the "FC_REDUCTION" look-up (integer heap slot 236).
double& zk_fc_reduction_of(ZKMaterState& state);

template <class Sig, class Eps, class SEps, int n, int m>
class GPS2 : public GPS<Sig, Eps, SEps, n, m> {
  typedef GPS<Sig, Eps, SEps, n, m> base_state;
  ZK_DECLARE_TEMPLATE_OBJECT(GPS2, base_state)

 public:
  int32_t rate_factor_id = 0;

  explicit GPS2(int thread = 0) : base_state(thread) {
    // The id is kept because rate_factor() on the next line already resolves the item through it.
    rate_factor_id = this->template allocate<ZKRateFactor>("RATE_FACTOR");
    rate_factor() = 1.0;
    // The returned position is not stored, since fc_reduction() finds this item by a look-up
    // instead.
    this->template allocate<ZKFcReduction>("FC_REDUCTION");
  }
  GPS2(const GPS2& src) : base_state(src), rate_factor_id(src.rate_factor_id) {}
  ~GPS2() override = default;

  ZKMaterState& operator=(const ZKMaterState& src) override {
    // A source that is a GPS2 at run time takes the typed overload, which also carries the id; any
    // other state is handed to the base overload and rate_factor_id stays as it was.
    if (const GPS2* s = dynamic_cast<const GPS2*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  GPS2& operator=(const GPS2& src) {
    base_state::operator=(src);
    rate_factor_id = src.rate_factor_id;
    return *this;
  }
  void Serialize(CArchive& ar) override {
    base_state::Serialize(ar);
    if (ar.IsStoring()) {
      ar << rate_factor_id;
      return;
    }
    const int version = ZKObject::get_archive_version_id(this->GetRuntimeClass());
    ar >> rate_factor_id;
    // Archives of schema 1 were written before the strength reduction existed.
    if (version == 1) {
      // The base has just loaded an item list without this entry, so it is appended here. The
      // value 1.0 means no reduction: with a rate factor of 1.2, GP2 gets the scale 1.2 * 1.0 =
      // 1.2.
      const int k = this->template allocate<ZKFcReduction>("FC_REDUCTION");
      static_cast<ZKFcReduction*>(this->get_data(k))->value = 1.0;
    }
  }

  double& rate_factor() { return this->template item<ZKRateFactor>(rate_factor_id).value; }
  double& fc_reduction() { return zk_fc_reduction_of(*this); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, int n, int m>), (GPS2<Sig, Eps, SEps, n, m>),
                             GPS2, (GPS<Sig, Eps, SEps, n, m>), 2,
                             "ZKGenPlasticHV2State<INST_PARAMS_LIST_ZKGenPlasticHV2State>::classGPS2")

template <class Sig, class Eps, class SEps, int n, int m>
class GPS3 : public GPS<Sig, Eps, SEps, n, m> {
  typedef GPS<Sig, Eps, SEps, n, m> base_state;
  ZK_DECLARE_TEMPLATE_OBJECT(GPS3, base_state)

 public:
  int32_t back_stress_id = 0;

  explicit GPS3(int thread = 0) : base_state(thread) {
    back_stress_id = this->template allocate<Sig>("BACK_STRESS");
  }
  GPS3(const GPS3& src) : base_state(src), back_stress_id(src.back_stress_id) {}
  // A plain plastic state taken over: its items and positions as they are, and a zero
  // "BACK_STRESS" after them (one it already holds is kept).
  explicit GPS3(const base_state& plain) : base_state(plain) {
    // Allocation follows the base copy, so the items taken over keep their positions.
    back_stress_id = this->template allocate<Sig>("BACK_STRESS");
  }
  ~GPS3() override = default;

  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const GPS3* s = dynamic_cast<const GPS3*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  GPS3& operator=(const GPS3& src) {
    base_state::operator=(src);
    // The items now come from src, so the id has to be the one that was valid there.
    back_stress_id = src.back_stress_id;
    return *this;
  }
  void Serialize(CArchive& ar) override {
    base_state::Serialize(ar);
    if (ar.IsStoring())
      ar << back_stress_id;
    else
      ar >> back_stress_id;
  }

  Sig& back_stress() { return this->template item<Sig>(back_stress_id); }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, int n, int m>), (GPS3<Sig, Eps, SEps, n, m>),
                             GPS3, (GPS<Sig, Eps, SEps, n, m>), 1,
                             "ZKGenPlasticHV3State<INST_PARAMS_LIST_ZKGenPlasticHV3State>::classGPS3")

typedef GPS2<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3> GPS2_3D_Base;
typedef GPS3<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3> GPS3_3D_Base;

class GPS2_3D : public GPS2_3D_Base {
  ZK_DECLARE_OBJECT(GPS2_3D, GPS2_3D_Base)

 public:
  GPS2_3D() : GPS2_3D_Base(0) {}
  GPS2_3D(const GPS2_3D& src) = default;
  ~GPS2_3D() override = default;
  using GPS2_3D_Base::operator=;
  // Declaring this overload would hide the inherited ones, hence the using declaration above.
  GPS2_3D& operator=(const GPS2_3D& src) {
    GPS2_3D_Base::operator=(src);
    return *this;
  }
};

class GPS3_3D : public GPS3_3D_Base {
  ZK_DECLARE_OBJECT(GPS3_3D, GPS3_3D_Base)

 public:
  GPS3_3D() : GPS3_3D_Base(0) {}
  GPS3_3D(const GPS3_3D& src) = default;
  ~GPS3_3D() override = default;
  using GPS3_3D_Base::operator=;
  GPS3_3D& operator=(const GPS3_3D& src) {
    GPS3_3D_Base::operator=(src);
    return *this;
  }
};

// Suppresses implicit instantiation in including sources; one source file has to hold the matching
// explicit instantiation, or linking fails.
extern template class GPS2<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
extern template class GPS3<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
