// File names of the engine's input: macros, parts, full paths, temporary names.
#include "ZKUtils/ZKFileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/Files.h"
#include "ZKUtils/ZKFEModelServices.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

// The Windows buffer the folder of a temporary name is copied into.
constexpr int max_path_length = 260;

bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

const char* current_input_name() {
  if (ZKZeltoStreams::use_zkinp_id < 1 || ZKZeltoStreams::use_zkinp_id > ZKZeltoStreams::zkinp_ptr_heap.GetSize())
    return "";
  const ZKIStream* stream = ZKZeltoStreams::zkinp_ptr();
  return stream != nullptr ? stream->get_stream_name() : "";
}

// Replaces "%<prefix>Dir%", "%<prefix>Name%" and "%<prefix>Ext%" by the parts of file_name,
// looked at only when text holds "%<prefix>".
void replace_name_parts(CString& text, const char* prefix, const CString& file_name) {
  const CString tag = CString("%") + prefix;
  if (text.Find(tag) < 0) return;
  CString dir, name, ext;
  int has_dir = 0, has_name = 0, has_ext = 0;
  find_file_dir_name_ext(file_name, dir, name, ext, has_dir, has_name, has_ext);
  text.Replace(tag + "Dir%", dir);
  text.Replace(tag + "Name%", name);
  text.Replace(tag + "Ext%", ext);
}

CString current_task_name() {
  ZKFEModel* model = FE_Model_Ptr.get();
  CString (*get_task_name)(ZKFEModel*) = zk_fe_model_services().get_task_name;
  if (model == nullptr || get_task_name == nullptr)
    throw_zk(ZKInpFExc, 303, "%TaskName% needs the current model (FE_Model_Ptr != NULL)");
  return get_task_name(model);
}

}  // namespace

void replace_predef_macros_in_file_name(CString& text, int step_id) {
  replace_name_parts(text, "InpFile", CString(current_input_name()));
  if (text.Find("%StepId%") >= 0) {
    CString step;
    step.Format("%04d", step_id);
    text.Replace("%StepId%", step);
  }
  if (text.Find("%WorkDirectory%") >= 0) text.Replace("%WorkDirectory%", get_work_directory());
  replace_name_parts(text, "Out1File", ZKZeltoStreams::zkout1_filename);
  replace_name_parts(text, "Out2File", ZKZeltoStreams::zkout2_filename);
  if (text.Find("%TaskName%") >= 0) text.Replace("%TaskName%", current_task_name());
}

int find_filename_extension(const CString& name) {
  for (int i = name.GetLength() - 1; i >= 0; --i) {
    const char c = name[i];
    if (is_separator(c)) return -1;
    if (c == '.') return i;
  }
  return -1;
}

void find_file_dir_name_ext(const CString& path, CString& dir, CString& name, CString& ext, int& has_dir,
                            int& has_name, int& has_ext) {
  dir.Empty();
  ext.Empty();
  name = path;
  has_dir = 0;
  for (int i = path.GetLength() - 1; i >= 0; --i) {
    const char c = path[i];
    if (!is_separator(c)) continue;
    dir = path.Left(c == ':' ? i + 1 : i);  // a drive keeps its colon
    name = path.Mid(i + 1);
    has_dir = 1;
    break;
  }
  const int dot = find_filename_extension(name);
  if (dot >= 0) {
    ext = name.Mid(dot + 1);
    name = name.Left(dot);
    has_ext = 1;
  } else {
    has_ext = 0;
  }
  has_name = name.IsEmpty() ? 0 : 1;
}

CString get_full_path(CString& name, const CString& folder, int step_id) {
  replace_predef_macros_in_file_name(name, step_id);
  CString dir, base, ext;
  int has_dir = 0, has_name = 0, has_ext = 0;
  find_file_dir_name_ext(name, dir, base, ext, has_dir, has_name, has_ext);
  // An empty folder would make the name absolute at the root: it stays relative instead.
  if (has_dir == 0 && !folder.IsEmpty()) {
    const char last = folder[folder.GetLength() - 1];
    name = (last == '/' || last == '\\') ? folder + name : folder + "/" + name;
  }
  return name;
}

CString get_work_directory() { return CString(zk::platform::current_folder().c_str()); }

int check_file_exists(const char* file_name) {
  struct stat attributes;
  return file_name != nullptr && stat(file_name, &attributes) == 0 ? 1 : 0;
}

CString generate_tmp_file_name(const char* folder, const char* prefix) {
  std::string dir = folder != nullptr ? folder : "";
  if (dir.size() >= static_cast<std::size_t>(max_path_length)) return CString();
  struct stat attributes;
  if (dir.empty() || stat(dir.c_str(), &attributes) != 0 || !S_ISDIR(attributes.st_mode))
    dir = zk::platform::temp_folder();
  if (dir.back() != '/') dir += '/';
  // mkstemp creates the file, so no other process can take the name after us.
  std::string pattern = dir + (prefix != nullptr ? prefix : "") + "XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return CString();
  close(fd);
  return CString(pattern.c_str());
}

int shorten_string(char* text, const char* find, const char* replacement, int all) {
  if (text == nullptr || find == nullptr || replacement == nullptr) return 0;
  if (std::strcmp(find, replacement) == 0) return 1;
  char* hit = std::strstr(text, find);
  if (hit == nullptr) return 0;
  const std::size_t find_length = std::strlen(find);
  const std::size_t replacement_length = std::strlen(replacement);
  // The buffer's size is unknown: a longer replacement would write past the text.
  if (replacement_length > find_length) return 0;
  while (hit != nullptr) {
    std::memcpy(hit, replacement, replacement_length);
    char* rest = hit + find_length;
    std::memmove(hit + replacement_length, rest, std::strlen(rest) + 1);
    if (all == 0) break;
    hit = std::strstr(hit + replacement_length, find);
  }
  return 1;
}
