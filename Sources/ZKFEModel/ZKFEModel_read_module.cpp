// MODULE and DLL: load further libraries at run time and, with MODULE, create, check,
// switch to and remove whole models of other model classes (the module list).
#include "MFC/ZKModuleStateData.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// MODULE's table; DLL uses its first four words.
constexpr const char* ZK_MODULE_KEYWORDS[] = {"NAME", "TYPE", "CHECK", "LOAD", "UNLOAD", "SELECT", "REPLACE", "RENAME"};
// The values are positions in ZK_MODULE_KEYWORDS, so both lists must change together. read_dll()
// passes a count of 4, which keeps UNLOAD and the words after it out of its reach.
enum module_keyword { MOD_NAME = 0, MOD_TYPE, MOD_CHECK, MOD_LOAD, MOD_UNLOAD, MOD_SELECT, MOD_REPLACE, MOD_RENAME };

// An empty quotation is refused like a missing one, so a name or type that has been read is not
// empty.
CString read_name() {
  CString text;
  if (zkinp.read_quotation(text) < 0 || text.IsEmpty()) throw_zk_in(zkinp, ZKInpFExc, 501);
  return text;
}

// Entries count from 1, which leaves 0 free to mean that none has this name. The comparison is
// exact, case included.
int find_module_entry(const CString& name) {
  for (int i = 1; i <= ZKFEModel::fe_model_ptrs.GetSize(); ++i)
    if (ZKFEModel::fe_model_ptrs(i).data_note() == name) return i;
  return 0;
}

// An entry may have no model, as those read_dll() adds; it yields an empty class name.
CString model_class_name(ZKFEModel* model) {
  return model != nullptr ? CString(model->GetRuntimeClass()->m_lpszClassName) : CString();
}

// The entry named name (311 when none); a rename target set before is applied to it.
int find_module_entry_for(const CString& name, CString& rename) {
  const int i = find_module_entry(name);
  if (i < 1) throw_zk_in(zkinp, ZKInpFExc, 311, name);
  if (!rename.IsEmpty()) {
    const int other = find_module_entry(rename);
    // Renaming an entry to the name it already has is allowed; a name held by another entry is a
    // 312, since lookups go by name.
    if (other > 0 && other != i) throw_zk_in(zkinp, ZKInpFExc, 312, rename);
    ZKFEModel::fe_model_ptrs(i).data_note(rename.GetString());
    // Emptied so that one RENAME acts on one entry. RENAME has to stand before the word that looks
    // the entry up, as in NAME "A" RENAME "B" CHECK.
    rename.Empty();
  }
  return i;
}

void read_type(CString& name, CString& type) {
  type = read_name();
  // "abc.dll" becomes "abc", and without an earlier NAME that is the entry's name too. A later
  // NAME still replaces it.
  const int dll = type.Find(".dll");
  if (dll >= 0) type = type.Left(dll);
  if (name.IsEmpty()) name = type;
}

}  // namespace

