// GPS: the integration-point history of the plasticity template, the elastic state
// ("STRESS", "STRAIN") with "PLASTIC_STRAIN", "YIELD/CRUSH_INFO", "SOFT/HARD_PARAMETER",
// "EQ_PLASTIC_STRAIN" and "PERFORMANCE_INDEX" at positions 3 to 7 of a new state. The
// state keeps the positions; the values live in its item list, so an assignment copies
// values, never references.
#pragma once

#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"

// Extends the elastic state by five history items and remembers where each sits in the inherited
// item list. The constructor registers the items through allocate; the accessors go through item,
// which turns a position back into a reference, so callers read and write the stored values in
// place. Copying, assignment and serialization therefore have to move the positions together with
// the base's items. GPS_3D wraps the three-dimensional instantiation as a class of its own.
template <class Sig, class Eps, class SEps, int n, int m>
class GPS : public ZKElastState<Sig, Eps> {
  typedef ZKElastState<Sig, Eps> base_state;
  ZK_DECLARE_TEMPLATE_OBJECT(GPS, base_state)

 public:
  int32_t plastic_strain_index = 0;
  int32_t yield_info_index = 0;
  int32_t soft_hard_index = 0;
  int32_t eq_plastic_strain_index = 0;
  int32_t performance_index = 0;

  explicit GPS(int thread = 0) : base_state(0, thread) {
    // The order of these calls decides the positions of newly appended items, so a further item
    // belongs after them if the existing positions are to stay.
    plastic_strain_index = allocate<SEps>("PLASTIC_STRAIN");
    yield_info_index = allocate<ZKYieldInfo>("YIELD/CRUSH_INFO");
    soft_hard_index = allocate<ZKSoftHardParam>("SOFT/HARD_PARAMETER");
    eq_plastic_strain_index = allocate<ZKEqPlasticStrain>("EQ_PLASTIC_STRAIN");
    performance_index = allocate<ZKPerformanceIndex>("PERFORMANCE_INDEX");
  }
  GPS(const GPS& src) : base_state(src) { copy_indices(src); }
  explicit GPS(const base_state& src) : base_state(src) {}
  ~GPS() override = default;

  // A source of the same instantiation, met through a base reference, still brings its positions
  // along. Any other state goes through the base assignment alone and leaves the five positions as
  // they are.
  ZKMaterState& operator=(const ZKMaterState& src) override {
    if (const GPS* s = dynamic_cast<const GPS*>(&src)) return *this = *s;
    return base_state::operator=(src);
  }
  GPS& operator=(const GPS& src) {
    base_state::operator=(src);
    copy_indices(src);
    return *this;
  }
  void Serialize(CArchive& ar) override {
    // Both branches must keep the same sequence, base data first, because the positions are
    // archived as bare numbers without labels.
    base_state::Serialize(ar);
    if (ar.IsStoring()) {
      ar << plastic_strain_index << yield_info_index << soft_hard_index << eq_plastic_strain_index
         << performance_index;
    } else {
      ar >> plastic_strain_index >> yield_info_index >> soft_hard_index >> eq_plastic_strain_index >>
          performance_index;
    }
  }

  virtual int plastic_strain_id() const { return plastic_strain_index; }

  SEps& plastic_strain() { return item<SEps>(plastic_strain_index); }
  ZKYieldInfo& yield_info() { return item<ZKYieldInfo>(yield_info_index); }
  double& soft_hard() { return item<ZKSoftHardParam>(soft_hard_index).value; }
  double& eq_plastic_strain() { return item<ZKEqPlasticStrain>(eq_plastic_strain_index).value; }
  double& performance() { return item<ZKPerformanceIndex>(performance_index).value; }

 protected:
  template <class T>
  T& item(int i) {
    // Unchecked cast: T has to be the type that allocate registered at position i.
    return *static_cast<T*>(this->get_data(i));
  }
  // The item of that label when the state has one already, else a new one appended.
  template <class T>
  int allocate(const char* label) {
    const int found = this->items.FindNoteF(label);
    // The label alone is not enough: an item of another type under the same label is passed over
    // and a new T appended, since item later casts without a check.
    if (found >= 1 && dynamic_cast<T*>(static_cast<ZKObject*>(this->items(found))) != nullptr) return found;
    T* fresh = new (std::nothrow) T;
    if (fresh == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKMaterial/ZKElastIsotropic/ZKGENPLASTICHV/ZKGenPlasticHVState",
                                          __TIMESTAMP__, "ZKUtils_MFC", 401);
    // Zeroed before it joins the state, so a new point starts without plastic history.
    fresh->zero();
    return this->add_state_data(fresh, label);
  }
  void copy_indices(const GPS& src) {
    plastic_strain_index = src.plastic_strain_index;
    yield_info_index = src.yield_info_index;
    soft_hard_index = src.soft_hard_index;
    eq_plastic_strain_index = src.eq_plastic_strain_index;
    performance_index = src.performance_index;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, int n, int m>), (GPS<Sig, Eps, SEps, n, m>),
                             GPS, (ZKElastState<Sig, Eps>), 1,
                             "ZKGenPlasticHVState<INST_PARAMS_LIST_ZKGenPlasticHVState>::classGPS")

typedef GPS<Sig1D, EEps1D, SEEps<1, 0, 1>, 1, 0> GPS_1D_Base;
typedef GPS<SigPSS, EEpsPSS, SEEps<2, 1, 1>, 2, 1> GPS_PSS_Base;
typedef GPS<SigPST, EEpsPST, SEEps<3, 1, 1>, 3, 1> GPS_PST_Base;
typedef GPS<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3> GPS_3D_Base;

class GPS_3D : public GPS_3D_Base {
  ZK_DECLARE_OBJECT(GPS_3D, GPS_3D_Base)

 public:
  GPS_3D() : GPS_3D_Base(0) {}
  GPS_3D(const GPS_3D& src) = default;
  ~GPS_3D() override = default;
  using GPS_3D_Base::operator=;
  // Declaring this operator hides the base's overloads, which is why the using line above brings
  // them back.
  GPS_3D& operator=(const GPS_3D& src) {
    GPS_3D_Base::operator=(src);
    return *this;
  }
};

// Keeps including files from instantiating the template implicitly; one source file has to supply
// the explicit instantiation for each argument list.
extern template class GPS<Sig1D, EEps1D, SEEps<1, 0, 1>, 1, 0>;
extern template class GPS<SigPSS, EEpsPSS, SEEps<2, 1, 1>, 2, 1>;
extern template class GPS<SigPST, EEpsPST, SEEps<3, 1, 1>, 3, 1>;
extern template class GPS<Sig3D, EEps3D, SEEps<3, 3, 1>, 3, 3>;
