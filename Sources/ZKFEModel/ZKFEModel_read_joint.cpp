// JOINT COORDINATES (the nodes), LOCAL DOFS (nodes whose dofs are in local axes) and
// ALLOCATE_DOFS (dofs allocated at nodes whether or not an element asks for them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKOutputRegister/ZKNodalResultItems.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

// The loop in read_joint() goes on as long as COORDINATES, index 0 here, is the next word, so
// several coordinate lists may follow one another.
constexpr const char* ZK_JOINT_KEYWORDS[] = {"COORDINATES"};
// The position of a word is the number read_local() switches on: DOFS 0, SELECTION 1, JOINT 2,
// MASK 3. A reordered table needs the case labels changed with it.
constexpr const char* ZK_LOCAL_KEYWORDS[] = {"DOFS", "SELECTION", "JOINT", "MASK"};
// read_allocate_nodal_dofs() switches on these positions: NODE, NODES and AT (0, 1, 6) are filler,
// ID is 2, the two mask words are 3 and 4, SELECTION is 5.
constexpr const char* ZK_ALLOCATE_DOFS_KEYWORDS[] = {"NODE",      "NODES",     "ID", "DOFS_DECOR",
                                                     "DOFS_MASK", "SELECTION", "AT"};
constexpr const char* ZK_FORCED_ALLOC_DOFS_NAME = "EXTERNAL_FORCED_ALLOC_NODAL_DOFS";

typedef ZKMasterSlavePair<int, unsigned> NodeDofsMask;
typedef AB_UM<NodeDofsMask, NodeDofsMask> NodeDofsMasks;

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

// Node slots count from 1, so p must be at least 1. The array grows when p lies past its end and
// does not shrink; a node given again overwrites its slot.
void store_node(AO<ZKNode>& container, int p, const ZKNode& node) {
  if (p > container.GetSize()) container.SetSize(p, -1);
  container(p) = node;
}

// The model's named lists (the selections' node lists among them).
AOp_UM<Op_UM<ZKObject*>>& named_lists(ZKFEModel& model) {
  return *zk_named_selections(&model);
}

// The node list of a quoted selection name; 501 without a name or without such a list.
AB_UM<int, int>& read_selection(ZKFEModel& model) {
  CString name;
  if (zkinp.read_quotation(name) < 0) syntax_error();
  int index = 0;
  auto* list = dynamic_cast<AB_UM<int, int>*>(get_object_ptr(named_lists(model), name.GetString(), index, -1, 0));
  if (list == nullptr) syntax_error();
  return *list;
}

}  // namespace

void ZKFEModel::read_joint() {
  while (zkinp.read_keyword(1, ZK_JOINT_KEYWORDS) == 0) read_coordinates();
}

// One work node is emptied and filled again for each line, then copied into both node arrays, so
// the input position stays in reference_nodes when a later command moves the node in nodes.
void ZKFEModel::read_coordinates() {
  ZKNode work;
  for (;;) {
    work.delete_contents();
    // The id is put back to 0 before each read, because an id still 0 afterwards is what ends the
    // list. Without it the last node's id would remain and the end would go unnoticed.
    work.node_id.attach_id(0);
    work.read();
    const int id = static_cast<int>(work.node_id);
    if (id == 0) break;
    // This test comes after the one for the end of the list: a failed stream with id 0 is the
    // normal end, a failed stream with a node id is a broken node line.
    if (zkinp.fail()) syntax_error();
    // The internal number may carry a sign; its magnitude is the slot.
    const int p = std::abs(id);
    store_node(nodes, p, work);
    store_node(reference_nodes, p, work);
    // The bounds only widen here, and max_extent keeps the largest range of the directions
    // present. With x from 2 to 7 and y from 0 to 3 it becomes at least 5.
    const int n = work.coords.rows();
    if (n >= 1) {
      min_x = std::min(min_x, work.coords(1));
      max_x = std::max(max_x, work.coords(1));
      max_extent = std::max(max_extent, max_x - min_x);
    }
    if (n >= 2) {
      min_y = std::min(min_y, work.coords(2));
      max_y = std::max(max_y, work.coords(2));
      max_extent = std::max(max_extent, max_y - min_y);
    }
    if (n == 3) {
      min_z = std::min(min_z, work.coords(3));
      max_z = std::max(max_z, work.coords(3));
      max_extent = std::max(max_extent, max_z - min_z);
    }
  }
  zk_register_nodal_coordinate_items(output_register);
  // The word that ended the list is the next command.
  if (!zkinp.eof()) zkinp.clear(0);
}

