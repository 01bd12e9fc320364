// A structural model as the top-level model over an input text; the output, message and
// error streams write into strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ZKEngineModelTest.h"
#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKTextInput.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class StructuresInputTest : public zk_test::EngineModelTest<ZKStructures> {
 protected:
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
  int handled = -1;
};
