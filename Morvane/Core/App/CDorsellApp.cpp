// Start-up, command line, the unattended run modes and shut-down of the main program.
#include "App/CDorsellApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "App/MessageBoxes.h"
#include "MFC/ZKModuleStateData.h"
#include "Platform/Process.h"
#include "Project/AtomicFile.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKStream.h"

int64_t analysis_running = 0;
int engine_report_active = 0;

namespace {

CDorsellApp* the_app = nullptr;

// The base name is made before the command-line object is built from it.
std::string new_temp_base_name(CDorsellApp& app) {
  app.temp_base_name = app.get_temp_file_name("mrv");
  return app.temp_base_name;
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

CDorsellApp* get_dorsell_app() { return the_app; }

CDorsellApp::CDorsellApp() : CWinApp("Morvane"), command_line(new_temp_base_name(*this)) {
  the_app = this;
  output_binding = {&ZKZeltoStreams::zkout1_ptr, &out_state, &out_name, "stdout", ZKZeltoStreams::std_out_buffer_ptr,
                    false, nullptr, nullptr, nullptr};
  message_binding = {&ZKZeltoStreams::zkmsg_ptr, &msg_state, &msg_name, "stdlog", ZKZeltoStreams::std_msg_buffer_ptr,
                     true, nullptr, nullptr, nullptr};
  error_binding = {&ZKZeltoStreams::zkerr_ptr, &err_state, &err_name, "stderr", ZKZeltoStreams::std_err_buffer_ptr,
                   true, nullptr, nullptr, nullptr};
  if (ZKZeltoStreams::zkinp_ptr_heap.GetSize() >= 1) engine_input = ZKZeltoStreams::zkinp_ptr_heap(1);
  engine_output = ZKZeltoStreams::zkout1_ptr;
  engine_message = ZKZeltoStreams::zkmsg_ptr;
  engine_error = ZKZeltoStreams::zkerr_ptr;
}

CDorsellApp::~CDorsellApp() {
  // The model goes before the streams it may still write to.
  release_engine_model();
  restore_engine_streams();
  release_temp_files();
  release_folder_lock();
  if (the_app == this) the_app = nullptr;
}

// ---- start-up ----

bool CDorsellApp::is_flag_argument(const std::string& arg) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
  if (arg.find('/', 1) != std::string::npos) return false;
  struct stat info {};
  return ::stat(arg.c_str(), &info) != 0;
}

void CDorsellApp::scan_switches(const std::vector<std::string>& args) {
  // Paths are left out: on this system a folder may be named like a switch.
  std::string line;
  for (std::size_t i = 1; i < args.size(); ++i)
    if (is_flag_argument(args[i])) line += args[i] + " ";
  line = lower_case(line);
  if (line.find("/batch_execute") != std::string::npos) batch_execute_mode = 1;
  if (line.find("/execute") != std::string::npos) execute_mode = 1;
  if (line.find("/backupinpoutfiles") != std::string::npos) backup_inp_out_files = 1;
  if (line.find("/notextures") != std::string::npos) no_textures = 1;
  if (line.find("/rtf") != std::string::npos) rtf_mode = 1;
  const std::size_t workers = line.find("/analysis_workers=");
  if (workers != std::string::npos) analysis_workers = std::atoi(line.c_str() + workers + 18);
  engine_threads_given = line.find("/num_threads=") != std::string::npos ||
                         line.find("/num_unused_threads=") != std::string::npos;
}

void CDorsellApp::parse_arguments(CMyCommandLineInfo& info, const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool flag = is_flag_argument(arg);
    const std::string param = flag ? arg.substr(1) : arg;
    info.ParseParam(param.c_str(), flag ? 1 : 0, i + 1 == args.size() ? 1 : 0);
  }
}

BOOL CDorsellApp::InitInstance() {
  ZKModuleStateData::register_module("CDorsellApp", nullptr, AfxGetModuleState(), AfxGetInstanceHandle());
  CWinApp::InitInstance();
  scan_switches(zk::platform::command_line());
  ZKModuleStateData::register_module("Morvane", nullptr, AfxGetModuleState(), AfxGetInstanceHandle());
  parse_arguments(command_line, zk::platform::command_line());
  if (!start_engine(command_line)) {
    exit_code = 1;
    return FALSE;
  }
  get_temp_folder();
  sweep_abandoned_runs();
  open_project_argument();
  if (batch_execute_mode != 0 || execute_mode != 0) {
    // A batch run has no one to answer a dialog: without a project it ends at once.
    if (exit_code != 0) return FALSE;
    run_batch_road();
  }
  return TRUE;
}

