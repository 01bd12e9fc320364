// A model with element type definitions only: the definition array and its map, bound
// as the model binds them, a space type, and test element classes registered by name
// in the test program's own module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ModelTestFixture.h"
#include "ZKFEModel/ZKElementServices.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKElementTypeDef.h"

// Element class that records what ELEMENT TYPE gave it.
class TestElementTypeBase : public ZKElementType {
 public:
  unsigned preset_mask = 0xDEAD;
  int preset_calls = 0;
  std::vector<int> prepare_calls;  // definition indices passed to prepare_calculation
  void preset_finite_element(unsigned mask) override {
    preset_mask = mask;
    ++preset_calls;
  }
  int prepare_calculation(ZKFEModel*, int def) override {
    prepare_calls.push_back(def);
    return 0;
  }
};

#define ZK_TEST_ELEMENT_TYPE(name)                     \
  class name : public TestElementTypeBase {            \
    ZK_DECLARE_OBJECT(name, TestElementTypeBase)       \
   public:                                             \
    name() = default;                                  \
    name(const name&) = default;                       \
    name& operator=(const name&) = default;            \
  };

ZK_TEST_ELEMENT_TYPE(ZKIsoQuad4_2D)
ZK_TEST_ELEMENT_TYPE(ZKIsoQuad4_3D)
ZK_TEST_ELEMENT_TYPE(ZKIsoTruss2_2D)
ZK_TEST_ELEMENT_TYPE(ZKIsoTruss2_3D)
ZK_TEST_ELEMENT_TYPE(ZKBeam_2D)
ZK_TEST_ELEMENT_TYPE(ZKBeam_3D)
ZK_TEST_ELEMENT_TYPE(ZKIsoBrick20_3D)
ZK_TEST_ELEMENT_TYPE(ZKIsoQuad3_2D)
ZK_TEST_ELEMENT_TYPE(ZKIsoQuad2_2D)

struct ElementTypeModel {
  int space_type = 2;
  SIdM<int, int> defs_map;
  AO<ZKElementTypeDef> defs;
  ZKObject* get_defs_ptr() { return &defs; }
  SIdM<int, int>* get_defs_map_ptr() { return &defs_map; }
  void defs_extra(int) {}
  static ElementTypeModel& of(ZKFEModel* m) { return *reinterpret_cast<ElementTypeModel*>(m); }
  ZKFEModel* as_model() { return reinterpret_cast<ZKFEModel*>(this); }
};

class ElementTypeModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<ElementTypeModel> model;
  std::ostringstream errors;
  std::ostream* saved_err = nullptr;
  ZKElementServices saved_services;  // the libraries' own, given back afterwards

  void SetUp() override {
    register_element_test_host();
    destructing_zelto = 0;
    model = std::make_unique<ElementTypeModel>();
    FE_Model_Ptr.set(model->as_model());
    zk_test_unbind_model_kinds();
    ZK_SMART_ID_SETUP(ZKElementTypeDef, ElementTypeModel, get_defs_ptr, get_defs_map_ptr, defs_extra);
    saved_services = zk_element_services();
    zk_element_services().space_type = [](ZKFEModel* m) { return ElementTypeModel::of(m).space_type; };
    saved_err = ZKZeltoStreams::zkerr_ptr;
    ZKZeltoStreams::zkerr_ptr = &errors;
  }
  void TearDown() override {
    ZKZeltoStreams::zkerr_ptr = saved_err;
    model.reset();
    zk_test_unbind_model_kinds();
    FE_Model_Ptr.set(nullptr);
    zk_element_services() = saved_services;
  }

  // What the model's ELEMENT TYPE reader does: a fresh definition read, then stored
  // into the array at its internal index.
  void read_element_type(const std::string& text) {
    EngineInput input(text);
    ZKElementTypeDef def;
    def.read();
    const int index = static_cast<int>(def.id);
    if (index != 0) model->defs(index) = def;
  }
  ZKElementTypeDef& def(int i) { return model->defs(i); }
};
