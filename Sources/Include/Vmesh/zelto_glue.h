// The mesher inside the generator: the run state, messages and the end of a run on an
// error, the run entry with its token reader and progress reports, the options, the
// teardown and the binary model stream in the generator's archive.
#pragma once

#include <cstdint>
#include <cstdio>

class CArchive;
class CString;

// Run state of the mesher (one per process).
struct vmesh_run_rec {
  int32_t terminating = 0;
  int32_t saved_error_type = 0;
  int32_t saved_error_number = 0;  // the numbered message of the first error of the run
  char saved_error_text[400] = {};  // and its text as issued
  // Runs and archive transfers under way: only they own the model, so only their errors
  // tear it down; a service called outside one leaves the model to its caller.
  int32_t session = 0;
  int32_t warning_count = 0;
  int32_t threads = 1;  // the host's thread count; a mesh is the same for any
  int32_t warnings_off = 0;  // -W
  int32_t silence = 0;       // bit 1 standard error, bit 2 standard output
  void* log = nullptr;
  char log_name[513] = {};
  char remembered_log[513] = {};
  int32_t discretizing = 0;
  int32_t fresh = 1;          // no model yet
  int32_t mesh_absent = 1;
  int32_t continue_to_mesh = 1;
  int32_t continued_input = 0;  // the build adds to a model
  int32_t binary_reload = 0;
  int32_t lists_reversed = 0;
  int32_t version_major = 2, version_minor = 0;
  double start_time = 0.0;
  double small_number = 1.0;
  double user_eps = 0.0;
  int32_t run_counter = 0;  // never reset
  int32_t octree_built = 0, discretized = 0, renumbered = 0;
  uint32_t fe_counts[8] = {}, total_counts[8] = {};  // nodes, edges, trias, quads, tetras, pyrams, wedges, hexas
  double profile_old = 0.0, profile_new = 0.0;
  double memory_peak = 0.0, memory_current = 0.0;
  char** argv = nullptr;
  int32_t argc = 0;
  int32_t pending_end = 0;  // message of a missing word
};
extern vmesh_run_rec vmesh_run;

// ---- messages ----
int zelto_print(void* file, const char* format, ...);
void vmesh_output_message(FILE* stream, const char* format, ...);
void vmesh_output_warning(FILE* stream, const char* format, ...);
void vmesh_output_timing(FILE* stream, const char* label);
double vmesh_get_time_stamp(char* buffer);
void vmesh_zelto_warning(int line, const char* file, const char* stamp, int number, const char* format, ...);
#define VMESH_WARNING(number, ...) vmesh_zelto_warning(__LINE__, __FILE__, __TIMESTAMP__, number, __VA_ARGS__)
const char* zelto_error_type_name(int type);
[[noreturn]] void vmesh_terminate(const char* text, int type, int flag);
[[noreturn]] void zelto_fatal_exit(int type);
// Registers a module's error clean-up; vmesh_clean_up_memory runs them in order.
void vmesh_register_clean_up(void (*routine)());
void vmesh_clean_up_memory();
// Resets the blank-line count of zelto_print (a new run of the engine output).
void zelto_reset_print();

// Marks a run or an archive transfer for the error end.
struct vmesh_session_scope {
  vmesh_session_scope() { ++vmesh_run.session; }
  ~vmesh_session_scope() { --vmesh_run.session; }
  vmesh_session_scope(const vmesh_session_scope&) = delete;
  vmesh_session_scope& operator=(const vmesh_session_scope&) = delete;
};

// ---- run entry and engine glue ----
int zelto_generate_mesh(const CString& options);
char* zelto_get_token(char* buffer, int mode);
void* zelto_open_file(const char* name, const char* mode);
int zelto_close_file(void* handle);
void zelto_report_task_start(int task, const char* title);
void zelto_report_task_end(int task);
void zelto_report_task_progress(int task, double percentage);
void zelto_write_model_to_archive(CArchive& archive);
void zelto_read_model_from_archive(CArchive& archive);

// ---- options ----
struct vmesh_options_rec {
  char names[7][513] = {};  // input, output, background mesh, binary, fifth, log, status
  int32_t unused = 0;
  int32_t smoothing = 1, warnings_off = 0, quad_hexa = 1, convexity = 0, include_virtual = 0,
          curvature_violation = 0, boundary_conforming = 1, bassoc = 1, store_all = 0, silence = 0,
          degree = 1, renumbering = 0, smoothing_type = 0, output_spec = 0, quality = 1;
  int32_t unused2 = 0, unused3 = 0, listing_size = 1000, hash_size = 100;
  int32_t max_ids[7] = {};
  int32_t shifts[2] = {};
  int32_t node_limit = 0;
  double uniform_size = 0.0, default_size = 0.0, size_factor = 1.0, curvature_rate = 1.0, rate_factor = 1.0,
         curve_density = 0.0, bg_factor = 1.0, octant_excess = 1.0, transition[2] = {1.5, 1.5}, root_size = 0.0;
  int32_t origin_given = 0;
  double origin[3] = {};
  double eps = 1e-5;
};
// The settings of the run (raw values as given) and the derived values the model uses.
struct vmesh_settings_rec {
  vmesh_options_rec o;
  // Derived values: recomputed from the raw ones at every parse, never from themselves.
  double eff_default_size = 0.0, eff_uniform_size = 0.0, eff_curvature_rate = 1.0, eff_octant_excess = 1.0;
};
extern vmesh_settings_rec vmesh_settings;
void vmesh_init_option_record(vmesh_options_rec* record);
void vmesh_set_default_options();
// The argument vector from the record and the text (word 0 "vmesh").
void vmesh_generate_options(const vmesh_options_rec* record, const char* text);
void vmesh_parse_options();
// The help texts (standard output of the mesher).
void vmesh_reset_print_guards();
void vmesh_print_version();
void vmesh_print_usage();
void vmesh_print_parameters();
void vmesh_print_directives();
// The format descriptions (input, output as the settings shape it, background mesh,
// boundary files, Scribe commands).
void vmesh_print_input_format();
void vmesh_print_output_format();
void vmesh_print_bg_mesh_format();
void vmesh_print_boundary_format();
void vmesh_print_scribe_format();

// ---- run driver and teardown ----
int vmesh_main(vmesh_options_rec* record, const char* text);
void vmesh_destroy_model(int flag);
void vmesh_free_model();
int vmesh_reset_model_state();
// The inline block: statements up to "vmesh_end" (Return ends the run before meshing).
void vmesh_build_model_from_file();

// ---- binary stream ----
void vmesh_write_model_to_file();
void vmesh_read_model_from_file();
void vmesh_write_options_to_file();
void vmesh_read_options_from_file(int version);
