// The eigenvalue analysis of the structural model: K phi = lambda M phi (K optionally
// shifted by M) in the state of a load step, by subspace iteration or by the Jacobi
// method on the whole matrices. The results stay in the model's heaps, where the
// eigenvalue and eigenvector items read them.
#include <algorithm>
#include <cmath>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelExc.h"
#include "ZKGlobalMatrix/ZKGlobalMatrix.h"
#include "ZKGlobalMatrix/ZKSparseMatrix.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"
#include "ZKGlobalMatrix/ZKPardisoSparseMatrix.h"
#include "ZKOutputRegister/ZKEigenDataItems.h"
#include "ZKOutputRegister/ZKModelDataItems.h"
#include "ZKOutputRegister/ZKOutputRegister.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKStep/ZKStep.h"
#include "ZKStructures/ZKEigenCharacteristics.h"
#include "ZKStructures/ZKStructures.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {

typedef AOp_UM<Op_UM<ZKObject*>> ZKObjectList;

// What every step attempt starts without: the objects at the elements and nodes, the
// register's cached objects, the named step objects and the message repeat counts.
void clear_step_objects(ZKFEModel& model) {
  // Groups, elements and nodes count from 1, so the loops run up to and including GetSize().
  for (int g = 1; g <= model.element_groups.GetSize(); ++g)
    for (int e = 1; e <= model.element_groups(g).elements.GetSize(); ++e)
      model.element_groups(g).elements(e).data_list().RemoveAll();
  for (int i = 1; i <= model.nodes.GetSize(); ++i) model.nodes(i).objects.RemoveAll();
  model.output_register.object_cache.RemoveAll();
  model.step_heap.RemoveAll();
  ZKZeltoStreams::msgs_count.RemoveAll();
}

// Registers the attribute made by make unless one of that name is at the location.
template <class MAKE>
void register_missing(ZKOutputRegister& reg, const CString& name, const char* location, MAKE make) {
  // An index of 1 or more means the name is already there. Repeated analyses therefore add no
  // second attribute, and make is not even called.
  if (reg.find_data_attr(name.GetString(), location, -1, 0) >= 1) return;
  ZKDataAttr* attribute = make();
  // The makers below use the non-throwing new, so this test is what turns a failed allocation into
  // an exception.
  if (attribute == nullptr) throw_zk(ZKAllocExc, 401);
  int id = -1;
  reg.register_data(attribute, id, nullptr, nullptr, 1);
}

void flush_output() {
  if (ZKZeltoStreams::use_out2 != 0) {
    if (ZKZeltoStreams::zkout2_ptr != nullptr) zkout2 << std::flush;
  } else if (ZKZeltoStreams::zkout1_ptr != nullptr) {
    zkout1 << std::flush;
  }
}

}  // namespace

