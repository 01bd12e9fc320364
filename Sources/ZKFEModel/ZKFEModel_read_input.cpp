// INPUT, MESSAGE and ERR: the input of the current input level, the message stream and
// the error stream redirected to a file or to the console; include files.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel_streams.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The option words of OUTPUT, PRINT, MESSAGE, ERR and INPUT, in index order.
constexpr const char* ZK_STREAM_OPTIONS[] = {
    "LOCATION",    "FILE_OPEN",   "FILE_CLOSE",  "FILE_INCLUDE",
    "EACH",        "NAME",        "MONITOR",     "MONITORS",
    "MONITOR_1",   "MONITOR_2",   "MINIMUM",     "MAXIMUM",
    "STANDARD",    "REMOVE",      "RECORD",      "LENGTH",
    "PLOT",        "PLOT_1",      "PLOT_2",      "EXPORT",
    "IMPORT",      "TEST",        "INTERPOLATE", "FULL",
    "ITERATIONS",  "NONE",        "SUPLEMENT",   "SUMMATION",
    "AVERAGE",     "SPLIT_MONITOR_DATA_BY_LOCATION", "UNSPLIT_MONITOR_DATA_BY_LOCATION", "FORMAT_CSV_ON",
    "FORMAT_CSV_OFF", "REGEX_ON", "REGEX_OFF",   "OPTIMIZE_IM_SPEED",
    "OPTIMIZE_IM_SIZE", "INDEX_MAPPING"};
constexpr int ZK_NUM_STREAM_OPTIONS = sizeof(ZK_STREAM_OPTIONS) / sizeof(ZK_STREAM_OPTIONS[0]);
// The enum below holds positions in the word table, so a word inserted near its start would shift
// them. The assertion catches a changed count, but not a changed order.
static_assert(ZK_NUM_STREAM_OPTIONS == 38);
enum stream_option { OPT_FILE_OPEN = 1, OPT_FILE_CLOSE = 2, OPT_FILE_INCLUDE = 3 };

constexpr const char* ZK_OPEN_MODES[] = {"APPEND", "OVERWRITE"};

// Guards the set of streams that were made with new here. Only a stream in this set is deleted on
// release; for others just the pointer is cleared.
std::mutex owned_lock;
std::set<const void*>& owned_streams() {
  static std::set<const void*> streams;
  return streams;
}

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// The quoted file name of FILE_OPEN or FILE_INCLUDE (501 without one).
CString read_file_name() {
  CString name;
  // Only a missing quotation is an error here. An empty name is returned as it is, and the callers
  // then end their command without redirecting anything.
  if (zkinp.read_quotation(name) < 0) syntax_error();
  return name;
}

// OVERWRITE truncates; APPEND or neither word appends.
std::ios::openmode read_open_mode() {
  const int k = zkinp.read_keyword(2, ZK_OPEN_MODES);
  return std::ios::out | (k == 1 ? std::ios::trunc : std::ios::app);
}

CString date_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  // strftime returns 0 when the text does not fit and leaves the array's contents unspecified, so
  // the text is made empty.
  if (std::strftime(text, sizeof(text), "%x %X", &local) == 0) text[0] = '\0';
  return CString(text);
}

// Messages 1002-1009 carry no source position.
void job_message(int number, const CString& date) {
  ZKZeltoStreams::message(0, nullptr, nullptr, "ZKFEModel", number, 2, "ZELTO", date.GetString());
}

// One redirectable output stream (messages or errors) with its file buffer of type B.
template <class B>
struct OutputStreamSlot {
  // The references reach the shared ZKZeltoStreams variables directly, so assigning to a slot
  // member redirects the stream for the whole program. The slot itself can be a short-lived local.
  // console_buffer is only borrowed and is not deleted through the slot.
  std::ostream*& stream;
  B*& file_buffer;
  int& status;
  CString& file_name;
  std::streambuf* console_buffer;
  StreamType type;
  int cannot_open_warning;
  int closing_message;
  int opening_message;
};

// Sets the caller's pointer to null, so a second call does nothing.
template <class B>
void close_and_destroy(B*& buffer) {
  if (buffer == nullptr) return;
  if (buffer->is_open()) buffer->close();
  delete buffer;
  buffer = nullptr;
}

