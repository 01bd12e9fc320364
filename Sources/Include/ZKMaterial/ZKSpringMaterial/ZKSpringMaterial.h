// ZKSpringMaterial: the one-component force-displacement law of spring elements. The
// force grows with the stiffness K times each displacement increment or, when the
// material names a user function, is that function of the total relative displacement
// (K then is the function's slope at 0). The state keeps the force ("SPRING_STRESS") and
// the relative displacement ("SPRING_STRAIN").
//
//   MATERIAL ... TYPE "ZKSpringMaterial" K k FUNCTION id RHO r ALPHA a DAMPING_MASS m
//                DAMPING_STIFF s
#pragma once

#include <cstdint>

#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"

// Keeps the law of a spring apart from its history. The material holds the constants, while a
// point's force and relative displacement sit in two one-value data objects inside its state. A
// response call reaches that state through the point, takes the function, if one is named, from
// the model of the calling thread, and hands the force back in the stress vector. The state from
// create_state must therefore be in place at a point before a response can be computed there.
inline constexpr const char* ZK_SPRING_PARAMETERS[] = {"K",           "FUNCTION",     "RHO",
                                                       "ALPHA",       "DAMPING_MASS", "DAMPING_STIFF"};

// The spring force: one real.
class ZKSpringForce : public ZKData {
  ZK_DECLARE_OBJECT(ZKSpringForce, ZKData)

 public:
  double value = 0.0;

  ZKSpringForce() = default;
  ZKSpringForce(const ZKSpringForce& src) = default;
  ~ZKSpringForce() override = default;
  ZKSpringForce& operator=(const ZKSpringForce& src) = default;
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Spring Force"; }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override { return item == 1 ? "Sigma" : "Unknown"; }
  int item_type(int) const override { return 5; }
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  // Items count from 1 and there is just one, so 0 or 2 gives null. The pointer leads to the live
  // member: a write through it changes the stored force although the method is const.
  void* item_ptr(int item) const override { return item == 1 ? const_cast<double*>(&value) : nullptr; }
  int number_of_items() const override { return 1; }
};

// The spring's relative displacement: one real.
class ZKSpringRelDisplacement : public ZKData {
  ZK_DECLARE_OBJECT(ZKSpringRelDisplacement, ZKData)

 public:
  double value = 0.0;

  ZKSpringRelDisplacement() = default;
  ZKSpringRelDisplacement(const ZKSpringRelDisplacement& src) = default;
  ~ZKSpringRelDisplacement() override = default;
  ZKSpringRelDisplacement& operator=(const ZKSpringRelDisplacement& src) = default;
  void Serialize(CArchive& ar) override;
  CString description() const override { return "Spring Relative Displacement"; }
  int type_of_items() const override { return 5; }
  CString item_label(int item) const override { return item == 1 ? "du" : "Unknown"; }
  int item_type(int) const override { return 5; }
  unsigned int data_format() const override { return 1; }
  void* item_ptr(int item) const override { return item == 1 ? const_cast<double*>(&value) : nullptr; }
  int number_of_items() const override { return 1; }
};

class ZKSpringState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKSpringState, ZKMaterState)

 public:
  // The two indices are positions in the state's own data list. Unlike pointers, they stay
  // meaningful in a copied state, where they lead to the copy's objects and not to those of the
  // source.
  int32_t force_index = 0;
  int32_t displacement_index = 0;

  ZKSpringState();
  ZKSpringState(const ZKSpringState& src);
  ~ZKSpringState() override = default;
  // Serves assignment through the base type, where the call is dispatched at run time; the
  // overload below is chosen when both sides are known to be spring states.
  ZKMaterState& operator=(const ZKMaterState& src) override;
  virtual ZKSpringState& operator=(const ZKSpringState& src);
  void Serialize(CArchive& ar) override;

  // The cast is unchecked, so force_index must name a ZKSpringForce entry. The result refers to
  // the stored value itself, and assigning to force() updates the state at once.
  double& force() { return static_cast<ZKSpringForce*>(get_data(force_index))->value; }
  double& displacement() { return static_cast<ZKSpringRelDisplacement*>(get_data(displacement_index))->value; }
};

class ZKSpringMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKSpringMaterial, ZKMaterial)

 public:
  // With the default 0 and no function, displacement increments add no force.
  double K = 0.0;
  SId<int, int, ZKFunction> function;
  int32_t function_input_id = 0;
  double rho = 0.0;
  double alpha = 0.0;
  int32_t reserved = 0;  // archived only
  double damping_mass = 0.0;
  double damping_stiff = 0.0;

  ZKSpringMaterial();
  ZKSpringMaterial(const ZKSpringMaterial& src);
  ~ZKSpringMaterial() override = default;
  ZKSpringMaterial& operator=(const ZKSpringMaterial& src);

  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override { return "Spring material"; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 7; }

  // ---- parameters ----
  void write() const override;
  int read() override;
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;

  // ---- states and responses ----
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  // In the linear law, K 100, a stored force of 5 and an increment of 0.02 give 5 + 100 * 0.02 =
  // 7. A function is instead evaluated at the total displacement, 0.05 if 0.03 was stored, so the
  // previous force does not enter.
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  // With one component, compliance is the reciprocal of stiffness: 200 corresponds to 0.005, while
  // a zero stiffness has no finite counterpart.
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  // Empty because the state holds two single values and no tensor components that would turn with
  // the axes.
  void transform_state(const RM&, ZKMaterPoint&) const override {}
  void calculate_elast_stiff() override;
  void elast_stiff(RM& D) override;
  // Both overloads are declared here because overriding just one would hide the other from calls
  // made on a ZKSpringMaterial.
  void elast_stiff(ZKMaterPoint& point, RM& D) override;
  void calculate_elast_compl() override;
  void elast_compl(RM& C) override;
  void elast_compl(ZKMaterPoint& point, RM& C) override;
  void register_output_data(const CString& suffix) const override;
  double get_weight_density(ZKMaterPoint&) const override { return rho; }
  double get_expansion_coeff(ZKMaterPoint&) const override { return alpha; }
  double get_damping_alpha_coeff() const override { return damping_mass; }
  double get_damping_beta_coeff() const override { return damping_stiff; }
  int get_material_ideal_type() const override { return 0; }
  void check(ZKFEModel* model) override;

 private:
  void set_defaults();
  void copy_fields(const ZKSpringMaterial& src);
  // The named function of the calling thread's model; null without one.
  const ZKFunction* law() const;
  // Returns a reference, so callers get no null to test: the point must already carry a
  // ZKSpringState.
  static ZKSpringState& state_of(ZKMaterPoint& point);
};
