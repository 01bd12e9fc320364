// The stream set: built on the process's standard streams when this library loads,
// torn down when it unloads; release of a stream's buffer; input levels.
#include "ZKUtils/ZKStream.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <new>

#include "ZKUtils/ZKIStream.h"

// Holds the engine's input, output, message and error streams as static state, with one status and
// one buffer pointer beside each stream. A static object at namespace scope runs set_up at load
// and tear_down at unload, and a flag tells the reporting functions whether the set can be used in
// between. Input is kept in four parallel arrays indexed from 1 by use_zkinp_id, which the push
// and pop functions move. The status records who owns a stream's buffer, and disconnectStream
// releases the buffer accordingly.
AB_UM<ZKIStream*, ZKIStream*> ZKZeltoStreams::zkinp_ptr_heap;
AB_UM<int, int> ZKZeltoStreams::zkin_status_heap;
AO_UM<CString, CString&> ZKZeltoStreams::zkin_filename_heap;
AB_UM<std::streambuf*, std::streambuf*> ZKZeltoStreams::inp_fbuffer_ptr_heap;
int ZKZeltoStreams::use_zkinp_id = 1;

std::ostream* ZKZeltoStreams::zkout1_ptr = nullptr;
std::ostream* ZKZeltoStreams::zkout2_ptr = nullptr;
std::ostream* ZKZeltoStreams::zkmsg_ptr = nullptr;
std::ostream* ZKZeltoStreams::zkerr_ptr = nullptr;
int ZKZeltoStreams::zkout1_status = 0;
int ZKZeltoStreams::zkout2_status = 0;
int ZKZeltoStreams::zkmsg_status = 0;
int ZKZeltoStreams::zkerr_status = 0;
CString ZKZeltoStreams::zkout1_filename;
CString ZKZeltoStreams::zkout2_filename;
CString ZKZeltoStreams::zkmsg_filename;
CString ZKZeltoStreams::zkerr_filename;
std::filebuf* ZKZeltoStreams::out1_fbuffer_ptr = nullptr;
std::filebuf* ZKZeltoStreams::out2_fbuffer_ptr = nullptr;
ZKDuplicateFileBuf* ZKZeltoStreams::msg_fbuffer_ptr = nullptr;
std::filebuf* ZKZeltoStreams::err_fbuffer_ptr = nullptr;
int ZKZeltoStreams::use_out2 = 0;

std::streambuf* ZKZeltoStreams::std_inp_buffer_ptr = nullptr;
std::streambuf* ZKZeltoStreams::std_out_buffer_ptr = nullptr;
std::streambuf* ZKZeltoStreams::std_msg_buffer_ptr = nullptr;
std::streambuf* ZKZeltoStreams::std_err_buffer_ptr = nullptr;

ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>> ZKZeltoStreams::msgs_count;
zk_report_message_fn ZKZeltoStreams::report_message_ptr = nullptr;

