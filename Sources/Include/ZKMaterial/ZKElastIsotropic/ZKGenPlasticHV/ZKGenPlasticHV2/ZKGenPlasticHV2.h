// GP2: the plasticity template with a strain-rate effect ("RATE", "CR1", "CR2", "SCR"),
// a Maxwell relaxation of the elastic predictor ("VISCOSITY", with the rate effect) and a
// compressive-strength reduction ("FC_REDUCTION"). The rate factor and the reduction act
// as the yield function's scale for the evaluations of one call on one thread; the
// material itself never changes during a call. The state is a GPS2.
#pragma once

#include <cmath>
#include <cstdio>
#include <new>

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV2/ZKGenPlasticHV2State.h"

namespace zk_gp_detail {

inline constexpr int kIncrement2Slot = 104, kBackup2Slot = 105, kStateCopy2Slot = 106;

// Registers a one-real point result (as "SOFT/HARD_PARAMETER") with its ranges.
void register_scalar_output(const CString& name);
// ZKInpFExc 503 with the value at the input position.
[[noreturn]] void illegal_real(double value, const char* source);
// The calling thread's model's time increment in seconds (0 without a model).
double step_seconds();

}  // namespace zk_gp_detail

template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
class GP2 : public GP<Sig, Eps, SEps, F, HR, SRD, n, m> {
 public:
  typedef GP<Sig, Eps, SEps, F, HR, SRD, n, m> base;
  typedef GPS2<Sig, Eps, SEps, n, m> State2;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(GP2, base)

 public:
  int32_t rate = 0;
  double cr2 = 1e-6;
  double cr1 = 0.0085;
  double scr = 0.02;
  double viscosity = 1e10;
  double fc_reduction = 1.0;

  GP2() : GP2(0) {}
  explicit GP2(int thread) : base(thread) { scr = 0.02 * zk_plastic::length_factor(); }
  GP2(double e, double nu, double density, double expansion, const F& f, const HR& hr, const SRD& srd, int rate_,
      double cr2_, double cr1_, double scr_, double viscosity_)
      : base(e, nu, density, expansion, f, hr, srd),
        rate(rate_),
        cr2(cr2_),
        cr1(cr1_),
        scr(scr_),
        viscosity(viscosity_) {}
  GP2(const GP2& src) : base(src) { copy_rate(src); }
  ~GP2() override = default;
  base& operator=(const base& src) override {
    if (const GP2* s = dynamic_cast<const GP2*>(&src)) return *this = *s;
    return base::operator=(src);
  }
  virtual GP2& operator=(const GP2& src) {
    base::operator=(src);
    copy_rate(src);
    return *this;
  }

  void Serialize(CArchive& ar) override {
    base::Serialize(ar);
    if (ar.IsStoring()) {
      ar << rate << cr2 << cr1 << scr << viscosity << fc_reduction;
      return;
    }
    const int version = ZKObject::get_archive_version_id(this->GetRuntimeClass());
    ar >> rate >> cr2 >> cr1 >> scr >> viscosity;
    fc_reduction = 1.0;
    if (version > 1) ar >> fc_reduction;
  }

  CString description() const override { return "Plastic material"; }
  int number_of_items() const override { return base::elastic::number_of_items() + 4; }

  int set_parameter(const CString& name, double& value) override {
    const int taken = base::set_parameter(name, value);
    return set_rate_parameter(name, value, "set_param_(ZKGenPlasticHV2)") != 0 || taken != 0 ? 1 : 0;
  }
  int get_parameter(const CString& name, double& value) override {
    const int taken = base::get_parameter(name, value);
    if (name == "RATE") value = rate;
    else if (name == "CR2") value = cr2;
    else if (name == "CR1") value = cr1;
    else if (name == "SCR") value = scr;
    else if (name == "VISCOSITY") value = viscosity;
    else if (name == "FC_REDUCTION") value = fc_reduction;
    else return taken;
    return 1;
  }
  using base::change_parameter;
  // Any parameter the material takes (elastic ones too) refreshes both elastic matrices.
  int change_parameter(const CString& name, double& value) override {
    const int taken = set_parameter(name, value);
    if (taken != 0) {
      this->calculate_elast_stiff();
      this->calculate_elast_compl();
    }
    return taken;
  }

