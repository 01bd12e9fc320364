// OUTPUT SUPLEMENT: requests added after a run are written on the model states the run
// stored in archives, and the monitor rows of those states are merged into the current
// monitors. The current model is kept in a temporary archive and read back at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRequest.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* kFromWords[] = {"FROM"};
constexpr const char* kArchiveWords[] = {"ARCHIVES", "ARCHIVE"};
constexpr const char* kPreserveWords[] = {"PRESERVE_OUTPUT_OPTIONS"};
constexpr const char* kTempPrefix = "ZeltoTmpFile";

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Both record heaps are emptied for every archive that with_archive opens, so class records left
// by one archive are not carried into the next.
void clear_class_records() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

// Marks a load for the length of a scope, and ends the mark even when Serialize throws. The
// destructor writes 0 instead of the former value, so scopes must not be nested: the inner one
// would end the mark for the outer one too.
class RestoringFlag {
 public:
  RestoringFlag() { ZKObject::data_restoring_in_progress = 1; }
  ~RestoringFlag() { ZKObject::data_restoring_in_progress = 0; }
  RestoringFlag(const RestoringFlag&) = delete;
  RestoringFlag& operator=(const RestoringFlag&) = delete;
};

// One archive file written or read by `body`, with fresh class records.
template <class Body>
void with_archive(const CString& name, bool store, Body body) {
  CFile file;
  const UINT mode = store ? (CFile::modeCreate | CFile::modeWrite) : (CFile::modeRead | CFile::shareDenyWrite);
  // Open returns false instead of throwing, which lets the message carry the file's name.
  if (!file.Open(name, mode)) throw_zk_in(zkinp, ZKInpFExc, 517, name);
  CArchive ar(&file, store ? CArchive::store : CArchive::load, 4096);
  try {
    clear_class_records();
    body(ar);
    // Closing flushes the buffer into the file, so it has to come before file.Close and stays
    // inside the try, where a failed write is still handled.
    ar.Close();
  } catch (...) {
    // Abort drops the buffered bytes and detaches the archive without throwing. The destructors
    // then have nothing left to flush while the exception passes through.
    ar.Abort();
    file.Abort();
    throw;
  }
  file.Close();
}

// The element output options of one element, by group and element reference numbers.
struct ElementOptions {
  int group = 0, element = 0;
  int32_t recovery = 1, trace = 1;
};

// The list runs group by group and element by element, the same order in which
// apply_element_options walks the model.
std::vector<ElementOptions> record_element_options(ZKFEModel& model) {
  std::vector<ElementOptions> options;
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      const ZKElement& element = group.elements(e);
      options.push_back({group.group_id.get_ref_id(), element.element_id.get_ref_id(), element.stress_recovery_flag(),
                         element.trace_flag()});
    }
  }
  return options;
}

void apply_element_options(ZKFEModel& model, const std::vector<ElementOptions>& options) {
  std::size_t next = 0;  // the options follow the model's order; a search only where they do not
  for (int g = 1; g <= model.element_groups.GetSize(); ++g) {
    ZKElementGroup& group = model.element_groups(g);
    const int group_ref = group.group_id.get_ref_id();
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      ZKElement& element = group.elements(e);
      const int element_ref = element.element_id.get_ref_id();
      const ElementOptions* found = nullptr;
      // With options for elements 1, 2, 3 of a group and an archived model holding 1 and 3,
      // element 1 matches at once and next moves to element 2's entry. Element 3 does not match
      // there, so the full search finds it and next stays where it is.
      if (next < options.size() && options[next].group == group_ref && options[next].element == element_ref) {
        found = &options[next++];
      } else {
        for (const ElementOptions& o : options)
          if (o.group == group_ref && o.element == element_ref) {
            found = &o;
            break;
          }
      }
      // An element that has no recorded options keeps the flags its archive gave it.
      if (found == nullptr) continue;
      element.set_stress_recovery_flag(found->recovery);
      element.set_trace_flag(found->trace);
    }
  }
}

// Null for an empty entry as well as for an item of another class, so callers test the result
// before use.
ZKOutputRequest* request_at(ZKFEModel& model, int i) {
  return dynamic_cast<ZKOutputRequest*>(static_cast<ZKObject*>(model.output_requests(i)));
}

