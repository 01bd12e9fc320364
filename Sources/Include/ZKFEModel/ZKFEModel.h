// ZKFEModel: the finite-element model. It owns every object the input builds (nodes,
// element type definitions, element groups with their elements, materials, geometries,
// load cases, steps, functions), the smart-ids maps that link the user's ids to them,
// the analysis settings of SET, TASK and UNITS, the named heaps, the calculation control
// through which a run is stopped, and the progress-report settings. Created by its
// registered class name; the structural model derives from it.
//
// Invariant: each smart-ids map is declared before its container, so that objects leave
// their maps while the container is destroyed.
#pragma once

#include <array>
#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKFEModel/ZKFEModelStandIns.h"
#include "ZKFEModel/ZKNode.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKExecutionTime/ZKExecutionTime.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKStep/ZKArcLength.h"
#include "ZKStep/ZKStep.h"
#include "ZKOutputRegister/ZKOutputMonitor.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixArray.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKCalcControl.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKObject.h"

class CWinApp;
class ZKFEMProgressReport;
class ZKGlobalMatrix;
class ZKGlobalVector;

// How the model is used: 0 the engine's own model, 1 a model of a host that gives the
// thread count.
enum ZeltoUsage { ZELTO_USAGE_ENGINE = 0, ZELTO_USAGE_HOSTED = 1 };

// Input formats of process: 0 the keyword input language.
enum InputFormat { INPUT_FORMAT_ZELTO = 0 };

// Quantity types of the unit tables.
enum ZKUnitType { ZK_UNITS_FORCE = 0, ZK_UNITS_LENGTH, ZK_UNITS_TEMPERATURE, ZK_UNITS_MASS, ZK_UNITS_TIME,
                  ZK_UNITS_STRESS, ZK_NUM_UNIT_TYPES };

// One unit of the model: its name and its id (index in the table of its quantity).
struct ZKModelUnit {
  CString name;
  int32_t id = 0;
};

// What the model calls on its generator (a class of the generator library, held as an
// object of unknown class here). The generator library fills the table when it loads.
struct ZKFEModelGeneratorHooks {
  void (*set_ids_mapping)(ZKObject* generator) = nullptr;
  void (*check)(ZKObject* generator, ZKFEModel* model) = nullptr;
  int (*set_data_attr_locations)(ZKObject* generator) = nullptr;
  // The macro node's coordinate (1-based component); found 0 when the id is unknown.
  double (*mnode_coord)(ZKObject* generator, int mnode_id, int component, int& found) = nullptr;
  // The generator's command loop: the number of commands it executed (0 none).
  int (*process_zelto_format)(ZKObject* generator) = nullptr;
  // The macro-node (which 0) or macro-element (1) id map of the generator.
  SIdM<int, int>* (*macro_smart_ids_map)(ZKObject* generator, int which) = nullptr;
  // The generator's per-step hook before a load step or eigenvalue analysis, with the
  // step's load cases and coefficients (it may append to both); 0 when done.
  int (*execute_model_load_step)(ZKObject* generator, ZKStep* step, AO<SId<int, int, ZKLoadCase>>& cases,
                                 AB_UM<double, double>& coeffs) = nullptr;
  // The generator's repair of twisted elements around the nodes of the map (all when null).
  void (*fix_distorted_element_shape)(ZKObject* generator, ZKObject* nodes) = nullptr;
  // The coordinates of the macro node at internal position p (components it lacks 0);
  // 0 when there is none there.
  int (*macro_node_coords)(ZKObject* generator, int p, double coords[3]) = nullptr;
};
ZKFEModelGeneratorHooks& zk_fe_model_generator_hooks();

class ZKFEModel : public ZKObject {
  ZK_DECLARE_OBJECT(ZKFEModel, ZKObject)

 public:
  // ---- class-wide ----
  static AOp<Op<ZKFEModel*>> fe_model_ptrs;  // the models of the process, 1-based
  static int32_t fe_model_current_index;       // 0 at start
  static CRuntimeClass* top_level_process_zelto_format;
  // Assignments "=name=expression" of EVAL and PYTHON COPY_REAL / COPY_INT, evaluated
  // again at the start of every input run (1-based).
  static AO_UM<CString, CString&> eval_assignments;
  static constexpr int NUM_ARCHIVE_EXTS = 5;
  static const char* const archive_exts[NUM_ARCHIVE_EXTS];

