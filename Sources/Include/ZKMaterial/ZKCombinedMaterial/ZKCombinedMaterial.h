// ZKCombinedMaterial: other materials of the model mixed by ratios, every component
// seeing the same strain; stress, stiffness, compliance and weight density are the
// ratio-weighted sums of the components'. Each point keeps one state per component.
// ZKSoilCombinedMaterial joins a static material (component 1, the only one in the
// mechanics) and a transport material (component 2).
//
//   MATERIAL ... TYPE "ZKCombinedMaterial" COMPONENT id [RATIO r] COMPONENT id ...
//   MATERIAL ... TYPE "ZKSoilCombinedMaterial" STATIC_MATERIAL_ID id TRANSPORT_MATERIAL_ID id
#pragma once

#include <cstdint>

#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"

inline constexpr const char* ZK_COMBINED_PARAMETERS[] = {"COMP", "COMPONENT", "RATIO"};
inline constexpr const char* ZK_SOIL_COMBINED_KEYWORDS[] = {"STATIC_MATERIAL_ID", "TRANSPORT_MATERIAL_ID"};

// One state per component; its items are the components' items one after the other.
class ZKCombinedMaterState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKCombinedMaterState, ZKMaterState)

 public:
  AOp<Op<ZKMaterState*>> components;  // 1-based, entry i of component i

  ZKCombinedMaterState() = default;
  ZKCombinedMaterState(const ZKCombinedMaterState& src);
  ~ZKCombinedMaterState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override;
  ZKCombinedMaterState& operator=(const ZKCombinedMaterState& src) {
    operator=(static_cast<const ZKMaterState&>(src));
    return *this;
  }
  void Serialize(CArchive& ar) override;

  ZKObject* get_data(int i) override;
  // "NAME_#j" asks component j + 1 first, then all in order.
  ZKObject* get_data(const char* name, int n) override;
  int get_num_data() const override;
  CString get_data_label(int i) const override;
  ZKMaterState* component(int i) { return static_cast<ZKMaterState*>(components(i)); }
};

class ZKCombinedMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKCombinedMaterial, ZKMaterial)

 public:
  AO<SId<int, int, ZKMaterial>> component_ids;  // 1-based
  AB_UM<double, double> ratios;                 // 1-based
  int32_t selected = 1;
  int32_t reported_id = 0;

  ZKCombinedMaterial();
  ZKCombinedMaterial(const ZKCombinedMaterial& src);
  ~ZKCombinedMaterial() override;
  ZKCombinedMaterial& operator=(const ZKCombinedMaterial& src);

  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override { return "Combined Material"; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int) const override { return "None"; }
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 2 * component_ids.GetSize() + 1; }

  // ---- parameters ----
  void write() const override;
  int read() override;
  void delete_contents() override;
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;
  int change_parameter(const CString& parameter, CString& value) override;
  int change_parameter(const CString& parameter, int& value) override;
  int change_parameter(const CString& parameter, double& value) override;

  // ---- states and responses ----
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM& transformation, ZKMaterPoint& point) const override;
  void calculate_elast_stiff() override;
  void elast_stiff(RM& D) override;
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void calculate_elast_compl() override;
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  RCVD* get_sigma(ZKMaterPoint& point) override;
  double get_weight_density(ZKMaterPoint& point) const override;
  double get_young_modulus(ZKMaterPoint& point) const override;
  double get_mu(ZKMaterPoint& point) const override;
  double get_fc(ZKMaterPoint& point) const override;
  double get_ft(ZKMaterPoint& point) const override;
  double get_Gf(ZKMaterPoint& point) const override;
  double get_expansion_coeff(ZKMaterPoint& point) const override;
  double get_damping_alpha_coeff() const override;
  double get_damping_beta_coeff() const override;
  int get_material_ideal_type() const override;
  int get_native_mater_idealisation(const SId<int, int, ZKElementGroup>& group, int a, int b) const override;
  void register_output_data(const CString& suffix) const override;
  void check(ZKFEModel* model) override;

  // ---- own operations ----
  virtual RCVD* get_eps(ZKMaterPoint& point);
  // The component's internal material number; 0 beyond the last component.
  virtual int get_component_material_id(int i) const;

  // Component i of the calling thread's model; 401 without a model, 303 when missing.
  ZKMaterial& component(int i) const;
  int number_of_components() const { return component_ids.GetSize(); }

 protected:
  // Calls f with the point holding component i's state.
  template <class F>
  static auto with_state(ZKMaterPoint& point, int i, F f);
  void matrix_sum(ZKMaterPoint& point, RM& M, void (ZKMaterial::*form)(ZKMaterPoint&, RM&), int slot);
  double ratio(int i) const { return const_cast<AB_UM<double, double>&>(ratios)(i); }
};

class ZKSoilCombinedMaterial : public ZKCombinedMaterial {
  ZK_DECLARE_OBJECT(ZKSoilCombinedMaterial, ZKCombinedMaterial)

 public:
  ZKSoilCombinedMaterial();
  ZKSoilCombinedMaterial(const ZKSoilCombinedMaterial& src) = default;
  ~ZKSoilCombinedMaterial() override = default;
  ZKSoilCombinedMaterial& operator=(const ZKSoilCombinedMaterial& src);

  CString description() const override { return "Soil Combined Material"; }
  void write() const override;
  int read() override;
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void calculate_elast_stiff() override;
  void calculate_elast_compl() override;
  RCVD* get_sigma(ZKMaterPoint& point) override;
  RCVD* get_eps(ZKMaterPoint& point) override;
  double get_weight_density(ZKMaterPoint& point) const override;
  void check(ZKFEModel* model) override;
};
