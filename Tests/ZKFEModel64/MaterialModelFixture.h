// The smallest model the material points and element states need: element groups with
// their elements (real classes, bound to their smart ids the way the model binds them),
// the model's materials, the element idealisation of each group and the initial-strain
// mode, all reached through the material services table. A counting material shows
// which state a computation started from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKMaterial/ZKMaterialModelServices.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_mat_test {

// STRESS and STRAIN of n components and COUNT, the number of committed computations.
class CountingState : public ZKMaterState {
  ZK_DECLARE_OBJECT(CountingState, ZKMaterState)

 public:
  explicit CountingState(int n = 1) {
    add_state_data(new RCVD(n), "STRESS");
    add_state_data(new RCVD(n), "STRAIN");
    add_state_data(new RCVD(1), "COUNT");
  }
  CountingState(const CountingState& src) = default;
  CountingState& operator=(const CountingState& src) {
    ZKMaterState::operator=(src);
    return *this;
  }
  RCVD& item(int i) { return *static_cast<RCVD*>(get_data(i)); }
  RCVD& stress() { return item(1); }
  RCVD& strain() { return item(2); }
  double& count() { return item(3)(1); }
};

// stress = E strain + 100 count; a commit (flag 0) counts and keeps strain and stress.
// E, FT, FC and GF are parameters that change_parameter sets.
class CountingMaterial : public ZKMaterial {
 public:
  explicit CountingMaterial(int components = 1, int ideal = 4) : ZKMaterial(components, 0), n(components), ideal(ideal) {}
  CountingMaterial(const CountingMaterial& src) = default;
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &CountingMaterial::copy; }
  static ZKObject* copy(const ZKObject& src) { return new CountingMaterial(dynamic_cast<const CountingMaterial&>(src)); }

  ZKMaterState* create_state() const override { return new CountingState(n); }
  void reset_state(ZKMaterState& state) const override {
    CountingState& s = static_cast<CountingState&>(state);
    s.stress().zero();
    s.strain().zero();
    s.count() = 0.0;
    ++resets;
  }
  double calculate_response(const RCV& strain, UpdateFlag flag, ZKMaterPoint& point, RCV& stress) const override {
    CountingState& s = static_cast<CountingState&>(*static_cast<ZKMaterState*>(point.state));
    ++calls;
    last_flag = flag;
    E_seen = E;
    stress.resize(strain.rows());
    for (int i = 1; i <= strain.rows(); ++i) stress(i) = E * strain(i) + 100.0 * s.count();
    if (flag == UPDATE_STATE) {
      s.count() += 1.0;
      s.strain() = strain;
      s.stress() = stress;
    }
    return 42.0;
  }
  int change_parameter(const CString& name, double& value) override {
    double* p = parameter(name);
    if (p == nullptr) return 0;
    *p = value;
    changed.push_back(std::string(name.GetString()));
    return 1;
  }
  using ZKMaterial::change_parameter;
  double get_young_modulus(ZKMaterPoint&) const override { return E; }
  double get_ft(ZKMaterPoint&) const override { return FT; }
  double get_fc(ZKMaterPoint&) const override { return FC; }
  double get_Gf(ZKMaterPoint&) const override { return GF; }
  RCVD* get_sigma(ZKMaterPoint& point) override {
    ZKMaterState* s = point.state;
    return has_stress && s != nullptr ? dynamic_cast<RCVD*>(s->get_data("STRESS", 0)) : nullptr;
  }
  void tangent_stiff(ZKMaterPoint&, RM& D) override { fill(D, 2.0); }
  void secant_stiff(ZKMaterPoint&, RM& D) override { fill(D, 3.0); }
  void elast_stiff(ZKMaterPoint&, RM& D) override { fill(D, 1.0); }
  using ZKMaterial::elast_stiff;
  int get_material_ideal_type() const override { return ideal; }

  double E = 1.0, FT = 2.0, FC = 30.0, GF = 0.1;
  int n;
  int ideal;
  bool has_stress = true;
  mutable int calls = 0, resets = 0;
  mutable UpdateFlag last_flag = TRIAL_STATE;
  mutable double E_seen = 0.0;
  std::vector<std::string> changed;

 private:
  double* parameter(const CString& name) {
    const std::string s = name.GetString();
    return s == "E" ? &E : s == "FT" ? &FT : s == "FC" ? &FC : s == "GF" ? &GF : nullptr;
  }
  // An n x n matrix: factor * E on the diagonal.
  void fill(RM& D, double factor) const {
    D.resize(n, n);
    D.zero();
    for (int i = 1; i <= n; ++i) D(i, i) = factor * E;
  }
};

// The model: groups of elements, materials, one element idealisation per group and the
// initial-strain mode; the material of every point is the group's (material index 1
// unless set).
struct MiniModel {
  SIdM<int, int> groups_map;  // before the groups: they leave it when destroyed
  AO<ZKElementGroup> groups;
  std::vector<ZKMaterial*> materials;  // 1-based through material(i); not owned
  std::vector<int> element_ideal;      // per group (index - 1)
  int strain_mode = 1;
  int point_material = 1;

