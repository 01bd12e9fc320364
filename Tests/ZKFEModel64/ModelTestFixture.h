// Helpers of the model tests: a raised exception's number and text, the archive-byte
// helpers, an engine input read from a text and the engine output caught in a string.
// The models the tests run on are the model class itself (RealModelFixture.h,
// ModelByClassName.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"
#include "ZKArchiveBytes.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

// A raised ZKException's number and full text (number -1 when none was raised).
struct RaisedError {
  int number = -1;
  std::string text;
  std::string module;
};
inline RaisedError raised(const std::function<void()>& f) {
  RaisedError r;
  try {
    f();
  } catch (ZKException* e) {
    r.number = e->get_exception_id();
    r.text = e->get_full_exception_msg().GetString();
    r.module = e->get_module_name() != nullptr ? e->get_module_name() : "";
    e->Delete();
  }
  return r;
}

// Archive-byte helpers of all test programs, under the names these tests use.
using zk_test::Bytes;
using zk_test::cat;
using zk_test::load_bytes;
using zk_test::store_bytes;
using zk_test::u32;

// The engine input zkinp reads the given text while the object lives.
class EngineInput {
 public:
  explicit EngineInput(const std::string& text)
      : buffer(std::make_unique<std::stringbuf>(text)), stream(std::make_unique<ZKIStream>(buffer.get(), "test.inp")) {
    stream->set_comment("/*", "*/");
    stream->set_line_comment("//");
    stream->set_word_length(256);
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = stream.get();
  }
  ~EngineInput() {
    ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
    ZKZeltoStreams::pop_input_level();
  }
  ZKIStream& in() { return *stream; }
  // The next word left in the input ("" at its end).
  std::string next_word() {
    CString w;
    *stream >> w;
    return stream->fail() ? std::string() : std::string(w.GetString());
  }

 private:
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;
};

// The engine output zkout1 goes to a string while the object lives.
class CapturedOutput {
 public:
  CapturedOutput() : saved(ZKZeltoStreams::zkout1_ptr), saved_use_out2(ZKZeltoStreams::use_out2) {
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::use_out2 = 0;
  }
  ~CapturedOutput() {
    ZKZeltoStreams::zkout1_ptr = saved;
    ZKZeltoStreams::use_out2 = saved_use_out2;
  }
  std::string text() const { return out.str(); }

 private:
  std::ostringstream out;
  std::ostream* saved;
  int saved_use_out2;
};
