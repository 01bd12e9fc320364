// A structural model as the top-level model over an input text; the output, message and
// error streams write into strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ZKRaised.h"
#include "ZKTextInput.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class StructuresInputTest : public ::testing::Test {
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

  void set_input(const std::string& text) { input.set(text); }
  // The next word left in the input, empty at its end.
  std::string rest() {
    CString word;
    *stream >> word;
    return stream->fail() ? std::string() : std::string(word.GetString());
  }
  zk_test::Raised run(const std::string& text) {
    set_input(text);
    return zk_test::raised_by([&] { model->process_zelto_format(); });
  }
  zk_test::Raised set(const std::string& text) {
    set_input(text);
    return zk_test::raised_by([&] { handled = model->read_set(); });
  }

  zk_test::TextInput input;
  std::ostringstream &out = input.out, &err = input.err, &msg = input.msg;
  std::unique_ptr<ZKIStream>& stream = input.stream;
  std::unique_ptr<ZKStructures> model;
  int handled = -1;

 private:
  CRuntimeClass* saved_top = nullptr;
};
