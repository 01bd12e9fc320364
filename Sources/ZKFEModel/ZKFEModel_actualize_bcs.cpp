// actualize_bcs: the supports and loads of a step's load cases become the model's
// left-hand-side (constraint) and right-hand-side (nodal load) tables, values scaled by
// each item's load-case coefficient. Load cases are taken from the last to the first.
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKLoad/ZKSimpleNodeLoad.h"
#include "ZKSupport/ZKBeam1DToSolid.h"
#include "ZKSupport/ZKBeamNLConnection.h"
#include "ZKSupport/ZKComplexNode.h"
#include "ZKSupport/ZKMasterSlaveNodes.h"
#include "ZKSupport/ZKRigidBody.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKSupport/ZKSimpleNodeSupport.h"

// Clears both tables and refills them from the listed load cases; a zero rebuild flag returns
// first and leaves them as they were. For each load case the support list is walked once per kind,
// then the load list likewise, so records are ordered by kind first and list position second. The
// items append their own records to the tables. Single-node items get their value written in here
// afterwards, while list and complex ones receive the multiplier and the running record count and
// are left to do their own scaling.
void ZKFEModel::actualize_bcs(AO<SId<int, int, ZKLoadCase>>& load_case_ids, AB_UM<double, double>& multipliers,
                              int, int rebuild) {
  if (rebuild == 0) return;
  supports.RemoveAll();
  rhs_bcs.RemoveAll();
  int lhs_count = 0, rhs_count = 0;
  for (int i = load_case_ids.GetSize(); i >= 1; --i) {
    // The multiplier is matched by position in the id list, not by load case number. With three
    // ids and two multipliers, i = 3 gets 0.0; that load case is still assembled, with a zero
    // multiplier.
    const double a = i <= multipliers.GetSize() ? multipliers(i) : 0.0;
    const int lc = static_cast<int>(load_case_ids(i));
    if (lc < 1 || lc > load_cases.GetSize()) continue;
    ZKLoadCase& load_case = load_cases(lc);
    const int fixed = is_fixed_lc_id(i);
    // Supports kind by kind, each kind in list order.
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKSimpleNodeSupport*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s == nullptr) continue;
      const double coeff = s->load_lc_func_coeff(a, fixed, 0, 0, 0);
      const double value = s->get_prescribed_value() * coeff;
      s->assemble_lhs_bc(supports, 0);
      // The new record is taken to be the last in the table, so this must directly follow the
      // append; another append in between would put the value on the wrong record.
      ZKLhsBC& record = supports(supports.GetSize());
      record.value = value;
      // Equation number 0 stands for no equation: add_lhs_bcs skips such entries.
      if (record.equation_numbers.GetSize() >= 1) record.equation_numbers(1) = 0;
      lhs_count = supports.GetSize();
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKSimpleListNodeSupport*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(this, a, fixed, lhs_count);
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKComplexNodeSupport*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(this, a, fixed, lhs_count);
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKMasterSlaveNodes*>(static_cast<ZKSupport*>(load_case.supports(k)));
      // No multiplier is passed from this pass up to the beam connections, so these ties get no
      // load-case factor from here.
      if (s != nullptr) s->assemble_lhs_bc(supports, 0);
    }
    // Slaves moved onto their elements may have twisted the elements around them.
    {
      int at = 0;
      // The lookup has to follow the master-slave pass above. Without the list, a first generator
      // or an installed hook, the element shapes are left alone.
      ZKObject* smoothed = get_object_ptr(global_data_heap, "MASTER_SLAVE_SMOOTH_NODES", at, -1, 0);
      ZKObject* g = smoothed != nullptr ? get_generator_ptr(1) : nullptr;
      if (g != nullptr && zk_fe_model_generator_hooks().fix_distorted_element_shape != nullptr)
        zk_fe_model_generator_hooks().fix_distorted_element_shape(g, smoothed);
    }
    // Shells, then beams, embedded in solids.
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKShell2DToSolid*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(supports, 0);
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKBeam1DToSolid*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(supports, 0);
    }
    // Rigid ties: every rigid body, then every inverse one.
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKRigidBody*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(this, supports, 0);
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKInverseRigidBody*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(this, supports, 0);
    }
    for (int k = 1; k <= load_case.supports.GetSize(); ++k) {
      auto* s = dynamic_cast<ZKBeamNLConnection*>(static_cast<ZKSupport*>(load_case.supports(k)));
      if (s != nullptr) s->assemble_lhs_bc(this, supports, 0);
    }
    // The passes since the complex nodes were not given the counter. It is brought level with the
    // table here, or the list supports of the next load case could start from a stale count.
    lhs_count = supports.GetSize();
    // Loads kind by kind.
    for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
      auto* l = dynamic_cast<ZKSimpleNodeLoad*>(static_cast<ZKLoad*>(load_case.loads(k)));
      if (l == nullptr) continue;
      const double coeff = l->load_lc_func_coeff(a, fixed, 0, 0, 0);
      l->assemble_rhs_bc(rhs_bcs);
      ZKRhsBC& record = rhs_bcs(rhs_bcs.GetSize());
      record.value = l->get_prescribed_value() * coeff;
      // Every equation number is cleared here, and the global-vector forms of add_rhs_bcs pass
      // over zeros.
      for (int e = 1; e <= record.equation_numbers.GetSize(); ++e) record.equation_numbers(e) = 0;
      rhs_count = rhs_bcs.GetSize();
    }
    for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
      auto* l = dynamic_cast<ZKSimpleListNodeLoad*>(static_cast<ZKLoad*>(load_case.loads(k)));
      if (l != nullptr) l->assemble_rhs_bc(this, a, fixed, rhs_count);
    }
    for (int k = 1; k <= load_case.loads.GetSize(); ++k) {
      auto* l = dynamic_cast<ZKComplexNodeLoad*>(static_cast<ZKLoad*>(load_case.loads(k)));
      if (l != nullptr) l->assemble_rhs_bc(this, a, fixed, rhs_count);
    }
  }
}
