// ZKInterface<N>: the Mohr-Coulomb interface law with tension cut-off of the gap elements,
// N = 1 (normal only), 2 (one tangential and the normal) or 3 (two tangential and the
// normal component). Vectors put the tangential components first and the normal one last;
// a positive normal relative displacement opens the interface, a positive normal traction
// is tension. Registered as "ZK1DInterface", "ZK2DInterface" and "ZK3DInterface".
#pragma once

#include <cstdint>
#include <type_traits>

#include "ZKFunction/ZKFunction.h"
#include "ZKMaterial/ZKElastIsotropic/ZKFractRankine/ZKFractRecords.h"
#include "ZKMaterial/ZKElastIsotropic/ZKGenPlasticHV/ZKYieldInfo.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKException.h"

// The vector records of an interface point: labelled components, tangential first.
#define ZK_INTERFACE_RECORD_CLASS(Name)                          \
  class Name : public RCVD {                                     \
    ZK_DECLARE_OBJECT(Name, RCVD)                                \
                                                                 \
   public:                                                       \
    Name() : RCVD(1) {}                                          \
    explicit Name(int n) : RCVD(n) {}                            \
    Name(const Name& src) = default;                             \
    ~Name() override = default;                                  \
    Name& operator=(const Name& src) {                           \
      RCVD::operator=(src);                                      \
      return *this;                                              \
    }                                                            \
    Name& operator=(const RCV& v) {                              \
      RCVD::operator=(v);                                        \
      return *this;                                              \
    }                                                            \
    CString description() const override;                        \
    CString item_label(int item) const override;                 \
    CString item_units(int item) const override;                 \
  };

ZK_INTERFACE_RECORD_CLASS(ZKInterfaceStress)
ZK_INTERFACE_RECORD_CLASS(ZKInterfaceRelativeDisp)
ZK_INTERFACE_RECORD_CLASS(ZKInterfaceRelPlasticDisp)
ZK_INTERFACE_RECORD_CLASS(ZKInterfaceRelInelasticDisp)

// A restored interface state's item i: of class T and, for a vector, of `rows` rows;
// assertion error 303 otherwise, which refuses the archive.
template <class T>
void zk_check_interface_item(ZKMaterState& state, int i, int rows = 0) {
  const T* item = state.item_of_class<T>(i);
  bool sound = item != nullptr;
  if constexpr (std::is_base_of_v<RCVD, T>) sound = sound && item->rows() == rows;
  if (!sound) throw_zk(ZKException, 303, "state item");
}

template <int N>
class ZKInterfaceState : public ZKMaterState {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKInterfaceState, ZKMaterState)

 public:
  // 1-based positions of the items, in the order the constructor appends them.
  int32_t stress_index = 0, displacement_index = 0, yield_index = 0, plastic_index = 0, inelastic_index = 0,
          cracking_index = 0, performance_index = 0;

  ZKInterfaceState();
  ZKInterfaceState(const ZKInterfaceState& src) = default;
  ~ZKInterfaceState() override = default;
  ZKMaterState& operator=(const ZKMaterState& src) override {
    return *this = dynamic_cast<const ZKInterfaceState&>(src);
  }
  ZKInterfaceState& operator=(const ZKInterfaceState& src);
  void Serialize(CArchive& ar) override;

  ZKInterfaceStress& stress() { return *static_cast<ZKInterfaceStress*>(get_data(stress_index)); }
  ZKInterfaceRelativeDisp& displacement() {
    return *static_cast<ZKInterfaceRelativeDisp*>(get_data(displacement_index));
  }
  ZKYieldInfo& yield() { return *static_cast<ZKYieldInfo*>(get_data(yield_index)); }
  ZKInterfaceRelPlasticDisp& plastic() { return *static_cast<ZKInterfaceRelPlasticDisp*>(get_data(plastic_index)); }
  ZKInterfaceRelInelasticDisp& inelastic() {
    return *static_cast<ZKInterfaceRelInelasticDisp*>(get_data(inelastic_index));
  }
  ZKFRDirInfo<1>& cracking() { return *static_cast<ZKFRDirInfo<1>*>(get_data(cracking_index)); }
  ZKPerformanceIndex& performance() { return *static_cast<ZKPerformanceIndex*>(get_data(performance_index)); }
};

