// Constraint elimination: the linear constraints (supports, master/slave ties, rigid
// bodies) brought into an independent, triangular form before the equations are
// numbered, and the turn-around of one constraint whose slave is taken already.
//
// A record states: slave = sum of coeff_k * master_k + rhs. Its first slave and all its
// masters take part in the elimination; a record without masters fixes its slave.
// Nodes are the model's node indices (1-based); records are numbered 1..size() (record k
// at index k - 1), the numbers the nodes' negative global entries refer to.
#pragma once

#include <cstdint>
#include <vector>

#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKMasterMasterPair.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"

class ZKRealSparseIndexedRowColumnMatrix;
class ZKNode;

struct ZKLhsBCSlave {
  int node;
  int dof;
  int global_dof;  // given by the equation numbering; 0 before it
};

struct ZKLhsBCMaster {
  int node;
  int dof;
  double coeff;
};

struct ZKLhsBCRecord {
  enum OutputCompReact { NONE = 0, REQUEST = 1, SUPPRESS = 2 };
  int id = 0;         // the boundary condition that produced it (kept by the rewrite)
  int load_case = 0;  // its load case (kept by the rewrite)
  std::vector<ZKLhsBCSlave> slaves;
  std::vector<ZKLhsBCMaster> masters;
  double rhs = 0.0;
  int reaction = 0;  // slave residuals go into reactions
  int output_comp_react = NONE;
  int origin = 0;  // the model record it was made from (1-based; 0 none), kept by the rewrite
};

typedef std::vector<ZKLhsBCRecord> ZKLhsBCList;

// The nodes' dof numbers as the equation numbering keeps them: per node and local dof a
// positive equation number, -k for the slave of record k, 0 for none.
class ZKDofNumbers {
 public:
  virtual ~ZKDofNumbers() = default;
  virtual int number_of_nodes() const = 0;
  virtual int number_of_dofs(int node) const = 0;
  virtual uint32_t active_dofs(int node) const = 0;
  // Entry (node, dof), 1 <= dof <= number_of_dofs(node).
  virtual int& global_number(int node, int dof) = 0;
  int global_number_or_0(int node, int dof) {
    return node >= 1 && node <= number_of_nodes() && dof >= 1 && dof <= number_of_dofs(node)
               ? global_number(node, dof)
               : 0;
  }
};

// The view over the model's node array.
class ZKNodeArrayDofNumbers : public ZKDofNumbers {
 public:
  explicit ZKNodeArrayDofNumbers(AO<ZKNode>& nodes) : nodes_(nodes) {}
  int number_of_nodes() const override;
  int number_of_dofs(int node) const override;
  uint32_t active_dofs(int node) const override;
  int& global_number(int node, int dof) override;

 private:
  AO<ZKNode>& nodes_;
};

// The model settings the elimination reads, with the model's defaults, and what it
// takes from the model (each may stay null).
struct ZKLhsBCSettings {
  double min_master_coeff = 1e-6;    // MIN_LHS_BCS_MASTER_NODE_COEFF
  double min_slave_coeff = 1e-6;     // MIN_LHS_BCS_SLAVE_NODE_COEFF
  double min_solution_coeff = 1e-6;  // MIN_LHS_BCS_SOLUTION_COEFF
  int solve_word = 0x14;             // SOLVE_LHS_BCS_ON word
  // The user's id of a node in messages (null: the index itself).
  int (*user_node_id)(int node) = nullptr;
  // The dependence list "ELIM_MASTER_SLAVE_DEPS": emptied first, then each recreated record.
  void (*clear_eliminated_dependences)() = nullptr;
  void (*add_eliminated_dependence)(const ZKLhsBCRecord& record) = nullptr;
};

// What the elimination found (the counts of its statistics).
struct ZKLhsBCSolution {
  int superfluous = 0;
  int contradictory = 0;
  int redundant = 0;
};

// Rewrites the list into independent records (reordered, rewritten, shortened); reports
// dropped and averaged constraints (messages 721, 811, 715) and writes the statistics
// on the current output stream. An empty list is left alone and nothing is written.
ZKLhsBCSolution solve_lhs_bcs(ZKLhsBCList& constraints, const ZKLhsBCSettings& settings);

typedef ZKIdsMapUM<ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, int>> ZKLhsBCColumnsMap;

void swap_lhs_bcs_lines(int a, int b, ZKRealSparseIndexedRowColumnMatrix& matrix, AB_UM<double, double>& rhs,
                        ZKLhsBCList& constraints, AB_UM<unsigned, unsigned>* bits);
void swap_lhs_bcs_columns(int a, int b, ZKRealSparseIndexedRowColumnMatrix& matrix, ZKLhsBCColumnsMap& columns,
                          AB_UM<unsigned, unsigned>* bits1, AB_UM<unsigned, unsigned>* bits2);
// Smallest and largest master coefficient magnitude; 1e20 and -1e20 when there is none.
void find_min_max_lhs_bcs_master_node_coeff(const ZKLhsBCList& constraints, double& min, double& max);

// Makes a free master of bc its slave (1), recursing once into the record that holds a
// master or (owner > 0) the slave; 0 when no master can take the slave's place, and then
// the record is left as it was. Not for concurrent use (one process-wide depth counter).
int rearrange_lhs_bc(ZKLhsBCRecord& bc, ZKLhsBCList& constraints, ZKDofNumbers& nodes, int owner, int recurse);

// Writes the table of the current model's "CURRENT_LHS_BC" item on the current output
// stream and flushes it.
void output_lhs_bcs();

// Bit j of a 1-based bit set (32 bits per word).
inline bool lhs_bcs_bit(const AB_UM<unsigned, unsigned>& bits, int j) {
  return (bits((j - 1) / 32 + 1) >> ((j - 1) % 32)) & 1u;
}
inline void set_lhs_bcs_bit(AB_UM<unsigned, unsigned>& bits, int j, bool on) {
  unsigned& w = bits((j - 1) / 32 + 1);
  const unsigned m = 1u << ((j - 1) % 32);
  w = on ? (w | m) : (w & ~m);
}

// ---- per-node dof bit maps (node -> bit j-1 for local dof j) ----
// The model keeps them by name in its heap of dof maps ("LHS_BCS_SLAVE_DOFS_MAP",
// "LHS_BCS_MASTER_DOFS_MAP", "REQUEST_COMPACT_REACTS_DOFS_MAP",
// "SUPPRESS_COMPACT_REACTS_DOFS_MAP"); these work on the maps themselves.
typedef ZKIdsMapUM<ZKMasterSlavePair<int, unsigned>, ZKMasterSlavePair<int, unsigned>> ZKDofsBitMap;

// Fills both maps from the records while the slave map is empty: per record the first
// slave's bit is set in the slave map and cleared in the master map, then every master's
// bit is set in the master map.
void map_master_and_slave_dofs(const ZKLhsBCList& constraints, ZKDofsBitMap& slaves, ZKDofsBitMap& masters);
// Kind 1 sets the dof's bit in `request`, kind 2 in `suppress`, any other kind nothing.
void register_output_comp_react_dof(int node, int dof, int kind, ZKDofsBitMap& request, ZKDofsBitMap& suppress);
// Every slave entry of every record with its record's kind.
void register_output_comp_reacts_dofs_map(const ZKLhsBCList& constraints, ZKDofsBitMap& request,
                                          ZKDofsBitMap& suppress);
// 1 when the node is in the map and the dof's bit is set (a null map: 0).
int output_comp_react_dof_is_set(int node, int dof, ZKDofsBitMap* map);
