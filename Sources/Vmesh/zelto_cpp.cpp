// The mesher inside the generator: the run entry of VMESH_GENERATE, the token reader
// over the engine's input stream, the file routines that open nothing, the progress
// reports and the binary model in the generator's archive.
#include <algorithm>
#include <cstring>
#include <string>

#include "ClassLib/CArchive.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_input.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModelGenerate/ZKFEModelGenerateExc.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

int model_dimension = 3;

struct DataAttr {
  const char* name;
  const char* location;
  const char* class_name;
};
constexpr DataAttr kDataAttrs[] = {
    {"REFERENCE_NODAL_COORDINATES", "NODES", "ZKData_REFERENCE_NODAL_COORDINATES"},
    {"CURRENT_NODAL_COORDINATES", "NODES", "ZKData_CURRENT_NODAL_COORDINATES"},
    {"REFERENCE_BORDER_COORDINATE", "NODES", "ZKData_REFERENCE_BORDER_COORDINATE"},
    {"ELEMENT_INCIDENCES", "ELEMENTS", "ZKData_ELEMENT_INCIDENCES"},
    {"LOCAL_COORDS_SYSTEM", "ELEMENTS", "ZKData_LOCAL_COORDS_SYSTEM"},
    {"ELEMENT_MATERIAL_TYPES", "ELEMENTS", "ZKData_ELEMENT_MATERIAL_TYPES"},
    {"IP_COORDINATES", "ELEMENT_IPS", "ZKData_IP_COORDS"},
    {"REFERENCE_IP_COORDINATES", "ELEMENT_IPS", "ZKData_REFERENCE_IP_COORDS"},
    {"DISPLACEMENTS_AT_IPS", "ELEMENT_IPS", "ZKData_DISPLACEMENTS_AT_IPS"},
    {"ELEMENT_OUTPUT_OPTIONS", "ELEMENTS", "ZKData_ELEMENT_OUTPUT_OPTIONS"}};
constexpr int kDataAttrCount = sizeof kDataAttrs / sizeof kDataAttrs[0];
int data_attr_ids[kDataAttrCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void register_data_attrs(ZKFEModel& model) {
  for (int k = 0; k < kDataAttrCount; ++k) {
    const DataAttr& a = kDataAttrs[k];
    int id = model.output_register.find_data_attr(a.name, a.location, data_attr_ids[k], 0);
    data_attr_ids[k] = id;
    if (id >= 0) continue;
    ZKObject* created = ZKObject::create_object_of_kind(a.class_name, ZKDataAttr::GetThisClass(), 1);
    auto* attr = dynamic_cast<ZKDataAttr*>(created);
    if (attr == nullptr) {
      delete created;
      continue;
    }
    model.output_register.register_data(attr, data_attr_ids[k], nullptr, nullptr, 1);
  }
}

// The progress task still open when a run ends on an error.
void close_output_task() {
  zelto_output_mesh_end();
  zelto_report_task_end(3);
}

bool is_end_word(const char* w) {
  static const char end[] = "vmesh_end";
  for (int i = 0;; ++i) {
    const char a = static_cast<char>(std::tolower(static_cast<unsigned char>(w[i])));
    if (a != end[i]) return false;
    if (a == '\0') return true;
  }
}

}  // namespace

void* zelto_open_file(const char*, const char*) {
  static int handle = 0;
  return &handle;
}

int zelto_close_file(void*) { return 0; }

int vmesh_get_input_line() { return ZKZeltoStreams::zkinp_ptr() != nullptr ? zkinp.line_number() : 0; }

const char* vmesh_get_input_name() {
  const char* name = ZKZeltoStreams::zkinp_ptr() != nullptr ? zkinp.get_stream_name() : nullptr;
  return name != nullptr ? name : "";
}

void vmesh_set_input_line(int line) {
  if (ZKZeltoStreams::zkinp_ptr() != nullptr) zkinp.line_number(line);
}

