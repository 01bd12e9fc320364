// GP: the elastic-plastic material template of the extended material library. The
// isotropic elastic 3D material with a return mapping in principal stresses, expressed in
// Haigh-Westergaard coordinates and made of three components held by value: a yield
// function F, a hardening rule HR (c from the equivalent plastic strain through a
// compression law) and a return direction SRD. All history is in the point's GPS state;
// every temporary comes from the calling thread's scratch slots 95 to 98, so that one
// material serves all threads of the element loop. The tangent is the elastic one.
#pragma once

#include <cmath>
#include <new>
#include <type_traits>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHVState.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKHardeningRules.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKReturnDirections.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldFunctions.h"
#include "ZKMaterial/ZKElastIsotropic/ZKMaterDriver.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace zk_gp_detail {

inline constexpr int kIncrementSlot = 95, kBackupSlot = 96, kStateCopySlot = 97, kWorkSlot = 98;
// The frame change: 99 to 101 and 103 matrices, 102 a vector.
inline constexpr int kFrameSlot = 99, kStressTransformSlot = 100, kStrainTransformSlot = 101, kVectorSlot = 102,
                     kPolarSlot = 103;
inline constexpr double kEps = 2.220446049250313e-13;
inline constexpr double kSlopeBound = 1e-10;

// The point's history saved before a response, restored for a trial or a failure.
template <class Sig, class Eps, class SEps>
struct Backup : public ZKObject {
  Sig stress;
  Eps strain;
  SEps plastic;
  ZKYieldInfo info;
  double c = 0.0, kappa = 0.0;
};

// The return mapping's workspace of one thread.
struct Workspace : public ZKObject {
  RM C3, V, T6;
  RCV values = RCV(3), d3 = RCV(3);
  PEps<3> dep;
  SEEps<3, 3, 1> dEp;
  Workspace() {
    C3.resize(3, 3);
    V.resize(3, 3);
    T6.resize(6, 6);
  }
};

// One evaluation of the return at a multiplier.
struct Evaluation {
  double lambda = 0.0, f = 0.0, kappa = 0.0, c = 0.0, slope = 0.0;
  double dep[3] = {0.0, 0.0, 0.0};
};

// Registers the plastic outputs at "ELEMENT_IPS" (and sets their output ranges).
void register_plastic_output_data();

// The block keywords of the material input; ZKInpFExc 502 when the input ends after one.
int read_block_keyword();

}  // namespace zk_gp_detail

