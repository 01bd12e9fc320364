// The model's construction with every default, copying, assignment and destruction.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKElementDofsMapCache.h"

#include <omp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Process.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKDataAttrLocation.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEMProgressReport.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/ZKThreadContainer.h"

// The mathematics library's thread count, when the library is in the process.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));
extern "C" int openblas_get_num_threads() __attribute__((weak));
extern "C" int blas_thread_shutdown_() __attribute__((weak));

ZK_IMPLEMENT_OBJECT(ZKFEModel, ZKObject, 51)

AOp<Op<ZKFEModel*>> ZKFEModel::fe_model_ptrs;
int32_t ZKFEModel::fe_model_current_index = 0;
CRuntimeClass* ZKFEModel::top_level_process_zelto_format = nullptr;
const char* const ZKFEModel::archive_exts[NUM_ARCHIVE_EXTS] = {".zip", ".gzip", ".bzip2", ".7z", ".xz"};

namespace {

std::string lower_command_line() {
  std::string line;
  for (const std::string& arg : zk::platform::command_line()) {
    if (!line.empty()) line += ' ';
    line += arg;
  }
  std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return std::tolower(c); });
  return line;
}

// The decimal number after a switch on the command line: digits up to the first
// non-digit (none gives 0); -1 when the switch is absent.
bool switch_number(const std::string& line, const char* name, int& value) {
  const size_t at = line.find(name);
  if (at == std::string::npos) return false;
  size_t i = at + std::char_traits<char>::length(name);
  long long v = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) && v < 100000000) v = v * 10 + (line[i++] - '0');
  value = static_cast<int>(v);
  return true;
}

// The models alive in the process, oldest first: the location list is handed to one of
// them when the model it describes goes. Never destroyed: models held by static owners
// go at process exit, after any function-local static would have.
std::vector<ZKFEModel*>& living_models() {
  static auto* models = new std::vector<ZKFEModel*>;
  return *models;
}

// Whether the location list holds a smart-ids map or container of this model.
bool locations_refer_to(const ZKFEModel* model) {
  const auto begin = reinterpret_cast<uintptr_t>(model);
  const auto end = begin + sizeof(ZKFEModel);
  ZKDataAttrLocations& list = ZKDataAttr::data_attr_locations;
  for (int i = 1; i <= list.GetSize(); ++i) {
    const ZKDataAttrLocation* location = list(i);
    if (location == nullptr) continue;
    for (int c = 1; c <= location->component_maps.GetSize(); ++c) {
      const auto p = reinterpret_cast<uintptr_t>(location->component_maps(c));
      if (p >= begin && p < end) return true;
    }
  }
  return false;
}

}  // namespace

void zk_set_runtime_threads(int count) {
  omp_set_num_threads(count);
  if (openblas_set_num_threads == nullptr) return;
  // The mathematics library keeps one thread whatever the count: the engine's own teams
  // share the products (its solvers hold the library at one thread, so that their sums
  // do not depend on its threads), and the pool the library starts for a larger count
  // spins some hundred milliseconds of processor time before its threads sleep, taken
  // from the analyses beside this one each time a count is set after a fork.
  if (openblas_get_num_threads == nullptr || openblas_get_num_threads() != 1) openblas_set_num_threads(1);
  if (blas_thread_shutdown_ != nullptr) blas_thread_shutdown_();
}

ZKFEModel::ZKFEModel() : ZKFEModel(0, 0, 0, 0) {}

ZKFEModel::ZKFEModel(int usage, int model_id, int threads, int processors) {
  construct(usage, model_id, threads, processors);
}

void ZKFEModel::read_thread_switches(int usage, int threads, int processors) {
  const std::string line = lower_command_line();
  int p = omp_get_num_procs();
  int n = 0;
  if (usage == ZELTO_USAGE_HOSTED) {
    n = threads;
    p = std::max(threads, processors);
  } else if (int v = 0; switch_number(line, "/num_threads=", v)) {
    n = v;
  } else if (switch_number(line, "/num_unused_threads=", v)) {
    n = p - v;
  }
  if (n < 0) {
    num_threads = 0;
    zk_set_runtime_threads(1);
  } else {
    num_threads = std::min(n, p);
    zk_set_runtime_threads(num_threads > 0 ? num_threads : 1);
  }
  const int e = std::max(num_threads, 1);
  get_TLS_Global_IntHeap().set_containers(e, 259);
  get_TLS_Global_VoidPtrHeap().set_containers(e, 3);
  get_TLS_Global_ObjectPtrHeap().set_containers(e, 340);
  if (usage == ZELTO_USAGE_ENGINE) {
    int chunk = 0;
    if (!switch_number(line, "/min_chunk_size_per_thread=", chunk)) switch_number(line, "/num_iters_per_thread=", chunk);
    min_chunk_size_per_thread = std::max(chunk, 0);
  }
}

