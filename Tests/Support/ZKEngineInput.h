// The engine input of a test and a fixture without a current model: engine input zkinp
// reads a given text while an EngineInput lives; NoModelTest clears the thread's current
// model for a test (defaults then take the SI values).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace zk_test {

class EngineInput {
 public:
  explicit EngineInput(const std::string& text) : buffer(text), stream(&buffer, "test.inp") {
    stream.set_word_length(256);
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = &stream;
  }
  ~EngineInput() {
    ZKZeltoStreams::zkinp_ptr() = nullptr;
    ZKZeltoStreams::pop_input_level();
  }
  // The next word left in the input ("" at its end).
  std::string next_word() {
    CString w;
    stream >> w;
    return stream.fail() ? std::string() : std::string(w.GetString());
  }

 private:
  std::stringbuf buffer;
  ZKIStream stream;
};

class NoModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = FE_Model_Ptr.get();
    FE_Model_Ptr.set(nullptr);
  }
  void TearDown() override { FE_Model_Ptr.set(saved); }
  ZKFEModel* saved = nullptr;
};

}  // namespace zk_test