  // Unit tables: names, factors (units in one base unit) and temperature shifts.
  static constexpr int NUM_FORCE_UNITS = 5, NUM_LENGTH_UNITS = 3, NUM_TEMPERATURE_UNITS = 3, NUM_MASS_UNITS = 5,
                       NUM_TIME_UNITS = 5, NUM_STRESS_UNITS = 5;
  static const char* const FORCE_UNITS[NUM_FORCE_UNITS];
  static const double FORCE_UNITS_FACTOR[NUM_FORCE_UNITS];
  static const char* const LENGTH_UNITS[NUM_LENGTH_UNITS];
  static const double LENGTH_UNITS_FACTOR[NUM_LENGTH_UNITS];
  static const char* const TEMPERATURE_UNITS[NUM_TEMPERATURE_UNITS];
  static const double TEMPERATURE_UNITS_FACTOR[NUM_TEMPERATURE_UNITS];
  static const double TEMPERATURE_UNITS_SHIFT[NUM_TEMPERATURE_UNITS];
  static const char* const MASS_UNITS[NUM_MASS_UNITS];
  static const double MASS_UNITS_FACTOR[NUM_MASS_UNITS];
  static const char* const TIME_UNITS[NUM_TIME_UNITS];
  static const double TIME_UNITS_FACTOR[NUM_TIME_UNITS];
  static const char* const STRESS_UNITS[NUM_STRESS_UNITS];
  static const double STRESS_UNITS_FACTOR[NUM_STRESS_UNITS];

  // ---- fields, in declaration order ----
  int32_t model_tag = 0;
  SIdM<int, int> load_cases_smart_ids_map;
  SIdM<int, int> steps_smart_ids_map;
  SIdM<int, int> functions_smart_ids_map;
  SIdM<int, int> geometries_smart_ids_map;
  SIdM<int, int> nodes_smart_ids_map;
  SIdM<int, int> element_types_smart_ids_map;
  SIdM<int, int> materials_smart_ids_map;
  SIdM<int, int> element_groups_smart_ids_map;
  CString task_name;
  CString task_title;
  int32_t space_type = 0;
  int32_t dimension = 0;

  // analysis settings
  int32_t analysis_type = 0, optimize_flags = 0, building_code = 0;
  int32_t solution_method = 1, solver = 0;
  double displacement_error_rel = 0.01, displacement_error_abs = 0.01, energy_error = 0.01,
         residual_error_rel = 0.01, residual_error_abs = 0.01;
  double step_stop_displacement_rel = 10.0, step_stop_displacement_abs = 10.0, step_stop_energy = 10.0,
         step_stop_residual_rel = 10.0, step_stop_residual_abs = 10.0;
  double iter_stop_displacement_rel = 1000.0, iter_stop_displacement_abs = 1000.0, iter_stop_energy = 1000.0,
         iter_stop_residual_rel = 1000.0, iter_stop_residual_abs = 1000.0;
  double negligible_size_rel = 1e-5, negligible_size_abs = 0.0;
  double negligible_displacement_rel = 1e-10, negligible_displacement_abs = 1e-10,
         negligible_residual_rel = 1e-10, negligible_residual_abs = 1e-7;
  double negligible_time_fraction = 10.0, negligible_element_contribution_coeff = 0.0;
  int32_t iterations = 10, slap_iterations = 0, slap_saved_vectors = -1;
  double newmark_beta = 0.35, newmark_gamma = 0.6, damping_mass_coeff = 0.0, damping_stiffness_coeff = 0.0;
  double time_integration_theta = 0.81;
  int32_t time_integration_scheme = 1;
  double hughes_alpha = -0.05, wilson_theta = 1.4;
  int32_t strain_update_mode = 1, solve_lhs_bcs = 20;
  int32_t fatigue_cycles = 0, fatigue_cycles_recorded = 0, fatigue_cycles_applied = 0, fatigue_task = 0;
  double fatigue_max_fract_strain_mult = 1.0, fatigue_cod_load_coeff = 1.0;
  int32_t solver_block_size = 0;
  double extend_accuracy_factor = 2.0;
  double pardiso_required_accuracy = 0.0;
  int32_t pardiso_request_pos_def_solver = 0, best_iteration_criteria = 0;
  int32_t step_load_reduction_allowance = 0, step_load_add_execs_allowance = 0;
  double reduce_step_load_coeff = 0.5;
  double min_lhs_bcs_master_node_coeff = 1e-6, min_lhs_bcs_slave_node_coeff = 1e-6,
         min_lhs_bcs_solution_coeff = 1e-6;
  int32_t sparse_map_indexing = 8;