// SELECTION and MASK may come in either order and several selections add up, but JOINT ends the
// command, so both must stand before it.
void ZKFEModel::read_local() {
  if (zkinp.read_keyword(4, ZK_LOCAL_KEYWORDS) != 0) return;
  std::vector<int> ids;
  unsigned mask = 0;
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(4, ZK_LOCAL_KEYWORDS)) {
      case 1: {
        const AB_UM<int, int>& list = read_selection(*this);
        for (int i = 1; i <= list.GetSize(); ++i) ids.push_back(list(i));
        break;
      }
      case 3:
        zkinp >> mask;
        if (zkinp.fail()) syntax_error();
        break;
      case 2:
        // Ids are read until something is not an integer. That failure is the normal end of the
        // list and is cleared so that the next command can be read.
        for (int id; !(zkinp >> id).fail();) ids.push_back(id);
        zkinp.clear(0);
        more = false;
        break;
      default: more = false; break;
    }
  }
  // The top bit is set whatever the mask: mask 0 gives 0x80000000 and mask 5 gives 0x80000005, so
  // a listed node differs from one whose word is 0.
  const unsigned word = mask | 0x80000000u;
  for (int ref : ids) {
    SId<int, int, ZKNode> s;
    // Input ids are turned into internal numbers here; one that leads to no slot of nodes is
    // passed over without a message.
    const int p = s.get_id(ref, -1);
    if (p >= 1 && p <= nodes.GetSize()) nodes(p).local_dofs = word;
  }
}

void ZKFEModel::read_allocate_nodal_dofs() {
  int pending_id = 0;
  const AB_UM<int, int>* pending_list = nullptr;
  for (;;) {
    switch (zkinp.read_keyword(7, ZK_ALLOCATE_DOFS_KEYWORDS)) {
      case 0:
      case 1:
      case 6: break;  // filler words
      case 2: {
        int n = 0;
        zkinp >> n;
        if (zkinp.fail()) syntax_error();
        if (n < 1) throw_zk_in(zkinp, ZKInpFExc, 504, zkint_to_zkstring(n, 0));
        pending_id = n;
        break;
      }
      case 5: pending_list = &read_selection(*this); break;
      case 3:
      case 4: {
        if (pending_id < 1 && pending_list == nullptr) syntax_error();
        unsigned mask = 0;
        zkinp >> mask;
        if (zkinp.fail()) syntax_error();
        int index = 0;
        NodeDofsMasks* pairs = nullptr;
        allocate_object_ptr(named_lists(*this), ZK_FORCED_ALLOC_DOFS_NAME, index, pairs, -1);
        // A pending list goes before a pending id, and the one used is cleared, so each mask needs
        // its own target. ID 4 DOFS_MASK 3 adds the pair (4, 3); a second DOFS_MASK right after it
        // is a 501.
        if (pending_list != nullptr) {
          for (int i = 1; i <= pending_list->GetSize(); ++i) pairs->Add(NodeDofsMask{(*pending_list)(i), mask});
          pending_list = nullptr;
        } else {
          pairs->Add(NodeDofsMask{pending_id, mask});
          pending_id = 0;
        }
        break;
      }
      default: return;
    }
  }
}
