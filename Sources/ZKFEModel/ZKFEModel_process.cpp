// The least of the input processing that the console entry needs: the run frame of
// process and a command loop over the commands that exist so far (DEBUG, DEFINE, EMPTY,
// ZKFEMODEL, TERMINATE/BREAK, SYSTEM_TERMINATE, LABEL, UNITS, the thread settings and
// ";"). The full loop with all 40 commands replaces process_zelto_format; a word that
// no loop takes before the end of the input is a syntax error (501), as the top-level
// loop reports it.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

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

enum command {
  CMD_DEBUG = 0, CMD_UNITS = 23, CMD_DEFINE = 24, CMD_ZKFEMODEL = 25, CMD_EMPTY = 26, CMD_TERMINATE = 27,
  CMD_BREAK = 28, CMD_SYSTEM_TERMINATE = 29, CMD_LABEL = 31, CMD_NUM_THREADS = 33, CMD_NUM_UNUSED_THREADS = 34,
  CMD_NUM_ITERS_PER_THREAD = 35, CMD_MIN_CHUNK_SIZE_PER_THREAD = 36, CMD_END = 39
};

constexpr const char* ZK_DEBUG_KEYWORDS[] = {"ON", "OFF"};
constexpr const char* ZK_UNITS_KEYWORDS[] = {"FORCE", "TEMPERATURE", "LENGTH", "MASS", "TIME"};
constexpr const char* ZK_BREAK_KEYWORDS[] = {"ID", "AT", "MODULE", "IGNORE_HITS"};

[[noreturn]] void syntax_error() { throw_zk(ZKInpFExc, 501); }

int read_int() {
  int value = 0;
  zkinp >> value;
  if (zkinp.fail()) syntax_error();
  return value;
}

}  // namespace

void ZKFEModel::read_units() {
  static const int type_of[] = {ZK_UNITS_FORCE, ZK_UNITS_TEMPERATURE, ZK_UNITS_LENGTH, ZK_UNITS_MASS, ZK_UNITS_TIME};
  for (int k; (k = zkinp.read_keyword(5, ZK_UNITS_KEYWORDS)) >= 0;) {
    CString name;
    if (zkinp.read_quotation(name) < 0) syntax_error();
    if (type_of[k] == ZK_UNITS_TEMPERATURE && name.GetLength() == 1) name = CString("\xb0") + name;
    units[type_of[k]].name = name;
  }
  update_units();
}

void ZKFEModel::read_num_threads() { set_threads_use(read_int(), min_chunk_size_per_thread); }

void ZKFEModel::read_num_unused_threads() { set_threads_use(-read_int(), min_chunk_size_per_thread); }

void ZKFEModel::read_num_iters_per_thread() { set_threads_use(num_threads, read_int()); }

int ZKFEModel::process_zelto_format() {
  int count = 0;
  AB_UM<int, int> location;
  location.SetSize(1, -1);
  for (;;) {
    const int k = zkinp.read_keyword(ZK_NUM_FE_MODEL_COMMANDS, ZK_FE_MODEL_COMMANDS);
    location(1) = zkinp.line_number();
    report_location(1, location);
    if (k < 0) return count;
    switch (k) {
      case CMD_DEBUG: {
        const int on = zkinp.read_keyword(2, ZK_DEBUG_KEYWORDS);
        if (on < 0) syntax_error();
        debug_mode = on == 0 ? 1 : 0;
        break;
      }
      case CMD_UNITS: read_units(); break;
      case CMD_DEFINE:
      case CMD_EMPTY: break;
      case CMD_ZKFEMODEL: top_level_process_zelto_format = ZKFEModel::GetThisClass(); break;
      case CMD_TERMINATE:
      case CMD_BREAK: {
        bool armed = false;
        for (int s; (s = zkinp.read_keyword(4, ZK_BREAK_KEYWORDS)) >= 0;) {
          if (s == 0) {
            break_mask = read_int();
            armed = true;
          } else if (s == 2) {
            CString name;
            zkinp >> name;
            CRuntimeClass* c = zkinp.fail() ? nullptr : ZKObject::get_CRuntimeClass_ptr(name, 1);
            if (c == nullptr) syntax_error();
            break_module = c;
          } else if (s == 3) {
            break_ignore_hits = read_int();
          }
        }
        if (!armed) {
          CString text;
          if (zkinp.read_quotation(text) >= 0)
            throw zk_make_exception_in<ZKInpFExc>(static_cast<ZKIStream*>(nullptr), __LINE__, __FILE__, __TIMESTAMP__,
                                                  "ZKUtils_MFC", 514, text);
          throw zk_make_exception_in<ZKInpFExc>(static_cast<ZKIStream*>(nullptr), __LINE__, __FILE__, __TIMESTAMP__,
                                                "ZKUtils_MFC", 510);
        }
        break;
      }
      case CMD_SYSTEM_TERMINATE:
        throw zk_make_exception_in<ZKInpFExc>(static_cast<ZKIStream*>(nullptr), __LINE__, __FILE__, __TIMESTAMP__,
                                              "ZKUtils_MFC", 525);
      case CMD_LABEL: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        break;
      }
      case CMD_NUM_THREADS: read_num_threads(); break;
      case CMD_NUM_UNUSED_THREADS: read_num_unused_threads(); break;
      case CMD_NUM_ITERS_PER_THREAD:
      case CMD_MIN_CHUNK_SIZE_PER_THREAD: read_num_iters_per_thread(); break;
      case CMD_END:
        if (top_level_process_zelto_format != ZKFEModel::GetThisClass()) {
          zkinp.putback(CString("; "));
          return count;
        }
        break;
      default:
        // Commands of the full loop that are not built yet.
        zkinp.putback(CString(ZK_FE_MODEL_COMMANDS[k]) + " ");
        return count;
    }
    ++count;
    if (debug_mode != 0) {
      if (ZKZeltoStreams::zkerr_ptr != nullptr)
        *ZKZeltoStreams::zkerr_ptr << "\n The command: " << ZK_FE_MODEL_COMMANDS[k]
                                   << " has been executed. Next line: " << zkinp.line_number() << std::flush;
      return count;
    }
  }
}

void ZKFEModel::process(int format) {
  FE_Model_Ptr.set(this);
  if (format == INPUT_FORMAT_ZELTO && ZKZeltoStreams::zkinp_ptr() != nullptr) {
    zkinp.set_comment("/*", "*/");
    zkinp.set_line_comment("//");
    zkinp.set_word_length(256);
    fp_instructs_settings.activate_catch_fp_instructs_settings(1, 0);
    report_task(1, CString("Input data"), 0, report_after_input_lines, 1);
    do {
      process_zelto_format();
    } while (debug_mode != 0 && !zkinp.fail() && !zkinp.eof());
    // A word that no command loop takes before the end of the input.
    CString word;
    zkinp >> word;
    if (!zkinp.fail()) {
      zkinp.putback(word + " ");
      syntax_error();
    }
    report_task(1, CString("Input data"), 0, 0, 0);
    fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
  }
  report_task(0, CString("Analysis completed"), 0, 0, 0);
}
