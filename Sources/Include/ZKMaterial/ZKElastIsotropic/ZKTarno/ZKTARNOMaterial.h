// ZKTARNOMaterial: smeared-crack concrete for plane stress. An equivalent uniaxial law per
// principal or crack direction (ascending curve and softening in compression, one of six
// softening laws in tension), Kupfer's biaxial envelope before cracking, fixed or rotated
// cracks, a shear retention factor and the reduction of the compressive strength of
// cracked concrete. The history of a point is the 33-value record "TARNO_STATE_VARIABLES".
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKCrackAttr.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"

// The 33 history variables of a point (labels "Y1" ... "ncr").
class ZKTarnoAttr : public RCVD {
  ZK_DECLARE_OBJECT(ZKTarnoAttr, RCVD)

 public:
  enum Item {
    Y1 = 1, Y2, RC1, RC2, RT1, RT2, S1, S2, REC, RET, SC, EPS = 14, SD = 17, ST = 19, SX = 21, YD = 24,
    ANGLE = 26, TEVOL, REDG, RSM, NS1 = 31, NS2, NCR
  };
  static constexpr int kSize = 33;

  ZKTarnoAttr() : RCVD(kSize) {}
  ZKTarnoAttr(const ZKTarnoAttr& src) = default;
  ~ZKTarnoAttr() override = default;
  ZKTarnoAttr& operator=(const ZKTarnoAttr& src) = default;

  CString description() const override { return "TARNO Attributes"; }
  int type_of_items() const override { return 5; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return kSize; }
  CString item_label(int item) const override;
  int item_type(int item) const override { return item >= 1 && item <= kSize ? 5 : 0; }
  CString item_units(int) const override { return "None"; }
};

class ZKTARNOMaterialState : public ZKElastState<SigPSS, EEpsPSS> {
  typedef ZKElastState<SigPSS, EEpsPSS> base_state;
  ZK_DECLARE_OBJECT(ZKTARNOMaterialState, base_state)

 public:
  int32_t history_index = 0, performance_index = 0, crack_index = 0;
  int32_t parameters_index = -1, aging_index = -1;

  ZKTARNOMaterialState();
  ZKTARNOMaterialState(const ZKTARNOMaterialState& src) = default;
  ~ZKTARNOMaterialState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKTARNOMaterialState& operator=(const ZKTARNOMaterialState& src);
  void Serialize(CArchive& ar) override;

  ZKTarnoAttr& history() { return *static_cast<ZKTarnoAttr*>(get_data(history_index)); }
  ZKCrackAttr& crack_record() { return *static_cast<ZKCrackAttr*>(get_data(crack_index)); }
  double& performance();
  // "CURRENT_PARAMETERS" and "EPS_AGING", null until the first response after a change.
  RCVD* current_parameters();
  EEpsPSS* aging_strain();
  // Creates both records (component 1 of "CURRENT_PARAMETERS" 0, a zero aging strain).
  void add_modulus_records();
};

class ZKTARNOMaterial : public ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3> {
 public:
  typedef ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3> elastic;

 private:
  ZK_DECLARE_OBJECT(ZKTARNOMaterial, elastic)

 public:
  CString shear_mode;
  RCV PC;  // 1-based, 20 components
  int32_t ISOFT = 1;
  int32_t parameters_changed = 0;
  mutable int32_t crack_ip_register = -1, crack_element_register = -1;

  ZKTARNOMaterial();
  // ZKException 303 for a vector whose length is not 20.
  ZKTARNOMaterial(const RCV& pc, double density, int isoft);
  ZKTARNOMaterial(const ZKTARNOMaterial& src);
  ~ZKTARNOMaterial() override = default;
  virtual ZKTARNOMaterial& operator=(const ZKTARNOMaterial& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Tarno material model"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return 16; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void write() const override;
  int read() override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  int change_parameter(const CString& name, double& value) override;
  int changed_parameters() const { return parameters_changed; }

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void register_output_data(const CString& suffix) const override;

  // The model's helpers (angles in radians, directions 1 >= 2).
  virtual void princs(double k, const double (&eps)[3], double& e1, double& e2, double& c2, double& s2, double& cs,
                      double& theta) const;
  virtual double crack(double a, double b, double ft, double fc, double type, int& flag) const;
  virtual void crastr(double e1, double e2, double y1, double y2, double nu, double& s1, double& s2) const;
  virtual void tran(int kind, double c2, double s2, double cs, const double (&in)[3], double (&out)[3]) const;
  virtual double redc(double eps, double c) const;
  virtual double failc(double s1, double s2, double fc) const;
  virtual void dmat(double e, double nu, RM& D) const;
  virtual void dmatcr(double e1, double e2, double nu, RM& D, double c2, double s2, double cs, double g, int fixed,
                      int kind) const;
  virtual void shearn(double e1, double gamma, double ft, double er, double& tau, double& gs, double& gt,
                      double& redg) const;
  // One direction's law: the arguments of the equivalent uniaxial law in their order.
  virtual void uniax(double eps, double e, double fc_ef, double ft_ef, double& rc, double& rt, double ed, double lt,
                     double lc, double gf, double& sig, double& es, double& et, double er, double unused, int& ns,
                     double c1, double c2, double c3, double wd, double eps_c, double fc) const;
  virtual double hordijk(double eps, double lt, double gf, double ftr, double e, double sig_old, double c1, double c2,
                         int isoft) const;

  // Derived constants of the laws.
  double peak_strain() const;
  double residual_modulus() const;

  // One evaluation of the laws at a total strain on a private copy of the history.
  struct Evaluation {
    double h[ZKTarnoAttr::kSize + 1] = {};  // 1-based history
    double eps[3] = {};
    double L1 = 0.0, L2 = 0.0;
    double e1 = 0.0, e2 = 0.0, gamma = 0.0, c2 = 1.0, s2 = 0.0, cs = 0.0, theta = 0.0;
    double s1 = 0.0, s2_ = 0.0, tau = 0.0, w = 0.0;
    double et1 = 0.0, et2 = 0.0, gt = 0.0;
    double sig[3] = {};
    int cracked_at_entry = 0;
    bool principal_path = true;
  };
  void evaluate(Evaluation& v) const;
  // The band sizes along the directions of the committed angle.
  static void band_sizes(ZKMaterPoint& point, double theta, double& L1, double& L2);

 private:
  void set_defaults();
  double softening(double eps, double e, double ftr, double lt, double gf, double sig, double c1, double c2,
                   double c3) const;
};
