// One run of the mesher: options, the inline block, the mesh step and the report; the
// model stays for the next run until a full teardown.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "Vmesh/vmesh_control.h"
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_domain.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_geometry.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_quality.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

double wall_clock() { return static_cast<double>(std::time(nullptr)); }

void timing(const char* label) { vmesh_output_timing(stdout, label); }

// The log words of the option vector (handled here, not by the option table).
void handle_log_words(int& due_error, bool& warn_remembered) {
  int count = 0, last = -1;
  for (int k = 1; k < vmesh_run.argc; ++k)
    if (std::strcmp(vmesh_run.argv[k], "-g") == 0 || std::strcmp(vmesh_run.argv[k], "+g") == 0) ++count, last = k;
  due_error = 0;
  warn_remembered = false;
  if (count == 0) {
    if (vmesh_run.remembered_log[0] != '\0') {
      std::snprintf(vmesh_run.log_name, sizeof vmesh_run.log_name, "%s", vmesh_run.remembered_log);
      warn_remembered = true;
    }
    return;
  }
  if (count > 1) {
    due_error = 3024;
    return;
  }
  if (last + 1 >= vmesh_run.argc) {
    due_error = 3028;
    return;
  }
  const char* name = vmesh_run.argv[last + 1];
  if (std::strlen(name) > 512) {
    due_error = 3029;
    return;
  }
  std::snprintf(vmesh_run.log_name, sizeof vmesh_run.log_name, "%s", name);
  if (std::strcmp(name, vmesh_run.remembered_log) == 0) return;
  std::snprintf(vmesh_run.remembered_log, sizeof vmesh_run.remembered_log, "%s", name);
  vmesh_run.log = zelto_open_file(name, vmesh_run.argv[last][0] == '+' ? "a" : "w");
  if (vmesh_run.log == nullptr) VMESH_ERROR(VMESH_FILE_ERROR, 4038, "vmesh_main", "%s", name);
}

// The process's stream onto the null device, for the rest of the process.
void silence_stream(FILE* stream) {
  if (std::freopen("/dev/null", "w", stream) == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_main", nullptr);
}

// "-Q" silences the mesher's texts only; "-Qout" and "-Qerr" also send the process's
// standard output or error to the null device.
void handle_silence_words() {
  for (int k = 1; k < vmesh_run.argc && (vmesh_run.silence & 3) != 3; ++k) {
    const char* w = vmesh_run.argv[k];
    if (std::strcmp(w, "-Q") == 0) {
      vmesh_run.silence |= 3;
      break;
    }
    if (std::strcmp(w, "-Qout") == 0 && (vmesh_run.silence & 2) == 0) {
      vmesh_run.silence |= 2;
      silence_stream(stdout);
    }
    if (std::strcmp(w, "-Qerr") == 0 && (vmesh_run.silence & 1) == 0) {
      vmesh_run.silence |= 1;
      silence_stream(stderr);
    }
  }
}

void print_statistics() {
  static const char* const formats[8] = {
      "Number of nodes:    %8ld (FE)  %8ld (total)\n", "Number of edges:    %8ld (FE)  %8ld (total)\n",
      "Number of trias:    %8ld (FE)  %8ld (total)\n", "Number of quads:    %8ld (FE)  %8ld (total)\n",
      "Number of tetras:   %8ld (FE)  %8ld (total)\n", "Number of pyrams:   %8ld (FE)  %8ld (total)\n",
      "Number of wedges:   %8ld (FE)  %8ld (total)\n", "Number of hexas:    %8ld (FE)  %8ld (total)\n"};
  for (int k = 0; k < 8; ++k)
    if (vmesh_run.fe_counts[k] != 0 || vmesh_run.total_counts[k] != 0)
      vmesh_output_message(stdout, formats[k], static_cast<long>(vmesh_run.fe_counts[k]),
                           static_cast<long>(vmesh_run.total_counts[k]));
  vmesh_output_message(stdout, "\n");
}

}  // namespace

// Not rounded down: the conversion rounds, so 2048 bytes show as 3 kB.
void vmesh_print_memory_consumed(double peak) {
  if (peak >= 1e9)
    vmesh_output_message(stdout, "Memory consumed      %12.0f MB\n", (peak - 1) / 1048576.0 + 1);
  else
    vmesh_output_message(stdout, "Memory consumed      %12.0f kB\n", (peak - 1) / 1024.0 + 1);
}