  uint32_t serialize_flags = 0x700;
  ZKCalcControl calc_control;
  ZKModelUnit units[ZK_NUM_UNIT_TYPES];  // force, length, temperature, mass, time, stress
  int32_t identifier_mode = 1;

  // containers (1-based)
  AO<Op<ZKFunction*>> functions;
  AO<ZKNode> nodes;
  AO<ZKNode> reference_nodes;
  AO_RM<RCV, RCV&> global_forces;
  AO_RM<RCV, RCV&> global_external_loads;
  AO<ZKElementTypeDef> element_types;
  AO<ZKElementGroup> element_groups;
  AO<ZKLhsBC> supports;
  AO<ZKRhsBC> rhs_bcs;
  AO<Op<ZKGeometry*>> geometries;
  AO<ZKLoadCase> load_cases;
  AO<Op<ZKStep*>> steps;
  AO<Op<ZKMaterial*>> materials;

  // step state
  int32_t current_step_id = 0;
  int32_t current_iteration = 0;
  // The share of the step's element loads (initial strains, temperatures) that the
  // elements' internal forces take: 0 when a load step starts, 1 in the passes that follow
  // its first solution.
  double element_load_factor = 0.0;
  double current_time = 0.0, time_increment = 1.0, last_time_increment = -1.0,
         second_last_time_increment = -1.0;
  SId<int, int, ZKFunction> step_time_function_id;
  int32_t undeformed_coords = 0;
  // load-step driver: the last step solution's result bits (1 not converged, 4 step
  // divergence limit, 8/16 stop request), its iterations, the load cases applied so far
  // (reference id, accumulated multiplier), the steps since the last periodic archive
  int32_t last_exec_code = 0;
  int32_t step_iteration_count = 0;
  // Under ends_run_at_unconverged_step: the id of the step that still failed after its
  // shorter and longer tries and ended the run at the state before it (0 when none did).
  int32_t unconverged_step_id = 0;
  AB_UM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>> lc_contributions;
  int32_t store_counter = 0;
  ZKArcLength arc_length;
  // extra right-hand-side values by (node, dof): the unbalanced reactions of released
  // constraints, filled by the step solutions, read by the nodal force items
  ZKIdsMapUM<ZKExtraRhsBC, ZKExtraRhsBC&> extra_rhs_bcs;

  // output: the register of result items (data id = 1-based position)
  ZKOutputRegister output_register;
  AOp_UM<Op_UM<ZKObject*>> output_requests;  // named ZKOutputRequest objects
  ZKOutputMonitor monitor_1, monitor_2;  // the two convergence monitors

  // named heaps
  AOp_UM<Op_UM<ZKObject*>> mapping_heap;
  AOp_UM<Op_UM<ZKObject*>> constraint_heap;
  AOp_UM<Op_UM<ZKObject*>> global_data_heap;
  AOp_UM<Op_UM<ZKObject*>> step_heap;  // named step objects, emptied before every step attempt

