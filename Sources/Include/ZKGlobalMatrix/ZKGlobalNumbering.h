// The global equation numbering that every storage shares: constraint records tidied
// and split, optionally eliminated into an independent form, slaves given their
// numbers from the top (A, A - 1, ...), masters that are slaves themselves substituted,
// the nodes ordered, and the free dofs numbered 1..neq in node order. Works on plain
// records and the nodes' number arrays; the model-facing set-up feeds it the model.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKGlobalMatrix/ZKRenumberGlobalDofs.h"

class ZKGlobalMatrix;

// One active element: its nodes (model indices) and, per node position, the dof key
// the element type uses there.
struct ZKNumberingElement {
  std::vector<int> nodes;
  std::vector<uint32_t> keys;
};

struct ZKNumberingSettings {
  ZKLhsBCSettings elimination;  // SOLVE_LHS_BCS_ON word, the three limits, message ids
  int optimize = 0;             // OPTIMIZE word (the renumbering may change it)
  // Input id of a load case (internal index) in messages; null: the index itself.
  std::function<int(int)> load_case_id;
  // After the split: the compact-reaction maps are registered from the records.
  std::function<void(const ZKLhsBCList&)> after_split;
  // "FIXED_MASTER_SLAVE_DEPS": emptied first, then each master term that names a fixed
  // or prescribed dof (record, 1-based term) before the term is dropped.
  std::function<void()> clear_fixed_dependences;
  std::function<void(const ZKLhsBCRecord&, int)> add_fixed_dependence;
};

struct ZKNumberingResult {
  int number_of_dofs = 0;        // neq
  int total_number_of_dofs = 0;  // A: all active dofs
};

// Numbers the equations. Every node's number array must be sized to the highest bit of
// its active-dof key; records are rewritten in place (moved, split, eliminated,
// substituted), and their slave numbers and the nodes' entries are set. The node order
// is kept in the matrix's nodes_order (renumbered under the OPTIMIZE word).
ZKNumberingResult number_global_dofs(ZKLhsBCList& records, ZKDofNumbers& nodes,
                                     const std::vector<ZKNumberingElement>& elements, ZKGlobalMatrix& matrix,
                                     ZKNumberingSettings& settings);

// The equations each element feeds (its equations and the masters of its slaves), for
// the profile of the storages.
struct ZKElementEquations;
void collect_element_equations(ZKDofNumbers& nodes, const ZKLhsBCList& records,
                               const std::vector<ZKNumberingElement>& elements, ZKElementEquations& equations);
