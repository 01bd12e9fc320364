// Test plug-in "ZKTestElements": a no-tension interface law for console runs of the gap
// elements, in the plane (ZKTestGapMaterial) and in space (ZKTestGap3DMaterial). Its strain
// is the relative displacement of a gap point, the in-face components first and the normal
// one last, positive when the faces separate: closed (normal <= 0) the tractions are K_TT
// and K_NN times the strain, open the normal stiffness falls to K_NN_MIN. It answers
// "RESET_DISPLS" as the interface materials do. It reads K_NN, K_TT, K_NN_MIN and
// RESET_DISPLS after its TYPE.
#include "ZKMaterial/ZKIdealisationParams.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKMaterial/ZKMaterial.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Stress, strain and trial strain of N components.
template <int N>
class ZKTestGapStateOf : public ZKMaterState {
 public:
  ZKTestGapStateOf() {
    add_state_data(new RCVD(N), "STRESS");
    add_state_data(new RCVD(N), "STRAIN");
    add_state_data(new RCVD(N), "TRIAL_STRAIN");
  }
  ZKTestGapStateOf(const ZKTestGapStateOf&) = default;
  ZKTestGapStateOf& operator=(const ZKTestGapStateOf& src) {
    ZKMaterState::operator=(src);
    return *this;
  }
  RCVD& item(int i) { return *static_cast<RCVD*>(get_data(i)); }
};

template <int N, int Ideal, class State>
class ZKTestGapLaw : public ZKMaterial {
 public:
  int read() override {
    int count = 0;
    for (;;) {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      double* target = name == "K_NN"           ? &k_nn
                       : name == "K_TT"         ? &k_tt
                       : name == "K_NN_MIN"     ? &k_nn_min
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
  int get_material_ideal_type() const override { return Ideal; }
  int get_parameter(const CString& parameter, double& value) override {
    if (parameter != "RESET_DISPLS") return 0;
    value = reset_displs;
    return 1;
  }
  ZKMaterState* create_state() const override { return new State; }
  void reset_state(ZKMaterState& state) const override {
    auto& s = static_cast<State&>(state);
    for (int i = 1; i <= 3; ++i) s.item(i).zero();
  }
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    auto& s = state_of(point);
    stress.resize(N);
    for (int i = 1; i < N; ++i) stress(i) = k_tt * strain(i);
    stress(N) = normal_stiffness(strain(N)) * strain(N);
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
  static State& state_of(ZKMaterPoint& point) { return static_cast<State&>(*static_cast<ZKMaterState*>(point.state)); }
  double normal_stiffness(double opening) const { return opening > 0.0 ? k_nn_min : k_nn; }
  // At the point's last strain, the trial one.
  void stiffness(ZKMaterPoint& point, RM& D) const {
    D.resize(N, N);
    D.zero();
    for (int i = 1; i < N; ++i) D(i, i) = k_tt;
    D(N, N) = normal_stiffness(state_of(point).item(3)(N));
  }
};

}  // namespace

class ZKTestGapState : public ZKTestGapStateOf<2> {
  ZK_DECLARE_OBJECT(ZKTestGapState, ZKMaterState)

 public:
  ZKTestGapState() = default;
  ZKTestGapState(const ZKTestGapState&) = default;
  ZKTestGapState& operator=(const ZKTestGapState&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestGapState, ZKMaterState, 1)

class ZKTestGap3DState : public ZKTestGapStateOf<3> {
  ZK_DECLARE_OBJECT(ZKTestGap3DState, ZKMaterState)

 public:
  ZKTestGap3DState() = default;
  ZKTestGap3DState(const ZKTestGap3DState&) = default;
  ZKTestGap3DState& operator=(const ZKTestGap3DState&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestGap3DState, ZKMaterState, 1)

class ZKTestGapMaterial : public ZKTestGapLaw<2, ZKIdealisationTypes::GAP_2D, ZKTestGapState> {
  ZK_DECLARE_OBJECT(ZKTestGapMaterial, ZKMaterial)

 public:
  ZKTestGapMaterial() = default;
  ZKTestGapMaterial(const ZKTestGapMaterial&) = default;
  ZKTestGapMaterial& operator=(const ZKTestGapMaterial&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestGapMaterial, ZKMaterial, 1)

class ZKTestGap3DMaterial : public ZKTestGapLaw<3, ZKIdealisationTypes::GAP_3D, ZKTestGap3DState> {
  ZK_DECLARE_OBJECT(ZKTestGap3DMaterial, ZKMaterial)

 public:
  ZKTestGap3DMaterial() = default;
  ZKTestGap3DMaterial(const ZKTestGap3DMaterial&) = default;
  ZKTestGap3DMaterial& operator=(const ZKTestGap3DMaterial&) = default;
};
ZK_IMPLEMENT_OBJECT(ZKTestGap3DMaterial, ZKMaterial, 1)