  int32_t debug_mode = 0;
  uint64_t dependence_list_state = 0;
  int32_t max_coords_dim = 0;
  std::array<unsigned char, 16> analysis_guid{};
  int32_t model_state = 1;
  CString archive_class_name;
  Op<ZKObject*> generator;
  ZKExecutionTime execution_time;  // step and job timing
  SetMaskFpInstructs fp_instructs_settings;
  CString work_directory;
  double max_extent = 0.0;
  double min_x = 1e20, max_x = -1e20, min_y = 1e20, max_y = -1e20, min_z = 1e20, max_z = -1e20;
  ZKFEMProgressReport* progress_report = nullptr;  // owned
  CWinApp* win_app = nullptr;                      // not owned
  CString store_file_name;
  int32_t store_each = 0, periodic_archive_unit = 0;
  CString zip_executable;
  CString zip_options;
  int32_t report_task_disabled = 0, report_location_disabled = 0;
  int32_t location_report_interval = 0, location_report_count = 0;
  int32_t report_location_step = 10;
  AB_UM<int, int> progress_levels;
  int32_t report_after_input_lines = 500;
  uint32_t last_location_level = 0;
  AB_UM<int, int>* last_location = nullptr;
  int32_t num_threads = 0;
  int32_t min_chunk_size_per_thread = 0;
  int32_t absolute_tolerances = 0;
  int32_t break_mask = 0;
  CRuntimeClass* break_module = nullptr;
  int32_t break_ignore_hits = 0;
  SId<int, int, ZKElementGroup> current_element_group;
  double gravity_accel = 9.80665;
  AB_UM<double, double> gravity_vector;  // 1-based, three components
  int32_t pending_absolute = 0;  // SET: 1 after ABSOLUTE until a keyword with two targets takes it

  // ---- construction ----
  ZKFEModel(int usage, int model_id, int threads, int processors);
  ZKFEModel();  // (0, 0, 0, 0)
  ZKFEModel(const ZKFEModel& src);
  ~ZKFEModel() override;
  ZKFEModel& operator=(const ZKFEModel& src);

  // archive: the whole model, header first (signature, version text, GUID, class name)
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // ---- virtual operations, in slot order ----
  virtual CString get_generator_name() { return CString("ZKFEModelGenerate"); }
  virtual void check();
  virtual CString label();
  virtual void create_elements_state();
  virtual int abandon_step_execution() { return 0; }
  virtual double get_negligible_absolute_size_error(double relative_size);

  virtual ZKObject* get_element_types_ptr() { return &element_types; }
  virtual SIdM<int, int>* get_element_types_smart_ids_map_ptr() { return &element_types_smart_ids_map; }
  virtual void element_types_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_element_groups_ptr() { return &element_groups; }
  virtual SIdM<int, int>* get_element_groups_smart_ids_map_ptr() { return &element_groups_smart_ids_map; }
  virtual void element_groups_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_elements_ptr() { return &element_groups; }
  virtual SIdM<int, int>* get_elements_smart_ids_map_ptr() { return &element_groups_smart_ids_map; }
  virtual void elements_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_nodes_ptr() { return &nodes; }
  virtual SIdM<int, int>* get_nodes_smart_ids_map_ptr() { return &nodes_smart_ids_map; }
  virtual void nodes_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_geometries_ptr() { return &geometries; }
  virtual SIdM<int, int>* get_geometries_smart_ids_map_ptr() { return &geometries_smart_ids_map; }
  virtual void geometries_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_load_cases_ptr() { return &load_cases; }
  virtual SIdM<int, int>* get_load_cases_smart_ids_map_ptr() { return &load_cases_smart_ids_map; }
  virtual void load_cases_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_steps_ptr() { return &steps; }
  virtual SIdM<int, int>* get_steps_smart_ids_map_ptr() { return &steps_smart_ids_map; }
  virtual void steps_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_materials_ptr() { return &materials; }
  virtual SIdM<int, int>* get_materials_smart_ids_map_ptr() { return &materials_smart_ids_map; }
  virtual void materials_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_functions_ptr() { return &functions; }
  virtual SIdM<int, int>* get_functions_smart_ids_map_ptr() { return &functions_smart_ids_map; }
  virtual void functions_smart_id_extra_data_setup_ptr(int) {}
  virtual ZKObject* get_general_object_ptr() { return nullptr; }
  virtual SIdM<int, int>* get_general_object_smart_ids_map_ptr() { return nullptr; }
  virtual void general_object_smart_id_extra_data_setup_ptr(int) {}

  virtual void set_ids_mapping();
  // archive: an empty name is replaced by a new temporary one (handed back in name)
  virtual void store_model_to_archive(CString& name);
  // archive: no_switch 0 lets an archive of another model class continue in its module
  virtual void restore_model_from_archive(CString& name, int no_switch);

