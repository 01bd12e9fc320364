/*
 * Checks how ZKZeltoStreams keeps its static stream state, how disconnectStream releases the
 * buffers held there, and how ZKDuplicateFileBuf sends one text to two places. The state outlives
 * a single test, so tests that swap in their own pointers or push a level put things back before
 * they end. A status of 4 stands for a disconnected stream: a successful disconnect writes it, and
 * an attempt that starts from 4 throws. File results are read back through read_file after the
 * writer has flushed or closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "RegistryTestSupport.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// A missing file and an empty one both give an empty string, so only a comparison with non-empty
// text proves that something was written.
std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A stream buffer that notes its destruction.
class NotingBuffer : public std::stringbuf {
 public:
  // Keeps a reference, so the flag must outlive the buffer.
  explicit NotingBuffer(bool& destroyed) : destroyed_(destroyed) {}
  ~NotingBuffer() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(Stream, SetUpBindsTheStandardStreams) {
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  EXPECT_EQ(ZKZeltoStreams::use_out2, 0);
  ASSERT_NE(ZKZeltoStreams::zkinp_ptr(), nullptr);
  EXPECT_STREQ(ZKZeltoStreams::zkinp_ptr()->get_stream_name(), "ZKIN");
  EXPECT_EQ(ZKZeltoStreams::zkin_status(), 1);
  EXPECT_TRUE(ZKZeltoStreams::zkin_filename().IsEmpty());
  EXPECT_EQ(ZKZeltoStreams::inp_fbuffer_ptr(), nullptr);
  EXPECT_EQ(ZKZeltoStreams::std_inp_buffer_ptr, std::cin.rdbuf());
  EXPECT_EQ(ZKZeltoStreams::std_out_buffer_ptr, std::cout.rdbuf());
  EXPECT_EQ(ZKZeltoStreams::std_msg_buffer_ptr, std::clog.rdbuf());
  EXPECT_EQ(ZKZeltoStreams::std_err_buffer_ptr, std::cerr.rdbuf());
  EXPECT_EQ(ZKZeltoStreams::zkout1_status, 1);
  EXPECT_EQ(ZKZeltoStreams::zkerr_status, 1);
}

TEST(Stream, InputLevelsArePushedAndPopped) {
  ZKZeltoStreams::push_input_level();
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 2);
  EXPECT_EQ(ZKZeltoStreams::zkinp_ptr(), nullptr);
  EXPECT_EQ(ZKZeltoStreams::zkin_status(), 0);
  ZKZeltoStreams::zkin_filename() = "include.inp";
  ZKZeltoStreams::pop_input_level();
  EXPECT_EQ(ZKZeltoStreams::use_zkinp_id, 1);
  // Level 2 was left with a file name set; entering it again must show an empty one.
  ZKZeltoStreams::push_input_level();
  EXPECT_TRUE(ZKZeltoStreams::zkin_filename().IsEmpty());
  ZKZeltoStreams::pop_input_level();
}

TEST(Stream, DisconnectingADisconnectedStreamIsAnError) {
  int status = 4;
  ZKException* error = nullptr;
  try {
    ZKZeltoStreams::disconnectStream(ZKERR_STREAM, status);
  } catch (ZKException* e) {
    error = e;
  }
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->get_exception_id(), 303);
  // Caught by pointer, so it is freed with Delete(), and only after its id has been read.
  error->Delete();
  EXPECT_EQ(status, 4);

  int standard = 1;
  ZKZeltoStreams::disconnectStream(static_cast<StreamType>(9), standard);
  EXPECT_EQ(standard, 4);
}

TEST(Stream, OutputFileBufferOfTheCurrentOutputIsReleased) {
  const std::string file = ::testing::TempDir() + "zk_stream_out2.txt";
  std::filebuf* saved1 = ZKZeltoStreams::out1_fbuffer_ptr;
  std::filebuf* saved2 = ZKZeltoStreams::out2_fbuffer_ptr;
  auto* buffer = new std::filebuf;
  // Opened before the globals are changed, so a failed assertion returns with them as they were.
  ASSERT_NE(buffer->open(file, std::ios::out | std::ios::trunc), nullptr);
  ZKZeltoStreams::out2_fbuffer_ptr = buffer;
  // With out1 null and use_out2 set to 1 below, the only file buffer left to release is the one in
  // out2.
  ZKZeltoStreams::out1_fbuffer_ptr = nullptr;
  std::ostream out(buffer);
  out << "results";
  ZKZeltoStreams::use_out2 = 1;
  int status = 3;
  ZKZeltoStreams::disconnectStream(ZKOUT_STREAM, status);
  ZKZeltoStreams::use_out2 = 0;
  EXPECT_EQ(status, 4);
  EXPECT_EQ(ZKZeltoStreams::out2_fbuffer_ptr, nullptr);
  EXPECT_EQ(read_file(file), "results");  // closed, so written out
  ZKZeltoStreams::out1_fbuffer_ptr = saved1;
  ZKZeltoStreams::out2_fbuffer_ptr = saved2;
  std::remove(file.c_str());
}

TEST(Stream, AnOwnBufferIsDestroyed) {
  bool destroyed = false;
  std::ostream* saved = ZKZeltoStreams::zkerr_ptr;
  // std::ostream does not delete its buffer, so the flag can only be set by disconnectStream.
  std::ostream own(new NotingBuffer(destroyed));
  ZKZeltoStreams::zkerr_ptr = &own;
  int status = 2;
  ZKZeltoStreams::disconnectStream(ZKERR_STREAM, status);
  ZKZeltoStreams::zkerr_ptr = saved;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(status, 4);
}

TEST(Stream, DuplicatingBufferCopiesEveryBlock) {
  const std::string file = ::testing::TempDir() + "zk_stream_msg.txt";
  // Declared outside the block because the buffer still writes to it while being destroyed.
  std::ostringstream second;
  std::string expected;
  {
    ZKDuplicateFileBuf buffer(0, &second);
    ASSERT_NE(buffer.open(file.c_str(), std::ios::out | std::ios::trunc), nullptr);
    std::ostream msg(&buffer);
    msg << "first block" << std::flush;
    EXPECT_EQ(second.str(), "first block");
    EXPECT_EQ(read_file(file), "first block");
    // Longer than the buffer: goes through it in several blocks.
    const std::string long_text(20000, 'x');
    msg << long_text << 'y';
    msg << "tail";  // still pending: written when the buffer is destroyed
    // 11 + 20000 + 5 = 20016 characters, compared after the block has ended and the pending tail
    // is out.
    expected = "first block" + long_text + "ytail";
  }
  EXPECT_EQ(read_file(file), expected);
  EXPECT_EQ(second.str(), expected);
  std::remove(file.c_str());
}

}  // namespace
