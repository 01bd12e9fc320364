// The numbered-message routine: counting and suppression in the public entry, the
// formatting forms, and where a message is written.
#include <cstdio>
#include <iostream>
#include <mutex>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKModuleStateData.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

// Builds the text of a numbered message from a template and string arguments, writes it to the
// error stream and, for some numbers, to the message stream, and returns it. The variadic form
// counts each issue and, unless the message is suppressed, passes its arguments on to the va_list
// form; the array and stream forms format for themselves and do not count. These three share the
// helpers for suffix, template, substitution, cutting and writing. Counts are shared by all
// threads under a mutex, while depths are kept per thread and form.
constexpr int kSuppressAfter = 20;
constexpr int kMaxTextLength = 350;
constexpr int kMaxDepth = 5;

std::mutex count_lock;

thread_local int depth_va = 0;
thread_local int depth_array = 0;
thread_local int depth_stream = 0;

// Raises the calling thread's depth of one form for the life of the guard; more than 5
// nested levels write the note to standard error and raise 303.
class DepthGuard {
 public:
  DepthGuard(int& depth, const char* note) : depth_(depth) {
    if (++depth_ > kMaxDepth) {
      std::cerr << note << std::flush;
      // A constructor that throws gets no destructor call, so the raised depth has to be taken
      // back here.
      --depth_;
      throw_zk(ZKException, 303, "0");
    }
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

const char kDepthNoteTo[] =
    "Error: Routine message(..) called recurrently to many times; depth >5; abort the execution";
const char kDepthNoteToo[] =
    "Error: Routine message(..) called recurrently too many times; depth >5; abort the execution";

// Numbers that go to the message stream as well as to the error stream.
bool goes_to_messages(int number) { return (number >= 800 && number <= 6999) || number >= 8000; }

// The suffix goes to the error stream only, not into the returned text or the message stream; it
// is empty without a file name.
CString source_suffix(int line, const char* file, const char* date) {
  CString suffix;
  if (file != nullptr)
    suffix.Format(" (Source line: %d, file: %s, last modified at: %s)", line, file, date != nullptr ? date : "");
  return suffix;
}

CString message_template(const char* module, int number) {
  CString text;
  if (number == 700 || number == 800)
    text = "%1";
  else if (number > 0)
    ZKObject::load_ResourceString(static_cast<UINT>(number), text, module);
  return text;
}

void format_text(CString& text, const CString& templ, const char* const* args, int n) {
  // Without arguments the template is used as it stands, placeholders included; this test comes
  // first because args may then be null.
  if (n < 1) {
    text = templ;
    return;
  }
  if (args == nullptr) {
    text.Empty();
    return;
  }
  MyAfxFormatStrings(text, templ, args, n);
}

void cut_long_text(CString& text) {
  // A text of 350 characters passes unchanged; one of 351 is cut to 350 and gains the 10-character
  // tail, so the result can be 360 long.
  if (text.GetLength() > kMaxTextLength) {
    text.Truncate(kMaxTextLength);
    text += "  ...     ";
  }
}

void write_message(int number, const CString& text, const CString& suffix) {
  if (std::ostream* err = ZKZeltoStreams::zkerr_ptr) *err << "\n" << text.GetString() << suffix.GetString();
  if (goes_to_messages(number))
    if (std::ostream* msg = ZKZeltoStreams::zkmsg_ptr) *msg << "\n" << text.GetString();
  if (ZKZeltoStreams::zkerr_ptr != nullptr) ZKZeltoStreams::zkerr_ptr->flush();
  if (ZKZeltoStreams::zkmsg_ptr != nullptr) ZKZeltoStreams::zkmsg_ptr->flush();
}

// The issue count of the message after this issue; 0 for messages that are not counted
// (no source line, or a module that is not registered).
int count_issue(int line, const char* module, int number) {
  if (line == 0 || module == nullptr || Module_State_Ptr_Heap_Ptr == nullptr) return 0;
  // Held from the module lookup to the increment, so that two threads issuing the same message
  // cannot get the same count.
  std::lock_guard<std::mutex> guard(count_lock);
  int index = 0;
  if (get_object_ptr(*Module_State_Ptr_Heap_Ptr, module, index, -1, 0) == nullptr || index < 1) return 0;
  auto& counts = ZKZeltoStreams::msgs_count;
  // The key joins message and module: number 704 with module index 3 gives 70403. A positive
  // result means the pair was added with its count of 1; otherwise the negated result is the
  // position of the existing pair, whose count is raised.
  const int position = counts.allocate_id(ZKMasterSlavePair<int, int>{number * 100 + index, 1});
  if (position > 0) return 1;
  return ++counts.GetAtF(-position).slave_val;
}

void write_suppression_notes(int number) {
  if (std::ostream* err = ZKZeltoStreams::zkerr_ptr)
    *err << "\n         The previous message was issued too many times and has been suppressed in rest of the "
            "analysis!!!!";
  if (goes_to_messages(number))
    if (std::ostream* msg = ZKZeltoStreams::zkmsg_ptr)
      *msg << "\n         The previous message was issued too many times and has been suppressed in rest of the "
              "analysis !!!!";
  if (ZKZeltoStreams::zkerr_ptr != nullptr) ZKZeltoStreams::zkerr_ptr->flush();
  if (ZKZeltoStreams::zkmsg_ptr != nullptr) ZKZeltoStreams::zkmsg_ptr->flush();
}

// Ends the argument list on scope exit, thus also when the nested call throws, as the depth guard
// does at the sixth level.
struct VaListEnd {
  va_list& args;
  ~VaListEnd() { va_end(args); }
};

}  // namespace

CString ZKZeltoStreams::message(int line, const char* file, const char* date, const char* module, int number,
                                int n, ...) {
  const int count = count_issue(line, module, number);
  // Issues 1 to 19 are simply written, the 20th is written and followed by the notes, and from the
  // 21st on nothing is formatted, reported or written. Uncounted messages have count 0 and so are
  // not suppressed.
  if (count > kSuppressAfter) return CString("Message suppressed.");
  va_list args;
  va_start(args, n);
  CString text;
  {
    VaListEnd end{args};
    text = message(line, file, date, module, number, args, n);
  }
  if (count == kSuppressAfter) write_suppression_notes(number);
  return text;
}

CString ZKZeltoStreams::message(int line, const char* file, const char* date, const char* module, int number,
                                va_list args, int n) {
  DepthGuard depth(depth_va, kDepthNoteTo);
  const CString suffix = source_suffix(line, file, date);
  const CString templ = message_template(module, number);
  std::vector<const char*> texts(n > 0 ? std::size_t(n) : 0);
  // The list is read as n C strings, so callers must convert numbers to text beforehand.
  for (const char*& t : texts) t = va_arg(args, const char*);
  CString text;
  format_text(text, templ, texts.data(), n);
  cut_long_text(text);
  if (report_message_ptr != nullptr)
    report_message_ptr(-999, module, number, templ, const_cast<const char**>(texts.data()), n);
  write_message(number, text, suffix);
  return text;
}

CString ZKZeltoStreams::message(int line, const char* file, const char* date, const char* module, int number,
                                const char* const* args, int n) {
  DepthGuard depth(depth_array, kDepthNoteTo);
  const CString suffix = source_suffix(line, file, date);
  const CString templ = message_template(module, number);
  if (report_message_ptr != nullptr)
    report_message_ptr(-999, module, number, templ, const_cast<const char**>(args), n);
  CString text;
  format_text(text, templ, args, n);
  cut_long_text(text);
  write_message(number, text, suffix);
  return text;
}

CString ZKZeltoStreams::message(int line, const char* file, const char* date, ZKIStream& stream,
                                const char* module, int number, const char* const* args, int n) {
  DepthGuard depth(depth_stream, kDepthNoteToo);
  const CString suffix = source_suffix(line, file, date);
  CString templ = message_template(module, number);
  CString pending;
  stream.query_pending_input_data(&pending);
  // Position and pending input join the template before the cut, so long input may be shortened in
  // the output. This form does not call the report function.
  templ.AppendFormat(", line: %d, file: %s, data being processed:\n", stream.line_number(),
                     stream.get_stream_name() != nullptr ? stream.get_stream_name() : "");
  templ += pending;
  CString text;
  format_text(text, templ, args, n);
  cut_long_text(text);
  write_message(number, text, suffix);
  return text;
}