namespace {

// Turns a failed allocation into ZKAllocExc 401, so callers never get null; the cast forwards each
// argument as std::forward would.
template <class T, class... A>
T* make(A&&... args) {
  T* p = new (std::nothrow) T(static_cast<A&&>(args)...);
  if (p == nullptr) throw_zk(ZKAllocExc, 401);
  return p;
}

// Whether the stream set exists: before and after it the exceptions report through the
// standard streams.
bool stream_set_alive = false;

// The stream objects the set makes for the standard streams. A redirection replaces them
// without destroying them (they are not the engine's own), so the set keeps them itself.
std::ostream* standard_streams[4] = {};

// The level number and the array sizes come first, because zkinp_ptr() and zkin_status() below
// refer to the current level's entries.
void set_up() {
  ZKZeltoStreams::use_out2 = 0;
  ZKZeltoStreams::use_zkinp_id = 1;
  ZKZeltoStreams::inp_fbuffer_ptr_heap.SetSizeAndZero(1, -1);
  ZKZeltoStreams::zkin_status_heap.SetSizeAndZero(1, -1);
  ZKZeltoStreams::zkin_filename_heap.SetSize(1, -1);
  ZKZeltoStreams::zkinp_ptr_heap.SetSizeAndZero(1, -1);

  ZKZeltoStreams::zkinp_ptr() = make<ZKIStream>(std::cin.rdbuf(), "ZKIN");
  ZKZeltoStreams::zkin_status() = ZK_STREAM_STANDARD;

  // Both outputs start on the buffer of std::cout, through two separate stream objects.
  ZKZeltoStreams::zkout1_ptr = standard_streams[0] = make<std::ostream>(std::cout.rdbuf());
  ZKZeltoStreams::zkout2_ptr = standard_streams[1] = make<std::ostream>(std::cout.rdbuf());
  ZKZeltoStreams::zkmsg_ptr = standard_streams[2] = make<std::ostream>(std::clog.rdbuf());
  ZKZeltoStreams::zkerr_ptr = standard_streams[3] = make<std::ostream>(std::cerr.rdbuf());
  ZKZeltoStreams::zkout1_status = ZKZeltoStreams::zkout2_status = ZK_STREAM_STANDARD;
  ZKZeltoStreams::zkmsg_status = ZKZeltoStreams::zkerr_status = ZK_STREAM_STANDARD;

  // These buffers belong to the standard streams, so tear_down does not delete them.
  ZKZeltoStreams::std_inp_buffer_ptr = std::cin.rdbuf();
  ZKZeltoStreams::std_out_buffer_ptr = std::cout.rdbuf();
  ZKZeltoStreams::std_msg_buffer_ptr = std::clog.rdbuf();
  ZKZeltoStreams::std_err_buffer_ptr = std::cerr.rdbuf();

  // Set last: if an allocation above throws, the error is still reported through std::clog and
  // std::cerr.
  stream_set_alive = true;
}

void tear_down() {
  // Cleared first, so that anything reported during the teardown goes to the standard streams and
  // not to objects being deleted.
  stream_set_alive = false;

  // Levels without a file buffer hold null, which delete ignores.
  for (std::streambuf* buffer : ZKZeltoStreams::inp_fbuffer_ptr_heap) delete buffer;
  ZKZeltoStreams::inp_fbuffer_ptr_heap.RemoveAll();
  delete ZKZeltoStreams::out1_fbuffer_ptr;
  delete ZKZeltoStreams::out2_fbuffer_ptr;
  delete ZKZeltoStreams::msg_fbuffer_ptr;
  delete ZKZeltoStreams::err_fbuffer_ptr;
  ZKZeltoStreams::out1_fbuffer_ptr = ZKZeltoStreams::out2_fbuffer_ptr = nullptr;
  ZKZeltoStreams::msg_fbuffer_ptr = nullptr;
  ZKZeltoStreams::err_fbuffer_ptr = nullptr;
  for (ZKIStream* stream : ZKZeltoStreams::zkinp_ptr_heap) delete stream;
  ZKZeltoStreams::zkinp_ptr_heap.RemoveAll();
  ZKZeltoStreams::zkin_status_heap.RemoveAll();
  ZKZeltoStreams::zkin_filename_heap.RemoveAll();
  std::ostream** const slots[4] = {&ZKZeltoStreams::zkout1_ptr, &ZKZeltoStreams::zkout2_ptr,
                                   &ZKZeltoStreams::zkmsg_ptr, &ZKZeltoStreams::zkerr_ptr};
  // Suppose zkout1_ptr was redirected: it now holds the new stream, deleted here, while
  // standard_streams[0] still holds the first one, deleted below. A slot that was never redirected
  // is found in standard_streams and skipped, so its stream is deleted just once.
  for (std::ostream** slot : slots) {
    // A stream the engine made for a redirection goes with the set as well.
    if (*slot != nullptr && std::find(std::begin(standard_streams), std::end(standard_streams), *slot) ==
                                std::end(standard_streams))
      delete *slot;
    *slot = nullptr;
  }
  for (std::ostream*& stream : standard_streams) {
    delete stream;
    stream = nullptr;
  }
}

struct StreamSetLifetime {
  StreamSetLifetime() { set_up(); }
  ~StreamSetLifetime() { tear_down(); }
};

// Must stay below the static members: objects in one source file are constructed in order and
// destroyed in reverse, so the arrays exist before set_up and outlive tear_down.
StreamSetLifetime stream_set_lifetime;

}  // namespace

