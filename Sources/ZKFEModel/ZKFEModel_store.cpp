// STORE TO and RESTORE FROM: the model archive written to and read from a file, with a
// temporary name when none is given, compression by the external archiver for the
// known suffixes, and the switch to the module whose model class wrote the archive.
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/RunProgram.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelArchive.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_STORE_KEYWORDS[] = {"TO", "EACH", "STEP", "STEPS", "SUBSTEP", "SUBSTEPS"};
enum store_keyword { STORE_TO = 0, STORE_EACH, STORE_STEP, STORE_STEPS, STORE_SUBSTEP, STORE_SUBSTEPS };
constexpr const char* ZK_RESTORE_KEYWORDS[] = {"FROM"};

constexpr const char* ZK_TEMP_ARCHIVE_PREFIX = "ZeltoTmpFile";
// The Windows setting of a new model: on this system the archiver is looked for by name.
constexpr const char* ZK_WINDOWS_ZIP_EXECUTABLE = "c:\\Program Files\\7-Zip/7z.exe";

// ---- the external archiver ----

// The program and its arguments; program empty when no archiver is there.
struct ArchiverCall {
  std::string program;
  std::vector<std::string> args;
  bool replaces_archive = false;  // the archive is removed first: zip would add to it
};

// The 7-Zip program: the one ZIP_EXECUTABLE names, or 7zz or 7z of the system in place
// of the Windows setting. Empty when none is found.
std::string seven_zip_program(const ZKFEModel& model) {
  const std::string named = model.zip_executable.GetString();
  if (!named.empty()) {
    const std::string found = zk::platform::find_program(named);
    if (!found.empty()) return found;
  }
  if (named.empty() || named == ZK_WINDOWS_ZIP_EXECUTABLE) {
    for (const char* name : {"7zz", "7z"}) {
      const std::string found = zk::platform::find_program(name);
      if (!found.empty()) return found;
    }
  }
  return {};
}

// A file name as one argument that no archiver takes for a switch.
std::string name_argument(const CString& name) {
  std::string s = name.GetString();
  if (!s.empty() && s[0] == '-') s = "./" + s;
  return s;
}

// The options split at blanks, each an argument of its own.
std::vector<std::string> split_options(const CString& options) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = options.GetString();; ++p) {
    if (*p == '\0' || *p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*p == '\0') break;
    } else {
      word += *p;
    }
  }
  return words;
}

// zip's level for the level word of "-CompressionLevel" (empty: zip's default).
std::vector<std::string> zip_level(const CString& options) {
  const std::vector<std::string> words = split_options(options);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (CString(words[i].c_str()).CompareNoCase("-CompressionLevel") != 0) continue;
    const CString level = words[i + 1].c_str();
    if (level.CompareNoCase("NoCompression") == 0) return {"-0"};
    if (level.CompareNoCase("Fastest") == 0) return {"-1"};
    if (level.CompareNoCase("Optimal") == 0) return {"-9"};
  }
  return {};
}

bool is_zip(int suffix) { return suffix == 0; }

ArchiverCall compress_call(const ZKFEModel& model, int suffix, const CString& archive, const CString& plain) {
  ArchiverCall call;
  call.program = seven_zip_program(model);
  if (!call.program.empty()) {
    call.args = {"a", name_argument(archive), name_argument(plain), "-y"};
    if (model.zip_options.Find("-mx") >= 0)
      for (const std::string& o : split_options(model.zip_options)) call.args.push_back(o);
  } else if (is_zip(suffix)) {
    call.program = zk::platform::find_program("zip");
    // -j keeps the plain file under its own name, as the Windows archiver does.
    call.args = {"-q", "-j", name_argument(archive), name_argument(plain)};
    call.replaces_archive = true;
    if (model.zip_options.Find("-CompressionLevel") >= 0)
      for (const std::string& o : zip_level(model.zip_options)) call.args.insert(call.args.begin(), o);
  }
  return call;
}

ArchiverCall expand_call(const ZKFEModel& model, int suffix, const CString& archive, const CString& folder) {
  ArchiverCall call;
  call.program = seven_zip_program(model);
  if (!call.program.empty()) {
    call.args = {"x", name_argument(archive)};
    if (!folder.IsEmpty()) call.args.push_back("-o" + std::string(folder.GetString()));
    call.args.push_back("-y");
  } else if (is_zip(suffix)) {
    call.program = zk::platform::find_program("unzip");
    call.args = {"-o", "-q", name_argument(archive)};
    if (!folder.IsEmpty()) call.args.insert(call.args.end(), {"-d", folder.GetString()});
  }
  return call;
}

// Exit status of the call; -1 when there is no archiver.
int run_archiver(const ArchiverCall& call, std::string& output) {
  if (call.program.empty()) return -1;
  return zk::platform::run_program(call.program, call.args, &output);
}