  // The command loop and its readers.
  virtual int process_zelto_format();
  virtual void read_delete();
  virtual void read_nodal_imperfections();
  virtual void read_element();
  virtual void read_function();
  virtual void read_geometry();
  virtual void read_joint();
  virtual void read_load();
  virtual void read_local();
  virtual void read_material();
  virtual void read_input();
  virtual void read_message();
  virtual void read_error();
  virtual void read_output();
  virtual void read_restore_from();
  // SET: the number of keywords handled; the word that ends the command stays.
  virtual int read_set();
  virtual void read_set_transient();
  virtual void read_step();
  virtual void read_task();
  virtual void read_units();
  virtual void read_incidences();
  virtual void read_ip_material_ids();
  virtual void read_element_group();
  virtual void read_element_type();
  virtual void read_coordinates();
  virtual void read_store_to();
  // The boundary-condition tables of a step; rebuilt only when rebuild is not 0.
  virtual void actualize_bcs(AO<SId<int, int, ZKLoadCase>>& load_case_ids, AB_UM<double, double>& multipliers,
                             int unused, int rebuild);
  // The step solution; the result bits of last_exec_code (0 converged).
  virtual int execute_model_load_step(ZKStep*, int) { return 0; }
  // A LOAD item of the model class (increment function, total function, load case).
  virtual ZKObject* read_model_load(SId<int, int, ZKFunction>&, SId<int, int, ZKFunction>&,
                                    SId<int, int, ZKLoadCase>&) {
    return nullptr;
  }
  virtual void update_nodes_coordinates() {}
  // Adds the increment to the current coordinates, resets the moving interface pairs
  // and sets every entry of the increment to 0.
  virtual void update_nodes_coordinates(ZKGlobalVector& increment);
  virtual int set_data_attr_locations(int model_id);
  virtual void check_singularity(ZKObject*) {}
  virtual int get_substepping_info(int&, int&, int&) { return 0; }
  virtual int get_number_of_fixed_load_cases() { return 0; }
  virtual int is_fixed_lc_id(int) { return 0; }
  virtual CString get_task_name() { return task_name; }
  virtual double get_node_coords(int node_id, int component);
  virtual double get_node_ref_coords(int node_id, int component);
  virtual double get_mnode_coords(int mnode_id, int component);

  // ---- input processing ----
  void process(int format);
  void process_cmd_string(CString& text);
  void process_include_file(CString& path);
  int read_module();
  int read_dll();
  void read_allocate_nodal_dofs();
  void read_num_threads();
  void read_num_unused_threads();
  void read_num_iters_per_thread();

  // ---- dimension and space type ----
  int get_dimension();
  void set_dimension(int d);
  int get_space_type() const { return space_type; }
  void set_space_type(int t);

  // ---- units ----
  static double convert_units(double x, int from_id, int to_id, int type, int difference);
  double convert_from_units(double x, int unit_id, int type, int difference);
  double convert_to_units(double x, int unit_id, int type, int difference);
  double convert_force_from_units(double x, int id, int d) { return convert_from_units(x, id, 0, d); }
  double convert_force_to_units(double x, int id, int d) { return convert_to_units(x, id, 0, d); }
  double convert_length_from_units(double x, int id, int d) { return convert_from_units(x, id, 1, d); }
  double convert_length_to_units(double x, int id, int d) { return convert_to_units(x, id, 1, d); }
  double convert_temperature_from_units(double x, int id, int d) { return convert_from_units(x, id, 2, d); }
  double convert_temperature_to_units(double x, int id, int d) { return convert_to_units(x, id, 2, d); }
  double convert_mass_from_units(double x, int id, int d) { return convert_from_units(x, id, 3, d); }
  double convert_mass_to_units(double x, int id, int d) { return convert_to_units(x, id, 3, d); }
  double convert_time_from_units(double x, int id, int d) { return convert_from_units(x, id, 4, d); }
  double convert_time_to_units(double x, int id, int d) { return convert_to_units(x, id, 4, d); }
  double convert_stress_from_units(double x, int id, int d) { return convert_from_units(x, id, 5, d); }
  double convert_stress_to_units(double x, int id, int d) { return convert_to_units(x, id, 5, d); }
  double convert_density_from_units(double x, int mass_id, int length_id, int d);
  double convert_density_to_units(double x, int mass_id, int length_id, int d);
  void update_units();