// A return of 0 follows a SELECT that switched models, or a command that ended with the process
// function pointer null; otherwise the result is 1.
int ZKFEModel::read_module() {
  Op<ZKFEModel*>& current = fe_model_ptr(0);
  // An entry without a name gets the class name, so that later NAME words, and the text REPLACE
  // builds, can refer to it.
  if (current.data_note().IsEmpty()) current.data_note(GetRuntimeClass()->m_lpszClassName);
  set_threads_use(num_threads, min_chunk_size_per_thread);  // fresh per-thread scratch
  CString name, type, rename;
  for (;;) {
    switch (zkinp.read_keyword(8, ZK_MODULE_KEYWORDS)) {
      case MOD_NAME: name = read_name(); break;
      case MOD_TYPE: read_type(name, type); break;
      case MOD_RENAME: rename = read_name(); break;
      case MOD_CHECK: {
        const int i = find_module_entry_for(name, rename);
        const CString found = model_class_name(fe_model_ptrs(i));
        if (found != type) throw_zk_in(zkinp, ZKInpFExc, 521, found, type);
        break;
      }
      case MOD_LOAD: {
        // A name already in the list is refused before the library is loaded or a model built.
        if (find_module_entry(name) > 0) throw_zk_in(zkinp, ZKInpFExc, 312, name);
        // The library comes first, because the class named by type may exist only once it is
        // loaded.
        ZKModuleStateData::load_zelto_dll(type, "", 1, 0);
        ZKObject* object = ZKObject::create_object_of_kind(type, ZKFEModel::GetThisClass(), 1);
        if (object == nullptr) throw_zk(ZKException, 301, type);
        ZKFEModel* model = dynamic_cast<ZKFEModel*>(object);
        if (model == nullptr) {
          // The object has no owner yet at this point, so it is deleted here before the exception
          // leaves.
          delete object;
          throw_zk(ZKException, 301, type);
        }
        const int n = fe_model_ptrs.GetSize() + 1;
        fe_model_ptrs.SetSize(n, -1);
        fe_model_ptrs(n) = model;
        if (name.IsEmpty()) name = model_class_name(model);
        fe_model_ptrs(n).data_note(name.GetString());
        // A new model takes the thread and the output locations: both come back here.
        FE_Model_Ptr.set(this);
        set_data_attr_locations(0);
        ZKObject* own_generator = generator;
        if (own_generator != nullptr && zk_fe_model_generator_hooks().set_data_attr_locations != nullptr)
          zk_fe_model_generator_hooks().set_data_attr_locations(own_generator);
        if (progress_report != nullptr) {
          // The progress report is handed over before the new model makes its first report.
          hand_over_progress_report(model);
          model->report_task(2001, type, 0, 0, 1);
        }
        break;
      }
      case MOD_UNLOAD: {
        const int i = find_module_entry_for(name, rename);
        // The first entry cannot be unloaded.
        if (i == 1) throw_zk_in(zkinp, ZKInpFExc, 310, name);
        type = model_class_name(fe_model_ptrs(i));
        // The library stays loaded: objects of its classes may outlive the model.
        clean_fe_models_ptrs(i, nullptr);
        break;
      }
      case MOD_SELECT: {
        const int i = find_module_entry_for(name, rename);
        if (i == 1) break;
        // The pointer is cleared together with the switch of the thread's model, and the 0 tells
        // the caller to stop reading with this one.
        top_level_process_zelto_format = nullptr;
        FE_Model_Ptr.set(static_cast<ZKFEModel*>(fe_model_ptr(i)));
        return 0;
      }
      case MOD_REPLACE: {
        const int i = find_module_entry(name);
        CString text;
        // REPLACE does no work itself but puts commands back into the input. With current model
        // "A", NAME "B" and TYPE "T", and no such entry, this loop goes on with LOAD and SELECT;
        // SELECT ends the call, and MODULE NAME "B" TYPE "T" CHECK NAME "A" UNLOAD is left for the
        // next reader. An entry of the right class needs SELECT alone.
        if (i > 0 && model_class_name(fe_model_ptrs(i)) == type)
          text = " SELECT ";
        else
          text.Format(" LOAD SELECT MODULE NAME \"%s\" TYPE \"%s\" CHECK NAME \"%s\" UNLOAD ", name.GetString(),
                      type.GetString(), fe_model_ptr(0).data_note().GetString());
        zkinp.putback(text);
        break;
      }
      default: return top_level_process_zelto_format != nullptr ? 1 : 0;
    }
  }
}

// Unlike MODULE, this loads a library without creating a model. CHECK ends the command either way:
// 1 when the name is listed, error 529 when it is not.
int ZKFEModel::read_dll() {
  Op<ZKFEModel*>& current = fe_model_ptr(0);
  if (current.data_note().IsEmpty()) current.data_note(GetRuntimeClass()->m_lpszClassName);
  CString name, type;
  for (;;) {
    switch (zkinp.read_keyword(4, ZK_MODULE_KEYWORDS)) {
      case MOD_NAME: name = read_name(); break;
      case MOD_TYPE: read_type(name, type); break;
      case MOD_CHECK:
        if (find_module_entry(name) > 0) return 1;
        // throw_zk_in does not return, so control cannot run on into LOAD.
        throw_zk_in(zkinp, ZKInpFExc, 529, name);
      case MOD_LOAD: {
        // A listed library is not loaded a second time; the command ends here with 0.
        if (find_module_entry(name) > 0) return 0;
        ZKModuleStateData::load_zelto_dll(type, "", 1, 0);
        const int n = fe_model_ptrs.GetSize() + 1;
        fe_model_ptrs.SetSize(n, -1);
        // The entry gets a name and no model. The name is what later lookups find.
        fe_model_ptrs(n).data_note(name.IsEmpty() ? type.GetString() : name.GetString());
        break;
      }
      default: return 1;
    }
  }
}