void ZKFEModel::construct(int usage, int model_id, int threads, int processors) {
  destructing_zelto = 0;
  FE_Model_Ptr.set(this);
  work_directory = get_work_directory();
  report_task_disabled = report_location_disabled = 0;
  report_location_step = 10;
  report_after_input_lines = 500;
  read_thread_switches(usage, threads, processors);
  task_name = task_title = "Zelto";
  zip_executable = "c:\\Program Files\\7-Zip/7z.exe";
  units[ZK_UNITS_FORCE] = {"MN", 2};
  units[ZK_UNITS_LENGTH] = {"m", 0};
  units[ZK_UNITS_TEMPERATURE] = {"C", 0};
  units[ZK_UNITS_MASS] = {"kton", 3};
  units[ZK_UNITS_TIME] = {"sec", 0};
  units[ZK_UNITS_STRESS] = {"MPa", 2};
  set_ids_mapping();
  load_cases_smart_ids_map.ref_id_counter = 10000;
  set_data_attr_locations(model_id);
  ++ZKDataAttr::data_attr_locations_usage_count;
  living_models().push_back(this);
  if (usage == ZELTO_USAGE_ENGINE) register_global_data_items(model_id);
  if (usage == ZELTO_USAGE_ENGINE) create_convergence_monitor_requests(model_id);
  gravity_vector.SetSize(3, -1);
  gravity_vector(1) = 0.0;
  gravity_vector(2) = 0.0;
  gravity_vector(3) = -1.0;
  // 9.80665 m/s^2 in the model's length and time units.
  gravity_accel = convert_time_to_units(convert_time_to_units(convert_length_from_units(9.80665, 0, 0), 0, 1), 0, 1);
}

ZKFEModel::ZKFEModel(const ZKFEModel& src)
    : ZKObject(), model_tag(src.model_tag), load_cases_smart_ids_map(src.load_cases_smart_ids_map),
      steps_smart_ids_map(src.steps_smart_ids_map), functions_smart_ids_map(src.functions_smart_ids_map),
      geometries_smart_ids_map(src.geometries_smart_ids_map), nodes_smart_ids_map(src.nodes_smart_ids_map),
      element_types_smart_ids_map(src.element_types_smart_ids_map),
      materials_smart_ids_map(src.materials_smart_ids_map),
      element_groups_smart_ids_map(src.element_groups_smart_ids_map) {
  destructing_zelto = 0;
  FE_Model_Ptr.set(this);
  // Members after the maps: assignment copies them; what a copy starts afresh stays at
  // its default (archive class, progress report, tolerance mode, element input context,
  // caches, location-report state, model state).
  *this = src;
  model_tag = src.model_tag;
  min_x = src.min_x, max_x = src.max_x, min_y = src.min_y, max_y = src.max_y, min_z = src.min_z, max_z = src.max_z;
  max_extent = src.max_extent;
  ++ZKDataAttr::data_attr_locations_usage_count;
  living_models().push_back(this);
}

