// What the structural step solutions share: the heap objects of a step, the settings of
// the error measures and the iteration table lines.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKTimeShares.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKStructures/ZKStructures.h"

class ZKData_STEP_CONVERGENCE;

namespace zk_step {

inline constexpr double kTiny = 2.2250738585072014e-303;
inline constexpr double kEps = 2.220446049250313e-13;
inline constexpr unsigned kFullNR = 0x1u;
inline constexpr unsigned kUpdateIpEachIteration = 0x2000u;

// The three heap objects every step solution works on, created at the first use.
struct StepObjects {
  ZKGlobalMatrix* K = nullptr;
  ZKGlobalVector* u = nullptr;
  ZKGlobalVector* du = nullptr;
};
StepObjects step_objects(ZKFEModel& model);
// A global vector of the model's heap by name, created when absent.
ZKGlobalVector* heap_vector(ZKFEModel& model, const char* name);
// Sized to the matrix's free and total equations, all entries 0.
void size_vector(ZKGlobalVector& v, ZKGlobalMatrix& K);

// The four errors (1 displacement, 2 residual, 3 absolute residual, 4 energy) against
// the model's tolerances and divergence factors.
struct Criteria {
  double tol[5] = {0, 0, 0, 0, 0};
  double iter_stop[5] = {0, 0, 0, 0, 0};
  double step_stop[5] = {0, 0, 0, 0, 0};
  explicit Criteria(const ZKFEModel& m);
  // An error equal to its tolerance has not converged.
  bool converged(const AB_UM<double, double>& e) const;
  // An error equal to its limit is not divergent.
  bool iteration_divergent(const AB_UM<double, double>& e) const;
  bool step_divergent(const AB_UM<double, double>& e) const;
  // "!" above the tolerance, " " otherwise.
  const char* mark(const AB_UM<double, double>& e, int k) const { return e(k) > tol[k] ? "!" : " "; }
};

// The item "STEP_CONVERGENCE" at "GLOBAL" of the model's register, or null.
ZKData_STEP_CONVERGENCE* step_convergence(ZKFEModel& model);
// e1..e4 and their ratios to the tolerances.
void set_convergence(ZKData_STEP_CONVERGENCE* item, const AB_UM<double, double>& e, const Criteria& c);
// The requests flagged for output after every iteration, written at each iteration of a
// step (both step drivers pass here once per equilibrium iteration). They are found
// once, among the many a building has (one per location), and found again whenever the
// list of requests is no longer the one they were found in (its size or an object
// changed).
class IterationOutput {
 public:
  explicit IterationOutput(ZKFEModel& model) : model_(model) {}
  void write();

 private:
  bool holds() const;
  void collect();
  ZKFEModel& model_;
  std::vector<ZKObject*> objects_;  // of the list, by position, when collected
  std::vector<int> flagged_;        // positions of the requests flagged then
  mutable uint64_t compared_edits_ = 0;  // the requests' edit count when the list was last compared
  bool collected_ = false;
};
// One line of text as the general notice 800.
void notice(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The stop request of the model's calculation control: 1 when the step is to end now
// (method 1 or 2 and the termination answered 1); otherwise the termination is reset.
bool stop_requested(ZKFEModel& model);
// The final divergence checks: 332/331 without step-load reductions, else messages
// 822/821 and the bits 4/2 added to code.
int final_divergence_checks(ZKFEModel& model, const AB_UM<double, double>& e, const Criteria& c, int code);
// The step's prescribed displacements into the constrained entries of v. The records
// hold the prescribed value itself (slave = masters + value) and the model core adds
// value times the factor, so the factor is +1.
inline void put_prescribed(ZKFEModel& model, ZKGlobalVector& v) { model.add_lhs_bcs(v, 1.0); }
// Moves the nodes by v during the iterations (UPDATE_IP_EACH_ITERATION) and leaves v as
// it was: the coordinate update clears its vector, but the iteration still needs v for
// the references, the constraint products and the line search.
inline void move_nodes_keeping(ZKFEModel& model, const ZKGlobalVector& v) {
  ZKGlobalVector moved(v);
  model.update_nodes_coordinates(moved);
}
// Flushes the output stream in use.
void flush_output();
// The floor of the displacement reference of a step: d NEGLIGIBLE_DISPLACEMENT N.
double displacement_floor(ZKFEModel& model);

}  // namespace zk_step