namespace {

int digits(double x) { return x > 0.0 ? static_cast<int>(std::trunc(std::log10(x))) + 1 : 1; }

void print_profile() {
  if ((vmesh_settings.o.renumbering & 1) == 0) return;
  const double a = vmesh_run.profile_old, b = vmesh_run.profile_new;
  const std::string format = std::string("Nominal profile: ") + (digits(a) > 11 ? "%11.5e" : "%11.0f") + " (old) " +
                             (digits(b) > 10 ? "%10.4e" : "%10.0f") + " (new)\n";
  vmesh_output_message(stdout, format.c_str(), a, b);
  vmesh_output_message(stdout, "\n");
}

void print_time_and_memory() {
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%10.0f", wall_clock() - vmesh_run.start_time);
  vmesh_output_message(stdout, "Real time consumed     %s sec\n", elapsed);
  vmesh_print_memory_consumed(vmesh_run.memory_peak);
  vmesh_output_message(stdout, "\n");
}

void warning_total() {
  const int n = vmesh_run.warning_count;
  if (n != 0) VMESH_WARNING(n == 1 ? 7004 : 7005, "%d", n);
}

template <class E>
void drop_quad_requests(int registry_index) {
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (l->item != nullptr) static_cast<E*>(l->item)->quad = static_cast<E*>(l->item)->mapped = 0;
}

// Under -H the input stores no structured request and the stored-model readers drop
// them, but a model kept from an earlier run still holds its own and those its regions
// handed down to their faces: they go too, before the model is prepared.
void drop_structured_requests() {
  drop_quad_requests<vmesh_surface_rec>(VMESH_REG_SURFACE);
  drop_quad_requests<vmesh_patch_rec>(VMESH_REG_PATCH);
  drop_quad_requests<vmesh_shell_rec>(VMESH_REG_SHELL);
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_REGION]; l != nullptr; l = l->next)
    if (auto* r = static_cast<vmesh_region_rec*>(l->item); r != nullptr) r->hexa = r->mapped = r->extrude = 0;
}

// The mesh step: nothing is built for a model without entities.
void run_mesh_generation() {
  ++vmesh_run.run_counter;
  if (vmesh_list_vertices().empty()) {
    VMESH_WARNING(8476, nullptr);
    ++vmesh_run.warning_count;
    return;
  }
  vmesh_set_progress_weights();
  zelto_report_task_start(1, "Vmesh mesh generation");
  vmesh_build_octree();
  // Without quad-hexa support the discretization applies no interval count (each curve
  // keeps its own prescribed count): nothing to reconcile with the size field or report.
  if (vmesh_settings.o.quad_hexa != 0) {
    vmesh_check_mesh_transition();
    vmesh_report_modified_curve_divisions();
  }
  vmesh_run.octree_built = 1;
  vmesh_check_equidistant_requests();
  timing("Octree built");
  vmesh_add_discretization_progress(vmesh_discretization.shares[0]);
  vmesh_discretize_model();
  vmesh_run.discretized = 1;
  zelto_report_task_end(1);
  vmesh_renumber_mesh();
  vmesh_calculate_quality();
  timing("Discretization done");
  // The fronts' neighbourhood table is not read by the hand-over: it goes before the
  // model's records are made.
  vmesh_release_octant_neighbourhoods();
  vmesh_release_node_reaches();
  if (vmesh_store_mesh_on_file() == 1) timing("Output data processed");
}

}  // namespace

int vmesh_reset_model_state() {
  if (vmesh_run.binary_reload == 0) vmesh_set_default_options();
  if (vmesh_run.fresh != 0) {
    vmesh_run.user_eps = 0.0;
    vmesh_model.eps = vmesh_model.eps2 = vmesh_model.eps3 = 0.0;
    vmesh_run.continue_to_mesh = 1;
  }
  if (vmesh_run.binary_reload == 0) {
    vmesh_run.small_number = 1.0;
    vmesh_requests.intervals = nullptr;
  }
  vmesh_run.memory_peak = vmesh_run.memory_current = 0.0;
  for (int k = 0; k < 8; ++k) vmesh_run.fe_counts[k] = vmesh_run.total_counts[k] = 0;
  vmesh_run.profile_old = vmesh_run.profile_new = 0.0;
  vmesh_run.octree_built = vmesh_run.discretized = vmesh_run.renumbered = 0;
  vmesh_run.warning_count = 0;
  vmesh_run.terminating = 0;
  // The region front carries its quad ratio from region to region, not from one run into
  // the next: the same input meshes the same way however many runs came before.
  vmesh_front_state.quad_ratio = 1.0;
  vmesh_clear_error_lists();
  vmesh_run.silence = 0;
  vmesh_run.warnings_off = vmesh_settings.o.warnings_off;
  return -1;
}