template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>
class GP : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;
  typedef GPS<Sig, Eps, SEps, n, m> State;

 private:
  ZK_DECLARE_TEMPLATE_OBJECT(GP, elastic)

 public:
  F yield_function;
  SRD return_direction;
  HR hardening_rule;

  GP() : GP(0) {}
  explicit GP(int thread) : elastic(thread) {
    properties |= 0x20;
    E = 3e10 * zk_plastic::stress_factor();
    mu = 0.3;
    this->calculate_elast_stiff();
    this->calculate_elast_compl();
  }
  GP(double e, double nu, double density, double expansion, const F& f, const HR& hr, const SRD& srd)
      : elastic(e, nu, density, expansion), yield_function(f), return_direction(srd), hardening_rule(hr) {
    properties |= 0x20;
  }
  GP(const GP& src)
      : elastic(src),
        yield_function(src.yield_function),
        return_direction(src.return_direction),
        hardening_rule(src.hardening_rule) {}
  ~GP() override = default;
  virtual GP& operator=(const GP& src) {
    elastic::operator=(src);
    yield_function = src.yield_function;
    return_direction = src.return_direction;
    hardening_rule = src.hardening_rule;
    return *this;
  }

  void Serialize(CArchive& ar) override {
    elastic::Serialize(ar);
    const int version = ar.IsStoring() ? static_cast<int>(GetThisClass()->m_wSchema)
                                       : ZKObject::get_archive_version_id(GetThisClass());
    yield_function.Serialize(ar);
    hardening_rule.Serialize(ar, version);
    return_direction.Serialize(ar);
  }

  static constexpr bool drucker_prager = std::is_same_v<F, DP_3D>;
  static constexpr bool von_mises = std::is_same_v<F, J2_3D>;
  static constexpr int own_items = drucker_prager ? 4 : von_mises ? 3 : 0;

  CString description() const override {
    if (von_mises) return "3D bi-linear steel material - Von Mises criterion";
    return drucker_prager ? "3D Drucker-Prager material" : "Fracture-plastic materials";
  }
  // The Drucker-Prager materials list alpha, k, the law's w_d and beta after the elastic
  // items; the von Mises steels the yield strength, the hardening modulus and beta.
  int number_of_items() const override { return elastic::number_of_items() + own_items; }
  CString item_label(int item) const override {
    const int k = item - elastic::number_of_items();
    if (own_items == 0 || k < 1) return elastic::item_label(item);
    static const char* const dp[4] = {"Alpha_DP", "K", "W_d", "Beta"};
    static const char* const vm[3] = {"Yield", "Hard.", "Beta"};
    return k <= own_items ? CString(drucker_prager ? dp[k - 1] : vm[k - 1]) : CString("UNKNOWN");
  }
  CString item_units(int item) const override {
    const int k = item - elastic::number_of_items();
    if (own_items == 0 || k < 1) return elastic::item_units(item);
    const ZKFEModel* model = FE_Model_Ptr.get();
    const CString stress = model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString();
    if (von_mises) return k <= 2 ? stress : k == 3 ? CString("None") : CString();
    if (k == 2) return stress;
    if (k == 3) return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
    return k <= 4 ? CString("None") : CString();
  }
  int item_type(int item) const override {
    const int k = item - elastic::number_of_items();
    if (own_items == 0 || k < 1) return elastic::item_type(item);
    return k <= own_items ? 5 : 0;
  }
  void* item_ptr(int item) const override {
    const int k = item - elastic::number_of_items();
    if (own_items == 0 || k < 1) return elastic::item_ptr(item);
    auto* self = const_cast<GP*>(this);
    if constexpr (drucker_prager) {
      switch (k) {
        case 1: return &self->yield_function.alpha;
        case 2: return &self->yield_function.k;
        case 3: return &self->hardening_rule.law.wd;
        case 4: return &self->return_direction.beta;
        default: return nullptr;
      }
    }
    if constexpr (von_mises) {
      switch (k) {
        case 1: return &self->yield_function.sigma_y;
        case 2: return &self->hardening_rule.law.H;
        case 3: return &self->return_direction.beta;
        default: return nullptr;
      }
    }
    return nullptr;
  }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }

  void write() const override {
    elastic::write();
    zkout << " ";
    yield_function.write();
    zkout << " ";
    hardening_rule.write();
    zkout << " ";
    return_direction.write();
  }

  int read() override {
    elastic::read();
    int blocks = 0;
    for (;;) {
      const int block = zk_gp_detail::read_block_keyword();
      if (block < 0) return blocks;
      if (block == 0) yield_function.read();
      if (block == 1) hardening_rule.read();
      if (block == 2) return_direction.read();
      ++blocks;
    }
  }

  int set_parameter(const CString& name, double& value) override {
    int taken = elastic::set_parameter(name, value);
    taken |= yield_function.set_parameter(name, value);
    taken |= hardening_rule.set_parameter(name, value);
    taken |= return_direction.set_parameter(name, value);
    return taken != 0 ? 1 : 0;
  }
  int get_parameter(const CString& name, double& value) override {
    int taken = elastic::get_parameter(name, value);
    taken |= yield_function.get_parameter(name, value);
    taken |= hardening_rule.get_parameter(name, value);
    taken |= return_direction.get_parameter(name, value);
    return taken != 0 ? 1 : 0;
  }
  using elastic::change_parameter;
  int change_parameter(const CString& name, double& value) override {
    int taken = elastic::change_parameter(name, value);
    taken |= yield_function.change_parameter(name, value);
    taken |= hardening_rule.set_parameter(name, value);
    taken |= return_direction.set_parameter(name, value);
    return taken != 0 ? 1 : 0;
  }

  void check(ZKFEModel* model) override { ZKMaterial::check(model); }

  ZKMaterState* create_state() const override {
    State* state = new (std::nothrow) State(0);
    if (state == nullptr)
      throw zk_make_exception<ZKAllocExc>(215, "ZKGenPlasticHV_ComDef", __TIMESTAMP__, "ZKUtils_MFC", 401);
    reset_state(*state);
    return state;
  }

  void reset_state(ZKMaterState& s) const override {
    State& state = dynamic_cast<State&>(s);
    state.sigma().zero();
    state.eps().zero();
    state.plastic_strain().zero();
    state.eq_plastic_strain() = 0.0;
    double h = 0.0;
    state.soft_hard() = hardening_rule.compute_soft_hard_param(0.0, h);
    state.yield_info().flags = ZK_YIELD_ELASTIC;
    state.performance() = 0.0;
  }

  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void transform_state(const RM& T, ZKMaterPoint& point) const override;
  void register_output_data(const CString&) const override {
    elastic::register_output_data(CString());
    zk_gp_detail::register_plastic_output_data();
  }

 protected:
  double project_stress_and_update_f(ZKMaterPoint& point) const;
  // The mask stays empty in this template: the direction is left as it is.
  void correct_return_direction(const AB_UM<unsigned, unsigned>& mask, ZKHaighVestergaardCoord& d) const;

  static State& plastic_state(ZKMaterPoint& point) {
    State* typed = dynamic_cast<State*>(static_cast<ZKMaterState*>(point.state));
    if (typed == nullptr) throw_zk(ZKException, 303, "0");
    return *typed;
  }

 protected:
  typedef zk_gp_detail::Backup<Sig, Eps, SEps> Saved;
  void save(State& state, Saved& b) const {
    b.stress = state.sigma();
    b.strain = state.eps();
    b.plastic = state.plastic_strain();
    b.info = state.yield_info();
    b.c = state.soft_hard();
    b.kappa = state.eq_plastic_strain();
  }
  void restore(State& state, const Saved& b) const {
    state.sigma() = b.stress;
    state.eps() = b.strain;
    state.plastic_strain() = b.plastic;
    state.yield_info() = b.info;
    state.soft_hard() = b.c;
    state.eq_plastic_strain() = b.kappa;
  }
  // The plastic history at multiplier lambda along direction d of the trial point T.
  void evaluate(zk_gp_detail::Workspace& w, ZKYieldInfo& info, const ZKHaighVestergaardCoord& T,
                const ZKHaighVestergaardCoord& d, double lambda, bool in_loop, double kappa0, double& h,
                zk_gp_detail::Evaluation& e) const;
  // The direction at the trial point for hardening parameter c, volumetric part scaled.
  void direction_at(const ZKHaighVestergaardCoord& T, double c, double ratio, const AB_UM<unsigned, unsigned>& mask,
                    ZKHaighVestergaardCoord& d) const {
    return_direction.evaluate(T, yield_function, c, d);
    d.xi *= ratio;
    correct_return_direction(mask, d);
  }
};

ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class Sig, class Eps, class SEps, class F, class HR, class SRD, int n, int m>),
                             (GP<Sig, Eps, SEps, F, HR, SRD, n, m>), GP,
                             (ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6>), 3,
                             "ZKGenPlasticHV<INST_PARAMS_LIST_ZKGenPlasticHV>::classGP")

#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKGenPlasticHV_Impl.h"