std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  const std::size_t at = text.find_last_of('\n');
  return at == std::string::npos ? text : text.substr(at + 1);
}

void remove_file(const CString& name) { std::remove(name.GetString()); }

// ---- the archive file ----

void clear_archive_maps() {
  ZKObject::class_version_heap_ptr->RemoveAll();
  ZKObject::class_name_heap_ptr->RemoveAll();
}

// The flag that tells the objects a restore is reading them, down on every exit.
class RestoringFlag {
 public:
  RestoringFlag() { ZKObject::data_restoring_in_progress = 1; }
  ~RestoringFlag() { ZKObject::data_restoring_in_progress = 0; }
  RestoringFlag(const RestoringFlag&) = delete;
  RestoringFlag& operator=(const RestoringFlag&) = delete;
};

// The model stored into or loaded from the file through one archive.
void serialize_through(ZKFEModel& model, CFile& file, UINT mode, int buffer) {
  CArchive ar(&file, mode, buffer);
  try {
    clear_archive_maps();
    if (mode == CArchive::load) {
      RestoringFlag restoring;
      model.Serialize(ar);
    } else {
      model.Serialize(ar);
    }
    ar.Close();
  } catch (...) {
    ar.Abort();
    throw;
  }
}

// An archive that could not be written completely is removed: its reader would take a
// partial model for a whole one.
void write_archive_file(ZKFEModel& model, const CString& name) {
  CFile file(name, CFile::modeCreate | CFile::modeWrite);
  try {
    serialize_through(model, file, CArchive::store, 4096);
    file.Close();
  } catch (...) {
    file.Abort();
    remove_file(name);
    throw;
  }
}

void read_archive_file(ZKFEModel& model, const CString& name) {
  CFile file;
  // A file that cannot be opened is the run's own numbered error, with the input line
  // that named it.
  if (!file.Open(name, CFile::modeRead | CFile::shareDenyWrite))
    throw_zk_in(ZKZeltoStreams::zkinp_ptr(), ZKInpFExc, 402, name);
  serialize_through(model, file, CArchive::load, 4096);
  file.Close();
}

// The archive's bytes, the same as the file would hold.
void write_archive_memory(ZKFEModel& model, std::vector<unsigned char>& bytes) {
  zk_write_archive_to_block(bytes, [&model](CArchive& ar) {
    clear_archive_maps();
    model.Serialize(ar);
  });
}

void read_archive_memory(ZKFEModel& model, const std::vector<unsigned char>& bytes) {
  zk_read_archive_from_block(bytes, [&model](CArchive& ar) {
    clear_archive_maps();
    RestoringFlag restoring;
    model.Serialize(ar);
  });
}

// ---- module switch ----

bool is_identifier(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// The MODULE command that continues in the module of the archive's class, and the
// RESTORE FROM command that reads the archive again there.
void push_module_switch(const CString& class_name, const CString& name) {
  if (!is_identifier(class_name) || name.Find('"') >= 0 || ZKZeltoStreams::zkinp_ptr() == nullptr)
    throw_zk(ZKException, 303,
             "the archive's module can be loaded to restore \"" + std::string(name.GetString()) + "\"");
  const char* words = class_name.CompareNoCase("ZKStructuresTransport") == 0 ? "REPLACE" : "LOAD SELECT";
  CString text;
  text.Format("MODULE TYPE \"%s\" %s RESTORE FROM \"%s\" ", class_name.GetString(), words, name.GetString());
  zkinp.putback(text);
}

void write_restore_banner(const CString& name, const CString& class_name) {
  const CString rule = " ***************************************************************************** ";
  const CString text = "\n\n" + rule + "\n\n Zelto execution has been restored from the file: " + name +
                       " into module: " + class_name + "\n\n" + rule + "\n\n";
  for (std::ostream* out : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr})
    if (out != nullptr) *out << text.GetString();
  for (std::ostream* out : {ZKZeltoStreams::zkout_ptr(), ZKZeltoStreams::zkmsg_ptr})
    if (out != nullptr) out->flush();
}

}  // namespace

// ---- store and restore ----

void ZKFEModel::store_model_to_archive(CString& name) {
  if (name.IsEmpty()) {
    name = generate_tmp_file_name(work_directory, ZK_TEMP_ARCHIVE_PREFIX);
    if (name.IsEmpty()) throw_zk(ZKInpFExc, 516);
  }
  CString plain;
  const int suffix = zk_archive_name_suffix(name, plain);
  write_archive_file(*this, plain);
  if (suffix < 0) return;
  const ArchiverCall call = compress_call(*this, suffix, name, plain);
  if (!call.program.empty() && call.replaces_archive) remove_file(name);
  std::string output;
  const int status = run_archiver(call, output);
  if (status == 0) {
    remove_file(plain);
    return;
  }
  // The uncompressed archive stays under the plain name.
  if (call.program.empty())
    throw_zk(ZKException, 303,
             "no archiver found to compress \"" + std::string(name.GetString()) + "\" (ZIP_EXECUTABLE \"" +
                 zip_executable.GetString() + "\")");
  throw_zk(ZKException, 303,
           "archiver_exit_status == 0 (\"" + call.program + "\" gave " + std::to_string(status) + " compressing \"" +
               name.GetString() + "\": " + last_line(output) + ")");
}

