// An input run of a real model over an input text: the first input level reads the
// text, the output, message and error streams write into strings, and the model is the
// thread's current one with the model core's loop as the top-level loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ZKEngineModelTest.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKRaised.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

class ProcessInputTest : public zk_test::EngineModelTest<ZKFEModel> {
 protected:
  void SetUp() override {
    saved_level = ZKZeltoStreams::use_zkinp_id;
    saved_out1 = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    saved_use_out2 = ZKZeltoStreams::use_out2;
    ZKZeltoStreams::use_zkinp_id = 1;
    if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
    saved_input = ZKZeltoStreams::zkinp_ptr_heap(1);
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::use_out2 = 0;
    ZKFEModel::eval_assignments.RemoveAll();
    EngineModelTest::SetUp();
  }
  void TearDown() override {
    EngineModelTest::TearDown();
    ZKZeltoStreams::use_zkinp_id = 1;
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer.reset();
    ZKZeltoStreams::use_zkinp_id = saved_level;
    ZKZeltoStreams::zkout1_ptr = saved_out1;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
    ZKZeltoStreams::use_out2 = saved_use_out2;
    ZKFEModel::eval_assignments.RemoveAll();
  }

  // Makes text the input of the first level.
  void set_input(const std::string& text) {
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer = std::make_unique<std::stringbuf>(text, std::ios::in);
    stream = std::make_unique<ZKIStream>(buffer.get(), "job.inp");
    stream->set_comment("/*", "*/");
    stream->set_line_comment("//");
    stream->set_word_length(256);
    ZKZeltoStreams::zkinp_ptr_heap(1) = stream.get();
  }

  // Number, text and input position of the error that ended the run, -1 when
  // the run ended normally.
  using Outcome = zk_test::Raised;
  Outcome run(const std::string& text) {
    set_input(text);
    return run_current();
  }
  Outcome run_current() {
    Outcome r;
    try {
      model->process(INPUT_FORMAT_ZELTO);
    } catch (ZKException* e) {
      r.number = e->get_exception_id();
      r.text = e->get_full_exception_msg().GetString();
      r.text += "\n";
      r.text += e->what();
      e->Delete();
    }
    return r;
  }

  std::ostringstream out, err, msg;
  std::unique_ptr<std::stringbuf> buffer;
  std::unique_ptr<ZKIStream> stream;

 private:
  int saved_level = 1;
  std::ostream* saved_out1 = nullptr;
  std::ostream* saved_err = nullptr;
  std::ostream* saved_msg = nullptr;
  int saved_use_out2 = 0;
  ZKIStream* saved_input = nullptr;
};
