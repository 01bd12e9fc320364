// ZKSteelDRC: a uniaxial cyclic model of reinforcing steel in natural coordinates
// (strain ln(1 + e), stress s (1 + e)). The skeleton has an elastic part, a yield
// plateau and a power-law hardening branch up to the ultimate point; after a reversal
// the bar unloads linearly with a reduced modulus and then follows Bauschinger curves
// (power, rational Bezier or quadratic form, BAUSCHTYPE 0/1/2) towards the skeleton, a
// remembered point or the ultimate point of the shifted skeleton; beyond the ultimate
// strain it fractures. ZKSmearedSteelDRC is the same law as a smeared layer.
//
//   MATERIAL ... TYPE "ZKSteelDRC" E e FY fy FU fu EU eu ESH esh [ESH1 e1 FSH1 f1 | PSH p]
//                EFT eft OMEGA w BAUSCHTYPE 0|1|2 STIFFOPTION s
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKReinforcement.h"
#include "ZKMaterial/ZKElastIsotropic/ZKReinforcement/ZKSmearedReinf/ZKSmearedLayer.h"

class ZKSteelDRCState : public ZKReinforcementState {
  ZK_DECLARE_OBJECT(ZKSteelDRCState, ZKReinforcementState)

 public:
  double Ceps = 0.0, Csig = 0.0, Ctan = 0.0;
  int32_t Clmr = 0;
  double Ce0[2] = {0.0, 0.0};
  double Ce0max = 0.0, Cer = 0.0, Csr = 0.0, CEr = 0.0;
  double Cea[2] = {0.0, 0.0}, Csa[2] = {0.0, 0.0};
  double Cerejoin[2] = {0.0, 0.0}, Csrejoin[2] = {0.0, 0.0}, CErejoin[2] = {0.0, 0.0};
  double Cerm[2] = {0.0, 0.0}, Csrm[2] = {0.0, 0.0}, CErm[2] = {0.0, 0.0};
  int32_t Cfrm[2] = {0, 0};
  double Ceam[2] = {0.0, 0.0}, Csam[2] = {0.0, 0.0};
  int32_t Cfract = 0;
  double commitTangent = 0.0;

  ZKSteelDRCState() = default;
  ZKSteelDRCState(const ZKSteelDRCState& src) = default;
  ~ZKSteelDRCState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  virtual ZKSteelDRCState& operator=(const ZKSteelDRCState& src);
  void Serialize(CArchive& ar) override;

  double& get_Ceps() { return Ceps; }
  double& get_Csig() { return Csig; }
  double& get_Ctan() { return Ctan; }
  int32_t& get_Clmr() { return Clmr; }
  double* get_Ce0() { return Ce0; }
  int32_t& get_Cfract() { return Cfract; }
  double& get_commitTangent() { return commitTangent; }
  // The history fields from Clmr to Cfract, zeroed.
  void clear_history();
};

// The trial copy of a state's history during one response.
struct ZKSteelDRCTrial {
  int lmr = 0;
  double e0[2] = {0.0, 0.0}, e0max = 0.0, er = 0.0, sr = 0.0, Er = 0.0;
  double ea[2] = {0.0, 0.0}, sa[2] = {0.0, 0.0};
  double erejoin[2] = {0.0, 0.0}, srejoin[2] = {0.0, 0.0}, Erejoin[2] = {0.0, 0.0};
  double erm[2] = {0.0, 0.0}, srm[2] = {0.0, 0.0}, Erm[2] = {0.0, 0.0};
  int frm[2] = {0, 0};
  double eam[2] = {0.0, 0.0}, sam[2] = {0.0, 0.0};
  int fract = 0;
  double eps = 0.0, sig = 0.0, tan = 0.0;  // the trial point (natural)

  void load(const ZKSteelDRCState& s);
  void store(ZKSteelDRCState& s) const;
};

// The direction values of one call: dir +1 (k 0) when the strain grows, else -1 (k 1).
struct ZKSteelDRCStep {
  int dir = 1, k = 0, k_opp = 1, k_lmr = -1;
  double Eu = 0.0;
  double c = 0.0, s = 0.0, t = 0.0;  // the last response's strain, stress, tangent
};

class ZKSteelDRC : public ZKReinforcement {
  ZK_DECLARE_OBJECT(ZKSteelDRC, ZKReinforcement)

 public:
  double fy = 0.0, esh = 0.03, esh1 = 0.03, fsh1 = 0.0, fu = 0.0, eu = 0.1, eft = 0.11;
  double fy_nat = 0.0, ey_nat = 0.0, eu_nat = 0.0, fu_nat = 0.0, esh_nat = 0.0, psh = 3.0, eft_nat = 0.0;
  double omega = 1.0;
  int32_t bausch_type = 0, stiff_option = 0, psh_mode = 0;

