// ZKLoad: the defaults of the virtual operations, the coefficient and the label.
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKLoad.h"
#include "ZKSupport/ZKSupport.h"
#include "ZKUtils/ZKException.h"

// Supplies the base behaviour of loads: reading and assembling raise an error until a derived
// class overrides them, while writing and checking do nothing. The load type decides the two
// switches that load_lc_func_coeff passes on.
int ZKLoad::read() { throw_zk(ZKException, 303, "0"); }

void ZKLoad::write() {}

void ZKLoad::assemble_rhs_bc(AO_UM<ZKRhsBC, ZKRhsBC&>&) { throw_zk(ZKException, 303, "0"); }

void ZKLoad::check(ZKFEModel*, ZKLoadCase*) {}

int ZKLoad::get_number_of_predictor_corrections() { return 0; }

int ZKLoad::is_incremental() { return type == CONCENTRATED_LOAD ? 1 : 0; }

// A lumped mass takes no load-case multiplier.
int ZKLoad::apply_lc_multip() { return type != LUMPED_MASS ? 1 : 0; }

// Adds nothing of its own but the two functions and the type's switches; a derived class calls it
// for the factor on its records.
double ZKLoad::load_lc_func_coeff(double multiplier, int fixed_load_case, int consider_construction_time, int group,
                                  int element) {
  return zk_load_lc_func_coeff(increment_function, total_function, is_incremental(), apply_lc_multip(), multiplier,
                               fixed_load_case, consider_construction_time, group, element);
}

CString ZKLoad::label(ZKFEModel* model, ZKLoadCase* case_of_load) const {
  const CString* name = case_of_load != nullptr ? &case_of_load->name : nullptr;
  return zk_bc_record_label(model, 314, id, static_cast<int>(load_case), name);
}

// The caller keeps cached between calls, as one variable for a whole run over nodes.
double ZKLoad::get_partial_residual_force(int node, int component, int& cached) {
  return zk_nodal_result_value("PARTIAL_RESIDUAL_FORCES", node, component, cached);
}
