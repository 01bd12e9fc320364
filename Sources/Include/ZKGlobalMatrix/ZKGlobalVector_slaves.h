// The constraint passes of a global vector on plain constraint records; the model core's
// hooks call them with its own records and nodes.
#pragma once

#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKGlobalVector.h"

// For every numbered slave s of every record: entry M_m += a_m * entry s for each master
// (masters without a number are skipped); then the slave entries (above number_of_dofs)
// are cleared.
void compact_vector(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes);
// Clears the slave entries, then gives every numbered slave of a record the sum of
// a_m * entry M_m over its masters (without the constant term). A master that is a slave
// itself raises ZKException 303 "global_dof_id >= 0".
void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCList& constraints, ZKDofNumbers& nodes);

// The same over any record list (the model's records through ZKLhsBCArrayView).
class ZKLhsBCView;
void compact_vector(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes);
void update_slave_dofs(ZKGlobalVector& v, const ZKLhsBCView& constraints, ZKDofNumbers& nodes);