ZKFEModel& ZKFEModel::operator=(const ZKFEModel& src) {
  FE_Model_Ptr.set(this);
  if (this == &src) return *this;
  load_cases_smart_ids_map = src.load_cases_smart_ids_map;
  steps_smart_ids_map = src.steps_smart_ids_map;
  functions_smart_ids_map = src.functions_smart_ids_map;
  geometries_smart_ids_map = src.geometries_smart_ids_map;
  nodes_smart_ids_map = src.nodes_smart_ids_map;
  element_types_smart_ids_map = src.element_types_smart_ids_map;
  materials_smart_ids_map = src.materials_smart_ids_map;
  element_groups_smart_ids_map = src.element_groups_smart_ids_map;
  task_name = src.task_name;
  task_title = src.task_title;
  space_type = src.space_type;
  dimension = src.dimension;

  analysis_type = src.analysis_type, optimize_flags = src.optimize_flags, building_code = src.building_code;
  solution_method = src.solution_method, solver = src.solver;
  displacement_error_rel = src.displacement_error_rel, displacement_error_abs = src.displacement_error_abs;
  energy_error = src.energy_error, residual_error_rel = src.residual_error_rel;
  residual_error_abs = src.residual_error_abs;
  step_stop_displacement_rel = src.step_stop_displacement_rel;
  step_stop_displacement_abs = src.step_stop_displacement_abs, step_stop_energy = src.step_stop_energy;
  step_stop_residual_rel = src.step_stop_residual_rel, step_stop_residual_abs = src.step_stop_residual_abs;
  iter_stop_displacement_rel = src.iter_stop_displacement_rel;
  iter_stop_displacement_abs = src.iter_stop_displacement_abs, iter_stop_energy = src.iter_stop_energy;
  iter_stop_residual_rel = src.iter_stop_residual_rel, iter_stop_residual_abs = src.iter_stop_residual_abs;
  negligible_size_rel = src.negligible_size_rel, negligible_size_abs = src.negligible_size_abs;
  negligible_displacement_rel = src.negligible_displacement_rel;
  negligible_displacement_abs = src.negligible_displacement_abs;
  negligible_residual_rel = src.negligible_residual_rel, negligible_residual_abs = src.negligible_residual_abs;
  negligible_time_fraction = src.negligible_time_fraction;
  negligible_element_contribution_coeff = src.negligible_element_contribution_coeff;
  iterations = src.iterations, slap_iterations = src.slap_iterations, slap_saved_vectors = src.slap_saved_vectors;
  newmark_beta = src.newmark_beta, newmark_gamma = src.newmark_gamma;
  damping_mass_coeff = src.damping_mass_coeff, damping_stiffness_coeff = src.damping_stiffness_coeff;
  time_integration_theta = src.time_integration_theta, time_integration_scheme = src.time_integration_scheme;
  hughes_alpha = src.hughes_alpha, wilson_theta = src.wilson_theta;
  strain_update_mode = src.strain_update_mode, solve_lhs_bcs = src.solve_lhs_bcs;
  fatigue_cycles = src.fatigue_cycles, fatigue_cycles_recorded = src.fatigue_cycles_recorded;
  fatigue_cycles_applied = src.fatigue_cycles_applied, fatigue_task = src.fatigue_task;
  fatigue_max_fract_strain_mult = src.fatigue_max_fract_strain_mult;
  fatigue_cod_load_coeff = src.fatigue_cod_load_coeff, solver_block_size = src.solver_block_size;
  extend_accuracy_factor = src.extend_accuracy_factor, pardiso_required_accuracy = src.pardiso_required_accuracy;
  pardiso_request_pos_def_solver = src.pardiso_request_pos_def_solver;
  best_iteration_criteria = src.best_iteration_criteria;
  step_load_reduction_allowance = src.step_load_reduction_allowance;
  step_load_add_execs_allowance = src.step_load_add_execs_allowance;
  reduce_step_load_coeff = src.reduce_step_load_coeff;
  min_lhs_bcs_master_node_coeff = src.min_lhs_bcs_master_node_coeff;
  min_lhs_bcs_slave_node_coeff = src.min_lhs_bcs_slave_node_coeff;
  min_lhs_bcs_solution_coeff = src.min_lhs_bcs_solution_coeff;
  sparse_map_indexing = src.sparse_map_indexing;

  serialize_flags = src.serialize_flags;
  calc_control = src.calc_control;
  for (int t = 0; t < ZK_NUM_UNIT_TYPES; ++t) units[t] = src.units[t];
  identifier_mode = src.identifier_mode;
  functions = src.functions;
  nodes = src.nodes;
  reference_nodes = src.reference_nodes;
  global_forces = src.global_forces;
  global_external_loads = src.global_external_loads;
  element_types = src.element_types;
  element_groups = src.element_groups;
  supports = src.supports;
  rhs_bcs = src.rhs_bcs;
  geometries = src.geometries;
  load_cases = src.load_cases;
  steps = src.steps;
  materials = src.materials;
  current_step_id = src.current_step_id, current_iteration = src.current_iteration;
  current_time = src.current_time, time_increment = src.time_increment;
  last_time_increment = src.last_time_increment;
  second_last_time_increment = src.second_last_time_increment;
  step_time_function_id = src.step_time_function_id;
  undeformed_coords = src.undeformed_coords;
  arc_length = src.arc_length;
  extra_rhs_bcs = src.extra_rhs_bcs;
  last_exec_code = src.last_exec_code, step_iteration_count = src.step_iteration_count;
  unconverged_step_id = src.unconverged_step_id;
  lc_contributions = src.lc_contributions;
  store_counter = src.store_counter;
  output_register = src.output_register;
  output_requests = src.output_requests;
  monitor_1 = src.monitor_1;
  monitor_2 = src.monitor_2;
  mapping_heap = src.mapping_heap;
  constraint_heap = src.constraint_heap;
  global_data_heap = src.global_data_heap;
  analysis_guid = src.analysis_guid;
  generator = src.generator;
  execution_time = src.execution_time;
  fp_instructs_settings = src.fp_instructs_settings;
  work_directory = src.work_directory;
  win_app = src.win_app;
  store_file_name = src.store_file_name;
  store_each = src.store_each, periodic_archive_unit = src.periodic_archive_unit;
  zip_executable = src.zip_executable, zip_options = src.zip_options;
  report_task_disabled = src.report_task_disabled, report_location_disabled = src.report_location_disabled;
  report_location_step = src.report_location_step;
  progress_levels = src.progress_levels;
  report_after_input_lines = src.report_after_input_lines;
  num_threads = src.num_threads, min_chunk_size_per_thread = src.min_chunk_size_per_thread;
  break_mask = src.break_mask, break_module = src.break_module, break_ignore_hits = src.break_ignore_hits;
  gravity_accel = src.gravity_accel;
  gravity_vector = src.gravity_vector;
  pending_absolute = src.pending_absolute;
  return *this;
}

