// The structural model: the top-level model class of the engine, created by its class
// name when a job starts. It adds to the model core the eigenvalue settings, the
// pushover object, the nodal temperature and humidity fields, the structural command
// words and SET keywords; the step solutions, the eigenvalue analysis and the pushover
// evaluation extend it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKStep/ZKArcLengthOptions.h"
#include "ZKStructures/ZKStructuresExc.h"
#include "ZKStructures/ZKStructuresStrings.h"
#include "ZKUtils/ZKException.h"

class ZKLoadStep;
class ZKStep;

// The subspace-iteration parameters; copied and archived as one block.
struct ZKSubspaceParameters {
  int32_t num_eigenvalues = 10;
  double max_eigenvalue_error = 1e-6;
  int32_t max_sspace_iterations = 16;
  int32_t sturm_sequence_check = 1;
  int32_t max_jacobi_iterations = 12;
  int32_t num_projection_vectors = 0;
  double eigenvalue_shift = 0.0;
  int32_t normalize_eigenvectors = 1;
};
// The archive image: int32 with 4 reserved bytes, double, four int32, double, int32 with
// 4 reserved bytes, little-endian.
inline constexpr int ZK_SUBSPACE_RECORD_BYTES = 48;

class ZKStructures : public ZKFEModel {
  ZK_DECLARE_OBJECT(ZKStructures, ZKFEModel)

 public:
  ZKSubspaceParameters sspace;
  Op_UM<ZKObject*> pushover_analysis;  // the ZKPushoverAnalysis, made by the first PUSHOVER_ANALYSIS
  double displacement_norm_reference = 0.0;
  AB_UM<double, double> nodal_temperatures;  // by node reference number, 1-based
  double base_temperature = 0.0;
  AB_UM<double, double> nodal_humidities;  // by node reference number, 1-based
  double base_humidity = 0.0;
  // Set by a cable or bar group whose slip iteration ran out in the current pass; an
  // iteration of the step does not count as converged then. Not archived.
  int32_t slips_not_converged = 0;
  // Labels of the members that lost their shear and bending to a drift limit in the
  // current pass, added by the elements side by side: the arc-length step goes on with a
  // matrix without them and names them. Not archived.
  std::mutex failed_members_guard;
  std::vector<std::string> failed_members;
  // Per member (by its element id in the input): the passes of the current step try in
  // which its status word differed from the pass before. A try that finds no equilibrium
  // names the members that did not settle. Under the same guard; not archived.
  std::map<int, int> unsettled_members;
  // A try that holds back the members' failures at their drift limits (the arc-length
  // step's last resort): the share of their shear and bending released so far, 0 while
  // they are held; the members that fail in the try; and the members held back in the
  // pass just computed. Under the same guard; not archived.
  struct ReleasedMember {
    std::vector<double> forces;  // its forces and ultimate forces when it met its limit
    std::vector<double> trial;   // its elastic trial forces then
    std::vector<bool> taken;     // which of them its limit took out
    unsigned drift_bits = 0;     // the drift bits it met
    double from = 0.0;           // the release share it met its limit at
    double carried = 1.0;        // the share of its elastic continuation it now carries
  };
  double drift_release = 0.0;
  std::map<const void*, ReleasedMember> released_members;
  int held_members = 0;
  // The structural model of a try that holds back its members' failures, or nullptr.
  static ZKStructures* holding_failures(ZKFEModel* model) {
    if (model == nullptr || (static_cast<unsigned>(model->arc_length.options) & kArcLengthHeldFailures) == 0)
      return nullptr;
    return dynamic_cast<ZKStructures*>(model);
  }

  // Shared result attributes of the bond and external cable elements are registered once
  // per model; the constructor re-arms both.
  static ZKOpenMPExecOnce bond_allocs_onces;
  static ZKOpenMPExecOnce external_cable_allocs_onces;

  // Registers the nodal result items (displacements, forces, dof numbers).
  ZKStructures();
  ZKStructures(const ZKStructures& src);
  ~ZKStructures() override;
  ZKStructures& operator=(const ZKStructures& src);

  void Serialize(CArchive& ar) override;

