// The console entry: runs one engine job headless with the model class of a module,
// over the engine streams that the host has bound, following module switches made by
// the input. Every failure is reported here; the function returns normally.
#include <exception>

#include "MFC/ZKModuleStateData.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKFEModel_streams.h"

namespace {

bool last_job_failed = false;

// Traps off after a failure, through the current model's setting.
void traps_off() {
  if (ZKFEModel* model = FE_Model_Ptr.get()) model->fp_instructs_settings.activate_catch_fp_instructs_settings(0, 0);
}

void run_job(CString& module_name) {
  ZKModuleStateData::load_zelto_dll(module_name, "", 1, 0);
  CString class_name = module_name;
  const int dll = class_name.Find(".dll");
  if (dll >= 0) class_name = class_name.Left(dll);
  CRuntimeClass* record = ZKObject::get_CRuntimeClass_ptr(class_name, 1);
  ZKObject* object = ZKObject::create_object_of_kind(record, ZKFEModel::GetThisClass());
  if (object == nullptr)
    throw zk_make_exception<ZKException>(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 301, class_name);
  ZKFEModel* model = dynamic_cast<ZKFEModel*>(object);
  if (model == nullptr) {
    delete object;
    throw zk_make_exception<ZKException>(__LINE__, __FILE__, __TIMESTAMP__, "ZKUtils_MFC", 301, class_name);
  }
  ZKFEModel::fe_model_ptr(0) = model;
  ZKFEModel::top_level_process_zelto_format = record;
  FE_Model_Ptr.set(model);
  ZKExecutionTime::send_job_start_time_msg();
  model->process(INPUT_FORMAT_ZELTO);
  while (ZKFEModel::top_level_process_zelto_format == nullptr) {
    ZKFEModel::select_module();
    ZKFEModel* selected = ZKFEModel::fe_model_ptr(0);
    if (selected == nullptr) break;
    FE_Model_Ptr.set(selected);
    selected->process(INPUT_FORMAT_ZELTO);
  }
  ZKExecutionTime::send_job_end_time_msg();
  ZKFEModel::clean_fe_models_ptrs(0, nullptr);
}

}  // namespace

void execute_zelto_dll(CString& module_name) {
  // No module-state switch is needed: every library's code binds to its own class-library
  // module state (its class list and string table) when it is compiled.
  ZKFaultTranslatorScope translator;
  const zk_engine_streams::OutputBindings host_outputs = zk_engine_streams::bound_outputs();
  last_job_failed = true;
  try {
    run_job(module_name);
    last_job_failed = false;
  } catch (CException* e) {
    // A class-library exception reports only to the console: the run's error and message
    // streams must tell why it failed too.
    if (dynamic_cast<ZKException*>(e) != nullptr)
      e->ReportError();
    else
      ZKException::ReportError(e, nullptr);
    e->Delete();
    traps_off();
  } catch (const std::exception& e) {
    ZKException::ReportError(e, nullptr);
    traps_off();
  } catch (...) {
    ZKException::ReportError("Unhandled exception");
    traps_off();
  }
  if (ZKFEModel::fe_model_ptrs.GetSize() >= 1) ZKFEModel::fe_model_ptr(0) = static_cast<ZKFEModel*>(nullptr);
  ZKFEModel::clean_fe_models_ptrs(0, nullptr);
  zk_engine_streams::rebind_outputs(host_outputs);
}

bool execute_zelto_dll_failed() { return last_job_failed; }