// The objects leave the maps of the model that is current while they go, so the model
// empties its containers while it is the current one and then gives the thread back its
// previous model (none when that was this one).
void ZKFEModel::empty_containers() {
  ZKFEModel* previous = FE_Model_Ptr.get();
  FE_Model_Ptr.set(this);
  current_element_group = SId<int, int, ZKElementGroup>();
  step_time_function_id = SId<int, int, ZKFunction>();
  materials.RemoveAll();
  steps.RemoveAll();
  load_cases.RemoveAll();
  geometries.RemoveAll();
  rhs_bcs.RemoveAll();
  supports.RemoveAll();
  element_groups.RemoveAll();
  element_types.RemoveAll();
  {
    const ZKNodeParallelArraysPause pause;
    global_external_loads.RemoveAll();
    global_forces.RemoveAll();
    reference_nodes.RemoveAll();
  }
  nodes.RemoveAll();
  functions.RemoveAll();
  FE_Model_Ptr.set(previous == this ? nullptr : previous);
}

// A model that goes while others live must not leave the location list pointing into
// its maps: the list then describes a surviving model (the thread's previous current
// one, else the youngest), and is emptied when none is left.
void ZKFEModel::release_data_attr_locations() {
  std::vector<ZKFEModel*>& models = living_models();
  models.erase(std::remove(models.begin(), models.end(), this), models.end());
  const bool described = ZKDataAttr::current_fe_model_ptr == this || locations_refer_to(this);
  ZKDataAttr::current_fe_model_ptr = nullptr;
  if (--ZKDataAttr::data_attr_locations_usage_count <= 0) {
    ZKDataAttr::data_attr_locations_usage_count = 0;
    ZKDataAttr::data_attr_locations.RemoveAll();
    return;
  }
  if (!described) return;
  if (models.empty()) {
    ZKDataAttr::data_attr_locations.RemoveAll();
    return;
  }
  ZKFEModel* survivor = FE_Model_Ptr.get();
  if (survivor == this || std::find(models.begin(), models.end(), survivor) == models.end()) survivor = models.back();
  survivor->set_data_attr_locations(0);
  ZKDataAttr::current_fe_model_ptr = nullptr;
}

ZKFEModel::~ZKFEModel() {
  zk_forget_element_dofs_maps(this);
  clear_progress_report();
  release_thread_copies();
  // The threads' scratch names this model's elements and nodes (the interfaces' reset
  // pairs among them): the next model starts without it.
  ZKElementGroup::release_threads_group_tmp_heaps();
  release_data_attr_locations();
  ZKDataAttr::current_fe_model_ptr = nullptr;
  ZKDataAttr::current_fe_model_generate_ptr = nullptr;
  // A destructor must not throw: a model left inconsistent by a failed load still goes.
  try {
    release_cells_at_once();
    empty_containers();
  } catch (ZKException* e) {
    e->Delete();
  } catch (...) {
  }
  // Whatever this thread makes next (a material's defaults read the units) must not find
  // the model gone as its current one.
  if (FE_Model_Ptr.get() == this) FE_Model_Ptr.set(nullptr);
}

int ZKFEModel::get_dimension() {
  FE_Model_Ptr.set(this);
  return dimension;
}

void ZKFEModel::set_dimension(int d) {
  FE_Model_Ptr.set(this);
  if (dimension != 0 && dimension != d) {
    dimension = 0;
    return;
  }
  switch (d) {
    case 1: space_type = 1; break;
    case 2: if (space_type != 4) space_type = 2; break;
    case 3: space_type = 3; break;
    default: space_type = 0; break;
  }
  dimension = d;
}

void ZKFEModel::set_space_type(int t) {
  if (space_type != 0 && space_type != t) {
    space_type = 0;
    return;
  }
  switch (t) {
    case 1: dimension = 1; break;
    case 2:
    case 4: dimension = 2; break;
    case 3: dimension = 3; break;
    default: dimension = 0; break;
  }
  space_type = t;
}