void ZKFEModel::restore_model_from_archive(CString& name, int no_switch) {
  if (name.IsEmpty()) return;
  CString plain;
  const int suffix = zk_archive_name_suffix(name, plain);
  CString source = name;
  bool expanded = false;
  if (suffix >= 0) {
    CString folder, base, ext;
    int has_dir = 0, has_name = 0, has_ext = 0;
    find_file_dir_name_ext(plain, folder, base, ext, has_dir, has_name, has_ext);
    if (has_dir == 0) folder.Empty();
    std::string output;
    // A failed expansion reads the name itself: a compressed file then fails as no archive.
    if (run_archiver(expand_call(*this, suffix, name, folder), output) == 0) {
      source = plain;
      expanded = true;
    }
  }
  try {
    read_archive_file(*this, source);
  } catch (...) {
    if (expanded) remove_file(plain);
    throw;
  }
  if (expanded) remove_file(plain);
  const CString running = GetRuntimeClass()->m_lpszClassName;
  if (no_switch == 0 && !archive_class_name.IsEmpty() && archive_class_name != running) {
    push_module_switch(archive_class_name, name);
    return;
  }
  write_restore_banner(name, archive_class_name);
}

void zk_store_model_to_memory(ZKFEModel& model, std::vector<unsigned char>& bytes, int step_index) {
  if (step_index == 0) {
    write_archive_memory(model, bytes);
    return;
  }
  ZKStepSnapshotForm form(step_index);
  write_archive_memory(model, bytes);
}

void zk_restore_model_from_memory(ZKFEModel& model, const std::vector<unsigned char>& bytes, const CString& name,
                                  int step_index) {
  if (step_index == 0) {
    read_archive_memory(model, bytes);
  } else {
    ZKStepSnapshotForm form(step_index);
    read_archive_memory(model, bytes);
  }
  const CString running = model.GetRuntimeClass()->m_lpszClassName;
  if (!model.archive_class_name.IsEmpty() && model.archive_class_name != running) {
    // Only the model that took a step snapshot reads it: another module reads files.
    if (step_index != 0) throw_zk(ZKException, 303, "snapshot model class == running model class");
    // The other module reads the snapshot from its file.
    CFile file(name, CFile::modeCreate | CFile::modeWrite);
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    push_module_switch(model.archive_class_name, name);
    return;
  }
  write_restore_banner(name, model.archive_class_name);
}

// ---- the commands ----

namespace {

// An optional quoted name, made absolute against the work directory (none: empty).
CString read_archive_name(ZKFEModel& model) {
  CString name;
  if (zkinp.read_quotation(name) < 0 || name.IsEmpty()) return CString();
  return get_full_path(name, model.work_directory, model.current_step_id);
}

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

}  // namespace

void ZKFEModel::read_store_to() {
  zkinp.read_keyword(1, ZK_STORE_KEYWORDS);
  CString name = read_archive_name(*this);
  switch (zkinp.read_keyword(6, ZK_STORE_KEYWORDS)) {
    case -1:
      store_model_to_archive(name);
      return;
    case STORE_STEP:
      // The STEP command that follows the archive name, not a word of this one.
      zkinp.putback(CString("STEP "));
      store_model_to_archive(name);
      return;
    case STORE_EACH: {
      int each = 0;
      zkinp >> each;
      if (zkinp.fail()) syntax_error();
      // The smallest integer has no magnitude of its own.
      if (each == INT_MIN) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(each, 0));
      store_file_name = name;
      store_each = each;
      const int magnitude = each < 0 ? -each : each;
      switch (zkinp.read_keyword(6, ZK_STORE_KEYWORDS)) {
        case -1:
          return;
        case STORE_STEP:
        case STORE_STEPS:
          store_each = magnitude;
          return;
        case STORE_SUBSTEP:
        case STORE_SUBSTEPS:
          store_each = -magnitude;
          return;
        default:
          syntax_error();
      }
    }
    default:
      syntax_error();
  }
}

void ZKFEModel::read_restore_from() {
  zkinp.read_keyword(1, ZK_RESTORE_KEYWORDS);
  CString name = read_archive_name(*this);
  restore_model_from_archive(name, 0);
}
