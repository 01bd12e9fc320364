// FR2: the second smeared-crack material: FR with a strain-rate switch (fast creep and
// rate factors of the strength from the crack-opening rate), a shear limit of fixed cracks
// (aggregate interlock or the tensile strength), sub-stepping of the strain increment,
// and parameters that may change during the analysis. Its points hold FRS2 states, whose
// "RATE_FACTORS" start at 1.
#pragma once

#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRankine.h"

namespace zk_fr2_detail {

inline constexpr const char* kNames[] = {"RATE", "CR2",  "CR1", "SCR",  "VISCOSITY",       "AGG_INTERLOCK",
                                         "AGG_SIZE", "FC", "F_C", "RC", "R_C", "LIMIT_TAU_CRACK",
                                         "SUBSTEPS_PER_FT", "MAX_SUBSTEPS"};
inline constexpr int kNameCount = 14;

// What the second material's response needs beyond the first one's.
struct RateParams {
  int rate;
  double cr2, cr1, scr, viscosity;
  int agg_interlock;
  double agg_size, fc;
  int limit_tau_crack, substeps_per_ft, max_substeps;
};

// The response of a point with sub-steps, fast creep, rate factors, the coupled crack
// strain iteration and the shear limit of fixed cracks; the state is committed when
// update is set.
double fr2_response(const zk_fr_detail::CrackParams& p, const RateParams& q, const zk_fr_detail::CrackLaw& law,
                    const RM& D, const RCV& de, bool update, ZKMaterPoint& point, FRS2& state, RCV& s, int thread);
// r: the share of the old stress that relaxes over dt; s: the factor of the stiffness.
void calculate_fast_creep(const RateParams& q, double E, double dt, double& s, double& r);
double calculate_rate_factor(const RateParams& q, double v);
// Shear moduli of rotated cracks that keep the local stress sc and strain ec coaxial.
void calculate_shear_stiffness(const unsigned* status, const double* sc, const double* ec, double (&K)[6][6]);
// The secant stiffness (6 x 6) of the point, rotated cracks with coaxial shear moduli.
void fr2_secant_stiff(const zk_fr_detail::CrackParams& p, const RM& D, FRS2& state, RM& K);
// 1 when the stress (global axes) exceeds none of the point's crack limits.
int check_sigma(const RCV& sigma, FRS2& state);

// "RATE_FACTORS" (and its companion) at "ELEMENT_IPS", the name followed by suffix.
void register_rate_output_data(const char* suffix);
// ZKInpFExc 501 for a compressive strength that is not negative.
[[noreturn]] void illegal_compressive_strength();

}  // namespace zk_fr2_detail

template <class TSL, int n, int m, class Sig, class Eps, class SEps>
class FR2 : public FR<TSL, n, m, Sig, Eps, SEps> {
 public:
  typedef FR<TSL, n, m, Sig, Eps, SEps> fr;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(FR2, fr)

 public:
  int32_t rate = 0;
  double cr2 = 1e-6;
  double cr1 = 0.0085;
  double scr;
  double viscosity = 1e10;
  int32_t agg_interlock = 0;
  double agg_size;
  double fc2;
  int32_t limit_tau_crack = 0;
  int32_t substeps_per_ft = 3;
  int32_t max_substeps = 10;

  FR2() : FR2(0) {}
  explicit FR2(int thread) : fr(thread) { set_later_defaults(); }
  FR2(const FR2& src) : fr(src) { copy_members(src); }
  ~FR2() override = default;
  using fr::operator=;
  virtual FR2& operator=(const FR2& src) {
    fr::operator=(src);
    copy_members(src);
    return *this;
  }

  CString description() const override { return "Rankine Fracture material 2"; }

  int set_parameter(const CString& name, double& value) override {
    int taken = fr::set_parameter(name, value);
    const int i = zk_plastic::find_name(name, zk_fr2_detail::kNameCount, zk_fr2_detail::kNames);
    if (i >= 0 && i != 2) {
      taken = 1;
      set_own(i, value);
    }
    return taken;
  }