// The flush has to come first, while the file buffer still exists. Afterwards the stream pointer
// is null, and bind_output must follow before anything is written to it.
template <class B>
void release_output(OutputStreamSlot<B>& s) {
  if (s.stream != nullptr) s.stream->flush();
  close_and_destroy(s.file_buffer);
  ZKZeltoStreams::disconnectStream(s.type, s.status);
  if (zk_engine_streams::disown(s.stream)) delete s.stream;
  s.stream = nullptr;
}

template <class B>
void bind_output(OutputStreamSlot<B>& s, std::streambuf* buffer, int status, const CString& name) {
  s.stream = new std::ostream(buffer);
  zk_engine_streams::adopt(s.stream);
  s.status = status;
  s.file_name = name;
  // unitbuf flushes after each output operation, so text already written is not left in the buffer
  // if the program stops abruptly.
  s.stream->setf(std::ios::unitbuf);
}

// FILE_OPEN with name (open is false for FILE_CLOSE): the closing message, the stream
// released, the new stream made, the opening message.
template <class B>
void redirect_output(ZKFEModel& model, OutputStreamSlot<B>& s, bool open, CString name, std::ios::openmode mode) {
  const CString date = date_time_text();
  // Sent before release_output, while the old stream is still bound; the opening message waits
  // until the new one is. Both carry the same date text.
  job_message(s.closing_message, date);
  release_output(s);
  CString warning_path;
  if (open && name.CompareNoCase("stdout") != 0) {
    // Both slots get this buffer type; the error slot holds it as a std::filebuf, whose virtual
    // destructor lets close_and_destroy delete it correctly.
    auto* file = new ZKDuplicateFileBuf(0, nullptr);
    s.file_buffer = file;
    const CString path = get_full_path(name, model.work_directory, 0);
    if (file->open(path.GetString(), mode) != nullptr) {
      bind_output(s, file, ZK_STREAM_FILE_BUFFER, path);
      job_message(s.opening_message, date);
      return;
    }
    delete file;
    // Without this reset the next release_output would delete the same buffer again.
    s.file_buffer = nullptr;
    warning_path = path;
  }
  // Reached for FILE_CLOSE, for the name "stdout" in upper or lower case, and when the file could
  // not be opened. The warning comes only after this call, because s.stream is null between
  // release and binding.
  bind_output(s, s.console_buffer, ZK_STREAM_STANDARD, CString("stdout"));
  if (!warning_path.IsEmpty()) zk_issue_message("ZKFEModel", s.cannot_open_warning, warning_path);
  job_message(s.opening_message, date);
}

// The options loop of MESSAGE and ERR.
template <class B>
void read_output_stream_options(ZKFEModel& model, OutputStreamSlot<B>& s) {
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_STREAM_OPTIONS, ZK_STREAM_OPTIONS);
    if (k == OPT_FILE_OPEN) {
      const CString name = read_file_name();
      if (name.IsEmpty()) return;
      // The mode word belongs to FILE_OPEN and must be consumed before the loop looks for the next
      // option.
      const std::ios::openmode mode = read_open_mode();
      redirect_output(model, s, true, name, mode);
    } else if (k == OPT_FILE_CLOSE) {
      redirect_output(model, s, false, CString(), std::ios::out);
    } else {
      return;
    }
  }
}

// Per input level, the files FILE_OPEN has replaced there.
std::vector<std::vector<std::string>>& replaced_input_files() {
  // Indexed by the level number itself. Levels count from 1, so entry 0 stays empty.
  static std::vector<std::vector<std::string>> files;
  return files;
}

// The file of an input level: its stream's name when that is a path (a host names the
// first level's file only there), else the level's file name.
std::string level_file(int level) {
  // A level may have no entry in either heap, so each size is checked before access. When neither
  // gives a path or file name, the stream's own name, such as "stdin", is returned, or an empty
  // string.
  ZKIStream* stream = level <= ZKZeltoStreams::zkinp_ptr_heap.GetSize() ? ZKZeltoStreams::zkinp_ptr_heap(level) : nullptr;
  const char* name = stream != nullptr ? stream->get_stream_name() : nullptr;
  if (name != nullptr && name[0] == '/') return name;
  if (level <= ZKZeltoStreams::zkin_filename_heap.GetSize() && !ZKZeltoStreams::zkin_filename_heap(level).IsEmpty())
    return ZKZeltoStreams::zkin_filename_heap(level).GetString();
  return name != nullptr ? name : "";
}

