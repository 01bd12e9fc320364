// ZKMaterial: the base of every material model. A material keeps its parameters and a
// heap of named objects (among them its elastic stiffness and compliance), creates the
// state of each of its material points and answers stresses and stiffness matrices for
// a point's strain. Every element reaches its material only through a material point
// and an element state.
//
// Registered name "ZKMaterial", schema 1. A derived material must provide at least
// read, write, create_state, reset_state, calculate_response, its own copy factory,
// register_output_data, get_material_ideal_type (when not 3D) and, when it relies on the
// base stiffness operations, calculate_elast_stiff and calculate_elast_compl; the base
// raises assertion error 303 "0" from each of these at its first call. Every thread of a
// parallel element loop works on its own copy, so a material copies all its state.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKData.h"

class ZKFEModel;
class ZKMaterPoint;
class ZKMaterState;
class ZKElement;
class ZKElementGroup;
class ZKBeamGeometry;
class ZKBeam_3DElemNLParams;
class ZKBeam_3DElementData;

// Names of the heap objects that hold the elastic matrices.
inline constexpr const char* ZK_ELASTIC_STIFFNESS_NAME = "Elastic material stiffness";
inline constexpr const char* ZK_ELASTIC_COMPLIANCE_NAME = "Elastic material compliance";

class ZKMaterial : public ZKData {
  ZK_DECLARE_OBJECT(ZKMaterial, ZKData)

 public:
  // The update request of every response computation.
  enum UpdateFlag {
    UPDATE_STATE = 0,  // compute and commit the new state into the point's state
    TRIAL_STATE = 1,   // compute only, the committed state stays as it was
  };

  SId<int, int, ZKMaterial> id;  // own smart id: input id and internal index
  CString name;
  AOp_UM<Op_UM<ZKObject*>> data_heap;  // owned named objects, the elastic matrices among them
  int32_t elast_stiff_id = 0;          // heap slot of the stiffness, 0 when none
  int32_t elast_compl_id = 0;          // heap slot of the compliance, 0 when none
  int32_t properties = 0;              // property bits of the derived materials
  int32_t thread_index = 0;            // thread whose scratch the states use (0 or less: the caller's)

  // With n > 0 the heap holds an n x n stiffness and an n x n compliance (zero).
  explicit ZKMaterial(int n = 0, int thread = 0);
  ZKMaterial(const ZKMaterial& src);
  ~ZKMaterial() override;
  ZKMaterial& operator=(const ZKMaterial& src);

  void Serialize(CArchive& ar) override;

  // "material id: <input id>, name: <name>" (message 317 of the model core).
  CString label(ZKFEModel* model) const;
  const RM& get_elast_stiff() const;
  const RM& get_elast_compl() const;

  // ---- ZKData slots ----
  CString description() const override;
  int type_of_items() const override;
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override;
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override;