// Keywords of the interface material, in the order of its parameter switch.
inline constexpr const char* ZK_INTERFACE_PARAMETERS[] = {
    "K_NN", "K_TT",     "K_NN_MIN", "K_TT_MIN",    "ALPHA",     "FT",           "C",           "COHESION",
    "PHI",  "FRICTION", "TENSION_SOFT_HARD_FUNCTION", "COHESION_SOFT_HARD_FUNCTION", "RESET_DISPLS", "TENSION_ELIPS"};

template <int N>
class ZKInterface : public ZKMaterial {
  ZK_DECLARE_TEMPLATE_OBJECT(ZKInterface, ZKMaterial)

 public:
  double K_NN = 0.0, K_TT = 0.0, K_NN_MIN = 0.0, K_TT_MIN = 0.0, ALPHA = 0.0, FT = 0.0, COHESION = 0.0,
         FRICTION = 0.0;
  SId<int, int, ZKFunction> tension_function;
  SId<int, int, ZKFunction> cohesion_function;
  int32_t TENSION_ELIPS = 1;
  int32_t RESET_DISPLS = 0;

  ZKInterface();
  ZKInterface(const double& k_nn, const double& k_tt, const double& k_nn_min, const double& k_tt_min,
              const double& alpha, const double& ft, const double& cohesion, const double& friction, int reset);
  ZKInterface(const ZKInterface& src);
  ~ZKInterface() override = default;
  ZKInterface& operator=(const ZKInterface& src);
  void Serialize(CArchive& ar) override;

  // ---- data items ----
  CString description() const override { return "Interface material."; }
  int type_of_items() const override { return 7; }
  CString item_label(int item) const override;
  int item_type(int item) const override;
  unsigned int data_format() const override { return 1; }
  CString item_units(int item) const override;
  void* item_ptr(int item) const override;
  int number_of_items() const override { return 11; }

  // ---- parameters ----
  void write() const override;
  int read() override;
  using ZKMaterial::change_parameter;
  int change_parameter(const CString& parameter, double& value) override;
  int set_parameter(const CString& parameter, double& value) override;
  int get_parameter(const CString& parameter, double& value) override;

  // ---- states and responses ----
  ZKMaterState* create_state() const override;
  void reset_state(ZKMaterState& state) const override;
  double calculate_response(const RCV& du, UpdateFlag flag, ZKMaterPoint& point, RCV& sigma) const override;
  void tangent_stiff(ZKMaterPoint& point, RM& D) override;
  void secant_stiff(ZKMaterPoint& point, RM& D) override;
  void tangent_compl(ZKMaterPoint& point, RM& C) override;
  void secant_compl(ZKMaterPoint& point, RM& C) override;
  void transform_state(const RM&, ZKMaterPoint&) const override {}
  void calculate_elast_stiff() override;
  void calculate_elast_compl() override;
  void elast_stiff(RM& D) override { D = get_elast_stiff(); }
  void elast_stiff(ZKMaterPoint&, RM& D) override { D = get_elast_stiff(); }
  void elast_compl(RM& C) override { C = get_elast_compl(); }
  void elast_compl(ZKMaterPoint&, RM& C) override { C = get_elast_compl(); }
  void register_output_data(const CString& suffix) const override;
  double get_expansion_coeff(ZKMaterPoint&) const override { return ALPHA; }
  int get_material_ideal_type() const override { return 7 + N; }

  // The softening functions of the thread's model; null when unset.
  const ZKFunction* tension_law() const;
  const ZKFunction* cohesion_law() const;
  // The shear capacity from the cohesion c, the normal traction and the tensile
  // strength; with `cap` the strength is kept below 95 % of the apex c / mu and a
  // traction above that is lowered with it.
  double capacity(double c, double& sigma_n, double& f_t, bool cap, bool guarded) const;

 private:
  void copy_fields(const ZKInterface& src);
  static ZKInterfaceState<N>& state_of(ZKMaterPoint& point) {
    auto* state = dynamic_cast<ZKInterfaceState<N>*>(static_cast<ZKMaterState*>(point.state));
    if (state == nullptr) throw_zk(ZKException, 303, "state != NULL");
    return *state;
  }
};