// One spelling per file, so that "a.inp", "./a.inp" and a link to it agree; names that
// are no path (stdin, internal texts) stay as they are.
std::string same_file_key(const std::string& name) {
  if (name.empty() || name[0] != '/') return name;
  std::error_code ignored;
  // weakly_canonical also accepts a path whose last parts do not exist. With the error code it
  // reports failure by an empty path instead of throwing, and the name is then compared as
  // written. "/w/./a.inp" becomes "/w/a.inp".
  const std::filesystem::path p = std::filesystem::weakly_canonical(name, ignored);
  return p.empty() ? name : p.string();
}

// The input of the current level from a file (open) or from the console.
void redirect_input(ZKFEModel& model, bool open, CString name) {
  // Runs before anything is released, so a rejected file leaves the current input as it was.
  if (open && name.CompareNoCase("stdin") != 0)
    zk_engine_streams::check_input_file(get_full_path(name, model.work_directory, 0), false);
  // Must precede release_input_level, which clears the stream whose name level_file reads.
  zk_engine_streams::note_replaced_input_file();
  const CString date = date_time_text();
  job_message(1006, date);
  zk_engine_streams::release_input_level();
  ZKIStream* stream = nullptr;
  if (open && name.CompareNoCase("stdin") != 0) {
    auto* file = new std::filebuf;
    ZKZeltoStreams::inp_fbuffer_ptr() = file;
    const CString path = get_full_path(name, model.work_directory, 0);
    if (file->open(path.GetString(), std::ios::in) != nullptr) {
      stream = new ZKIStream(file, path.GetString());
      ZKZeltoStreams::zkin_status() = ZK_STREAM_FILE_BUFFER;
      ZKZeltoStreams::zkin_filename() = path;
    } else {
      delete file;
      // A file that cannot be opened does not stop the run: message 813 is issued and the level
      // reads from the console through the block below.
      ZKZeltoStreams::inp_fbuffer_ptr() = nullptr;
      zk_issue_message("ZKFEModel", 813, path);
    }
  }
  if (stream == nullptr) {
    stream = new ZKIStream(ZKZeltoStreams::std_inp_buffer_ptr, "stdin");
    ZKZeltoStreams::zkin_status() = ZK_STREAM_STANDARD;
    ZKZeltoStreams::zkin_filename() = "stdin";
  }
  // A new stream stores no character until it has a word length: it reads like an
  // include level.
  stream->set_comment("/*", "*/");
  stream->set_line_comment("//");
  stream->set_word_length(256);
  // Adopted so that the next release_input_level deletes it. The pointer is null from the release
  // until the assignment below, so nothing may read input in between.
  zk_engine_streams::adopt(stream);
  ZKZeltoStreams::zkinp_ptr() = stream;
  job_message(1002, date);
}

}  // namespace