char* zelto_get_token(char* buffer, int mode) {
  if (ZKZeltoStreams::zkinp_ptr() == nullptr) return nullptr;
  ZKIStream& in = zkinp;
  if (mode == 0 && in.line_end_memo != 0) return nullptr;
  CString word;
  {
    // The engine's own word bound would cut a long word silently; the mesher reads up to
    // its buffer and one more character, so that a longer word shows.
    const int engine_length = in.get_word_length();
    in.set_word_length(VMESH_INPUT_BUFFER_SIZE + 1);
    in >> word;
    in.set_word_length(engine_length);
  }
  if (in.fail() || word.GetLength() == 0) {
    in.clear(in.rdstate() & ~std::ios::failbit);
    return nullptr;
  }
  // A word must fit the mesher's buffer whole: a cut one would read as another word.
  if (word.GetLength() > VMESH_INPUT_BUFFER_SIZE) vmesh_raise_input_text("Word too long for the input buffer");
  std::memcpy(buffer, word.GetString(), static_cast<std::size_t>(word.GetLength()) + 1);
  if (mode != 0) {
    // A first word that ends its line is a statement of one word: the next line's words
    // belong to the next statement.
    in.line_end_memo = in.line_end_flag < 0 ? 1 : 0;
    return buffer;
  }
  const int state = in.line_end_flag;
  in.line_end_memo = state;
  if (state > 0) {
    in.putback(word);
    in.line_end_memo = 1;
    return nullptr;
  }
  if (state < 0) {
    in.line_end_memo = 1;
    if (is_end_word(buffer)) {
      in.putback(word);
      return nullptr;
    }
  }
  return buffer;
}

void zelto_report_task_start(int task, const char* title) {
  if (ZKFEModel* m = FE_Model_Ptr.get()) m->report_task(static_cast<unsigned>(task + 1000), CString(title), 1, 100, 1);
}

void zelto_report_task_end(int task) {
  if (ZKFEModel* m = FE_Model_Ptr.get()) m->report_task(static_cast<unsigned>(task + 1000), CString(""), 1, 100, 0);
}

void zelto_report_task_progress(int task, double percentage) {
  static AB_UM<int, int> location;
  ZKFEModel* m = FE_Model_Ptr.get();
  if (m == nullptr) return;
  if (location.GetSize() != 1) location.SetSize(1, -1);  // once: a hand-over reports every element
  location(1) = zkreal_to_zkint(percentage);
  m->report_location(static_cast<unsigned>(task + 1000), location);
}

int zelto_generate_mesh(const CString& options) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  model_dimension = model->get_dimension();
  vmesh_run.threads = std::max(1, static_cast<int>(model->num_threads));
  register_data_attrs(*model);
  vmesh_register_clean_up(&close_output_task);
  vmesh_options_rec record;
  vmesh_init_option_record(&record);
  const char* input_name = ZKZeltoStreams::zkinp_ptr() != nullptr ? zkinp.get_stream_name() : "";
  std::snprintf(record.names[0], sizeof record.names[0], "%s", input_name != nullptr ? input_name : "");
  std::snprintf(record.names[1], sizeof record.names[1], "%s", "zelto.out");
  const std::string text = options.GetString();
  if (text.find("-d") == std::string::npos) record.default_size = 3.0;
  if (text.find("-Z") == std::string::npos) record.store_all = 1;
  zelto_reset_print();
  zelto_print(nullptr, "\nVMESH started");
  int result = 0;
  vmesh_session_scope session;
  try {
    result = vmesh_main(&record, text.c_str());
  } catch (ZKException* e) {
    // The mesher's own end has run already; a hook's failure (305, an assertion) has not:
    // its message is shown and the run ends through the mesher's error end.
    if (dynamic_cast<ZKFEModelGenerateExc*>(e) != nullptr && e->get_exception_id() == 302) throw;
    const CString shown = e->get_full_exception_msg();
    e->Delete();
    ZKZeltoStreams::message(0, nullptr, nullptr, nullptr, 800, 1, shown.GetString());
    vmesh_terminate(shown.GetString(), VMESH_OUTPUT_ERROR, 0);
  }
  zelto_print(nullptr, "\nVMESH finished\n");
  return result;
}

namespace {

// The archive the stream transfers go through, for the length of one transfer.
struct ArchiveBinding {
  explicit ArchiveBinding(CArchive& archive) { vmesh_stream.archive = &archive; }
  ~ArchiveBinding() { vmesh_stream.archive = nullptr; }
  ArchiveBinding(const ArchiveBinding&) = delete;
  ArchiveBinding& operator=(const ArchiveBinding&) = delete;
};

}  // namespace

void zelto_write_model_to_archive(CArchive& archive) {
  ArchiveBinding binding(archive);
  vmesh_session_scope session;
  vmesh_write_model_to_file();
}

void zelto_read_model_from_archive(CArchive& archive) {
  ArchiveBinding binding(archive);
  vmesh_session_scope session;
  vmesh_read_model_from_file();
  vmesh_run.continued_input = 0;
}

int vmesh_input_model_dimension() { return model_dimension; }
