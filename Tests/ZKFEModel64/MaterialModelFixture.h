// The model the material points and element states need: the model class with element
// groups and their elements, an element type of a given idealisation per group, the
// test's materials and the initial-strain mode. A counting material shows which state a
// computation started from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MaterialTestSupport.h"
#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKMaterial/ZKMaterPoint.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ModelByClassName.h"
#include "ZKFEModel/ZKFEModel.h"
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

// An element type that answers the idealisation it is given.
class IdealElementType : public ZKElementType {
 public:
  explicit IdealElementType(int ideal_type = 5) : ideal(ideal_type) {}
  IdealElementType(const IdealElementType& src) = default;
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &IdealElementType::copy; }
  static ZKObject* copy(const ZKObject& src) { return new IdealElementType(dynamic_cast<const IdealElementType&>(src)); }
  int get_element_ideal_type() override { return ideal; }
  int ideal;
};

// The model class, created by its registered name: groups of elements, each with an
// element type of its own idealisation and material 1; the materials are the test's
// (attached to the model's slots, given back before the model goes).
struct MiniModel {
  std::unique_ptr<ZKFEModel> fe_model;
  // The ids of the attached materials, kept while they are attached.
  std::vector<std::unique_ptr<SId<int, int, ZKMaterial>>> material_ids;

  MiniModel() : fe_model(zk_test_model_by_class_name()) {}
  ~MiniModel() {
    FE_Model_Ptr.set(fe_model.get());
    for (const auto& id : material_ids) {
      const int slot = std::abs(static_cast<int>(*id));
      if (slot >= 1 && slot <= fe_model->materials.GetSize()) fe_model->materials(slot).detach();
    }
    material_ids.clear();
  }
  ZKFEModel* as_model() { return fe_model.get(); }
  ZKFEModel& fe() { return *fe_model; }

  // Material input id k (k = 1, 2, ... in call order) is m (not owned).
  void add_material(ZKMaterial* m) {
    auto id = std::make_unique<SId<int, int, ZKMaterial>>();
    id->set_ref_id(static_cast<int>(material_ids.size()) + 1, -1);  // the model's placeholder
    delete fe_model->materials(std::abs(static_cast<int>(*id))).attach(m);
    material_ids.push_back(std::move(id));
  }
  // A group of the given input id with elements of the given input ids; its internal index.
  int add_group(int group_ref, const std::vector<int>& element_refs, int ideal = 5) {
    SId<int, int, ZKElementGroup> g;
    g.set_ref_id(group_ref, -1);
    const int p = static_cast<int>(g);
    ZKElementGroup& group = fe_model->element_groups(p);
    group.group_id.data_available();
    for (int e : element_refs) {
      SId<int, int, ZKElement> s;
      s.set_ref_id(e, g, -1);
      group.elements(static_cast<int>(s)).element_id.data_available();
    }
    // Its own element type definition (input id 1000 + group id) and material 1.
    group.element_type.set_ref_id(1000 + group_ref, -1);
    ZKElementTypeDef& def = fe_model->element_types(static_cast<int>(group.element_type));
    def.id.data_available();
    def.element_type_ptr = new IdealElementType(ideal);
    group.material.set_ref_id(1, -1);
    return p;
  }
  void set_element_ideal(int g, int ideal) {
    static_cast<IdealElementType*>(group(g).get_element_type(fe_model.get()))->ideal = ideal;
  }
  ZKElementGroup& group(int g) { return fe_model->element_groups(g); }
  ZKElement& element(int g, int e) { return group(g).elements(e); }
  SIdM<int, int>& groups_map() { return fe_model->element_groups_smart_ids_map; }
};

class MaterialModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<MiniModel> model;
  ZKFEModel* saved_model = nullptr;

  void SetUp() override {
    // The test program is a module, so that its state classes are found by name.
    static const bool registered = [] {
      static const AFX_STRING_RESOURCE texts[] = {{100, "ZKMaterialTestHost"}};
      zk_register_calling_module("ZKMaterialTestHost", nullptr, texts, 1);
      return true;
    }();
    (void)registered;
    saved_model = FE_Model_Ptr.get();
    destructing_zelto = 0;
    model = std::make_unique<MiniModel>();
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(saved_model);
  }

  // The element's "ASR" array with the given values (1-based).
  void set_asr(int g, int e, const std::vector<double>& values) {
    AB_UM<double, double>* asr = new AB_UM<double, double>;
    for (double v : values) asr->AddF(v);
    AOp_UM<Op_UM<ZKObject*>>& list = model->element(g, e).data_list();
    const int n = list.GetSize() + 1;
    list.SetSize(n, -1);
    list.GetAtF(n) = asr;
    list.GetAtF(n).data_note("ASR");
  }
};

inline RCV vec(std::vector<double> v) { return RCV(static_cast<int>(v.size()), v.data()); }

}  // namespace zk_mat_test
