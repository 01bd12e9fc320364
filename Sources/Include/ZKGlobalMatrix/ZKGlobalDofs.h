// Global numbers of node dofs and the scatter of element matrices over them, on plain
// data: the nodes' numbers (ZKDofNumbers) and the constraint records. A slave position
// feeds the masters of its record; couplings with known slave values go into f.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZKGlobalMatrix/ZKConstraintElimination.h"
#include "ZKUtils/utility.h"

class ZKGlobalMatrix;
class ZKGlobalVector;
class ZKLhsBCView;
class RM;
class RCV;

// The global number of a node dof: the equation number, or for a slave the number its
// record gives it. Otherwise 0 with quiet set, else ZKException 303 "global_dof_id>0".
int get_global_dof(ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node, int local_dof, int quiet);

// The first (node, local dof) among the active dofs whose entry is global_dof; (0, 0)
// when none (slaves are not found this way).
void find_node_and_local_dof(ZKDofNumbers& nodes, size_t global_dof, int& node, int& local_dof);

// One element's dofs map, position by position: the global number (0 none, -1 not an
// element dof), the record of a slave position (0 otherwise) and the element dof number
// (1-based, 0 for a position that is not an element dof).
struct ZKElementDofsMap {
  std::vector<int> dofs_map;
  std::vector<int> slave_map;
  std::vector<int> element_dof;
  int number_of_element_dofs = 0;
};

// Builds the map of an element from its nodes (model indices) and the dof key of each
// node position (the element type's key for the node). A slave position whose record
// has no slave entry for the node and dof raises ZKException 303
// "dofs_map(element_dof_id)>=0".
void set_up_element_dofs_mapping(ZKDofNumbers& nodes, const ZKLhsBCList& constraints,
                                 const std::vector<int>& element_nodes, const std::vector<uint32_t>& keys,
                                 ZKElementDofsMap& map);

// Scatters the element matrix K (element dofs x element dofs) by the map; u holds values
// by global number; f (optional) receives -u(C) * v for the slave columns. Positions
// without a number and masters without an equation number contribute nothing.
void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCList& constraints,
                        const ZKElementDofsMap& map, const RM& K, ZKGlobalVector& u, ZKGlobalVector* f);

// Adds one coupling between two node dofs (not for concurrent use on one matrix).
void add_element_cell(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node1,
                      int local_dof1, int node2, int local_dof2, double value, int& hint);

// Adds the element vector v (one entry per element dof) at the numbers of the map;
// positions without a number take nothing.
void add_element_vector(ZKGlobalVector& g, const ZKElementDofsMap& map, const RCV& v);

// The entries of a node's active dofs within mask: packed into rows 1, 2, ... or at the
// rows of their local dofs; with resize the column is sized first (set bits, or the
// highest set bit). Every selected dof must have a number (get_global_dof, not quiet).
void get_values_at_node(ZKGlobalVector& g, ZKDofNumbers& nodes, const ZKLhsBCList& constraints, int node, RCV& out,
                        int packed, int resize, unsigned mask);

// The layout of get_values_at_node for a node whose active dofs are key: value_of(i)
// gives local dof i's entry.
template <class Column, class Value>
void zk_node_values(unsigned key, unsigned mask, int packed, int resize, Column& out, Value value_of) {
  key &= 0xffffffu;
  mask &= key;
  if (resize != 0) out.resize_copy(packed != 0 ? number_of_set_bits(mask) : key_length(mask));
  const int size = out.GetSize();
  for (int i = 1; i <= size; ++i) out(i) = 0.0;
  // The selected dofs lowest first, from one set bit to the next.
  int row = 0;
  for (unsigned rest = mask; rest != 0u; rest &= rest - 1u) {
    const int i = std::countr_zero(rest) + 1;
    const double value = value_of(i);
    out(packed != 0 ? ++row : i) = value;
  }
}

// The same over any record list (the model's records through ZKLhsBCArrayView).
int get_global_dof(ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node, int local_dof, int quiet);
void set_up_element_dofs_mapping(ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                                 const std::vector<int>& element_nodes, const std::vector<uint32_t>& keys,
                                 ZKElementDofsMap& map);
void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                        const ZKElementDofsMap& map, const RM& K, ZKGlobalVector& u, ZKGlobalVector* f);
void add_element_cell(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node1,
                      int local_dof1, int node2, int local_dof2, double value, int& hint);
void get_values_at_node(ZKGlobalVector& g, ZKDofNumbers& nodes, const ZKLhsBCView& constraints, int node, RCV& out,
                        int packed, int resize, unsigned mask);

// The scatters over raw position maps of `positions` entries (the model's per-thread
// element scratch): dofs_map[p] is the global number (-1: not an element dof, 0: none),
// slave_map[p] the record of a slave position.
void add_element_matrix(ZKGlobalMatrix& matrix, ZKDofNumbers& nodes, const ZKLhsBCView& constraints,
                        const int* dofs_map, const int* slave_map, int positions, const RM& K, ZKGlobalVector& u,
                        ZKGlobalVector* f);
void add_element_vector(ZKGlobalVector& g, const int* dofs_map, int positions, const RCV& v);
