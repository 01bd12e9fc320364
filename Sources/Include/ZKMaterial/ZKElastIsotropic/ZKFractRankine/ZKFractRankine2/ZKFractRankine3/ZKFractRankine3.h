// FR3: the third smeared-crack material: FR2 with a shear-stiffness law SL for the shear
// of fixed cracks (and its shear cap) and a reduction of the tensile strength of intact
// directions under lateral compression. Named as Kabele's (KSS), Vevoro's (KoSS) and the
// user-function (SSF) materials.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine2/ZKFractRankine2.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKShearStiffLaw.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKTensStrengthRedLaw.h"

namespace zk_fr3_detail {

// What the third response needs of its material.
struct Fr3Params {
  zk_fr_detail::CrackParams p;
  zk_fr2_detail::RateParams q;
  bool kabele;  // the directions fix by the largest crack strain
};

// The response of a point; the state is committed when update is set.
template <class SL, class TSL>
double fr3_response(const Fr3Params& f, const SL& shear, const TSL& law, const TSRF& reduction, const RM& D,
                    const RCV& de, bool update, ZKMaterPoint& point, FRS2& state, RCV& s, int thread);
// 1 when the global stress is admissible for the cracks of the state.
int fr3_check_sigma(const TSRF& reduction, const RCV& sigma, FRS2& state);

}  // namespace zk_fr3_detail

template <class SL, class TSL, int n, int m, class Sig, class Eps, class SEps>
class FR3 : public FR2<TSL, n, m, Sig, Eps, SEps> {
 public:
  typedef FR2<TSL, n, m, Sig, Eps, SEps> fr2;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FR3, fr2)

 public:
  SL shear_law;
  TSRF reduction;

  FR3() : FR3(0) {}
  explicit FR3(int thread) : fr2(thread) { this->shear_factor = 1.0; }
  FR3(const FR3& src) : fr2(src), shear_law(src.shear_law), reduction(src.reduction) {}
  ~FR3() override = default;
  using fr2::operator=;
  virtual FR3& operator=(const FR3& src) {
    fr2::operator=(src);
    shear_law = src.shear_law;
    reduction = src.reduction;
    return *this;
  }

  CString description() const override { return "Rankine Fracture material 3"; }

  // Every component that knows the name takes the value.
  int set_parameter(const CString& name, double& value) override {
    int taken = fr2::set_parameter(name, value);
    taken |= shear_law.set_parameter(name, value);
    CString key = name;
    taken |= reduction.set_parameter(key, value);
    return taken != 0 ? 1 : 0;
  }
  int get_parameter(const CString& name, double& value) override {
    int known = fr2::get_parameter(name, value);
    known |= shear_law.get_parameter(name, value);
    CString key = name;
    known |= reduction.get_parameter(key, value);
    // A law without a strength function reports none.
    if (name.CompareNoCase("SHEAR_STRENGTH_FUNCTION") == 0) {
      if (shear_law.get_parameter(name, value) == 0) value = 0.0;
      return 1;
    }
    return known != 0 ? 1 : 0;
  }

  double calculate_response(const RCV& de, ZKMaterial::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override {
    FRS2* state = dynamic_cast<FRS2*>(static_cast<ZKMaterState*>(point.state));
    if (state == nullptr) throw_zk(ZKException, 303, "0");
    if (de.rows() != 6) {
      FRS2& copy = zk_basic_scratch<FRS2>(87, this->thread_index);
      copy = *state;
      const double r = const_cast<FR3*>(this)->calculate_reduced_response(de, point, s);
      if (flag != ZKMaterial::UPDATE_STATE) *state = copy;
      return r;
    }
    const zk_fr3_detail::Fr3Params f{this->params(), this->rate_params(), is_kabele()};
    return zk_fr3_detail::fr3_response(f, shear_law, this->tsl, reduction, this->get_elast_stiff(), de,
                                       flag == ZKMaterial::UPDATE_STATE, point, *state, s, this->thread_index);
  }
  int check_sigma(const RCV& sigma, ZKMaterState& state) const {
    FRS2* s = dynamic_cast<FRS2*>(&state);
    if (s == nullptr) throw_zk(ZKException, 303, "0");
    return zk_fr3_detail::fr3_check_sigma(reduction, sigma, *s);
  }

  void Serialize(CArchive& ar) override {
    fr2::Serialize(ar);
    if (ar.IsStoring()) {
      ar << reduction.max_red;
    } else {
      reduction.max_red = 0.2;
      if (ZKObject::get_archive_version_id(FR3::GetThisClass()) >= 7) ar >> reduction.max_red;
    }
    shear_law.Serialize(ar);
    reduction.Serialize(ar);
  }

 private:
  bool is_kabele() const;
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class SL, class TSL, int n, int m, class Sig, class Eps, class SEps>),
                             (FR3<SL, TSL, n, m, Sig, Eps, SEps>), FR3, (FR2<TSL, n, m, Sig, Eps, SEps>), 7,
                             "ZKFractRankine3<INST_PARAMS_LIST_ZKFractRankine3>::classFR3")

typedef FR3<KSS, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR3_Kabele;
typedef FR3<KoSS, TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR3_Tarno;
typedef FR3<SSF, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR3_User;

extern template class FR3<KSS, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
extern template class FR3<KoSS, TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
extern template class FR3<SSF, TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

#define ZK_FR3_NAMED_CLASS(Name, Base)    \
  class Name : public Base {              \
    ZK_DECLARE_OBJECT(Name, Base)         \
                                          \
   public:                                \
    Name() : Base(0) {}                   \
    Name(const Name& src) = default;      \
    ~Name() override = default;           \
    using Base::operator=;                \
    Name& operator=(const Name& src) {    \
      Base::operator=(src);               \
      return *this;                       \
    }

ZK_FR3_NAMED_CLASS(FRH3_KB, FR3_Kabele)
};
ZK_FR3_NAMED_CLASS(FRH3_TN, FR3_Tarno)
};
// The user-function material also archives the shear strength function of its law.
ZK_FR3_NAMED_CLASS(FRH3_3D, FR3_User)
  void Serialize(CArchive& ar) override;
};
