// A structural model as the thread's current model, its generator created the way the
// model creates it (by the class name the structural model names), and the engine
// streams over an input text and strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class StructuresGenerateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_top = ZKFEModel::top_level_process_zelto_format;
    ZKFEModel::top_level_process_zelto_format = ZKStructures::GetThisClass();
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKFEModel::top_level_process_zelto_format = saved_top;
  }

  ZKStructuresGenerate* generator() {
    return dynamic_cast<ZKStructuresGenerate*>(model->get_generator_ptr(1));
  }
  void set_input(const std::string& text) { input.set(text); }
  // The next word left in the input, empty at its end.
  std::string rest() {
    CString word;
    *input.stream >> word;
    return input.stream->fail() ? std::string() : std::string(word.GetString());
  }
  // The model's own command loop over a text.
  zk_test::Raised run_model(const std::string& text) {
    set_input(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }

  zk_test::TextInput input;
  std::unique_ptr<ZKStructures> model;

 private:
  CRuntimeClass* saved_top = nullptr;
};
