// The results a worker hands back: written in the project file's own form (the record
// with its class name, the texts as the project stores them), so that the project takes
// back exactly what the worker collected.
#include <cstdint>

#include "Analysis/MvEngineInputWriter.h"
#include "Calculate/MvApplicationEngineServices.h"
#include "Calculate/MvApplicationServices.h"
#include "Project/MvArchiveFields.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvProjectFile.h"

namespace {

// A new archive has seen no class versions and no class names yet.
void start_worker_archive() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

int results_index(const CDorsellDoc& document, int kind) {
  for (int i = 0; i < document.analysis_results.GetSize(); ++i) {
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(document.analysis_results, i);
    if (r != nullptr && r->kind == kind) return i;
  }
  return -1;
}

}  // namespace

int Mv_ApplicationServices::analysis_kind_of(const Mv_Analysis_Information& analysis) { return analysis.kind; }

bool Mv_ApplicationServices::write_worker_results(int kind, const std::string& path) const {
  const int index = results_index(document, kind);
  try {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store, MV_PROJECT_ARCHIVE_BUFFER);
    start_worker_archive();
    // 1 failed, 2 stopped by the user.
    ar << static_cast<int32_t>(last_run_failed ? 1 : last_run_stopped ? 2 : 0) << static_cast<int32_t>(index >= 0 ? 1 : 0);
    ar << CString(last_run_error.c_str());
    for (int which = 0; which < 4; ++which)
      ar << CString(mv_analysis_text(mv_application_engine_services(), kind, which).c_str());
    if (index >= 0) {
      // The record stays the project's: the list only lends it to the archive.
      Mv_ObjectList one;
      one.GetAtGrowF(1) = static_cast<ZKObject*>(document.analysis_results[index]);
      try {
        one.Serialize(ar);
      } catch (...) {
        one[0].detach();
        throw;
      }
      one[0].detach();
    }
    ar.Close();
    file.Close();
    return true;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return false;
}

struct Mv_ApplicationServices::WorkerResults {
  int32_t failed = 1, has_results = 0;
  CString error, texts[4];
  Mv_ObjectList one;
};

std::shared_ptr<Mv_ApplicationServices::WorkerResults> Mv_ApplicationServices::read_worker_file(
    CDorsellDoc& document, const std::string& path) {
  auto results = std::make_shared<WorkerResults>();
  // The worker wrote the newest layout, whatever the version of the file the project came from.
  const int32_t version = document.general_info.version;
  document.general_info.version = MV_PROJECT_FILE_VERSION;
  bool read = false;
  try {
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load, MV_PROJECT_ARCHIVE_BUFFER);
    start_worker_archive();
    ar >> results->failed >> results->has_results >> results->error;
    for (CString& text : results->texts) ar >> text;
    ZKObject::data_restoring_in_progress = 1;
    if (results->has_results != 0) mv_load_project_list(ar, results->one, RUNTIME_CLASS(Mv_Results_Analysis));
    ZKObject::data_restoring_in_progress = 0;
    ar.Close();
    read = results->has_results == 0 || mv_list_at<Mv_Results_Analysis>(results->one, 0) != nullptr;
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  ZKObject::data_restoring_in_progress = 0;
  document.general_info.version = version;
  if (!read) return nullptr;
  return results;
}

bool Mv_ApplicationServices::take_worker_results(Mv_Analysis_Information& analysis, WorkerResults& results) {
  record_run_outcome(analysis.kind, results.failed == 1, results.failed == 2, results.error.GetString());
  for (int which = 0; which < 4; ++which)
    mv_set_analysis_text(mv_application_engine_services(), analysis.kind, which, results.texts[which].GetString());
  // The worker's errors join those of the run, as the engine of a run in turn adds them.
  write_error(results.texts[3].GetString());
  const int index = results_index(document, analysis.kind);
  if (results.has_results != 0 && index >= 0) {
    document.analysis_results[index].swap_ptrs(results.one[0]);
    const Mv_Results_Analysis* r = mv_list_at<Mv_Results_Analysis>(document.analysis_results, index);
    document.set_analysis_item_state(analysis.kind, r->tree_state);
    document.refresh_result_pages();
  }
  return true;
}