// Assembles K and M for the step, solves for the lowest level the settings ask for, and leaves the
// vectors in "EigenVecs" and the values in "EigenVals" of step_heap. A user's stop request is
// answered at the very end, after the results are stored and registered.
void ZKStructures::execute_eigenvalues_analysis(ZKLoadStep* step) {
  if (step == nullptr) throw_zk(ZKException, 303, "step");
  // The model pointer is read back after it is set. If it did not hold, the run ends here and not
  // somewhere inside the element code.
  FE_Model_Ptr.set(this);
  if (FE_Model_Ptr.get() != this) throw_zk(ZKAllocExc, 401);

  check();
  ZKExecutionTime::send_step_start_time_msg(0);
  execution_time.record_step_start(0);
  const int step_number = current_step_id;
  report_task(7, CString("EigenValusAtStep"), 0, step_number, 1);
  step->check(this);
  // This must come before the two step_heap requests below, because it empties that heap and would
  // take the result objects with it.
  clear_step_objects(*this);
  // No generator step service is built yet; a missing generator is skipped either way.
  get_generator_ptr(1);
  create_elements_state();
  prepare_thread_elem_and_mat_types();

  ZKGlobalMatrix* K = nullptr;
  ZKGlobalMatrix* M = nullptr;
  ZKObjectList* vectors = nullptr;
  RCVO* values = nullptr;
  int at = -1;
  // K and M live in global_data_heap, which clear_step_objects leaves alone, while vectors and
  // values live in step_heap and start anew with a step attempt. Resetting at to -1 keeps one
  // request from starting with a position left by another.
  allocate_global_matrix_ptr(global_data_heap, "GlobalStiff", at, K, -1);
  at = -1;
  allocate_global_matrix_ptr(global_data_heap, "GlobalMass", at, M, -1);
  at = -1;
  allocate_object_ptr(step_heap, "EigenVecs", at, vectors, -1);
  at = -1;
  allocate_object_ptr(step_heap, "EigenVals", at, values, -1);

  // Element freedoms, boundary conditions and moved masses are settled before the equations are
  // numbered, because neq and the size of the first vector come from that numbering.
  find_nodal_dofs_allocated_by_elements();
  actualize_bcs(step->load_case_ids, step->multipliers, 0, 1);
  move_lumped_masses_from_load();

  K->set_matrix_symmetry(1);
  K->set_up_global_dofs_mapping();
  // M takes K's numbering and profile.
  static_cast<ZKObject&>(*M) = static_cast<const ZKObject&>(*K);
  const int neq = K->get_number_of_dofs();
  // Neither count may exceed the number of equations: 10 requested eigenvalues on a model of 6
  // equations become 6. A negative p passes through min unchanged and later selects the Jacobi
  // method.
  int n = std::min(static_cast<int>(sspace.num_eigenvalues), neq);
  const int p = std::min(static_cast<int>(sspace.num_projection_vectors), neq);

  create_elements_state();
  current_iteration = 1;

  // At least one slot is needed even when p is zero or negative, because entry 1 serves as the
  // global vector during assembly.
  if (vectors->GetSize() == 0) vectors->SetSize(std::max(p, 1), -1);
  if (static_cast<ZKObject*>((*vectors)(1)) == nullptr) {
    auto* first = new (std::nothrow) ZKGlobalVector;
    if (first == nullptr) throw_zk(ZKAllocExc, 401);
    (*vectors)(1) = first;
  }
  // The entry may have been in the list already, so its type is checked before it is resized and
  // zeroed.
  auto* first = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*vectors)(1)));
  if (first == nullptr) throw_zk(ZKException, 303, "0");
  first->set_vector(K->get_number_of_dofs(), K->get_total_number_of_dofs());
  first->zero();

  calculate_global_data(K, M, nullptr, nullptr, first, 6);
  // Sparse storages assembled into coordinate lists take their compressed form first:
  // the iteration multiplies with them before any factorisation.
  for (ZKGlobalMatrix* A : {K, M}) {
    // Matrices without the flag 32 are left as they are. The two storage classes compress
    // differently, by columns here and by rows below.
    if (auto* sparse = dynamic_cast<ZKSparseMatrix*>(A); sparse != nullptr && (sparse->get_map_kinds() & 32) != 0)
      sparse->compact_consolidate_convert_coo_to_csc();
    if (auto* pardiso = dynamic_cast<ZKPardisoSparseMatrix*>(A); pardiso != nullptr && (pardiso->get_map_kinds() & 32) != 0)
      pardiso->compact_consolidate_convert_coo_to_csr();
  }

  // With a shift s the problem becomes (K + s M) phi = (lambda + s) M phi: the vectors stay the
  // same and the eigenvalues move by s. Shifts up to 1e-10 in size count as none. From here on K
  // is no longer the bare stiffness.
  if (std::fabs(sspace.eigenvalue_shift) > 1e-10) K->add_matrix(*M, sspace.eigenvalue_shift, 0);

  n = std::min(n, neq);
  RCV& lambda = *values;
  // Zero projection vectors still take the subspace branch; a negative setting is what leads to
  // Jacobi.
  if (p >= 0)
    K->inverse_subspace_iteration(*M, *vectors, lambda, n, sspace.max_eigenvalue_error, sspace.max_sspace_iterations,
                                  sspace.sturm_sequence_check, sspace.max_jacobi_iterations, p);
  else
    K->jacobi_eigenvalue_calculation(*M, *vectors, lambda, n, sspace.max_eigenvalue_error,
                                     sspace.max_jacobi_iterations);

  // n goes on to size the results, so a negative count is turned into an empty result first.
  if (n < 0) n = 0;
  // The solution covers the neq independent freedoms; the dependent ones are filled in from them,
  // vector by vector. Entries that are null or of another type are passed over.
  for (int i = 1; i <= n && i <= vectors->GetSize(); ++i)
    if (auto* v = dynamic_cast<ZKGlobalVector*>(static_cast<ZKObject*>((*vectors)(i)))) v->update_slave_dofs();
  // Both results are cut to the same length n. With 8 projection vectors and 4 eigenvalues,
  // entries 5 to 8 are dropped here.
  lambda.resize_copy(n);
  vectors->SetSize(n, -1);

  ZKOutputRegister& reg = output_register;
  for (int i = 1; i <= n; ++i)
    register_missing(reg, CString("EIGENVECTORS_") + zkint_to_zkstring(i, 0), "NODES",
                     [i] { return new (std::nothrow) ZKData_EIGENVECTORS(i); });
  register_missing(reg, CString("EIGENVALUES"), "OUTPUT_DATA", [] { return new (std::nothrow) ZKData_EIGENVALUES; });
  register_missing(reg, CString(ZKData_SSPACE_CHARACTERISTICS::item_name), "GLOBAL",
                   [] { return new (std::nothrow) ZKData_SSPACE_CHARACTERISTICS; });

  flush_output();
  report_task(7, CString("EigenValusAtStep"), 0, step_number, 0);

  // The request is cleared whatever the answer, so it is not asked again for the next step. An
  // answer other than 1 lets the analysis run on to its normal end.
  const uint32_t method = calc_control.get_termination_method();
  if (method == ZK_TERMINATE_AFTER_STEP) {
    const int answer = calc_control.call_termination_method();
    calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
    if (answer == 1) {
      ZKData_STEP_CONVERGENCE::set_statistics(current_iteration, 8);
      const CString id_text = zkint_to_zkstring(current_step_id, 0);
      // Thrown as a pointer in the MFC manner, so a handler must catch a pointer and release it.
      // The step end time below is not recorded on this path.
      throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 324, 1, id_text.GetString());
    }
  } else if (method == ZK_TERMINATE_AT_PROGRESS_REPORT || method == ZK_TERMINATE_AFTER_ITERATION) {
    const int answer = calc_control.call_termination_method();
    calc_control.set_termination(ZK_TERMINATE_NONE, nullptr);
    if (answer == 1) {
      ZKData_STEP_CONVERGENCE::set_statistics(current_iteration, 8);
      const CString id_text = zkint_to_zkstring(current_step_id, 0);
      const CString iteration_text = zkint_to_zkstring(current_iteration, 0);
      throw new ZKFEModelStopExc(0, nullptr, nullptr, "ZKFEModel", 303, 2, id_text.GetString(),
                                 iteration_text.GetString());
    }
  } else {
    ZKData_STEP_CONVERGENCE::set_statistics(current_iteration, 0);
  }

  execution_time.record_step_end(0);
  ZKExecutionTime::output_memory_info();
  execution_time.send_elapsed_time_msg(0);
}
