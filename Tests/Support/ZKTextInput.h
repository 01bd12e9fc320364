// The engine streams of a test: the first input level reads a text, and the output,
// error and message streams write into strings. The streams the test found are put back
// when the object goes.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace zk_test {

class TextInput {
 public:
  TextInput() {
    saved_level = ZKZeltoStreams::use_zkinp_id;
    saved_out1 = ZKZeltoStreams::zkout1_ptr;
    saved_err = ZKZeltoStreams::zkerr_ptr;
    saved_msg = ZKZeltoStreams::zkmsg_ptr;
    ZKZeltoStreams::use_zkinp_id = 1;
    if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() < 1) ZKZeltoStreams::push_input_level();
    saved_input = ZKZeltoStreams::zkinp_ptr_heap(1);
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkerr_ptr = &err;
    ZKZeltoStreams::zkmsg_ptr = &msg;
  }
  ~TextInput() {
    ZKZeltoStreams::use_zkinp_id = 1;
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer.reset();
    ZKZeltoStreams::use_zkinp_id = saved_level;
    ZKZeltoStreams::zkout1_ptr = saved_out1;
    ZKZeltoStreams::zkerr_ptr = saved_err;
    ZKZeltoStreams::zkmsg_ptr = saved_msg;
  }
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Makes text the input of the first level.
  void set(const std::string& text) {
    ZKZeltoStreams::zkinp_ptr_heap(1) = saved_input;
    stream.reset();
    buffer = std::make_unique<std::stringbuf>(text, std::ios::in);
    stream = std::make_unique<ZKIStream>(buffer.get(), "job.inp");
    stream->set_word_length(256);
    ZKZeltoStreams::zkinp_ptr_heap(1) = stream.get();
  }

  std::ostringstream out, err, msg;
  std::unique_ptr<ZKIStream> stream;

 private:
  int saved_level = 1;
  std::ostream *saved_out1 = nullptr, *saved_err = nullptr, *saved_msg = nullptr;
  ZKIStream* saved_input = nullptr;
  std::unique_ptr<std::stringbuf> buffer;
};

}  // namespace zk_test
