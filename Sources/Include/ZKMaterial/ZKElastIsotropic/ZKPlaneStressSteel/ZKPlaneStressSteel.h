// ZKPlaneStressSteel: plane-stress steel plates whose von Mises yield stress is a model
// function of the equivalent plastic strain. The return projects the principal trial
// stresses onto the von Mises ellipse and repeats with the updated strength until the
// condition holds. Without a function the plate is elastic.
//
//   MATERIAL ... TYPE "ZKPlaneStressSteel" E e MU nu FUNCTION id
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKSmartId.h"
#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKSteelHardening.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"

class ZKPlaneStressSteelState : public ZKElastState<SigPSS, EEpsPSS> {
  typedef ZKElastState<SigPSS, EEpsPSS> base_state;
  ZK_DECLARE_OBJECT(ZKPlaneStressSteelState, base_state)

 public:
  int32_t plastic_strain_index = 0, eq_strain_index = 0, performance_index = 0;

  ZKPlaneStressSteelState();
  ZKPlaneStressSteelState(const ZKPlaneStressSteelState& src) = default;
  ~ZKPlaneStressSteelState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKPlaneStressSteelState& operator=(const ZKPlaneStressSteelState& src);
  void Serialize(CArchive& ar) override;

  SEEps<2, 1, 1>& plastic_strain() { return *static_cast<SEEps<2, 1, 1>*>(get_data(plastic_strain_index)); }
  double& eq_strain() { return static_cast<ZKEqPlasticStrain*>(get_data(eq_strain_index))->value; }
  double& performance() { return static_cast<ZKPerformanceIndex*>(get_data(performance_index))->value; }
};

class ZKPlaneStressSteel : public ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3> {
 public:
  typedef ZKElastIsotropic<SigPSS, EEpsPSS, ZKElastState<SigPSS, EEpsPSS>, 3> elastic;

 private:
  ZK_DECLARE_OBJECT(ZKPlaneStressSteel, elastic)

 public:
  SId<int, int, ZKFunction> function;
  MHR_BiLin_PST rule;
  mutable int32_t item_value = 0;

  ZKPlaneStressSteel();
  ZKPlaneStressSteel(double e, double density, double expansion, int function_index);
  ZKPlaneStressSteel(const ZKPlaneStressSteel& src);
  ~ZKPlaneStressSteel() override = default;
  virtual ZKPlaneStressSteel& operator=(const ZKPlaneStressSteel& src);

  void Serialize(CArchive& ar) override;
  CString description() const override { return "Reinforcement material"; }
  int type_of_items() const override { return 7; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return elastic::number_of_items() + 1; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;
  void check(ZKFEModel* model) override;

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  // At a yielding point the elastic matrices scaled by the hardening slope f'(kappa) over
  // E, the stiffness held above 0.001 E; the compliance is 1e20 for a flat branch.
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void secant_stiff(ZKMaterPoint& point, RM& K) override { elastic::secant_stiff(point, K); }
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override { elastic::secant_compl(point, C); }
  void transform_state(const RM&, ZKMaterPoint&) const override {}
  void register_output_data(const CString& suffix) const override;

  // (x, y) turned by alpha through its polar angle; ZKException 303 for the zero vector.
  static void rotate(double x, double y, double alpha, double& rx, double& ry);
  // The point (u, v) projected onto u^2/a^2 + v^2/b^2 = 1 on its own side; a point
  // beyond the ends of the long axis (|u| > a) has no ordinate there and is drawn to the
  // ellipse along its ray from the centre instead (onto the end for v = 0).
  static void project_on_ellipse(double u, double v, double a, double b, double& pu, double& pv);

 private:
  const ZKFunction* hardening() const;
  // The hardening slope at the point's kappa when its stress lies on the yield ellipse
  // (within the return mapping's tolerance); false when elastic or without a function.
  bool yield_slope(ZKMaterPoint& point, double& slope) const;
  static ZKPlaneStressSteelState& steel_state(ZKMaterPoint& point);
};