namespace zk_engine_streams {

// Pass only streams made with new, since a later disown that returns true makes the caller delete
// the stream.
void adopt(const void* stream) {
  std::lock_guard<std::mutex> guard(owned_lock);
  owned_streams().insert(stream);
}

bool disown(const void* stream) {
  std::lock_guard<std::mutex> guard(owned_lock);
  // erase succeeds once per adopted stream, so a second release cannot delete it again. Null gives
  // false.
  return stream != nullptr && owned_streams().erase(stream) > 0;
}

// Throws 304 if reading path would make a file read itself again, or would nest too deeply. nested
// is true for a file that adds a level and false for one that replaces the current level's input.
// Nothing is changed here.
void check_input_file(const CString& path, bool nested) {
  const int levels = ZKZeltoStreams::use_zkinp_id;
  // The chain names the files; a console or text level is no file.
  std::string chain;
  for (int level = 1; level <= levels; ++level)
    if (const std::string file = level_file(level); !file.empty() && file[0] == '/') chain += file + " -> ";
  chain += path.GetString();
  const std::string key = same_file_key(path.GetString());
  // Only a nested file adds a level, so the limit does not apply to a replacement.
  if (nested && levels >= MAX_INPUT_LEVELS)
    throw_zk_in(zkinp, ZKInpFExc, 304,
                CString(("Input files nested deeper than " + std::to_string(MAX_INPUT_LEVELS) + " levels: " + chain).c_str()));
  bool open = false;
  for (int level = 1; level <= levels && !open; ++level) open = same_file_key(level_file(level)) == key;
  const std::vector<std::vector<std::string>>& replaced = replaced_input_files();
  // Catches a cycle that the active levels no longer show: a.inp opens b.inp in its place, and
  // b.inp opens a.inp. Level 1 now names only b.inp, but a.inp was noted when it was replaced.
  if (!nested && levels < static_cast<int>(replaced.size()))
    for (const std::string& file : replaced[levels]) open = open || same_file_key(file) == key;
  if (open)
    throw_zk_in(zkinp, ZKInpFExc, 304,
                CString(("Input file " + std::string(path.GetString()) + " is read again by itself: " + chain).c_str()));
}

void note_replaced_input_file() {
  const int level = ZKZeltoStreams::use_zkinp_id;
  std::vector<std::vector<std::string>>& replaced = replaced_input_files();
  // Grows to level + 1 entries because the level is used directly as index: level 2 needs three.
  if (static_cast<int>(replaced.size()) <= level) replaced.resize(level + 1);
  const std::string file = level_file(level);
  if (!file.empty()) replaced[level].push_back(file);
}

// Clears the current level's list only, after which the files noted there may be opened at this
// level again. The lists of other levels stay.
void forget_replaced_input_files() {
  const int level = ZKZeltoStreams::use_zkinp_id;
  std::vector<std::vector<std::string>>& replaced = replaced_input_files();
  if (level < static_cast<int>(replaced.size())) replaced[level].clear();
}

void release_input_level() {
  std::streambuf*& buffer = ZKZeltoStreams::inp_fbuffer_ptr();
  if (buffer != nullptr) {
    // The level's buffer need not be a file; only a std::filebuf has to be closed, while a buffer
    // of any type is deleted.
    if (auto* file = dynamic_cast<std::filebuf*>(buffer); file != nullptr && file->is_open()) file->close();
    delete buffer;
    buffer = nullptr;
  }
  int& status = ZKZeltoStreams::zkin_status();
  if (status == ZK_STREAM_STANDARD || status == ZK_STREAM_OWN_BUFFER || status == ZK_STREAM_FILE_BUFFER)
    ZKZeltoStreams::disconnectStream(ZKINP_STREAM, status);
  else
    status = ZK_STREAM_DISCONNECTED;
  ZKIStream*& stream = ZKZeltoStreams::zkinp_ptr();
  // disown comes first and decides: a stream that was not adopted belongs to someone else and is
  // only detached. The caller must set a new stream before input is read again.
  if (disown(stream)) delete stream;
  stream = nullptr;
}

}  // namespace zk_engine_streams

void ZKFEModel::read_message() {
  // The values are matched to the members by position. The three numbers at the end are the
  // warning for a file that cannot be opened, the closing message and the opening message, in that
  // order.
  OutputStreamSlot<ZKDuplicateFileBuf> slot{ZKZeltoStreams::zkmsg_ptr,
                        ZKZeltoStreams::msg_fbuffer_ptr,
                        ZKZeltoStreams::zkmsg_status,
                        ZKZeltoStreams::zkmsg_filename,
                        ZKZeltoStreams::std_msg_buffer_ptr,
                        ZKMSG_STREAM,
                        815,
                        1009,
                        1005};
  read_output_stream_options(*this, slot);
}

void ZKFEModel::read_error() {
  OutputStreamSlot<std::filebuf> slot{ZKZeltoStreams::zkerr_ptr,
                        ZKZeltoStreams::err_fbuffer_ptr,
                        ZKZeltoStreams::zkerr_status,
                        ZKZeltoStreams::zkerr_filename,
                        ZKZeltoStreams::std_err_buffer_ptr,
                        ZKERR_STREAM,
                        816,
                        1008,
                        1004};
  read_output_stream_options(*this, slot);
}

// FILE_OPEN and FILE_CLOSE replace the stream of the current level, while FILE_INCLUDE hands the
// file to process_include_file. Any other word ends the command, even one from the shared option
// table.
void ZKFEModel::read_input() {
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_STREAM_OPTIONS, ZK_STREAM_OPTIONS);
    if (k == OPT_FILE_OPEN) {
      const CString name = read_file_name();
      if (name.IsEmpty()) return;
      redirect_input(*this, true, name);
    } else if (k == OPT_FILE_CLOSE) {
      redirect_input(*this, false, CString());
    } else if (k == OPT_FILE_INCLUDE) {
      CString name = read_file_name();
      if (name.IsEmpty()) return;
      process_include_file(name);
    } else {
      return;
    }
  }
}
