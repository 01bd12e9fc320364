// The input run: process frames one run over the current input level, the two
// companions run the same command loop over a command text or an include file at a
// nested level, and process_zelto_format is the command loop of the model core.
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "Platform/Process.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKFEModel_streams.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKPythonParser.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

AO_UM<CString, CString&> ZKFEModel::eval_assignments;

namespace {

// Keywords of the command loop, in its index order.
constexpr const char* ZK_FE_MODEL_COMMANDS[] = {
    "DEBUG",  "EVAL",     "EVALUATE",  "PYTHON",           "DELETE",    "NODAL_IMPERFECTIONS", "ELEMENT",
    "FUNCTION", "GEOMETRY", "INPUT",   "JOINT",            "LOAD",      "LOCAL",     "MATERIAL",
    "MESSAGE", "ERR",     "OUTPUT",    "PRINT",            "RESTORE",   "SET",       "STEP",
    "STORE",  "TASK",     "UNITS",     "DEFINE",           "ZKFEMODEL", "EMPTY",     "TERMINATE",
    "BREAK",  "SYSTEM_TERMINATE", "JUMP", "LABEL",         "ALLOCATE_DOFS", "NUM_THREADS",
    "NUM_UNUSED_THREADS", "NUM_ITERS_PER_THREAD", "MIN_CHUNK_SIZE_PER_THREAD", "MODULE", "DLL", ";"};
constexpr int ZK_NUM_FE_MODEL_COMMANDS = sizeof(ZK_FE_MODEL_COMMANDS) / sizeof(ZK_FE_MODEL_COMMANDS[0]);
static_assert(ZK_NUM_FE_MODEL_COMMANDS == 40);

enum command {
  CMD_DEBUG = 0, CMD_EVAL, CMD_EVALUATE, CMD_PYTHON, CMD_DELETE, CMD_NODAL_IMPERFECTIONS, CMD_ELEMENT,
  CMD_FUNCTION, CMD_GEOMETRY, CMD_INPUT, CMD_JOINT, CMD_LOAD, CMD_LOCAL, CMD_MATERIAL, CMD_MESSAGE, CMD_ERR,
  CMD_OUTPUT, CMD_PRINT, CMD_RESTORE, CMD_SET, CMD_STEP, CMD_STORE, CMD_TASK, CMD_UNITS, CMD_DEFINE,
  CMD_ZKFEMODEL, CMD_EMPTY, CMD_TERMINATE, CMD_BREAK, CMD_SYSTEM_TERMINATE, CMD_JUMP, CMD_LABEL,
  CMD_ALLOCATE_DOFS, CMD_NUM_THREADS, CMD_NUM_UNUSED_THREADS, CMD_NUM_ITERS_PER_THREAD,
  CMD_MIN_CHUNK_SIZE_PER_THREAD, CMD_MODULE, CMD_DLL, CMD_END
};

constexpr const char* ZK_DEBUG_KEYWORDS[] = {"ON", "OFF"};
constexpr const char* ZK_BREAK_KEYWORDS[] = {"ID", "AT", "MODULE", "IGNORE_HITS"};
constexpr const char* ZK_JUMP_KEYWORDS[] = {"TO", "LABEL"};
constexpr const char* ZK_PYTHON_KEYWORDS[] = {
    "STRING",  "FILE",     "BLOCK",     "GET_REAL",         "GET_INT",             "GET_STRING",
    "SET_REAL", "SET_INT", "SET_STRING", "COPY_REAL",       "COPY_INT",            "FLUSH_IO_STREAMS",
    "REDIRECT_IO_STREAMS", "RESTORE_IO_STREAMS"};
constexpr int ZK_NUM_PYTHON_KEYWORDS = sizeof(ZK_PYTHON_KEYWORDS) / sizeof(ZK_PYTHON_KEYWORDS[0]);

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Errors that stop the run at the user's request: the input position, no source position.
template <class... A>
[[noreturn]] void stop_error(int number, const A&... args) {
  throw zk_make_exception_in<ZKInpFExc>(&zkinp, 0, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", number, args...);
}

int read_int() {
  int value = 0;
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

CString read_word() {
  CString word;
  zkinp >> word;
  if (zkinp.fail()) syntax_error();
  return word;
}

void prepare_stream(ZKIStream& in, const char* name) {
  in.line_number(1);
  in.set_stream_name(name);
  in.clear(0);
  in.set_comment("/*", "*/");
  in.set_line_comment("//");
  in.set_word_length(256);
}

// A nested input level, closed on every exit (also by an exception). The level owns
// its stream and buffer, also those that an INPUT command put there.
class NestedInputLevel {
 public:
  NestedInputLevel() {
    ZKZeltoStreams::push_input_level();
    zk_engine_streams::forget_replaced_input_files();
  }
  ~NestedInputLevel() {
    try {
      zk_engine_streams::release_input_level();
    } catch (...) {
    }
    ZKZeltoStreams::zkin_filename().Empty();
    ZKZeltoStreams::pop_input_level();
  }
  NestedInputLevel(const NestedInputLevel&) = delete;
  NestedInputLevel& operator=(const NestedInputLevel&) = delete;
};

// An input error keeps a pointer to its stream, which a nested level destroys when it
// closes: an error leaving the level forgets the stream (its full text already holds
// the input position), so that reporting it later touches no freed stream.
struct InputErrorStream : ZKInpFExc {
  static void forget(ZKInpFExc* e, const ZKIStream* stream) {
    ZKIStream* ZKInpFExc::*ref = &InputErrorStream::stream_ref;
    if (e->*ref == stream) e->*ref = nullptr;
  }
};

// The level's stream at the moment of the error: an INPUT command may have replaced it.
void run_nested(ZKFEModel& model) {
  try {
    model.process_zelto_format();
  } catch (ZKInpFExc* e) {
    InputErrorStream::forget(e, ZKZeltoStreams::zkinp_ptr());
    throw;
  }
}

// The input task of a run: on an exception the traps go off and the task is closed.
class InputRunGuard {
 public:
  explicit InputRunGuard(ZKFEModel& m) : model(m) {}
  ~InputRunGuard() {
    if (done) return;
    try {
      model.report_task(1, CString("Input data"), 0, 0, 0);
    } catch (...) {
    }
    model.fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
  }
  InputRunGuard(const InputRunGuard&) = delete;
  InputRunGuard& operator=(const InputRunGuard&) = delete;
  void finish() {
    done = true;
    model.report_task(1, CString("Input data"), 0, 0, 0);
    model.fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
  }

 private:
  ZKFEModel& model;
  bool done = false;
};

void write_banner() {
  CString line = "\n\n";
  for (int number : {61446, 61447, 61448}) {
    CString text;
    ZKObject::load_ResourceString(number, text, "ZKUtils_MFC");
    if (number != 61446) line += " ";
    line += text;
  }
  line += "\n";
  std::ostream* targets[] = {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkerr_ptr, ZKZeltoStreams::zkmsg_ptr};
  for (std::ostream* out : targets)
    if (out != nullptr) *out << line.GetString() << std::flush;
}

bool batch_execute_requested() {
  for (const std::string& arg : zk::platform::command_line()) {
    std::string lower = arg;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("/batch_execute") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// ---- threads ----

// The smallest integer has no negation: it names no thread count.
static int read_thread_count() {
  const int n = read_int();
  if (n == INT_MIN) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(n, 0));
  return n;
}

void ZKFEModel::read_num_threads() { set_threads_use(read_thread_count(), min_chunk_size_per_thread); }

void ZKFEModel::read_num_unused_threads() { set_threads_use(-read_thread_count(), min_chunk_size_per_thread); }

void ZKFEModel::read_num_iters_per_thread() { set_threads_use(num_threads, read_int()); }

// ---- commands handled in place ----

namespace {

void read_eval() {
  CString word = read_word();
  // A quoted expression runs to its closing quote, over several words.
  while (word[0] == '"' && (word.GetLength() < 2 || word[word.GetLength() - 1] != '"')) word += " " + read_word();
  evaluate_zkstring(word);
  if (word.GetLength() > 0 && word[0] == '=') ZKFEModel::eval_assignments.AddF(word);
}

void read_terminate(ZKFEModel& model) {
  bool armed = false;
  for (int s; (s = zkinp.read_keyword(4, ZK_BREAK_KEYWORDS)) >= 0;) {
    if (s == 0) {
      model.break_mask = read_int();
      armed = true;
    } else if (s == 2) {
      CString name;
      zkinp >> name;
      CRuntimeClass* c = zkinp.fail() ? nullptr : ZKObject::get_CRuntimeClass_ptr(name, 1);
      if (c == nullptr) syntax_error();
      model.break_module = c;
    } else if (s == 3) {
      model.break_ignore_hits = read_int();
    }
  }
  if (armed) return;
  CString text;
  if (zkinp.read_quotation(text) >= 0) stop_error(514, text);
  stop_error(510);
}

void read_jump() {
  for (int i = 0; i < 2; ++i) zkinp.read_keyword(2, ZK_JUMP_KEYWORDS);
  CString label;
  if (zkinp.read_quotation(label) < 0) syntax_error();
  const int line = zkinp.line_number();
  for (;;) {
    CString word;
    zkinp >> word;
    if (zkinp.fail())
      throw_zk_in(zkinp, ZKInpFExc, 526, label, zkint_to_zkstring(line, 0));
    if (word.CompareNoCase("LABEL") != 0) continue;
    CString name;
    if (zkinp.read_quotation(name) < 0) syntax_error();
    if (name.CompareNoCase(label) == 0) return;
  }
}

void read_python_block() {
  // The BLOCK line itself is the first line examined for the opening mark.
  // Whole lines come from the stream's own text, past the tokenizer (Python needs the
  // indentation); the line count goes on with them.
  char buffer[500];
  ZKIStream& in = zkinp;
  std::istream& raw = in;
  in.reset();
  auto read_line = [&]() {
    raw.getline(buffer, sizeof(buffer));
    if (raw.fail()) syntax_error();
    in.line_number(in.line_number() + 1);
  };
  for (;;) {
    read_line();
    if (std::strstr(buffer, "$->") != nullptr) break;
  }
  CString code;
  for (;;) {
    read_line();
    if (std::strstr(buffer, "<-$") != nullptr) break;
    code += buffer;
    code += "\n";
  }
  if (code.GetLength() > 0) ZKPythonParser::run_string(code);
}

void copy_python_value(bool integer) {
  const CString name = read_word();
  const double value =
      integer ? static_cast<double>(ZKPythonParser::get_int_value(name)) : ZKPythonParser::get_real_value(name);
  CString word = read_word();
  zkout << "\n" << name.GetString() << " = " << value << " -> " << word.GetString();
  if (word.GetLength() == 0 || word[0] != '=') syntax_error();
  char text[64];
  std::snprintf(text, sizeof(text), "=%g", value);
  word += text;
  zkinp.eval_parser_ptr->evaluate(word.GetString() + 1, 0);
  ZKFEModel::eval_assignments.AddF(word);
}

void read_python() {
  if (!ZKPythonParser::python_parser_ptr) ZKPythonParser::python_parser_ptr = std::make_shared<ZKPythonParser>();
  bool ended = false;
  for (int s; !ended && (s = zkinp.read_keyword(ZK_NUM_PYTHON_KEYWORDS, ZK_PYTHON_KEYWORDS)) >= 0;) {
    switch (s) {
      case 0:
      case 1: {
        CString text;
        if (zkinp.read_quotation(text) < 0) syntax_error();
        if (s == 0)
          ZKPythonParser::run_string(text);
        else
          ZKPythonParser::run_file(text);
        break;
      }
      case 2:
        // A block ends the command: the word after its closing line is a command again.
        read_python_block();
        ended = true;
        break;
      case 3:
      case 4: {
        const CString name = read_word();
        zkout << "\n" << name.GetString() << " = ";
        if (s == 3)
          zkout << ZKPythonParser::get_real_value(name);
        else
          zkout << ZKPythonParser::get_int_value(name);
        break;
      }
      case 5: {
        const CString name = read_word();
        zkout << "\n" << name.GetString() << " = " << ZKPythonParser::get_string_value(name);
        break;
      }
      case 6:
      case 7: {
        const CString name = read_word();
        if (s == 6) {
          double value = 0.0;
          zkinp >> value;
          if (zkinp.fail()) syntax_error();
          ZKPythonParser::set_real_value(name, value);
          zkout << "\n" << name.GetString() << " = " << value;
        } else {
          const int value = read_int();
          ZKPythonParser::set_int_value(name, value);
          zkout << "\n" << name.GetString() << " = " << value;
        }
        break;
      }
      case 8: {
        const CString name = read_word();
        const CString value = read_word();
        ZKPythonParser::set_string_value(name, value);
        zkout << "\n" << name.GetString() << " = " << value.GetString();
        break;
      }
      case 9:
      case 10: copy_python_value(s == 10); break;
      case 11: ZKPythonParser::flush_io_streams(); break;
      case 12: ZKPythonParser::redirect_io_streams(); break;
      case 13: ZKPythonParser::restore_io_streams(); break;
      default: break;
    }
    if (zkinp.fail()) syntax_error();
  }
  if (zkinp.fail() && !zkinp.eof()) syntax_error();
  ZKPythonParser::push_pending_put_back_string();
}

}  // namespace

// ---- the command loop ----

int ZKFEModel::process_zelto_format() {
  int count = 0;
  AB_UM<int, int> location;
  location.SetSize(1, -1);
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_FE_MODEL_COMMANDS, ZK_FE_MODEL_COMMANDS);
    location(1) = zkinp.line_number();
    report_location(1, location);
    bool handed_over = false;
    if (k == CMD_END && top_level_process_zelto_format != ZKFEModel::GetThisClass()) zkinp.putback(CString("; "));
    if (k < 0 || (k == CMD_END && top_level_process_zelto_format != ZKFEModel::GetThisClass())) {
      ZKObject* g = get_generator_ptr(1);
      const auto loop = zk_fe_model_generator_hooks().process_zelto_format;
      if (g == nullptr || loop == nullptr) return count;
      if (loop(g) == 0) return count;
      if (top_level_process_zelto_format == nullptr) return 0;
      handed_over = true;
    }
    if (!handed_over) {
      switch (k) {
        case CMD_DEBUG: {
          const int on = zkinp.read_keyword(2, ZK_DEBUG_KEYWORDS);
          if (on < 0) syntax_error();
          debug_mode = on == 0 ? 1 : 0;
          break;
        }
        case CMD_EVAL:
        case CMD_EVALUATE: read_eval(); break;
        case CMD_PYTHON: read_python(); break;
        case CMD_DELETE: read_delete(); break;
        case CMD_NODAL_IMPERFECTIONS: read_nodal_imperfections(); break;
        case CMD_ELEMENT: read_element(); break;
        case CMD_FUNCTION: read_function(); break;
        case CMD_GEOMETRY: read_geometry(); break;
        case CMD_INPUT: read_input(); break;
        case CMD_JOINT: read_joint(); break;
        case CMD_LOAD: read_load(); break;
        case CMD_LOCAL: read_local(); break;
        case CMD_MATERIAL: read_material(); break;
        case CMD_MESSAGE: read_message(); break;
        case CMD_ERR: read_error(); break;
        case CMD_OUTPUT:
        case CMD_PRINT:
          report_task(2, CString("Output data"), 0, 0, 1);
          if (k == CMD_PRINT) ZKZeltoStreams::use_out2 = 1;
          try {
            read_output();
          } catch (...) {
            if (k == CMD_PRINT) ZKZeltoStreams::use_out2 = 0;
            throw;
          }
          report_task(2, CString("Output data"), 0, 0, 0);
          if (k == CMD_PRINT) ZKZeltoStreams::use_out2 = 0;
          break;
        case CMD_RESTORE: read_restore_from(); break;
        case CMD_SET: read_set(); break;
        case CMD_STEP: read_step(); break;
        case CMD_STORE: read_store_to(); break;
        case CMD_TASK: read_task(); break;
        case CMD_UNITS: read_units(); break;
        case CMD_DEFINE:
        case CMD_EMPTY: break;
        case CMD_ZKFEMODEL: top_level_process_zelto_format = ZKFEModel::GetThisClass(); break;
        case CMD_TERMINATE:
        case CMD_BREAK: read_terminate(*this); break;
        case CMD_SYSTEM_TERMINATE: stop_error(525);
        case CMD_JUMP: read_jump(); break;
        case CMD_LABEL: {
          CString name;
          if (zkinp.read_quotation(name) < 0) syntax_error();
          break;
        }
        case CMD_MODULE:
          if (read_module() == 0) return 0;
          break;
        case CMD_DLL:
          if (read_dll() == 0) return 0;
          break;
        case CMD_ALLOCATE_DOFS: read_allocate_nodal_dofs(); break;
        case CMD_NUM_THREADS: read_num_threads(); break;
        case CMD_NUM_UNUSED_THREADS: read_num_unused_threads(); break;
        case CMD_NUM_ITERS_PER_THREAD:
        case CMD_MIN_CHUNK_SIZE_PER_THREAD: read_num_iters_per_thread(); break;
        case CMD_END: break;
        default: break;
      }
    }
    ++count;
    // With DEBUG on every call executes one command; a command of the generator's loop
    // ends the call without the line.
    if (debug_mode != 0) {
      if (!handed_over && ZKZeltoStreams::zkerr_ptr != nullptr)
        zkerr << "\n The command: " << ZK_FE_MODEL_COMMANDS[k] << " has been executed. Next line: "
              << zkinp.line_number() << std::flush;
      return count;
    }
  }
}

// ---- the input run ----

void ZKFEModel::process(int format) {
  FE_Model_Ptr.set(this);
  // No operating-system check here: the release requirement (5.1 with service pack 3)
  // names a Windows version with no Linux counterpart, and a too old system already
  // fails at load time on the C library's symbol versions.
  if (debug_mode == 0) write_banner();
  if (format == INPUT_FORMAT_ZELTO && ZKZeltoStreams::zkinp_ptr() != nullptr) {
    zkinp.set_comment("/*", "*/");
    zkinp.set_line_comment("//");
    zkinp.set_word_length(256);
    fp_instructs_settings.activate_catch_fp_instructs_settings(1, 0);
    report_task(1, CString("Input data"), 0, report_after_input_lines, 1);
    zk_engine_streams::forget_replaced_input_files();
    InputRunGuard guard(*this);
    for (int i = 1; i <= eval_assignments.GetSize(); ++i) {
      CString text = eval_assignments(i);
      evaluate_zkstring(text);
    }
    // With DEBUG on every call of the loop runs one command: step through the input.
    while (process_zelto_format() > 0 && debug_mode != 0) {
    }
    // A word that no command loop takes before the end of the input is no success
    // (without a top-level class the rest of the input belongs to a selected module).
    if (top_level_process_zelto_format != nullptr &&
        (top_level_process_zelto_format == ZKFEModel::GetThisClass() ||
         top_level_process_zelto_format == GetRuntimeClass())) {
      zkinp.clear(0);
      CString word;
      zkinp >> word;
      if (!zkinp.fail()) {
        zkinp.putback(word + " ");
        syntax_error();
      }
    }
    guard.finish();
  }
  CString done = "Analysis completed";
  if (top_level_process_zelto_format != nullptr && batch_execute_requested()) done += " - exit";
  report_task(0, done, 0, 0, 0);
}

void ZKFEModel::process_cmd_string(CString& text) {
  if (ZKZeltoStreams::zkerr_ptr != nullptr) zkerr << "\n" << text.GetString() << "\n" << std::flush;
  NestedInputLevel level;
  // The level owns the buffer (status 2): releasing the level destroys it.
  auto* buffer = new std::stringbuf(std::string(text.GetString(), text.GetLength()), std::ios::in);
  ZKIStream* stream = new (std::nothrow) ZKIStream(buffer, "cmdline");
  if (stream == nullptr) {
    delete buffer;
    throw_zk(ZKAllocExc, 401);
  }
  zk_engine_streams::adopt(stream);
  ZKZeltoStreams::zkinp_ptr() = stream;
  ZKZeltoStreams::zkin_status() = ZK_STREAM_OWN_BUFFER;
  prepare_stream(*stream, "internal_file");
  run_nested(*this);
}

void ZKFEModel::process_include_file(CString& path) {
  path = get_full_path(path, work_directory, 0);
  zk_engine_streams::check_input_file(path, true);
  NestedInputLevel level;
  auto* file = new std::filebuf;  // the level's buffer, released with the level
  ZKZeltoStreams::inp_fbuffer_ptr() = file;
  if (file->open(path.GetString(), std::ios::in) == nullptr) {
    zk_issue_message("ZKFEModel", 813, path);
    return;
  }
  ZKIStream* stream = new (std::nothrow) ZKIStream(file, path.GetString());
  if (stream == nullptr) throw_zk(ZKAllocExc, 401);
  zk_engine_streams::adopt(stream);
  ZKZeltoStreams::zkinp_ptr() = stream;
  ZKZeltoStreams::zkin_status() = ZK_STREAM_FILE_BUFFER;
  ZKZeltoStreams::zkin_filename() = path;
  prepare_stream(*stream, path.GetString());
  run_nested(*this);
}