  // ---- the material interface ----
  virtual void write() const;
  virtual int read();
  virtual void delete_contents();
  // 1 when the material knows the parameter name (and took the value), else 0.
  virtual int change_parameter(const CString& parameter, CString& value);
  virtual int change_parameter(const CString& parameter, int& value);
  virtual int change_parameter(const CString& parameter, double& value);
  virtual int get_parameter(const CString& parameter, double& value);
  // The stress vector of the point's state the caller may read; null here.
  virtual RCVD* get_sigma(ZKMaterPoint& point);
  virtual ZKMaterState* create_state() const;
  virtual void reset_state(ZKMaterState& state) const;
  virtual void tangent_stiff(ZKMaterPoint& point, RM& D);
  virtual void secant_stiff(ZKMaterPoint& point, RM& D);
  virtual void tangent_compl(ZKMaterPoint& point, RM& C);
  virtual void secant_compl(ZKMaterPoint& point, RM& C);
  virtual double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const;
  virtual void transform_state(const RM& transformation, ZKMaterPoint& point) const;
  // Returns when the material idealisation suits element idealisation t, else raises
  // ZKFEModelExc 343 naming both idealisations and the element.
  virtual void check_elem_and_mater_ideal_types(int group, int element, int t) const;
  virtual void calculate_elast_stiff();
  virtual void elast_stiff(RM& D);
  virtual void elast_stiff(ZKMaterPoint& point, RM& D);
  virtual void calculate_elast_compl();
  virtual void elast_compl(RM& C);
  virtual void elast_compl(ZKMaterPoint& point, RM& C);
  virtual void register_output_data(const CString& prefix) const;
  virtual double get_weight_density(ZKMaterPoint& point) const;
  virtual double get_young_modulus(ZKMaterPoint& point) const;
  virtual double get_mu(ZKMaterPoint& point) const;
  virtual double get_fc(ZKMaterPoint& point) const;
  virtual double get_ft(ZKMaterPoint& point) const;
  virtual double get_Gf(ZKMaterPoint& point) const;
  virtual double get_expansion_coeff(ZKMaterPoint& point) const;
  virtual double get_damping_alpha_coeff() const;
  virtual double get_damping_beta_coeff() const;
  // The idealisation of the point's element type; 5 (BRICK) for a point of no group.
  virtual int get_elem_ideal_type(ZKMaterPoint& point);
  virtual int get_material_ideal_type() const { return ZKIdealisationTypes::THREE_D; }
  // The internal material number of component i (1-based) of a combined material; 0
  // for any other material.
  virtual int combined_component_material(int) const { return 0; }
  // Beam section checks: only the beam cross-section materials answer them.
  virtual unsigned int check_beam_M_N_T(ZKElement* element, double length, ZKBeamGeometry* geometry,
                                        RCVO* forces, RCVO& displacements_1, RCVO& displacements_2,
                                        ZKBeam_3DElemNLParams* nl_params, ZKBeam_3DElementData* ultimate,
                                        RCV& midpoint_forces) {
    (void)element, (void)length, (void)geometry, (void)forces, (void)displacements_1, (void)displacements_2,
        (void)nl_params, (void)ultimate, (void)midpoint_forces;
    return 0;
  }
  virtual int check_beam_equilibrium(double length, RCVO* forces, unsigned int& status, int iteration,
                                     ZKBeam_3DElementData* ultimate, RCV& midpoint_forces) {
    (void)length, (void)forces, (void)status, (void)iteration, (void)ultimate, (void)midpoint_forces;
    return 0;
  }
  virtual unsigned int check_flexural_and_shear_element_drift_limits(RCVO& displacements_1, RCVO& displacements_2,
                                                                     double length, ZKBeamGeometry* geometry,
                                                                     RCVO* forces, ZKBeam_3DElementData* ultimate,
                                                                     unsigned int status, unsigned int history) {
    (void)displacements_1, (void)displacements_2, (void)length, (void)geometry, (void)forces, (void)ultimate,
        (void)status, (void)history;
    return 0;
  }
  virtual int is_creep_material() { return 0; }
  // Run after input; nothing to check here.
  virtual void check(ZKFEModel* model);
  // -1: the material has no native idealisation.
  virtual int get_native_mater_idealisation(const SId<int, int, ZKElementGroup>& group, int a, int b) const {
    (void)group, (void)a, (void)b;
    return -1;
  }
  // Component maps through the idealisation tables, for get_material_ideal_type.
  virtual int map_stress_ideal_to_global(int item) { return map_stress_ideal_to_global(get_material_ideal_type(), item); }
  virtual int map_stress_global_to_ideal(int item) { return map_stress_global_to_ideal(get_material_ideal_type(), item); }
  virtual int map_strain_ideal_to_global(int item) { return map_strain_ideal_to_global(get_material_ideal_type(), item); }
  virtual int map_strain_global_to_ideal(int item) { return map_strain_global_to_ideal(get_material_ideal_type(), item); }
  virtual int set_parameter(const CString& parameter, double& value);

  // ---- the static forms of the maps: the idealisation first ----
  static int map_stress_ideal_to_global(int type, int item) {
    return ZKStressIdealisationParams::map_ideal_to_generic_3D(type, item);
  }
  static int map_stress_global_to_ideal(int type, int item) {
    return ZKStressIdealisationParams::map_generic_3D_to_ideal(type, item);
  }
  static int map_strain_ideal_to_global(int type, int item) {
    return ZKStrainIdealisationParams::map_ideal_to_generic_3D(type, item);
  }
  static int map_strain_global_to_ideal(int type, int item) {
    return ZKStrainIdealisationParams::map_generic_3D_to_ideal(type, item);
  }
  // The generic-to-ideal strain map under its second name.
  static int map_stress_strain_to_ideal(int type, int item) {
    return ZKStrainIdealisationParams::map_generic_3D_to_ideal(type, item);
  }

  // The names that the compatibility message prints ("UNKNOWN" outside the tables).
  static const char* material_ideal_type_name(int type);
  static const char* element_ideal_type_name(int type);
  // Whether element idealisation t accepts material idealisation m.
  static bool ideal_types_compatible(int t, int m);

  // Raises assertion error 303 "0": the slot belongs to a derived class.
  [[noreturn]] static void raise_not_provided(int line);
  // The base element of preset_ZKMaterial; no material is set up this way here.
  void preset_ZKMaterial(ZKElement* element);

 private:
  void copy_fields(const ZKMaterial& src);
  void copy_matrix(int32_t slot, RM& target) const;
};

inline SId<int, int, ZKMaterial>& zk_own_smart_id(ZKMaterial& material) { return material.id; }
