// ZKNode: one node of the finite-element model.
//
// The model keeps its nodes by value in AO<ZKNode>, 1-based by internal id; the node's
// own smart id ties the user's (reference) id to that position. Nodes come from the
// JOINT COORDINATES command, one `read` per node:
//
//   [ID] id [NCOORDS n] [X] x1 ... xn
//
// (n defaults to the model's dimension; the words are matched without regard to case).
// Invariant: `coords` has one column; its rows are the node's coordinates.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKFEModel/ZKOnDemand.h"
#include "ZKFEModel/ZKSmartId.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

class ZKFEModel;

// Keywords of one node of JOINT COORDINATES, each read from its own table.
inline constexpr const char* ZK_NODE_ID_KEYWORD[] = {"ID"};
inline constexpr const char* ZK_NODE_NCOORDS_KEYWORD[] = {"NCOORDS"};
inline constexpr const char* ZK_NODE_X_KEYWORD[] = {"X"};

// Most coordinates a node (or the model's dimension) can have: larger counts read from
// input or an archive are refused before anything is sized by them.
constexpr int ZK_MAX_NODE_COORDS = 16;

class ZKNode : public ZKObject {
  ZK_DECLARE_OBJECT(ZKNode, ZKObject)

 public:
  SId<int, int, ZKNode> node_id;  // own smart id: position in the model's node array
  RCV coords;                      // coordinates, 1-based
  AB_UM<int, int> dofs;            // per dof: equation number when positive
  uint32_t active_dofs = 0;        // one bit per dof allocated at the node
  uint32_t local_dofs = 0;         // dofs in a local system (bit 31: set by LOCAL)
  // Empty at most nodes (all of a generated mesh's, twice: the model keeps the nodes'
  // reference copies too): each list is made on demand.
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>> objects;       // owned objects attached to the node
  ZKOnDemand<AOp_UM<Op_UM<ZKObject*>>> data_objects;  // data of the data attributes, by label
  int32_t status = 0;              // bit 0: the node takes no part in nodal results

  // Sized to the current model's dimension; ZKAllocExc 401 without a current model.
  ZKNode();
  ZKNode(const ZKNode& src);
  ~ZKNode() override = default;
  ZKNode& operator=(const ZKNode& src);

  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  // Empties a node that stays in the array: not available, no data, coordinates 0.0.
  void delete_contents();
  // One node of JOINT COORDINATES from zkinp (no error of its own: a failed read leaves
  // the stream failed for the command reader).
  void read();
  // "\n *data_id_ptr: " id, then " " x for each coordinate, on the current output.
  void write() const;
  // "node id: <reference id>" (message 306 of "ZKFEModel").
  CString label(ZKFEModel* model) const;

  uint32_t get_local_dofs() const { return local_dofs & 0xffffffu; }
  static uint32_t get_local_dofs(uint32_t m) { return m & 0xffffffu; }
  uint32_t get_local_displs_dofs() const { return local_dofs & 7u; }
  static uint32_t get_local_displs_dofs(uint32_t m) { return m & 7u; }
  uint32_t get_local_rots_dofs() const { return local_dofs & 0x38u; }
  static uint32_t get_local_rots_dofs(uint32_t m) { return m & 0x38u; }
  uint32_t master_slave_active_dofs(uint32_t excluded, uint32_t kept_local) const {
    return active_dofs & ~(excluded | (local_dofs & ~kept_local));
  }

  // Internal id of the node read last by `read` (0 at start): the next read's search hint.
  static int last_read_internal_id;
};

// Its id, the two dof masks, the two coordinate dimensions and two array counts.
constexpr unsigned long long zk_archive_least_bytes(const ZKNode*) { return 24; }

inline SId<int, int, ZKNode>& zk_own_smart_id(ZKNode& node) { return node.node_id; }
