// A plain model, current on the thread, reading an input text through the model core's
// loop, which hands the words it does not know to the model's generator (the real
// generator library, linked into the test).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"
#include "ZKRaised.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKTLSPointer.h"

class GeneratorTest : public zk_test::EngineModelTest<ZKFEModel> {
 protected:
  void SetUp() override {
    EngineModelTest::SetUp();
    model->set_data_attr_locations(0);
  }
  // A new empty model (and so a new generator) for the next case of a table.
  void fresh_model() {
    new_model();
    model->set_data_attr_locations(0);
  }

  ZKFEModelGenerate& generator() { return *dynamic_cast<ZKFEModelGenerate*>(model->get_generator_ptr(0)); }

  // Runs the text through the model's loop: the error it raised (-1 none).
  zk_test::Raised run(const std::string& text) {
    io.set(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }

  template <class List>
  List* list(const char* name) {
    int index = 0;
    return dynamic_cast<List*>(get_object_ptr(*zk_named_selections(model.get()), name, index, -1, 0));
  }
  std::vector<int> ids(const char* name) {
    std::vector<int> v;
    if (auto* l = list<AB_UM<int, int>>(name))
      for (int i = 1; i <= l->GetSize(); ++i) v.push_back((*l)(i));
    return v;
  }
  std::vector<double> reals(const char* name) {
    std::vector<double> v;
    if (auto* l = list<AB_UM<double, double>>(name))
      for (int i = 1; i <= l->GetSize(); ++i) v.push_back((*l)(i));
    return v;
  }
  int attr(const char* name) { return model->output_register.find_data_attr(name, "OUTPUT_DATA", -1, 0); }

  zk_test::TextInput io;
};