  ZKSteelDRC();
  ZKSteelDRC(double e, double density, double expansion, int function_index, const double& fy, const double& eu,
             const double& fu, const double& esh, const double& psh, const double& eft, const double& omega,
             const int& bausch_type, const int& stiff_option, const int& psh_mode);
  ZKSteelDRC(const ZKSteelDRC& src);
  ~ZKSteelDRC() override = default;
  ZKSteelDRC& operator=(const ZKReinforcement& src) override;
  virtual ZKSteelDRC& operator=(const ZKSteelDRC& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Cycling reinforcement material"; }
  int number_of_items() const override { return ZKReinforcement::number_of_items() + 11; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void update_depend_param();

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void elast_stiff(RM& K) override { K = get_elast_stiff(); }
  void elast_stiff(ZKMaterPoint&, RM& K) override { K = get_elast_stiff(); }
  void elast_compl(RM& C) override { C = get_elast_compl(); }
  void elast_compl(ZKMaterPoint&, RM& C) override { C = get_elast_compl(); }

  // The skeleton at x from the shifted origin: natural stress and slope.
  void skeleton(double x, double& sig, double& tan) const;
  static void eng2natural(double* v, int n);
  static void natural2eng(double* v, int n);

  // The Bauschinger curves from A to B (strain, stress, slope) at strain e.
  static void bausch1(double e, double& sig, double& tan, const double* A, const double* B, double P);
  static void bauschBezierCubic(double e, double& sig, double& tan, const double* A, const double* B,
                                const double* k, const double* w);
  static void bauschNURBS(double e, double& sig, double& tan, const double* A, const double* B, double b);
  static void nurbs(double e, double& sig, double& tan, const double* P, const double* Q);
  double omegaFun(double a, double b, double c, double d, int k, const double* e0) const;
  static double PowerP(double w);
  double PowerP(double a, double b, double c, double d, int k, const double* e0) const {
    return PowerP(omegaFun(a, b, c, d, k, e0));
  }
  static double bezierWeightCubic(double w);
  double factorb(double w) const;

  // The response of the law for one strain increment on the given state.
  double drc_response(double de, UpdateFlag flag, ZKSteelDRCState& state) const;
  double drc_tangent(ZKSteelDRCState& state) const;
  double law_response(double de, UpdateFlag flag, ZKMaterPoint&, ZKSteelDRCState& state) const {
    return drc_response(de, flag, state);
  }
  double law_tangent(ZKSteelDRCState& state) const { return drc_tangent(state); }
  double law_secant(ZKSteelDRCState&) const { return E; }

 protected:
  enum CurveKind { MAJOR, MINOR, AFTER_FRACTURE };
  // The curve of the material's form and the kind's shape (Omega for a major curve).
  void curve(CurveKind kind, double Omega, double e, const double* A, const double* B, ZKSteelDRCTrial& t) const;
  void State_Reversal(ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;
  void State_Determination(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;
  void tensionFracture(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;
  void compressionFracture(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;

 private:
  double unloading_modulus(double e0max) const;
  void parabola(double origin, int dir, ZKSteelDRCTrial& t) const;
  void crushing(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;
  void fracture_by_direction(const ZKSteelDRCStep& step, ZKSteelDRCTrial& t) const;
  void major(const ZKSteelDRCStep& step, const double* A, ZKSteelDRCTrial& t) const;
  static ZKSteelDRCState& drc_state(ZKMaterPoint& point);
  void copy_drc(const ZKSteelDRC& src);
};

class ZKSmearedSteelDRCState : public ZKWithDirection<ZKSteelDRCState> {
  typedef ZKWithDirection<ZKSteelDRCState> base_state;
  ZK_DECLARE_OBJECT(ZKSmearedSteelDRCState, base_state)

 public:
  ZKSmearedSteelDRCState() = default;
  ZKSmearedSteelDRCState(const ZKSmearedSteelDRCState& src) = default;
  ~ZKSmearedSteelDRCState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKSmearedSteelDRCState& operator=(const ZKSmearedSteelDRCState& src) {
    base_state::operator=(src);
    return *this;
  }
};

class ZKSmearedSteelDRC : public ZKSmearedOf<ZKSteelDRC, ZKSmearedSteelDRCState> {
  ZK_DECLARE_OBJECT(ZKSmearedSteelDRC, ZKSteelDRC)

 public:
  ZKSmearedSteelDRC() = default;
  ZKSmearedSteelDRC(const ZKSmearedSteelDRC& src) = default;
  ~ZKSmearedSteelDRC() override = default;
  ZKSmearedSteelDRC& operator=(const ZKSmearedSteelDRC& src) = default;
  CString description() const override { return "Cyclic smeared reinforcement material"; }

 protected:
  const ZKSmearedSlots& slots() const override;
};
