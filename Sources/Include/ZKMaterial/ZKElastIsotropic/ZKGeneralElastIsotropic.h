// ZKGeneralElastIsotropic: the isotropic elastic parameters (E, Poisson's ratio, density,
// thermal expansion, two damping coefficients) and the material idealisation, with the
// parameter protocol shared by the materials built on it: name/value pairs read until
// the first word that is not a name, which goes back to the input with its value.
// Defaults are SI values turned into the units of the calling thread's model.
//
// It computes no response: those operations raise assertion error 303 "0" and belong to
// the derived classes. Registered "ZKGeneralElastIsotropic" and "ZKGeneralElastState",
// schema 1 each.
#pragma once

#include <cstdint>

#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"

// The idealisation of a request of n components under the current type, where the rule
// gives it without the check of the element's type (false: the check must run).
inline bool zk_decided_ideal_type(int components, int current, int element_ideal, int& type) {
  switch (components) {
    case 1: type = ZKIdealisationTypes::ONE_D; return true;
    case 2: type = ZKIdealisationTypes::MEMBRANE_AXI; return true;
    case 3:
      if (current == ZKIdealisationTypes::PLANE_STRESS || current == ZKIdealisationTypes::PLANE_STRAIN ||
          current == ZKIdealisationTypes::BEAM_3D)
        type = current;
      else if (element_ideal >= 1 && element_ideal <= 3)
        type = ZKIdealisationTypes::PLANE_STRESS;
      else if (element_ideal == 13 || element_ideal == 17)
        type = ZKIdealisationTypes::BEAM_3D;
      else
        return false;
      return true;
    case 4: type = ZKIdealisationTypes::AXI_SYMMETRIC; return true;
    case 5: type = ZKIdealisationTypes::SHELL; return true;
    case 6: type = ZKIdealisationTypes::THREE_D; return true;
    default: type = current; return true;
  }
}

class ZKGeneralElastIsotropic : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKGeneralElastIsotropic, ZKMaterial)

 public:
  double E = 0.0;
  double mu = 0.0;
  double rho = 0.0;
  double alpha = 0.0;
  int32_t ideal_type = ZKIdealisationTypes::THREE_D;
  double damping_mass = 0.0;
  double damping_stiff = 0.0;

  // The IDEALISATION words; the position is the idealisation number.
  static constexpr int NUM_IDEAL_NAMES = 8;
  static const char* const IDEAL_NAMES[NUM_IDEAL_NAMES];

  ZKGeneralElastIsotropic();
  ZKGeneralElastIsotropic(const ZKGeneralElastIsotropic& src);
  ~ZKGeneralElastIsotropic() override;
  ZKGeneralElastIsotropic& operator=(const ZKGeneralElastIsotropic& src);

  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override;
  int type_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  // ---- parameters ----
  void write() const override;
  int read() override;
  // 1 when the name is one of the table's (value checked first: E > 0, -1 <= mu < 0.5,
  // else ZKInpFExc 503 and nothing stored); 0 otherwise.
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  using ZKMaterial::change_parameter;
  int change_parameter(const CString& parameter, double& value) override;

  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  double get_damping_alpha_coeff() const override;
  double get_damping_beta_coeff() const override;
  int get_material_ideal_type() const override { return ideal_type; }
  double get_young_modulus() const { return E; }
  double get_mu() const { return mu; }
  double get_weight_density() const { return rho; }
  double get_expansion_coeff() const { return alpha; }

  RCVD* get_sigma(ZKMaterPoint& point) override;
  virtual RCVD* get_eps(ZKMaterPoint& point);

  int get_native_mater_idealisation(const SId<int, int, ZKElementGroup>& group, int components,
                                    int element_ideal) const override;
  virtual void check_and_update_ideal_type(int components, ZKMaterPoint& point);
  // The idealisation a request of n components takes, from the current type t (the rule
  // of check_and_update_ideal_type, without storing it).
  int ideal_type_for(int components, int current, int element_ideal, int group, int element) const;
  int ideal_type_for(int components, ZKMaterPoint& point);

  static double calculate_von_mises_stress(int ideal, const RCV& stress);
  static int map_ip_item_to_generic_3D(int component, int components);

  // ---- not provided here ----
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void elast_stiff(RM& D) override;
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM& transformation, ZKMaterPoint& point) const override;
  void register_output_data(const CString& prefix) const override;

 protected:
  // n components: the base creates n x n stiffness and compliance; then the defaults.
  ZKGeneralElastIsotropic(int n, int thread);

 private:
  void set_defaults();
  void copy_fields(const ZKGeneralElastIsotropic& src);
};

class ZKGeneralElastState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKGeneralElastState, ZKMaterState)

 public:
  explicit ZKGeneralElastState(int n = 0, int thread = 0);
  ZKGeneralElastState(const ZKGeneralElastState& src);
  ~ZKGeneralElastState() override;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  virtual ZKGeneralElastState& operator=(const ZKGeneralElastState& src);

  void Serialize(CArchive& ar) override;
};
