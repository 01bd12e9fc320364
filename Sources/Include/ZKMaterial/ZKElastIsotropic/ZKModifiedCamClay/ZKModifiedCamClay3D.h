// ZKModifiedCamClay3D: the modified Cam-Clay soil model for 3D continua. An elliptical
// yield surface F = q^2 - M^2 p (pc - p) in the plane of mean effective stress p
// (compression positive) and deviatoric stress q, associated flow, and hardening of the
// preconsolidation pressure pc by plastic volume change with a modulus that follows the
// void ratio. The elastic part is the isotropic elastic material.
//
//   MATERIAL ... TYPE "ZKModifiedCamClay3D" E e MU nu M m PC0 pc KAPPA k LAMBDA l VOID_RATIO e0
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"

// The invariants record of a point: p, q, the accumulated plastic multiplier and pc.
class ZKCamClayData : public ZKData {
  ZK_DECLARE_OBJECT(ZKCamClayData, ZKData)

 public:
  double p = 0.0, q = 0.0, plastic_multiplier = 0.0, preconsolidation = 0.0;

  ZKCamClayData() = default;
  ZKCamClayData(const ZKCamClayData& src) = default;
  ~ZKCamClayData() override = default;
  ZKCamClayData& operator=(const ZKCamClayData& src);
  void Serialize(CArchive& ar) override;

  CString description() const override { return "CamClay Data"; }
  int type_of_items() const override { return 5; }
  unsigned int data_format() const override { return 1; }
  int number_of_items() const override { return 4; }
  CString item_label(int item) const override;
  void* item_ptr(int item) const override;
  void zero() override { p = q = plastic_multiplier = preconsolidation = 0.0; }
};

class ZKModifiedCamClayState3D : public ZKElastState<Sig3D, EEps3D> {
  typedef ZKElastState<Sig3D, EEps3D> base_state;
  ZK_DECLARE_OBJECT(ZKModifiedCamClayState3D, base_state)

 public:
  int32_t plastic_strain_pos = 0, performance_pos = 0, invariants_pos = 0;
  double previous_multiplier = 0.0;

  ZKModifiedCamClayState3D();
  ZKModifiedCamClayState3D(const ZKModifiedCamClayState3D& src) = default;
  ~ZKModifiedCamClayState3D() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKModifiedCamClayState3D& operator=(const ZKModifiedCamClayState3D& src);
  // From schema 5 on the record keeps the previous multiplier.
  void Serialize(CArchive& ar) override;

  SEEps<3, 3, 1>& plastic_strain() { return *static_cast<SEEps<3, 3, 1>*>(get_data(plastic_strain_pos)); }
  ZKCamClayData& invariants() { return *static_cast<ZKCamClayData*>(get_data(invariants_pos)); }
};

class ZKModifiedCamClay3D : public ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> {
 public:
  typedef ZKElastIsotropic<Sig3D, EEps3D, ZKElastState<Sig3D, EEps3D>, 6> elastic;

 private:
  ZK_DECLARE_OBJECT(ZKModifiedCamClay3D, elastic)

 public:
  static constexpr int kScratchSlot = 215;

  double slope_M = 1.2;
  double pc0 = 1e5;
  double kappa = 0.0077;
  double lambda = 0.066;
  double void_ratio = 0.2;
  double theta0 = 0.0;
  int32_t max_iterations = 4000;
  double tol_strain_residual = 1e-9;
  double tol_yield = 1e-9;
  double tol_hardening = 1e-9;
  RM yield_matrix;

  ZKModifiedCamClay3D();
  ZKModifiedCamClay3D(const ZKModifiedCamClay3D& src);
  ~ZKModifiedCamClay3D() override = default;
  virtual ZKModifiedCamClay3D& operator=(const ZKModifiedCamClay3D& src);

  // From schema 2 on the record keeps the five model parameters.
  void Serialize(CArchive& ar) override;
  void write() const override;
  int set_parameter(const CString& name, double& value) override;
  int get_parameter(const CString& name, double& value) override;

  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  // The number of iterations of the stress return (0 elastic).
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& s) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& K) override;
  void register_output_data(const CString& suffix) const override;

 private:
  void update_derived();
  static ZKModifiedCamClayState3D& soil_state(ZKMaterPoint& point);
};
