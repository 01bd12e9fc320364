// OUTPUT TEST: the regression-test facility of the monitors. Chosen series, times and
// step values are recorded into a test file (one archive of two reference monitors) or
// compared with it; every differing value is reported by message 827 or 828.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>
#include <strings.h>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKStep/ZKStep.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/utility.h"

namespace {

constexpr const char* kTestKeywords[] = {"FILE",   "CREATE", "OPEN",    "CLOSE",   "MONITOR_1", "MONITOR_2", "MONITOR",
                                         "PLOT_1", "PLOT_2", "PLOT",    "NAME",    "ABS_ERR",   "REL_ERR",   "TEST_OP",
                                         "OP_EQ",  "OP_NE",  "OP_GT",   "OP_GE",   "OP_LT",     "OP_LE",     "TEST_EQN"};
constexpr int kNumTestKeywords = sizeof(kTestKeywords) / sizeof(kTestKeywords[0]);
// The values are indexes into kTestKeywords, so both lists must keep the same order. The six T_OP_
// values must also stay consecutive, because run() derives the operator code by subtraction.
enum {
  T_FILE = 0, T_CREATE, T_OPEN, T_CLOSE, T_MONITOR_1, T_MONITOR_2, T_MONITOR, T_PLOT_1, T_PLOT_2, T_PLOT, T_NAME,
  T_ABS_ERR, T_REL_ERR, T_TEST_OP, T_OP_EQ, T_OP_NE, T_OP_GT, T_OP_GE, T_OP_LT, T_OP_LE, T_TEST_EQN
};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

void clear_class_records() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

CString value_text(double v) { return std::isnan(v) ? CString("NaN") : zkreal_to_zkstring(v, -1, -1); }

// NaN stands for a row that does not exist, be it past the end or in a missing component.
// pair_passes then sees a length difference as an ordinary mismatch.
double value_at(const AB_UM<double, double>* a, int row) {
  return a != nullptr && row >= 1 && row <= a->GetSize() ? (*a)(row) : std::nan("");
}

// One TEST command: its file, reference monitors and comparison settings.
class MonitorTest {
 public:
  explicit MonitorTest(ZKFEModel& m) : model(m) {}
  // Leaving without CLOSE, by an exception or by the end of the input, drops what was recorded.
  ~MonitorTest() { close_file(); }
  MonitorTest(const MonitorTest&) = delete;
  MonitorTest& operator=(const MonitorTest&) = delete;

  int run();

 private:
  ZKFEModel& model;
  // Index 0 belongs to set 1 and index 1 to set 2. CREATE fills them through record(), OPEN loads
  // them from the file.
  ZKOutputMonitor reference[2];
  std::unique_ptr<CFile> file;
  // Works on the plain pointer of file, so it has to be closed and released first.
  std::unique_ptr<CArchive> archive;
  CString path;
  int set = 1;
  // Tolerances, operator and equation stay in force for all names that follow, until they are set
  // again.
  double abs_tol = 2.2250738585072014e-303;
  double rel_tol = 2.220446049250313e-13;
  int op = 0;
  CString equation;
  // Not both true at once. While neither is set, NAME reads its names and does nothing with them.
  bool creating = false;
  bool testing = false;
  int failed_names = 0;

