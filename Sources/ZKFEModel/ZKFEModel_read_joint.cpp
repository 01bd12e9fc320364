// JOINT COORDINATES (the nodes) and LOCAL DOFS (nodes whose dofs are in local axes).
#include <algorithm>
#include <cmath>
#include <vector>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKFEModelAccess.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

constexpr const char* ZK_JOINT_KEYWORDS[] = {"COORDINATES"};
constexpr const char* ZK_LOCAL_KEYWORDS[] = {"DOFS", "SELECTION", "JOINT", "MASK"};

[[noreturn]] void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

void store_node(AO<ZKNode>& container, int p, const ZKNode& node) {
  if (p > container.GetSize()) container.SetSize(p, -1);
  container(p) = node;
}

// The node reader asks the access table for the model's dimension: while a model reads
// its nodes the table answers from that model.
class DimensionFromModel {
 public:
  DimensionFromModel() : saved(zk_fe_model_access().dimension) {
    zk_fe_model_access().dimension = [](ZKFEModel* m) { return m->get_dimension(); };
  }
  ~DimensionFromModel() { zk_fe_model_access().dimension = saved; }
  DimensionFromModel(const DimensionFromModel&) = delete;
  DimensionFromModel& operator=(const DimensionFromModel&) = delete;

 private:
  int (*saved)(ZKFEModel*);
};

}  // namespace

void ZKFEModel::read_joint() {
  while (zkinp.read_keyword(1, ZK_JOINT_KEYWORDS) == 0) read_coordinates();
}

void ZKFEModel::read_coordinates() {
  DimensionFromModel dimension_from_this;
  ZKNode work;
  for (;;) {
    work.delete_contents();
    work.node_id.attach_id(0);
    work.read();
    const int id = static_cast<int>(work.node_id);
    if (id == 0) break;
    if (zkinp.fail()) syntax_error();
    const int p = std::abs(id);
    store_node(nodes, p, work);
    store_node(reference_nodes, p, work);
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
  // The word that ended the list is the next command.
  if (!zkinp.eof()) zkinp.clear(0);
}

void ZKFEModel::read_local() {
  if (zkinp.read_keyword(4, ZK_LOCAL_KEYWORDS) != 0) return;
  std::vector<int> ids;
  unsigned mask = 0;
  for (bool more = true; more;) {
    switch (zkinp.read_keyword(4, ZK_LOCAL_KEYWORDS)) {
      case 1:
        // Named node lists come with the generator's SELECTION: none is known here.
        syntax_error();
      case 3:
        zkinp >> mask;
        if (zkinp.fail()) syntax_error();
        break;
      case 2:
        for (int id; !(zkinp >> id).fail();) ids.push_back(id);
        zkinp.clear(0);
        more = false;
        break;
      default: more = false; break;
    }
  }
  const unsigned word = mask | 0x80000000u;
  for (int ref : ids) {
    SId<int, int, ZKNode> s;
    const int p = s.get_id(ref, -1);
    if (p >= 1 && p <= nodes.GetSize()) nodes(p).local_dofs = word;
  }
}