// Requests first .. last written on the model's present state.
void write_requests(ZKFEModel& model, int first, int last) {
  // With 3 requests in the first archive and 5 now, requests 4 and 5 are written. When none were
  // added, first is greater than last and nothing is done.
  for (int i = first; i <= last && i <= model.output_requests.GetSize(); ++i) {
    ZKOutputRequest* request = request_at(model, i);
    if (request != nullptr) request->write_output_data(model.output_requests(i).data_note(), 0);
  }
}

// The temporary files of one command, deleted at its end.
class TemporaryFiles {
 public:
  explicit TemporaryFiles(const CString& folder) : folder_(folder) {}
  ~TemporaryFiles() {
    // Failures are ignored here, since a destructor that runs during an exception must not throw
    // another. Only remove_all reports them.
    for (const CString& name : names_) std::remove(name.GetString());
  }
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  CString make() {
    const CString name = generate_tmp_file_name(folder_.GetString(), kTempPrefix);
    if (name.IsEmpty()) throw_zk_in(zkinp, ZKInpFExc, 516);
    names_.push_back(name);
    return name;
  }
  // Every file deleted; the first that cannot be is the error.
  void remove_all() {
    std::vector<CString> names;
    // The list is emptied before any deletion, so the destructor does not try the same files again
    // after the throw below.
    names.swap(names_);
    CString failed;
    for (const CString& name : names)
      if (std::remove(name.GetString()) != 0 && failed.IsEmpty()) failed = name;
    if (!failed.IsEmpty()) throw_zk_in(zkinp, ZKInpFExc, 518, failed);
  }

 private:
  CString folder_;
  std::vector<CString> names_;
};

}  // namespace