  CString get_generator_name() override { return CString("ZKStructuresGenerate"); }
  // +r: node reference r is inserted, -r: removed; the nodal fields follow.
  void nodes_smart_id_extra_data_setup_ptr(int r) override;
  int process_zelto_format() override;
  int read_set() override;
  // The step: preparation, the solution of SOLUTION_METHOD, the result bits (0 converged).
  int execute_model_load_step(ZKStep* step, int) override;
  // The model core's supports and nodal loads, then the element loads' copies.
  void actualize_bcs(AO<SId<int, int, ZKLoadCase>>& load_case_ids, AB_UM<double, double>& multipliers, int mode,
                     int rebuild) override;
  void actualize_element_loads(AO<SId<int, int, ZKLoadCase>>& load_case_ids, AB_UM<double, double>& multipliers);
  int execute_model_load_step_linear_method(const CString& name, AO<SId<int, int, ZKLoadCase>>& cases,
                                            AB_UM<double, double>& coeffs);
  // The structural LOAD items of a load case; always null, so that the first other word
  // ends the item list.
  ZKObject* read_model_load(SId<int, int, ZKFunction>& increment_function, SId<int, int, ZKFunction>& total_function,
                            SId<int, int, ZKLoadCase>& load_case_id) override;
  // Newton-Raphson (method 1); arc length and line search (methods 2, 4, 6).
  int execute_model_load_step_NR_method(const CString& name, AO<SId<int, int, ZKLoadCase>>& cases,
                                        AB_UM<double, double>& coeffs);
  // Message 818 with the members counted in unsettled_members, the most changing first.
  void name_unsettled_members();
  int execute_model_load_step_AL_LS_method(const CString& name, AO<SId<int, int, ZKLoadCase>>& cases,
                                           AB_UM<double, double>& coeffs);
  // Warns of increments above max(extent * ITER_STOP_DISPLACEMENT, the absolute limit).
  void check_singularity(ZKObject* increment) override;
  int normalize_eigenvectors_setting() override { return sspace.normalize_eigenvectors; }
  // 1 while an active pushover evaluation asks the run to end, or once a step of it
  // ended the run for want of convergence.
  int abandon_step_execution() override;
  // 1 while a pushover evaluation is active: its capacity curve ends at the last step in
  // equilibrium.
  int ends_run_at_unconverged_step() override;
  void base_temperature_humidity(double& temperature, double& humidity) override {
    temperature = base_temperature;
    humidity = base_humidity;
  }

  // ---- own operations, in this order ----
  virtual void read_nodal_setting();
  // EIGENVALUES: the lowest eigenpairs of K phi = lambda M phi in the state of the step.
  virtual void execute_eigenvalues_analysis(ZKLoadStep* step);
  // Keeps the current iteration when it is the best so far (1 when stored); errors are
  // 1-based with four values, the measure and the iteration number are updated in place.
  virtual int best_iteration_store(AB_UM<double, double>& e, AB_UM<double, double>& best_e, double& best_measure,
                                   int& best_iteration);
  // Brings back the stored iteration (1 when restored); e receives the best errors.
  virtual int best_iteration_restore(AB_UM<double, double>& e, AB_UM<double, double>& best_e, int iteration);
  // NODAL TEMPERATURE / HUMIDITY: values per node and the base value.
  virtual void read_nodal_temperatures();
  virtual void read_nodal_humidities();
  // The last act of a load step: an active pushover object judges the step and may add
  // 0x20 to its code; otherwise the code is returned as it is.
  unsigned int pushover_after_load_step(ZKStep& step, unsigned int code);
  // For every node (internal number 1..N) the (imported point id, weight) pairs that
  // interpolate it from the points of the geometry file; the name is completed in place.
  void calculate_imported_geometry_coeffs(CString& file, std::vector<std::vector<std::pair<int, double>>>& coeffs);

 protected:
  // Totals of the step's element loads follow the load factor: each total grows by
  // (lambda - stored) times its increment entry; stored := lambda.
  void update_total_element_loads(AO<SId<int, int, ZKLoadCase>>& cases, double lambda, double& stored);

 private:
  void copy_structural(const ZKStructures& src);
  void read_pushover_analysis();
};

extern "C" __attribute__((visibility("default"))) void ZKStructures_register_module_state();
