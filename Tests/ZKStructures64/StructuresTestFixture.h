// A structural model as the top-level model over an input text; the output, message and
// error streams write into strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ZKRaised.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class StructuresInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_level = ZKZeltoStreams::use_zkinp_id;
    saved_top = ZKFEModel::top_level_process_zelto_format;
    saved_out1 = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::use_zkinp_id = 1;
    if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
    saved_input = ZKZeltoStreams::zkinp_ptr_heap(1);
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKFEModel::top_level_process_zelto_format = ZKStructures::GetThisClass();
    model = std::make_unique<ZKStructures>();
    FE_Model_Ptr.set(model.get());
  }
  void TearDown() override {
    model.reset();
    FE_Model_Ptr.set(nullptr);
    ZKZeltoStreams::use_zkinp_id = 1;
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer.reset();
    ZKZeltoStreams::use_zkinp_id = saved_level;
    ZKFEModel::top_level_process_zelto_format = saved_top;
    ZKZeltoStreams::zkout1_ptr = saved_out1;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
  }

  void set_input(const std::string& text) {
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer = std::make_unique<std::stringbuf>(text, std::ios::in);
    stream = std::make_unique<ZKIStream>(buffer.get(), "job.inp");
    stream->set_word_length(256);
    ZKZeltoStreams::zkinp_ptr_heap(1) = stream.get();
  }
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

  std::unique_ptr<ZKStructures> model;
  std::ostringstream out, err, msg;
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;
  int handled = -1;

 private:
  int saved_level = 1;
  CRuntimeClass* saved_top = nullptr;
  std::ostream* saved_out1 = nullptr;
  std::ostream* saved_err = nullptr;
  std::ostream* saved_msg = nullptr;
  ZKIStream* saved_input = nullptr;
};