  ZKMaterState* create_state() const override {
    State2* state = new (std::nothrow) State2(0);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(__LINE__, "ZKGenPlasticHV2_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    reset_state(*state);
    return state;
  }
  void reset_state(ZKMaterState& s) const override {
    base::reset_state(s);
    State2& state = dynamic_cast<State2&>(s);
    state.rate_factor() = 1.0;
    state.fc_reduction() = 1.0;
  }

  void register_output_data(const CString& suffix) const override {
    base::register_output_data(CString());
    if (FE_Model_Ptr.get() == nullptr) return;
    zk_gp_detail::register_scalar_output(CString("RATE_FACTOR") + suffix);
    zk_gp_detail::register_scalar_output(CString("FC_REDUCTION") + suffix);
  }

  double calculate_response(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point,
                            RCV& s) const override {
    if (de.rows() != 6) return reduced_response(de, flag, point, s);
    double scale = 0.0, a = 1.0, c = 0.0;
    const bool scaled = call_scale(state2(point), scale, a, c);
    ZKYieldScaleGuard guard(scaled ? &scale : zk_yield_scale_override);
    return respond(de, flag, point, s, a, c, 0x2);
  }

  // 1 + CR2 ln(2|x| / CR1) above the reference rate CR1, else 1.
  double calculate_rate_factor(double x) const {
    const double b = 2.0 * std::fabs(x);
    if (b > cr1 && cr1 > b * zk_gp_detail::kEps) return 1.0 + cr2 * std::log(b / cr1);
    return 1.0;
  }
  // The Maxwell factors of a step of dt seconds: new trial = (1 - c) old + a D de.
  void calculate_fast_creep(double dt, double& a, double& c) const {
    const double tau = viscosity / this->E;
    // A step of no time relaxes nothing (the limits a = 1, c = 0).
    if (!(dt > zk_gp_detail::kEps) || !(tau > 0.0)) {
      a = 1.0;
      c = 0.0;
      return;
    }
    // expm1 keeps c exact for steps far shorter than tau, where 1 - exp cancels to 0.
    c = -std::expm1(-dt / tau);
    a = c * tau / dt;
  }

 protected:
  static State2& state2(ZKMaterPoint& point) {
    State2* typed = dynamic_cast<State2*>(static_cast<ZKMaterState*>(point.state));
    if (typed == nullptr) throw_zk(ZKException, 303, "0");
    return *typed;
  }

  // The scale of the call and the relaxation factors; false: the yield function's own.
  virtual bool call_scale(State2& state, double& scale, double& a, double& c) const {
    bool scaled = false;
    if (fc_reduction < 1.0) {
      scale = state.fc_reduction();
      scaled = true;
    }
    if (rate == 1) {
      scale = state.rate_factor() * state.fc_reduction();
      calculate_fast_creep(zk_gp_detail::step_seconds(), a, c);
      scaled = true;
    }
    return scaled;
  }

  // The stress update of 6 components; first_yield_flags are set on the first yielding.
  template <class Project>
  double respond_with(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point, RCV& s, double a, double c,
                      unsigned first_yield_flags, Project project) const {
    using namespace zk_gp_detail;
    State2& state = state2(point);
    typename base::Saved& backup = zk_basic_scratch<typename base::Saved>(kBackup2Slot, this->thread_index);
    this->save(state, backup);
    const double fc_saved = state.fc_reduction();
    double result = 0.0;
    try {
      const RM& D = this->get_elast_stiff();
      Sig3D& sigma = state.sigma();
      EEps3D& eps = state.eps();
      Sig3D& increment = zk_basic_scratch<Sig3D>(kIncrement2Slot, this->thread_index);
      for (int i = 1; i <= 6; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= 6; ++j) sum += D(i, j) * de(j);
        increment(i) = a * sum;
        eps(i) += de(i);
      }
      for (int i = 1; i <= 6; ++i) sigma(i) = (1.0 - c) * sigma(i) + increment(i);
      ZKYieldInfo& info = state.yield_info();
      const double f = this->yield_function(info, state.soft_hard(), sigma);
      if (f > 0.0) {
        if ((info.flags & ZK_YIELD_YIELDED) == 0) info.flags = (info.flags & 0x1c) | first_yield_flags;
        result = project(point);
      } else if ((info.flags & ZK_YIELD_YIELDED) != 0) {
        info.flags |= 0x20;
      }
    } catch (...) {
      this->restore(state, backup);
      state.fc_reduction() = fc_saved;
      throw;
    }
    s.resize(6);
    for (int i = 1; i <= 6; ++i) s(i) = state.sigma()(i);
    if (flag == base::TRIAL_STATE) {
      this->restore(state, backup);
      state.fc_reduction() = fc_saved;
      state.performance() = result;
    } else if (rate == 1) {
      const double dt = step_seconds();
      double rate_of_strain = 0.0;
      if (dt > kEps)
        rate_of_strain = std::sqrt(0.5 * (de(1) * de(1) + de(2) * de(2) + de(3) * de(3)) + de(4) * de(4) +
                                   de(5) * de(5) + de(6) * de(6)) /
                         dt;
      state.rate_factor() = calculate_rate_factor(scr * rate_of_strain);
    }
    return result;
  }
  double respond(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point, RCV& s, double a, double c,
                 unsigned first_yield_flags) const {
    return respond_with(de, flag, point, s, a, c, first_yield_flags,
                        [this](ZKMaterPoint& p) { return this->project_stress_and_update_f(p); });
  }

  double reduced_response(const RCV& de, typename base::UpdateFlag flag, ZKMaterPoint& point, RCV& s) const {
    State2& state = state2(point);
    State2& copy = zk_basic_scratch<State2>(zk_gp_detail::kStateCopy2Slot, this->thread_index);
    copy = state;
    const double r = const_cast<GP2*>(this)->calculate_reduced_response(de, point, s);
    if (flag == base::TRIAL_STATE) state = copy;
    return r;
  }

  // Sets one of the six by its exact name; 0 for another name.
  int set_rate_parameter(const CString& name, double value, const char* source) {
    if (name == "RATE") {
      rate = static_cast<int>(value) == 1 ? 1 : 0;
    } else if (name == "CR2" || name == "CR1" || name == "SCR" || name == "VISCOSITY") {
      double& field = name == "CR2" ? cr2 : name == "CR1" ? cr1 : name == "SCR" ? scr : viscosity;
      field = value;
      if (!(value > 0.0)) zk_gp_detail::illegal_real(value, source);
    } else if (name == "FC_REDUCTION") {
      fc_reduction = value;
      if (!(value > 0.0 && value <= 1.0)) zk_gp_detail::illegal_real(value, source);
    } else {
      return 0;
    }
    return 1;
  }

 private:
  void copy_rate(const GP2& src) {
    rate = src.rate;
    cr2 = src.cr2;
    cr1 = src.cr1;
    scr = src.scr;
    viscosity = src.viscosity;
    fc_reduction = src.fc_reduction;
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>),
                             (GP2<Sig, Eps, SEps, F, HR, SRD, n, m>), GP2, (GP<Sig, Eps, SEps, F, HR, SRD, n, m>), 3,
                             "ZKGenPlasticHV2<INST_PARAMS_LIST_ZKGenPlasticHV2>::classGP2")