  ZKObject* get_element_groups_ptr() { return &groups; }
  SIdM<int, int>* get_element_groups_smart_ids_map_ptr() { return &groups_map; }
  void extra_data_setup(int) {}

  static MiniModel& of(ZKFEModel* m) { return *reinterpret_cast<MiniModel*>(m); }
  ZKFEModel* as_model() { return reinterpret_cast<ZKFEModel*>(this); }

  // A group of the given input id with elements of the given input ids; its internal index.
  int add_group(int group_ref, const std::vector<int>& element_refs, int ideal = 5) {
    SId<int, int, ZKElementGroup> g;
    g.set_ref_id(group_ref, -1);
    const int p = static_cast<int>(g);
    groups(p).group_id.data_available();
    for (int e : element_refs) {
      SId<int, int, ZKElement> s;
      s.set_ref_id(e, g, -1);
      groups(p).elements(static_cast<int>(s)).element_id.data_available();
    }
    if (static_cast<int>(element_ideal.size()) < p) element_ideal.resize(p, 5);
    element_ideal[p - 1] = ideal;
    return p;
  }
  ZKElementGroup& group(int g) { return groups(g); }
  ZKElement& element(int g, int e) { return groups(g).elements(e); }
};

class MaterialModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<MiniModel> model;
  ZKMaterialModelServices saved_services;
  ZKFEModel* saved_model = nullptr;

  void SetUp() override {
    // The test program is a module, so that its state classes are found by name.
    static const bool registered = [] {
      static const AFX_STRING_RESOURCE texts[] = {{100, "ZKMaterialTestHost"}};
      zk_register_calling_module("ZKMaterialTestHost", nullptr, texts, 1);
      return true;
    }();
    (void)registered;
    saved_services = zk_material_model_services();
    saved_model = FE_Model_Ptr.get();
    destructing_zelto = 0;
    model = std::make_unique<MiniModel>();
    FE_Model_Ptr.set(model->as_model());
    ZK_SMART_ID_SETUP(ZKElementGroup, MiniModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                      extra_data_setup);
    ZK_SMART_ID_SETUP(ZKElement, MiniModel, get_element_groups_ptr, get_element_groups_smart_ids_map_ptr,
                      extra_data_setup);
    ZKMaterialModelServices& s = zk_material_model_services();
    s = ZKMaterialModelServices();
    s.element_ideal_type = [](ZKFEModel* m, int g) { return MiniModel::of(m).element_ideal[g - 1]; };
    s.element_groups_map = [](ZKFEModel* m) -> ZKObject* { return &MiniModel::of(m).groups_map; };
    s.group_elements_map = [](ZKFEModel* m, int g) -> ZKObject* { return &MiniModel::of(m).groups(g).elements_map; };
    s.mater_ip_prop_id = [](ZKFEModel* m, int, int, int, int& material) {
      material = MiniModel::of(m).point_material;
      return 0;
    };
    s.element = [](ZKFEModel* m, int g, int e) -> ZKElement* { return &MiniModel::of(m).element(g, e); };
    s.element_data_object = [](ZKElement* e, const char* name, int& hint) -> ZKObject* {
      const int k = e->data_list.FindNoteF(name, 0, 0, hint, 0);
      if (k < 1) return nullptr;
      hint = k;
      return e->data_list.GetAtF(k);
    };
    s.material = [](ZKFEModel* m, int i) -> ZKMaterial* {
      MiniModel& mm = MiniModel::of(m);
      return i >= 1 && i <= static_cast<int>(mm.materials.size()) ? mm.materials[i - 1] : nullptr;
    };
    s.initial_strain_mode = [](ZKFEModel* m) { return MiniModel::of(m).strain_mode; };
  }
  void TearDown() override {
    model.reset();
    SId<int, int, ZKElementGroup>::setup(nullptr, nullptr, nullptr);
    SId<int, int, ZKElement>::setup(nullptr, nullptr, nullptr);
    zk_material_model_services() = saved_services;
    FE_Model_Ptr.set(saved_model);
  }

  // The element's "ASR" array with the given values (1-based).
  void set_asr(int g, int e, const std::vector<double>& values) {
    AB_UM<double, double>* asr = new AB_UM<double, double>;
    for (double v : values) asr->AddF(v);
    AOp_UM<Op_UM<ZKObject*>>& list = model->element(g, e).data_list;
    const int n = list.GetSize() + 1;
    list.SetSize(n, -1);
    list.GetAtF(n) = asr;
    list.GetAtF(n).data_note("ASR");
  }
};

inline RCV vec(std::vector<double> v) { return RCV(static_cast<int>(v.size()), v.data()); }

}  // namespace zk_mat_test
