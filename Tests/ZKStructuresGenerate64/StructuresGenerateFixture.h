// A structural model as the thread's current model, its generator created the way the
// model creates it (by the class name the structural model names), and the engine
// streams over an input text and strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZKEngineModelTest.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKStructuresGenerate/ZKStructuresGenerate.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class StructuresGenerateTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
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
};