  // ---- services ----
  void check_throw_debug_exception(int point_bits, CRuntimeClass* module, const char* message);
  static Op<ZKFEModel*>& fe_model_ptr(int index);
  static void clean_fe_models_ptrs(int index, ZKFEModel* model);
  ZKObject* get_generator_ptr(int allow_missing);
  // SET MAX_REF_ID and REFERENCE_CONFIGURATION.
  void read_set_max_ref_id();
  void set_reference_configuration();
  // The generator's macro-node (0) or macro-element (1) id map; null without one.
  SIdM<int, int>* generator_macro_smart_ids_map(int which);
  // Settings of the structural model that lower libraries read; the defaults hold for a
  // model without them.
  virtual int normalize_eigenvectors_setting() { return 1; }
  virtual void base_temperature_humidity(double& temperature, double& humidity) {
    temperature = 0.0;
    humidity = 0.0;
  }
  // 1 when a step that still fails after its load reductions is taken back and ends the
  // run (a point out of equilibrium has no place on a capacity curve); 0 keeps the step
  // unconverged and goes on with the next one.
  virtual int ends_run_at_unconverged_step() { return 0; }
  void load_generator(int unused);
  static int global_report_message(int kind, const char* module, int number, const char* text,
                                   const char* const* args, int count);
  void move_lumped_masses_from_load();
  int max_coords_dim_estimate(int d);
  // 64-bit hash of the step and iteration counters and the entity counts.
  uint64_t calculate_hash_model_state();
  // The model's global result items, each registered unless the register has it.
  void register_global_data_items(int model_id);
  // The requests "ConvergenceMonitor" and "ConvergenceMonitorInStep" of a new model.
  void create_convergence_monitor_requests(int model_id);
  // The echo of the model on the current output stream (zkout2 while use_out2).
  void write(int flag);
  void write_zelto_format();
  void write_task();
  void write_element_types();
  void write_element_groups();
  void write_elements();
  void write_load_cases();

  // ---- load steps ----
  // Runs the steps from, from + by, ... of the interval (internal step indices).
  void execute_load_step(ZKInterval<int>& steps_interval);
  // The element loop: stiffness (mode 2, 8), internal forces (1) and mass (4) of every
  // active element of every active group, assembled in element order whatever the
  // thread count.
  void calculate_global_data(ZKGlobalMatrix* stiffness, ZKGlobalMatrix* mass, ZKGlobalVector* rhs,
                             ZKGlobalVector* mass_rhs, ZKGlobalVector* element_input, unsigned mode);

  // ---- boundary conditions and right-hand sides of a step ----
  // Adds each record's value at its slave equations (0 skipped) whose dof is in mask.
  void add_lhs_bcs(ZKGlobalVector& v, unsigned mask);
  // The same with every value times x, all dofs.
  void add_lhs_bcs(ZKGlobalVector& v, double x);
  // The nodal loads into the per-node external forces (flag), then the element loads
  // (a or b).
  void add_rhs_bcs(int a, int b, int flag);
  void add_rhs_bcs(double x, int a, int b, int flag);
  // The nodal loads at their equations of v (flag and d), then the element loads.
  void add_rhs_bcs(ZKGlobalVector& v, int a, int b, int flag, int c, int d);
  void add_rhs_bcs(ZKGlobalVector& v, double x, int a, int b, int flag);
  // The element loads of every active element that has step load objects.
  void add_global_element_load_to_rhs_bcs(double x, ZKGlobalVector* v, int a, int b, int c, int d);
  // flag1: v at each node's free equations into its internal forces; flag2: v at the
  // records' slave equations into the given per-node vectors.
  void add_ZKGlobalVector_to_ZKRCVHeap(ZKGlobalVector& v, AO_RM<RCV, RCV&>& heap, int flag1, int flag2);
  // Adds current minus reference coordinate at each coordinate's global equation.
  void add_displs_current_minus_reference_coords(ZKGlobalVector& v);
  double get_delta_coord(int node, int coordinate);
  // External forces 0 at supported dofs (in mask) of records without master terms.
  void clean_glb_reacts_loaded_in_previous_and_not_current_step(unsigned mask);
  // Every node's allocated dofs from the active elements and the forced allocations.
  void find_nodal_dofs_allocated_by_elements();
  // A material of a registered class; 506 for a name that is no material class.
  ZKMaterial* create_material_type(const CString& class_name);