void vmesh_destroy_model(int flag) {
  // The entities still exist here: each lets go of its mesh before the records go.
  vmesh_free_model_mesh();
  vmesh_destroy_octree();
  // The interval records go with the mesh: every run builds its own from the requests.
  if (flag == 1)
    vmesh_destroy_interval_records();
  else if (vmesh_run.binary_reload == 0)
    vmesh_release_interval_records();
  if (flag == 1) {
    vmesh_destroy_registry();
    vmesh_release_empty_shells();
    vmesh_run.fresh = 1;
  }
  if (vmesh_run.binary_reload == 0) {
    delete[] vmesh_run.argv;
    vmesh_run.argv = nullptr;
    vmesh_run.argc = 0;
  }
  vmesh_run.mesh_absent = 1;
  const int32_t silence = vmesh_run.silence;
  vmesh_reset_model_state();
  vmesh_run.silence = silence;
}

void vmesh_free_model() { vmesh_destroy_model(1); }

namespace {

int run_main(vmesh_options_rec* record, const char* text) {
  if (vmesh_run.fresh == 1) vmesh_run.start_time = wall_clock();
  const bool fresh = vmesh_run.fresh == 1;
  vmesh_reset_model_state();
  vmesh_generate_options(record, text);
  int log_error = 0;
  bool warn_log = false;
  handle_log_words(log_error, warn_log);
  handle_silence_words();
  if (fresh) {
    vmesh_output_message(stdout, "\n");
    vmesh_output_message(stdout, "Vmesh - mesh generator of the model generator\n");
    vmesh_output_message(stdout, "NURBS geometry, curve, surface and volume meshing\n");
    vmesh_output_message(stdout, "Version %d.%d\n", vmesh_run.version_major, vmesh_run.version_minor);
    vmesh_output_message(stdout, "%s\n\n", std::string(33, '=').c_str());
    std::fflush(stdout);
    timing("Program started");
  } else {
    timing("Program continued");
  }
  if (log_error != 0) VMESH_ERROR(VMESH_OPTION_ERROR, log_error, "vmesh_main", log_error == 3024 ? nullptr : "g");
  if (warn_log) {
    VMESH_WARNING(8026, "%s", vmesh_run.remembered_log);
    ++vmesh_run.warning_count;
  }
  vmesh_parse_options();
  vmesh_model.option_H_flag = vmesh_settings.o.quad_hexa != 0 ? 1 : 0;
  timing("Options analyzed");
  double small = 1.0;
  for (int k = 0; k < 14; ++k) small *= 0.1;
  vmesh_run.small_number = small;
  vmesh_run.user_eps = vmesh_settings.o.eps;
  const double eps = std::min(vmesh_settings.o.eps, 1e-5);
  vmesh_model.eps = eps, vmesh_model.eps2 = eps * eps, vmesh_model.eps3 = eps * eps * eps;
  // New curves, surfaces, patches and shells take these defaults from the options.
  vmesh_model.default_rate = vmesh_settings.eff_curvature_rate;
  vmesh_model.default_density = vmesh_settings.o.curve_density;
  vmesh_model.default_bassoc = vmesh_settings.o.bassoc;
  vmesh_model.default_f2c = vmesh_settings.o.transition[0];
  vmesh_model.default_c2f = vmesh_settings.o.transition[1];
  vmesh_run.continue_to_mesh = 1;
  vmesh_build_model_from_file();
  if (vmesh_run.continue_to_mesh == 0) {
    timing("Input data processed");
    timing("Program interrupted");
    vmesh_output_message(stdout, "\n");
    vmesh_destroy_model(0);
    return 1;
  }
  if (vmesh_model.option_H_flag == 0) drop_structured_requests();
  vmesh_compute_model_box();
  vmesh_prepare_boundaries();
  vmesh_reset_invalid_region_requests();
  vmesh_prepare_regions();
  vmesh_check_weak_mirroring();
  vmesh_check_weak_interface_mirroring();
  vmesh_check_weak_region_extrusion();
  vmesh_update_region_boxes();
  vmesh_check_curve_division_requests();
  vmesh_prepare_domain();
  timing("Input data analyzed");
  run_mesh_generation();
  timing("Program finished");
  vmesh_output_message(stdout, "\n");
  print_statistics();
  print_profile();
  if (vmesh_run.fe_counts[0] != 0 || vmesh_run.total_counts[0] != 0) vmesh_report_quality();
  print_time_and_memory();
  warning_total();
  vmesh_destroy_model(0);
  if (vmesh_run.log != nullptr) zelto_close_file(vmesh_run.log);
  vmesh_run.log = nullptr;
  return 0;
}

}  // namespace

int vmesh_main(vmesh_options_rec* record, const char* text) {
  try {
    return run_main(record, text);
  } catch (const std::bad_alloc&) {
    // Memory ran out where no allocation checks its result: the run still ends through
    // the mesher's error end, with its clean-up and teardown.
    VMESH_ERROR(VMESH_ALLOC_ERROR, 3020, "vmesh_main", nullptr);
  }
}