std::string CDorsellApp::path_extension(const std::string& path) {
  const std::size_t cut = path.find_last_of("./:\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool CDorsellApp::open_project_file(const std::string& path) {
  std::ifstream probe(path, std::ios::binary);
  if (!probe.good()) project_error = std::strerror(errno);
  return probe.good();
}

void CDorsellApp::open_project_argument() {
  const std::string& path = command_line.project_path;
  const bool batch = batch_execute_mode != 0 || execute_mode != 0;
  // "HOUSE.MRV" is a project file too.
  if (!path.empty() && lower_case(path_extension(path)) == "mrv") {
    // Runs of one folder at once would save over each other's project and protocol.
    if (batch && !lock_project_folder(path)) {
      exit_code = 6;
      return;
    }
    // What killed saves of the project and its protocol (the project's name with ".rtf")
    // left beside them goes now, not only with the next save of each.
    if (batch)
      for (const std::string& target : {path, std::filesystem::path(path).replace_extension(".rtf").string()})
        mv_remove_abandoned_temporaries(target);
    ZKObject::data_restoring_in_progress = 1;
    const bool opened = open_project_file(path);
    ZKObject::data_restoring_in_progress = 0;
    if (opened) {
      project_file = path;
      return;
    }
    if (batch) {
      std::cerr << "Morvane: the project file \"" << path << "\" cannot be opened"
                << (project_error.empty() ? "" : " (" + project_error + ")") << "; the batch run ends.\n";
      exit_code = 2;
    }
    return;
  }
  if (batch) {
    if (path.empty())
      std::cerr << "Morvane: a batch run needs a project file (.mrv) as its first argument; the project is untitled.\n";
    else
      std::cerr << "Morvane: \"" << path << "\" is no project file (.mrv); the batch run ends.\n";
    exit_code = 2;
  }
}

bool CDorsellApp::lock_project_folder(const std::string& project) {
  // The folder that holds the project itself, also where the project is reached through
  // a link from another folder.
  std::error_code failed;
  std::filesystem::path where = std::filesystem::absolute(project, failed);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(where, failed);
  if (!failed) where = resolved;
  const std::string folder = where.parent_path().string();
  std::string holder;
  const int fd = mv_lock_folder(folder, &holder);
  if (fd == -1) {
    std::cerr << "Morvane: the folder \"" << folder << "\" of the project is in use by another batch run"
              << (holder.empty() ? "" : " (process " + holder + ")") << "; this run ends.\n";
    return false;
  }
  if (fd < 0) {
    std::cerr << "Morvane: the folder \"" << folder << "\" of the project cannot be locked for this run ("
              << std::strerror(errno) << "); this run ends.\n";
    return false;
  }
  folder_lock = fd;
  // The run writes its engine files, results and project there.
  if (::euidaccess(folder.c_str(), W_OK) != 0) {
    std::cerr << "Morvane: the folder of the project cannot be written (\"" << folder << "\": "
              << std::strerror(errno) << "); this run ends.\n";
    return false;
  }
  return true;
}

void CDorsellApp::release_folder_lock() {
  mv_unlock_folder(folder_lock);
  folder_lock = -1;
}

void CDorsellApp::run_batch_road() {
  // Every batch run starts with Generate mesh, which keeps a mesh the project holds: any
  // change of the building discards the mesh, so a mesh that is there was made from the
  // project as it is, and the engineer's edits of it reach the run. A missing Mesh page
  // skips that step, a missing Calculate page the run and the exit.
  if (Mv_CommandTarget* mesh = find_page(30017)) mesh->on_command(1157);  // Generate mesh
  Mv_CommandTarget* calculate = find_page(30020);
  if (calculate == nullptr) return;
  select_tree_page(30020);
  calculate->on_command(1626);  // Erase analyses
  calculate->on_command(1624);  // Run analyses, to their end
  check_batch_analyses();
  if (rtf_mode != 0) write_batch_protocol();
  if (batch_execute_mode != 0) exit_command();
}

// ---- shut-down ----

int CDorsellApp::ExitInstance() {
  text_template = CZeltoWinDocTemplate();
  release_engine_model();
  restore_engine_streams();
  for (const std::string* name : {&command_line.input_file, &command_line.output_file, &command_line.message_file,
                                  &command_line.error_file, &command_line.csv_file, &command_line.protocol_file})
    if (!name->empty()) std::remove(name->c_str());
  // The base file is the input file's name without its ".inp".
  if (command_line.input_file.size() > 4)
    std::remove(command_line.input_file.substr(0, command_line.input_file.size() - 4).c_str());
  release_temp_files();
  purge_temp_files();
  release_folder_lock();
  CWinApp::ExitInstance();
  return exit_code;
}
