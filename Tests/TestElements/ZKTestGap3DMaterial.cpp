// Test plug-in "ZKTestElements": the no-tension interface law of ZKTestGapMaterial for the
// gaps in space. Its strain is the relative displacement (two in-face components, then the
// normal one) of a gap point, the normal one positive when the faces separate: closed
// (normal <= 0) the tractions are K_TT and K_NN times the strain, open the normal stiffness
// falls to K_NN_MIN. It reads K_NN, K_TT, K_NN_MIN and RESET_DISPLS after its TYPE.
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

class ZKTestGap3DState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKTestGap3DState, ZKMaterState)

 public:
  ZKTestGap3DState() {
    add_state_data(new RCVD(3), "STRESS");
    add_state_data(new RCVD(3), "STRAIN");
    add_state_data(new RCVD(3), "TRIAL_STRAIN");
  }
  ZKTestGap3DState(const ZKTestGap3DState& src) = default;
  ZKTestGap3DState& operator=(const ZKTestGap3DState& src) {
    ZKMaterState::operator=(src);
    return *this;
  }
  RCVD& item(int i) { return *static_cast<RCVD*>(get_data(i)); }
};
ZK_IMPLEMENT_OBJECT(ZKTestGap3DState, ZKMaterState, 1)

class ZKTestGap3DMaterial : public ZKMaterial {
  ZK_DECLARE_OBJECT(ZKTestGap3DMaterial, ZKMaterial)

 public:
  ZKTestGap3DMaterial() = default;
  ZKTestGap3DMaterial(const ZKTestGap3DMaterial&) = default;
  ZKTestGap3DMaterial& operator=(const ZKTestGap3DMaterial&) = default;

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
  int get_material_ideal_type() const override { return ZKIdealisationTypes::GAP_3D; }
  int get_parameter(const CString& parameter, double& value) override {
    if (parameter != "RESET_DISPLS") return 0;
    value = reset_displs;
    return 1;
  }
  ZKMaterState* create_state() const override { return new ZKTestGap3DState; }
  void reset_state(ZKMaterState& state) const override {
    auto& s = static_cast<ZKTestGap3DState&>(state);
    for (int i = 1; i <= 3; ++i) s.item(i).zero();
  }
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    auto& s = static_cast<ZKTestGap3DState&>(*static_cast<ZKMaterState*>(point.state));
    stress.resize(3);
    stress(1) = k_tt * strain(1);
    stress(2) = k_tt * strain(2);
    stress(3) = normal_stiffness(strain(3)) * strain(3);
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
    auto& s = static_cast<ZKTestGap3DState&>(*static_cast<ZKMaterState*>(point.state));
    D.resize(3, 3);
    D.zero();
    D(1, 1) = D(2, 2) = k_tt;
    D(3, 3) = normal_stiffness(s.item(3)(3));
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestGap3DMaterial, ZKMaterial, 1)
