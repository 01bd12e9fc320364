// The engine model of a test: a new model of class M as the thread's current model, with
// M as the class the command loop makes top-level models of; both are put back when the
// test ends. Fixtures derive from it instead of setting the two by hand.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace zk_test {

template <class M>
class EngineModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_top = ZKFEModel::top_level_process_zelto_format;
    ZKFEModel::top_level_process_zelto_format = M::GetThisClass();
    new_model();
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKFEModel::top_level_process_zelto_format = saved_top;
  }
  // A fresh model of class N (M or a subclass of it) as the current one.
  template <class N = M>
  void new_model() {
    model.reset();
    model = std::make_unique<N>();
    FE_Model_Ptr.set(model.get());
  }

  std::unique_ptr<M> model;

 private:
  CRuntimeClass* saved_top = nullptr;
};

}  // namespace zk_test
