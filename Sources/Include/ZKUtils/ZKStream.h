// The engine's process-wide text streams and its numbered messages.
//
// Input is a stack of levels (numbered from 1), each with its tokenizing stream, status,
// file name and file buffer; zkinp_ptr() and the other accessors give the current
// level's entry. Output goes to zkout1 or zkout2 (use_out2 selects the current one),
// messages to zkmsg and errors to zkerr. Hosts and input commands redirect a stream by
// releasing its buffer (disconnectStream), destroying the stream object and putting a
// new one in its place with the new status and file name.
//
// ZKZeltoStreams::message is the entry through which every module issues a numbered
// message: counted per message number and module (suppressed after the 20th issue
// until msgs_count is emptied), written to zkerr, and also to zkmsg for the numbers
// 800-6999 and from 8000 on.
#pragma once

#include <cstdarg>
#include <fstream>
#include <ostream>
#include <streambuf>
#include <string>

#include "ClassLib/CString.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKException.h"

class ZKIStream;

// Which stream disconnectStream releases.
enum StreamType { ZKINP_STREAM = 0, ZKOUT_STREAM = 1, ZKMSG_STREAM = 2, ZKERR_STREAM = 3 };

// Status of a stream and of an input level.
enum ZKStreamStatus {
  ZK_STREAM_STANDARD = 1,      // on a standard stream's buffer
  ZK_STREAM_OWN_BUFFER = 2,    // on a buffer made for it by its owner
  ZK_STREAM_FILE_BUFFER = 3,   // on the file buffer kept in the stream set
  ZK_STREAM_DISCONNECTED = 4,
};

// File buffer of the message stream: everything it writes to its file also goes to a
// second stream (the standard output when none is given), block by block as the buffer
// is emptied. The second stream must not write into this buffer.
class ZKDuplicateFileBuf : public std::filebuf {
 public:
  explicit ZKDuplicateFileBuf(int buffer_length = 0, std::ostream* second = nullptr);
  ~ZKDuplicateFileBuf() override;
  ZKDuplicateFileBuf(const ZKDuplicateFileBuf&) = delete;
  ZKDuplicateFileBuf& operator=(const ZKDuplicateFileBuf&) = delete;

  ZKDuplicateFileBuf* open(const char* name, std::ios_base::openmode mode, int protection = 0);
  ZKDuplicateFileBuf* close();

 protected:
  int_type overflow(int_type c = traits_type::eof()) override;
  // Long writes would bypass the buffer (and so the second stream): they go through it.
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;

 private:
  int buffer_length = 0;
  char* private_buffer = nullptr;
  std::ostream* second_stream = nullptr;
};

class ZKZeltoStreams {
 public:
  // ---- input levels (1-based parallel arrays, current level use_zkinp_id) ----
  static AB_UM<ZKIStream*, ZKIStream*> zkinp_ptr_heap;
  static AB_UM<int, int> zkin_status_heap;
  static AO_UM<CString, CString&> zkin_filename_heap;
  static AB_UM<std::streambuf*, std::streambuf*> inp_fbuffer_ptr_heap;
  static int use_zkinp_id;

  static ZKIStream*& zkinp_ptr() { return zkinp_ptr_heap(use_zkinp_id); }
  static int& zkin_status() { return zkin_status_heap(use_zkinp_id); }
  static CString& zkin_filename() { return zkin_filename_heap(use_zkinp_id); }
  static std::streambuf*& inp_fbuffer_ptr() { return inp_fbuffer_ptr_heap(use_zkinp_id); }
  // Pushes a level (entries zeroed, file name empty) and makes it current; pops it again.
  static void push_input_level();
  static void pop_input_level();

  // ---- output, message and error streams ----
  static std::ostream* zkout1_ptr;
  static std::ostream* zkout2_ptr;
  static std::ostream* zkmsg_ptr;
  static std::ostream* zkerr_ptr;
  static int zkout1_status;
  static int zkout2_status;
  static int zkmsg_status;
  static int zkerr_status;
  static CString zkout1_filename;
  static CString zkout2_filename;
  static CString zkmsg_filename;
  static CString zkerr_filename;
  static std::filebuf* out1_fbuffer_ptr;
  static std::filebuf* out2_fbuffer_ptr;
  static ZKDuplicateFileBuf* msg_fbuffer_ptr;
  static std::filebuf* err_fbuffer_ptr;
  static int use_out2;  // non-zero: zkout2 is the current output
  static std::ostream* zkout_ptr() { return use_out2 != 0 ? zkout2_ptr : zkout1_ptr; }

  // Buffers of the process's standard input, output, log and error.
  static std::streambuf* std_inp_buffer_ptr;
  static std::streambuf* std_out_buffer_ptr;
  static std::streambuf* std_msg_buffer_ptr;
  static std::streambuf* std_err_buffer_ptr;

  // ---- messages ----
  // (message number * 100 + 1-based registry index of the module, issue count), sorted.
  static ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>> msgs_count;
  // Called by the formatting forms when set (nothing in the system sets it).
  static zk_report_message_fn report_message_ptr;

  // Releases the buffer of a stream by its status and sets the status to 4: type 0 the
  // current input level, 1 the current output, 2 messages, 3 errors. A status other than
  // 1, 2 or 3 raises 303 and stays. The caller destroys the stream object.
  static void disconnectStream(StreamType type, int& status);

  // The entry of all modules: counts the message (a non-zero line and a registered
  // module), then formats and prints it. n argument texts (const char*) follow. Returns
  // the text without the source suffix, or "Message suppressed.".
  static CString message(int line, const char* file, const char* date, const char* module, int number, int n,
                         ...);
  // Formatting forms: print without counting.
  static CString message(int line, const char* file, const char* date, const char* module, int number,
                         va_list args, int n);
  static CString message(int line, const char* file, const char* date, const char* module, int number,
                         const char* const* args, int n);
  // With the stream's line, name and pending input added to the template.
  static CString message(int line, const char* file, const char* date, ZKIStream& stream, const char* module,
                         int number, const char* const* args, int n);
};

// Issues a numbered message from a call site, naming its source line, file and build
// stamp as the exceptions do; the arguments may be texts, CStrings or std::strings (the
// variadic entry itself takes only const char*):
//   zk_issue_message("ZKUtils_MFC", 702, module_name);
template <class... A>
CString zk_message_at(int line, const char* file, const char* stamp, const char* module, int number,
                      const A&... args) {
  const std::string source = zk_source_name(file);
  return ZKZeltoStreams::message(line, source.c_str(), stamp, module, number, static_cast<int>(sizeof...(A)),
                                 zk_raise_detail::arg_text(args)...);
}
#define zk_issue_message(module, number, ...) \
  zk_message_at(__LINE__, __FILE__, __TIMESTAMP__, module, number __VA_OPT__(, ) __VA_ARGS__)

// The streams by their engine names.
#define zkinp (*ZKZeltoStreams::zkinp_ptr())
#define zkout (*ZKZeltoStreams::zkout_ptr())
#define zkout1 (*ZKZeltoStreams::zkout1_ptr)
#define zkout2 (*ZKZeltoStreams::zkout2_ptr)
#define zkmsg (*ZKZeltoStreams::zkmsg_ptr)
#define zkerr (*ZKZeltoStreams::zkerr_ptr)