  ZKOutputMonitor& current() { return set == 2 ? model.monitor_2 : model.monitor_1; }
  ZKOutputMonitor& ref() { return reference[set == 2 ? 1 : 0]; }
  void create();
  void open();
  void close();
  void close_file();
  void record(const CString& name);
  void test(const CString& name);
  bool pair_passes(double c, double r, bool times, const CString& name, const char* item, int row);
};

void MonitorTest::create() {
  // An existing file is emptied at this point, but the reference data is written only by close().
  file = std::make_unique<CFile>(path, CFile::modeCreate | CFile::modeWrite);
  archive = std::make_unique<CArchive>(file.get(), CArchive::store, 4096);
  creating = true;
  testing = false;
}

void MonitorTest::open() {
  if (file || path.IsEmpty()) syntax_error();
  std::error_code error;
  // The overload with an error code reports a missing file without throwing. OPEN therefore
  // records on the first run, when the file is missing or empty, and compares on later runs.
  const auto size = std::filesystem::file_size(path.GetString(), error);
  if (error || size == 0) {
    create();
    return;
  }
  file = std::make_unique<CFile>(path, CFile::modeRead | CFile::shareDenyWrite);
  archive = std::make_unique<CArchive>(file.get(), CArchive::load, 4096);
  clear_class_records();
  // Reset on both ways out, because the flag is global and would otherwise affect later archive
  // work.
  ZKObject::data_restoring_in_progress = 1;
  try {
    reference[0].Serialize(*archive);
    reference[1].Serialize(*archive);
  } catch (...) {
    ZKObject::data_restoring_in_progress = 0;
    throw;
  }
  ZKObject::data_restoring_in_progress = 0;
  testing = true;
}

void MonitorTest::close_file() {
  if (archive) {
    // Abort discards unwritten bytes and does not throw, which makes this usable from the
    // destructor.
    archive->Abort();
    archive.reset();
  }
  if (file) {
    file->Abort();
    file.reset();
  }
}

void MonitorTest::close() {
  if (archive) {
    if (creating) {
      clear_class_records();
      // Written in the order in which open() reads them back; a file opened for testing is not
      // written.
      reference[0].Serialize(*archive);
      reference[1].Serialize(*archive);
    }
    // The archive flushes into the file, so it is closed while the file is still open.
    archive->Close();
    archive.reset();
  }
  if (file) {
    file->Close();
    file.reset();
  }
  zkout << "\n";
}

void MonitorTest::record(const CString& name) {
  ZKOutputMonitor& cur = current();
  ZKOutputMonitor& r = ref();
  CString line;
  // TIMES and STEPS are reserved in any letter case, so a series with such a name cannot be
  // selected.
  if (strcasecmp(name, "TIMES") == 0) {
    r.times = cur.times;
    line.Format("\nMonitor/Plot %i name TIMES created.", set);
  } else if (strcasecmp(name, "STEPS") == 0) {
    r.steps = cur.steps;
    line.Format("\nMonitor/Plot %i name STEPS created.", set);
  } else {
    const int s = cur.find_data(name, 0);
    // Recording an unknown name is an error, while test() silently passes over it.
    if (s < 1) syntax_error();
    const int t = r.locate_name_id(name, set, 0);
    ZKOutputMonitor::note_row_rewrite();
    r.series(t) = cur.series(s);
    r.labels(t) = cur.labels(s);
    r.units(t) = cur.units(s);
    line.Format("\nMonitor/Plot %i name %s created.", set, name.GetString());
  }
  zkout << line.GetString();
}

bool MonitorTest::pair_passes(double c, double r, bool times, const CString& name, const char* item, int row) {
  bool pass;
  const double c0 = c, r0 = r;
  if (std::isnan(c) || std::isnan(r)) {
    // Two missing values agree, one alone fails. With 10 current rows and 12 in the reference,
    // rows 11 and 12 are reported.
    pass = std::isnan(c) && std::isnan(r);
  } else {
    if (!equation.IsEmpty()) {
      // The equation's result replaces the current value and is compared with 0: "val - req_val"
      // gives 0 for 5.0 and 5.0 and passes. A failure message then shows this result and 0, not
      // the two original values.
      c = zkinp.eval_parser_ptr->evaluate(equation.GetString(), 2, "val", c0, "req_val", r0);
      r = 0.0;
    }
    const bool equal = is_equal(c, r, abs_tol, rel_tol);
    // The operator applies to TIMES only; steps and series are tested for equality.
    if (!times) {
      pass = equal;
    } else {
      switch (op) {
        case 1: pass = !equal; break;
        // The reference stands on the left: with OP_GT a reference of 2.0 passes against a current
        // 1.5. The two "or equal" cases also accept values within the tolerances.
        case 2: pass = r > c; break;
        case 3: pass = r > c || equal; break;
        case 4: pass = r < c; break;
        case 5: pass = r < c || equal; break;
        default: pass = equal; break;
      }
    }
  }
  if (!pass) {
    CString set_text, row_text;
    set_text.Format("%i", set);
    row_text.Format("%i", row);
    const CString shown_c = value_text(c), shown_r = value_text(r);
    zk_issue_message("ZKFEModel", equation.IsEmpty() ? 827 : 828, path, set_text, name, CString(item), row_text,
                     shown_c, shown_r);
  }
  return pass;
}

void MonitorTest::test(const CString& name) {
  ZKOutputMonitor& cur = current();
  ZKOutputMonitor& r = ref();
  bool pass = true;
  const bool times = strcasecmp(name, "TIMES") == 0;
  const bool steps = strcasecmp(name, "STEPS") == 0;
  CString shown = name;
  if (times || steps) {
    const AB_UM<double, double>& a = times ? static_cast<const AB_UM<double, double>&>(cur.times) : cur.steps;
    const AB_UM<double, double>& b = times ? static_cast<const AB_UM<double, double>&>(r.times) : r.steps;
    const int rows = std::max(a.GetSize(), b.GetSize());
    // The loop goes on after a failure, so that each differing row gets its own message.
    for (int row = 1; row <= rows; ++row)
      if (!pair_passes(value_at(&a, row), value_at(&b, row), times, name, "N/A", row)) pass = false;
    shown = times ? "TIMES" : "STEPS";
  } else {
    const int s = cur.find_data(name, 0);
    // A series this run does not have is not tested.
    if (s < 1) return;
    const int t = r.locate_name_id(name, set, 0);
    const ZKOutputMonitor::Series& a = cur.series(s);
    const ZKOutputMonitor::Series& b = r.series(t);
    // The larger count is used, so a component present on one side only is compared with NaN and
    // fails on its rows.
    const int components = std::max(a.GetSize(), b.GetSize());
    for (int k = 1; k <= components; ++k) {
      const AB_UM<double, double>* ca = k <= a.GetSize() ? &a(k) : nullptr;
      const AB_UM<double, double>* cb = k <= b.GetSize() ? &b(k) : nullptr;
      const int rows = std::max(ca != nullptr ? ca->GetSize() : 0, cb != nullptr ? cb->GetSize() : 0);
      CString item;
      item.Format("%i", k);
      for (int row = 1; row <= rows; ++row)
        if (!pair_passes(value_at(ca, row), value_at(cb, row), false, name, item, row)) pass = false;
    }
  }
  // Counts names, not values: a series with 20 differing rows adds 1.
  if (!pass) ++failed_names;
  CString line;
  line.Format("\nMonitor/Plot %i name %s %s", set, shown.GetString(), pass ? "passed" : "failed");
  zkout << line.GetString();
}

// Keywords act in the order they are read, so FILE has to precede CREATE or OPEN, and settings
// have to precede the NAME they are meant for. The result is the number of failed names.
int MonitorTest::run() {
  for (;;) {
    const int k = zkinp.read_keyword(kNumTestKeywords, kTestKeywords);
    switch (k) {
      case T_FILE: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        int step = 0;
        // The step number passed to the path stays 0 when the model has no valid current step.
        if (model.current_step_id >= 1 && model.current_step_id <= model.steps.GetSize() &&
            model.steps(model.current_step_id) != nullptr)
          step = static_cast<ZKStep*>(model.steps(model.current_step_id))->id.get_ref_id();
        path = get_full_path(name, model.work_directory, step);
        break;
      }
      case T_CREATE:
        if (file || path.IsEmpty()) syntax_error();
        create();
        break;
      case T_OPEN: open(); break;
      case T_CLOSE: close(); return failed_names;
      case T_MONITOR_1:
      case T_MONITOR:
      case T_PLOT_1:
      case T_PLOT: set = 1; break;
      case T_MONITOR_2:
      case T_PLOT_2: set = 2; break;
      case T_NAME: {
        CString name;
        if (zkinp.read_quotation(name) < 0) syntax_error();
        // One NAME takes any number of quoted names, at least one; the first read that finds none
        // ends the list.
        do {
          if (creating)
            record(name);
          else if (testing)
            test(name);
        } while (zkinp.read_quotation(name) >= 0);
        break;
      }
      case T_ABS_ERR:
      case T_REL_ERR: {
        double v = 0.0;
        zkinp >> v;
        if (zkinp.fail()) syntax_error();
        (k == T_ABS_ERR ? abs_tol : rel_tol) = v;
        break;
      }
      // Takes no value: the operator word that follows is read as a keyword on the next pass.
      case T_TEST_OP: break;
      case T_OP_EQ:
      case T_OP_NE:
      case T_OP_GT:
      case T_OP_GE:
      case T_OP_LT:
      // OP_GE has index 17 and OP_EQ 14, which gives code 3 for the switch in pair_passes.
      case T_OP_LE: op = k - T_OP_EQ; break;
      case T_TEST_EQN:
        if (zkinp.read_quotation(equation) < 0) syntax_error();
        break;
      default:
        // Without CLOSE nothing is written to the file.
        return failed_names;
    }
  }
}

}  // namespace

int ZKOutputMonitor::execute_test_data(unsigned int, const char*) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKException, 303, "FE_Model_Ptr != NULL");
  // The test lives only for this call, so its destructor releases the file on every way out.
  MonitorTest test(*model);
  return test.run();
}
