// The model class with its element type definitions, and test element classes
// registered by name in the test program's own module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ElementTestHost.h"
#include "MFC/ZKModuleStateData.h"
#include "ModelTestFixture.h"
#include "ModelByClassName.h"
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

ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoQuad4_2D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoQuad4_3D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoTruss2_2D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoTruss2_3D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostBeam_2D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostBeam_3D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoBrick20_3D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoQuad3_2D)
ZK_TEST_ELEMENT_TYPE(ZKTestHostIsoQuad2_2D)

// The model class created by its registered name, current on this thread; ELEMENT TYPE
// is read by the model's own reader.
class ElementTypeModelTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZKFEModel> model;
  std::ostringstream errors;
  std::ostream* saved_err = nullptr;

  void SetUp() override {
    register_element_test_host();
    destructing_zelto = 0;
    model = zk_test_model_by_class_name();
    model->space_type = 2;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    ZKZeltoStreams::zkerr_ptr = &errors;
  }
  void TearDown() override {
    ZKZeltoStreams::zkerr_ptr = saved_err;
    model.reset();
    FE_Model_Ptr.set(nullptr);
  }

  void read_element_type(const std::string& text) {
    EngineInput input(text);
    model->read_element_type();
  }
  ZKElementTypeDef& def(int i) { return model->element_types(i); }
  int number_of_definitions() const { return model->element_types.GetSize(); }
  int number_of_id_cells() { return model->get_element_types_smart_ids_map_ptr()->GetSize(); }
};
