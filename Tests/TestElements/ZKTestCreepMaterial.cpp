// Test plug-in "ZKTestElements": a creep material for console runs of the climate loads,
// linear elastic and isotropic in space, that keeps a time-temperature-humidity history of
// its own. It reads E and MU, and HISTORY n followed by n triples of time, temperature and
// humidity, after its TYPE. Besides the elastic materials' stress and strain items it
// registers "ELEM_MP_HUMID_TEMPER", which reports that history at its points.
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKIdsObjectMap.h"
#include "ZKMaterial/ZKCreepMaterial.h"
#include "ZKMaterial/ZKElastIsotropic/ZKElastIsotropic.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterState.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKTensorV/ZKEngEpsV_Templates.h"
#include "ZKTensorV/ZKSigV_Templates.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class ZKTestCreepState : public ZKMaterState {
  ZK_DECLARE_OBJECT(ZKTestCreepState, ZKMaterState)

 public:
  ZKTestCreepState() {
    // The stress and strain tensors the result items read.
    auto* sigma = new Sig3D;
    auto* eps = new EEps3D;
    sigma->zero();
    eps->zero();
    add_state_data(sigma, "STRESS");
    add_state_data(eps, "STRAIN");
  }
  ZKTestCreepState(const ZKTestCreepState&) = default;
  ZKTestCreepState& operator=(const ZKTestCreepState& src) {
    ZKMaterState::operator=(src);
    return *this;
  }
  RCVD& item(int i) { return *static_cast<RCVD*>(get_data(i)); }
};
ZK_IMPLEMENT_OBJECT(ZKTestCreepState, ZKMaterState, 1)

class ZKTestCreepMaterial : public ZKCreepMaterial {
  ZK_DECLARE_OBJECT(ZKTestCreepMaterial, ZKMaterial)

 public:
  // It keeps the stored 6 x 6 elastic stiffness and compliance of the base.
  ZKTestCreepMaterial() : ZKCreepMaterial(6, 0) {}
  ZKTestCreepMaterial(const ZKTestCreepMaterial&) = default;
  ZKTestCreepMaterial& operator=(const ZKTestCreepMaterial&) = default;

  int read() override {
    int count = 0;
    for (;;) {
      CString name;
      zkinp >> name;
      if (zkinp.fail()) {
        zkinp.clear();
        break;
      }
      if (name == "E") {
        zkinp >> young;
      } else if (name == "MU") {
        zkinp >> poisson;
      } else if (name == "HISTORY") {
        int n = 0;
        zkinp >> n;
        for (int i = 0; i < n; ++i) {
          ZKTimeTempHumid point;
          zkinp >> point.time >> point.temperature >> point.humidity;
          history.allocate_id(point);
        }
      } else {
        zkinp.putback(name + " ");
        break;
      }
      ++count;
    }
    return count;
  }
  void write() const override {}
  // The elastic materials' stress and strain items, and the climate of the points.
  void register_output_data(const CString& suffix) const override {
    zk_register_elastic_output_data(suffix);
    ZKFEModel* model = FE_Model_Ptr.get();
    if (model == nullptr || model->output_register.find_data_attr("ELEM_MP_HUMID_TEMPER", "ELEMENT_IPS", -1, 0) >= 1)
      return;
    auto* item = dynamic_cast<ZKDataAttr*>(
        ZKObject::create_object_of_kind("ZKData_CURRENT_ELEM_MP_HUMID_TEMPER", ZKDataAttr::GetThisClass(), 1));
    int id = -1;
    if (item != nullptr) model->output_register.register_data(item, id, nullptr, nullptr, 1);
  }
  void calculate_elast_stiff() override { stiffness(const_cast<RM&>(get_elast_stiff())); }
  void calculate_elast_compl() override { compliance(const_cast<RM&>(get_elast_compl())); }
  ZKTimeTempHumidHistory* time_temp_humid_history() override { return history.GetSize() >= 1 ? &history : nullptr; }

  ZKMaterState* create_state() const override { return new ZKTestCreepState; }
  void reset_state(ZKMaterState& state) const override {
    auto& s = static_cast<ZKTestCreepState&>(state);
    s.item(1).zero();
    s.item(2).zero();
  }
  RCVD* get_sigma(ZKMaterPoint& point) override { return &state_of(point).item(1); }
  // The strain increment on top of the committed state.
  double calculate_response(const RCV& de, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    ZKTestCreepState& s = state_of(point);
    RM D;
    stiffness(D);
    stress.resize(6);
    for (int i = 1; i <= 6; ++i) {
      double v = s.item(1)(i);
      for (int j = 1; j <= 6 && j <= de.rows(); ++j) v += D(i, j) * de(j);
      stress(i) = v;
    }
    if (flag == UPDATE_STATE) {
      for (int i = 1; i <= 6 && i <= de.rows(); ++i) s.item(2)(i) += de(i);
      for (int i = 1; i <= 6; ++i) s.item(1)(i) = stress(i);
    }
    return 0.0;
  }
  void tangent_stiff(ZKMaterPoint&, RM& D) override { stiffness(D); }
  void secant_stiff(ZKMaterPoint&, RM& D) override { stiffness(D); }
  void elast_stiff(ZKMaterPoint&, RM& D) override { stiffness(D); }
  void elast_stiff(RM& D) override { stiffness(D); }
  void elast_compl(ZKMaterPoint&, RM& C) override { compliance(C); }
  void elast_compl(RM& C) override { compliance(C); }
  void tangent_compl(ZKMaterPoint&, RM& C) override { compliance(C); }
  void secant_compl(ZKMaterPoint&, RM& C) override { compliance(C); }
  double get_young_modulus(ZKMaterPoint&) const override { return young; }
  double get_mu(ZKMaterPoint&) const override { return poisson; }

  double young = 0.0, poisson = 0.0;
  ZKTimeTempHumidHistory history;

 private:
  static ZKTestCreepState& state_of(ZKMaterPoint& point) {
    return static_cast<ZKTestCreepState&>(*static_cast<ZKMaterState*>(point.state));
  }
  // Isotropic elasticity with engineering shears (xx, yy, zz, xy, yz, xz).
  void stiffness(RM& D) const {
    D.resize(6, 6);
    D.zero();
    const double lambda = young * poisson / ((1.0 + poisson) * (1.0 - 2.0 * poisson));
    const double mu = young / (2.0 * (1.0 + poisson));
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) D(i, j) = lambda;
      D(i, i) = lambda + 2.0 * mu;
      D(i + 3, i + 3) = mu;
    }
  }
  void compliance(RM& C) const {
    C.resize(6, 6);
    C.zero();
    const double mu = young / (2.0 * (1.0 + poisson));
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) C(i, j) = -poisson / young;
      C(i, i) = 1.0 / young;
      C(i + 3, i + 3) = 1.0 / mu;
    }
  }
};
ZK_IMPLEMENT_OBJECT(ZKTestCreepMaterial, ZKMaterial, 1)