  int get_parameter(const CString& name, double& value) override {
    int known = fr::get_parameter(name, value);
    const int i = zk_plastic::find_name(name, zk_fr2_detail::kNameCount, zk_fr2_detail::kNames);
    if (i >= 0 && i != 2) {
      known = 1;
      value = own(i);
      // The law is asked last and decides a name it knows too.
      this->tsl.get_parameter(name, value);
    }
    return known;
  }

  // Parameters may change during the analysis; the elastic matrices follow.
  using fr::change_parameter;
  int change_parameter(const CString& name, double& value) override {
    const int taken = this->set_parameter(name, value);
    this->calculate_elast_stiff();
    this->calculate_elast_compl();
    return taken;
  }

  ZKMaterState* create_state() const override {
    FRS2* state = new (std::nothrow) FRS2(0);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(250, "ZKFractRankine2_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    this->reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override {
    fr::reset_state(s);
    FRS2* state = dynamic_cast<FRS2*>(&s);
    if (state == nullptr) throw_zk(ZKException, 303, "0");
    for (int i = 1; i <= 3; ++i) state->rate_factors()(i) = 1.0;
  }
  double calculate_response(const RCV& de, ZKMaterial::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override {
    FRS2* state = dynamic_cast<FRS2*>(static_cast<ZKMaterState*>(point.state));
    if (state == nullptr) throw_zk(ZKException, 303, "0");
    if (de.rows() != 6) {
      FRS2& copy = zk_basic_scratch<FRS2>(80, this->thread_index);
      copy = *state;
      const double r = const_cast<FR2*>(this)->calculate_reduced_response(de, point, s);
      if (flag != ZKMaterial::UPDATE_STATE) *state = copy;
      return r;
    }
    return zk_fr2_detail::fr2_response(this->params(), rate_params(), {&this->tsl}, this->get_elast_stiff(), de,
                                       flag == ZKMaterial::UPDATE_STATE, point, *state, s, this->thread_index);
  }
  void secant_stiff(ZKMaterPoint& point, RM& K) override {
    FRS2* state = dynamic_cast<FRS2*>(static_cast<ZKMaterState*>(point.state));
    if (state == nullptr) throw_zk(ZKException, 303, "0");
    RM& K6 = zk_basic_scratch<RMD>(86, this->thread_index);
    zk_fr2_detail::fr2_secant_stiff(this->params(), this->get_elast_stiff(), *state, K6);
    if (K.rows() == 6 || K.rows() == 0) {
      K = K6;
      return;
    }
    // Other threads read the material meanwhile: its idealisation stays as it is.
    this->reduce_stiffness_for(K6, K, this->ideal_type_for(K.rows(), point));
  }
  // 1 when the trial stress sigma is admissible for the cracks of the state.
  int check_sigma(const RCV& sigma, ZKMaterState& state) const {
    FRS2* s = dynamic_cast<FRS2*>(&state);
    if (s == nullptr) throw_zk(ZKException, 303, "0");
    return zk_fr2_detail::check_sigma(sigma, *s);
  }
  zk_fr2_detail::RateParams rate_params() const {
    return {rate,     cr2, cr1, scr, viscosity, agg_interlock, agg_size, fc2, limit_tau_crack, substeps_per_ft,
            max_substeps};
  }

  void register_output_data(const CString& suffix) const override {
    fr::register_output_data(CString());
    zk_fr2_detail::register_rate_output_data(suffix.IsEmpty() ? nullptr : static_cast<const char*>(suffix));
  }

  void Serialize(CArchive& ar) override {
    fr::Serialize(ar);
    if (ar.IsStoring()) {
      ar << rate << cr2 << cr1 << scr << viscosity << agg_interlock << agg_size << fc2 << limit_tau_crack
         << substeps_per_ft << max_substeps;
      return;
    }
    const int v = ZKObject::get_archive_version_id(FR2::GetThisClass());
    rate = 0;
    cr2 = 1e-6;
    cr1 = 0.0085;
    scr = 0.02;  // archives before the rate switch knew no units here
    viscosity = 1e10;
    set_later_defaults_after_rate();
    if (v < 2) return;
    ar >> rate >> cr2 >> cr1 >> scr >> viscosity;
    if (v < 5) return;
    ar >> agg_interlock >> agg_size >> fc2;
    if (v < 6) return;
    ar >> limit_tau_crack;
    if (v < 7) return;
    ar >> substeps_per_ft >> max_substeps;
  }

 private:
  void set_later_defaults() {
    scr = 0.02 * zk_plastic::length_factor();
    set_later_defaults_after_rate();
  }
  void set_later_defaults_after_rate() {
    agg_interlock = 0;
    agg_size = 0.02 * zk_plastic::length_factor();
    fc2 = -3e7 * zk_plastic::stress_factor();
    limit_tau_crack = 0;
    substeps_per_ft = 3;
    max_substeps = 10;
  }
  void copy_members(const FR2& src) {
    rate = src.rate;
    cr2 = src.cr2;
    cr1 = src.cr1;
    scr = src.scr;
    viscosity = src.viscosity;
    agg_interlock = src.agg_interlock;
    agg_size = src.agg_size;
    fc2 = src.fc2;
    limit_tau_crack = src.limit_tau_crack;
    substeps_per_ft = src.substeps_per_ft;
    max_substeps = src.max_substeps;
  }

  // Stores the value of keyword i, then checks it: a rejected value stays.
  void set_own(int i, double value) {
    using zk_fr_detail::illegal_real;
    switch (i) {
      case 0: rate = static_cast<int>(value) == 1 ? 1 : 0; return;
      case 1: cr2 = value; break;
      case 3: scr = value; break;
      case 4: viscosity = value; break;
      case 5: agg_interlock = static_cast<int>(value) == 1 ? 1 : 0; return;
      case 6:
        agg_size = value;
        agg_interlock = 1;
        break;
      case 7: case 8: case 9: case 10:
        fc2 = value;
        if (!(value < 0.0)) zk_fr2_detail::illegal_compressive_strength();
        return;
      case 11: limit_tau_crack = value > 0.0 ? 1 : 0; return;
      case 12: if (value > 0.0) substeps_per_ft = static_cast<int32_t>(value); return;
      default: if (value > 0.0) max_substeps = static_cast<int32_t>(value); return;
    }
    if (!(value > 0.0)) illegal_real(value);
  }
  double own(int i) const {
    switch (i) {
      case 0: return rate;
      case 1: return cr2;
      case 3: return scr;
      case 4: return viscosity;
      case 5: return agg_interlock;
      case 6: return agg_size;
      case 7: case 8: case 9: case 10: return fc2;
      case 11: return limit_tau_crack;
      case 12: return substeps_per_ft;
      default: return max_substeps;
    }
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TSL, int n, int m, class Sig, class Eps, class SEps>),
                             (FR2<TSL, n, m, Sig, Eps, SEps>), FR2, (FR<TSL, n, m, Sig, Eps, SEps>), 7,
                             "ZKFractRankine2<INST_PARAMS_LIST_ZKFractRankine2>::classFR2")

typedef FR2<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR2_Hordijk;
typedef FR2<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR2_User;
typedef FR2<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR2_Hordijk2;
typedef FR2<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>> FR2_FRC;

extern template class FR2<TSL2, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
extern template class FR2<TSL3, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
extern template class FR2<TSL4, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;
extern template class FR2<TSL5, 3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>>;

// The Hordijk instance under its own type name.
class FRH2_3D : public FR2_Hordijk {
  ZK_DECLARE_OBJECT(FRH2_3D, FR2_Hordijk)

 public:
  FRH2_3D() : FR2_Hordijk(0) {}
  FRH2_3D(const FRH2_3D& src) = default;
  ~FRH2_3D() override = default;
  using FR2_Hordijk::operator=;
  FRH2_3D& operator=(const FRH2_3D& src) {
    FR2_Hordijk::operator=(src);
    return *this;
  }
};

// The fibre-reinforced instance under its own type name.
class FRH2_FRC : public FR2_FRC {
  ZK_DECLARE_OBJECT(FRH2_FRC, FR2_FRC)

 public:
  FRH2_FRC() : FR2_FRC(0) {}
  FRH2_FRC(const FRH2_FRC& src) = default;
  ~FRH2_FRC() override = default;
  using FR2_FRC::operator=;
  FRH2_FRC& operator=(const FRH2_FRC& src) {
    FR2_FRC::operator=(src);
    return *this;
  }
};
