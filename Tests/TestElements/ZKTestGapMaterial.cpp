// Test plug-in "ZKTestElements": a no-tension interface law for console runs of the gap
// elements. Its strain is the relative displacement (tangential, normal) of a gap point,
// the normal one positive when the faces separate: closed (normal <= 0) the tractions
// are K_TT and K_NN times the strain, open the normal stiffness falls to K_NN_MIN. It
// answers "RESET_DISPLS" as the interface materials do. It reads K_NN, K_TT, K_NN_MIN
// and RESET_DISPLS after its TYPE.
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

class ZKTestGapState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKTestGapState, ZKMaterState)

 public:
  ZKTestGapState() {
    add_state_data(new RCVD(2), "STRESS");
    add_state_data(new RCVD(2), "STRAIN");
    add_state_data(new RCVD(2), "TRIAL_STRAIN");
  }
  ZKTestGapState(const ZKTestGapState& src) = default;
  ZKTestGapState& operator=(const ZKTestGapState& src) {
    ZKMaterState::operator=(src);
    return *this;
  }
  RCVD& item(int i) { return *static_cast<RCVD*>(get_data(i)); }
};
ZK_IMPLEMENT_OBJECT(ZKTestGapState, ZKMaterState, 1)

class ZKTestGapMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKTestGapMaterial, ZKMaterial)

 public:
  ZKTestGapMaterial() = default;
  ZKTestGapMaterial(const ZKTestGapMaterial&) = default;
  ZKTestGapMaterial& operator=(const ZKTestGapMaterial&) = default;

  int read() override {
    int count = 0;
    for (;;) {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      double* target = name == "K_NN"       ? &k_nn
                       : name == "K_TT"     ? &k_tt
                       : name == "K_NN_MIN" ? &k_nn_min
                       : name == "RESET_DISPLS" ? &reset_displs
                                                : nullptr;
      if (target == nullptr) {
        zkinp.putback(name + " ");
        break;
      }
      zkinp >> *target;
      ++count;
    }
    return count;
  }
  void write() const override {}
  void register_output_data(const CString&) const override {}
  void calculate_elast_stiff() override {}
  void calculate_elast_compl() override {}
  int get_material_ideal_type() const override { return ZKIdealisationTypes::GAP_2D; }
  int get_parameter(const CString& parameter, double& value) override {
    if (parameter != "RESET_DISPLS") return 0;
    value = reset_displs;
    return 1;
  }
  ZKMaterState* create_state() const override { return new ZKTestGapState; }
  void reset_state(ZKMaterState& state) const override {
    auto& s = static_cast<ZKTestGapState&>(state);
    for (int i = 1; i <= 3; ++i) s.item(i).zero();
  }
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    auto& s = static_cast<ZKTestGapState&>(*static_cast<ZKMaterState*>(point.state));
    stress.resize(2);
    stress(1) = k_tt * strain(1);
    stress(2) = normal_stiffness(strain(2)) * strain(2);
    s.item(3) = strain;
    if (flag == UPDATE_STATE) {
      s.item(1) = stress;
      s.item(2) = strain;
    }
    return 0.0;
  }
  void tangent_stiff(ZKMaterPoint& point, RM& D) override { stiffness(point, D); }
  void secant_stiff(ZKMaterPoint& point, RM& D) override { stiffness(point, D); }
  void elast_stiff(ZKMaterPoint& point, RM& D) override { stiffness(point, D); }
  using ZKMaterial::elast_stiff;

  double k_nn = 0.0, k_tt = 0.0, k_nn_min = 0.0, reset_displs = 0.0;

 private:
  double normal_stiffness(double opening) const { return opening > 0.0 ? k_nn_min : k_nn; }
  // At the point's last strain, the trial one.
  void stiffness(ZKMaterPoint& point, RM& D) const {
    auto& s = static_cast<ZKTestGapState&>(*static_cast<ZKMaterState*>(point.state));
    D.resize(2, 2);
    D.zero();
    D(1, 1) = k_tt;
    D(2, 2) = normal_stiffness(s.item(3)(2));
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestGapMaterial, ZKMaterial, 1)