  // ---- progress ----
  void report_task(unsigned level, const CString& text, int flag, int value, unsigned phase);
  void report_location(unsigned level, AB_UM<int, int>& location);
  int report_message(int kind, const char* module, int number, const char* text, const char* const* args,
                     int count);
  void set_progress_report(ZKFEMProgressReport* report);
  void hand_over_progress_report(ZKFEModel* other);
  void clear_progress_report();
  void set_win_app(CWinApp* app) { win_app = app; }

  // ---- module selection and threads ----
  static void select_module();
  void set_threads_use(int threads, int chunk);
  // Per-thread copies of the element types, geometries and materials (object heap
  // slots 38, 39, 40) and the accessors that answer them while is_running_parallel is set
  void prepare_thread_elem_and_mat_types();
  // More element-loop threads between two passes of a step (a count not above the one in
  // use changes nothing): the copies of the threads added are made, those in use kept.
  void take_more_threads(int threads);
  Op<ZKElementType*>& get_element_type(int i);
  ZKElementType* get_element_type_ptr(int i);
  AO<Op<ZKGeometry*>>& get_geometries_heap();
  ZKGeometry* get_geometry_ptr(int i);
  AO<Op<ZKMaterial*>>& get_materials_heap();
  ZKMaterial* get_material_ptr(int i);
  // thread < 1: the calling thread
  static AO<ZKElementTypeDef>& get_thread_element_types(int thread = 0);
  static Op<ZKElementType*>& get_thread_element_type(int i, int thread = 0);
  static ZKElementType* get_thread_element_type_ptr(int i, int thread = 0);
  static AO<Op<ZKGeometry*>>& get_thread_geometries_heap(int thread = 0);
  static ZKGeometry* get_thread_geometry_ptr(int i, int thread = 0);
  static AO<Op<ZKMaterial*>>& get_thread_materials_heap(int thread = 0);
  static ZKMaterial* get_thread_material_ptr(int i, int thread = 0);
  // The per-thread copies of the model that made them are emptied (its destructor).
  void release_thread_copies();

 protected:
  // The node pairs of interface elements that follow each other ("INTERFACE_RESET_DISPLS_PAIRS").
  void update_nodes_coordinates_for_moving_interfaces();
  // The reference nodes become a copy of the current nodes.
  void register_nodes_coordinates();
  // Loads of the elements' lists: flagged ones (first switch), unflagged ones (second).
  void remove_bcs(int32_t flagged, int32_t unflagged);

 private:
  // The copies of threads first .. num_threads made afresh.
  void prepare_thread_copies(int first);
  void construct(int usage, int model_id, int threads, int processors);
  void read_thread_switches(int usage, int threads, int processors);
  void empty_containers();
  // Teardown only: every smart id registered in the model's cells becomes null at once
  // (what emptying the containers would end with), when every cell has its object.
  bool cells_follow_containers();
  void release_cells_at_once();
  void stop_test();
  // The location list never keeps pointers into a destroyed model.
  void release_data_attr_locations();
};

// The model's hash of a class name: h = h * 131 + c over signed characters, bit 31 cleared.
int32_t zk_class_name_hash(const char* name);

// The console entry: runs the engine input bound to the engine streams with the model
// class of the named module.
__attribute__((visibility("default"))) void execute_zelto_dll(CString& module_name);
// Whether the last job of execute_zelto_dll ended by an error, so that a console host
// can report the failure in its exit status.
__attribute__((visibility("default"))) bool execute_zelto_dll_failed();
extern "C" __attribute__((visibility("default"))) void ZKFEModel_register_module_state();