// What the exceptions report through.
std::ostream* zk_message_stream() { return stream_set_alive ? ZKZeltoStreams::zkmsg_ptr : &std::clog; }
std::ostream* zk_error_stream() { return stream_set_alive ? ZKZeltoStreams::zkerr_ptr : &std::cerr; }
zk_report_message_fn zk_report_hook() { return stream_set_alive ? ZKZeltoStreams::report_message_ptr : nullptr; }
ZKIStream* zk_current_input() {
  // The range is tested before zkinp_ptr() is called, so a level outside 1 to the array size gives
  // null instead of a bad access.
  if (!stream_set_alive || ZKZeltoStreams::use_zkinp_id < 1 ||
      ZKZeltoStreams::use_zkinp_id > ZKZeltoStreams::zkinp_ptr_heap.GetSize())
    return nullptr;
  return ZKZeltoStreams::zkinp_ptr();
}

namespace {

// The stream whose buffer an owner made (status 2).
std::ios* stream_of(StreamType type) {
  switch (type) {
    case ZKINP_STREAM: return ZKZeltoStreams::zkinp_ptr();
    case ZKOUT_STREAM: return ZKZeltoStreams::zkout_ptr();
    case ZKMSG_STREAM: return ZKZeltoStreams::zkmsg_ptr;
    case ZKERR_STREAM: return ZKZeltoStreams::zkerr_ptr;
  }
  return nullptr;
}

// Closes and destroys the file buffer kept for a stream (status 3); the member is
// cleared so that it is not destroyed a second time at tear-down.
template <class B>
void release_file_buffer(B*& member) {
  if (member == nullptr) return;
  // The input member is a plain std::streambuf pointer, so the cast finds out whether there is a
  // file to close; other buffers are just deleted.
  if (auto* file = dynamic_cast<std::filebuf*>(member)) file->close();
  delete member;
  member = nullptr;
}

void release_file_buffer_of(StreamType type) {
  switch (type) {
    case ZKINP_STREAM: release_file_buffer(ZKZeltoStreams::inp_fbuffer_ptr()); break;
    case ZKOUT_STREAM:
      // use_out2 picks the output whose buffer goes, so it must not change between connecting and
      // disconnecting an output.
      release_file_buffer(ZKZeltoStreams::use_out2 != 0 ? ZKZeltoStreams::out2_fbuffer_ptr
                                                        : ZKZeltoStreams::out1_fbuffer_ptr);
      break;
    case ZKMSG_STREAM: release_file_buffer(ZKZeltoStreams::msg_fbuffer_ptr); break;
    case ZKERR_STREAM: release_file_buffer(ZKZeltoStreams::err_fbuffer_ptr); break;
  }
}

}  // namespace

// A standard buffer is only marked as disconnected, since it belongs to the process. After either
// kind of release the stream object remains but its buffer is gone, so it needs a new buffer
// before it is used again. Any other status throws before anything is released.
void ZKZeltoStreams::disconnectStream(StreamType type, int& status) {
  if (status != ZK_STREAM_STANDARD && status != ZK_STREAM_OWN_BUFFER && status != ZK_STREAM_FILE_BUFFER)
    throw_zk(ZKException, 303, "0");
  if (status == ZK_STREAM_OWN_BUFFER) {
    if (std::ios* stream = stream_of(type)) delete stream->rdbuf();
  } else if (status == ZK_STREAM_FILE_BUFFER) {
    release_file_buffer_of(type);
  }
  status = ZK_STREAM_DISCONNECTED;
}

// From level 1 this grows the arrays to two entries and makes level 2 current; the caller then
// fills in the stream, status and buffer.
void ZKZeltoStreams::push_input_level() {
  const int level = use_zkinp_id + 1;
  zkinp_ptr_heap.SetSizeAndZero(level, -1);
  zkin_status_heap.SetSizeAndZero(level, -1);
  inp_fbuffer_ptr_heap.SetSizeAndZero(level, -1);
  zkin_filename_heap.SetSize(level, -1);
  // The entry may be left over from an earlier push, since popping does not shrink the arrays. It
  // is overwritten without deleting anything, so the old level's stream and buffer must have been
  // released by then.
  zkinp_ptr_heap(level) = nullptr;
  zkin_status_heap(level) = 0;
  inp_fbuffer_ptr_heap(level) = nullptr;
  zkin_filename_heap(level).Empty();
  // Switched last, so input stays on the old level until all four arrays have a cleared entry for
  // the new one.
  use_zkinp_id = level;
}

// Only the number moves: nothing is closed or freed, and level 1 is never left.
void ZKZeltoStreams::pop_input_level() {
  if (use_zkinp_id > 1) --use_zkinp_id;
}