void ZKOutputMonitor::output_suplement(ZKFEModel* model_ptr) {
  if (model_ptr == nullptr) throw_zk(ZKException, 303, "model != NULL");
  ZKFEModel& model = *model_ptr;

  // ---- arguments ----
  zkinp.read_keyword(1, kFromWords);
  int count = 0;
  zkinp >> count;
  if (zkinp.fail() || count < 1) syntax_error();
  zkinp.read_keyword(2, kArchiveWords);
  std::vector<CString> archives;
  for (int i = 0; i < count; ++i) {
    CString name;
    if (zkinp.read_quotation(name) < 0 || name.IsEmpty()) syntax_error();
    archives.push_back(get_full_path(name, model.work_directory, 0));
  }
  // The keyword is optional: the result is the index of the matched word, and anything but 0
  // leaves the flags as each archive has them.
  const bool preserve = zkinp.read_keyword(1, kPreserveWords) == 0;

  // Copies are needed because every archive read below overwrites these members of the model.
  const int step0 = model.current_step_id;
  const int iteration0 = model.current_iteration;
  const double time0 = model.current_time;
  std::vector<ElementOptions> options;
  // Has to happen before the first archive is read, since loading replaces the elements along with
  // their flags.
  if (preserve) options = record_element_options(model);

  // ---- the current model and its requests, kept aside ----
  const int requests = model.output_requests.GetSize();
  TemporaryFiles temporary(model.work_directory);
  const CString saved_model = temporary.make();
  const CString saved_requests = temporary.make();
  with_archive(saved_model, true, [&](CArchive& ar) { model.Serialize(ar); });
  // The requests get a file of their own because loading an archive replaces the request list too.
  // They are read back from here into each archived state without disturbing the rest of it.
  with_archive(saved_requests, true, [&](CArchive& ar) { model.output_requests.Serialize(ar); });

  std::vector<CString> rows;
  int first_requests = requests, first_series_1 = 0, first_series_2 = 0;
  AB_UM<int, int> location;
  location.SetSize(1, -1);
  try {
    for (int i = 1; i <= count; ++i) {
      with_archive(archives[static_cast<std::size_t>(i - 1)], false, [&](CArchive& ar) {
        RestoringFlag restoring;
        model.Serialize(ar);
      });
      if (i == 1) {
        // The first archive sets the border between old and new: requests and monitor data
        // numbered above its counts are taken as added later. This relies on new ones being
        // appended at the end.
        first_requests = model.output_requests.GetSize();
        first_series_1 = model.monitor_1.get_number_of_data(0);
        first_series_2 = model.monitor_2.get_number_of_data(0);
      }
      // The archive of the state the command started from adds nothing.
      if (model.current_step_id == step0 && model.current_iteration == iteration0 &&
          is_equal(model.current_time, time0, 0.001, 0.01))
        continue;
      with_archive(saved_requests, false, [&](CArchive& ar) {
        RestoringFlag restoring;
        model.output_requests.Serialize(ar);
      });
      // These values are static and outlive a single state, so each archive starts with them
      // cleared, not with what the previous archive left.
      ZKOutputRequest::last_step_id = 0;
      ZKOutputRequest::last_iteration_id = 0;
      ZKOutputRequest::last_set_name.Empty();
      ZKOutputRequest::last_t = -1.0;
      ZKOutputRequest::last_monitor_set_id = -1;
      // Goes after the load, which would overwrite the flags, and before the requests are written.
      if (preserve) apply_element_options(model, options);
      write_requests(model, first_requests + 1, requests);
      const CString row = temporary.make();
      rows.push_back(row);
      with_archive(row, true, [&](CArchive& ar) {
        // Just the present time and the data past the first archive's counts are exported, into
        // one file per state.
        model.monitor_1.export_data_at_time(ar, model.current_time, first_series_1 + 1);
        model.monitor_2.export_data_at_time(ar, model.current_time, first_series_2 + 1);
      });
      // A confirmed stop request ends the archives; one not confirmed is withdrawn.
      bool stop = false;
      if (model.calc_control.get_termination_method() == ZK_TERMINATE_AT_PROGRESS_REPORT) {
        stop = model.calc_control.call_termination_method() == 1;
        // The request is withdrawn in both cases, so a confirmed stop ends this loop without
        // remaining set in the control. States already handled are still merged below.
        model.calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
      }
      location(1) = i;
      model.report_location(2, location);
      if (stop) break;
    }
  } catch (...) {
    // The model from before the command, not the last archive read.
    try {
      // A second failure while restoring is swallowed, so that the rethrow below passes on the
      // first error, the one that explains what went wrong.
      with_archive(saved_model, false, [&](CArchive& ar) {
        RestoringFlag restoring;
        model.Serialize(ar);
      });
    } catch (...) {
    }
    throw;
  }

  // ---- the current model again, with the archived states' rows ----
  with_archive(saved_model, false, [&](CArchive& ar) {
    RestoringFlag restoring;
    model.Serialize(ar);
  });
  for (const CString& row : rows)
    with_archive(row, false, [&](CArchive& ar) {
      RestoringFlag restoring;
      model.monitor_1.import_data_at_time(ar, 1, 1);
      model.monitor_2.import_data_at_time(ar, 2, 1);
    });
  // The new monitor requests once more on the current state when its row is missing.
  for (int i = first_requests + 1; i <= requests && i <= model.output_requests.GetSize(); ++i) {
    ZKOutputRequest* request = request_at(model, i);
    if (request == nullptr) continue;
    // A request flagged for both monitors is checked against the first one only.
    ZKOutputMonitor* monitor = (request->flags & ZK_OUT_MONITOR_1) != 0   ? &model.monitor_1
                               : (request->flags & ZK_OUT_MONITOR_2) != 0 ? &model.monitor_2
                                                                          : nullptr;
    if (monitor == nullptr) continue;
    const char* name = model.output_requests(i).data_note();
    const int rows_now = monitor->number_of_rows();
    const int s = monitor->find_data(name, 0);
    // The order of the tests matters, as each guards the indexing in the next. With 10 rows ending
    // at time 5.0 and the model at 5.0, a series of 10 values is left alone and one of 9 is
    // written; at time 6.0 the request is written in either case.
    const bool write = rows_now == 0 || model.current_time > monitor->times(rows_now) + 1e-10 || s < 1 ||
                       s > monitor->series.GetSize() || monitor->series(s).GetSize() < 1 ||
                       monitor->series(s)(1).GetSize() < rows_now;
    if (write) request->write_output_data(name, 0);
  }
  // On the normal path a file that cannot be deleted is an error; after an exception the
  // destructor cleans up quietly.
  temporary.remove_all();
}
