// ZKBeamNLConnection: input, archive and the connection of coincident beam ends.
#include "ZKSupport/ZKBeamNLConnection.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ZKFEModel/ZKElement.h"
#include "ZKFEModel/ZKElementGroup.h"
#include "ZKFEModel/ZKElementType.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKSupport/ZKSimpleListNode.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"
#include "ZKUtils/utility.h"

// Joins beam elements whose end nodes lie at the same place, so that their degrees of freedom move
// together. The pass over the model picks the beam groups, keeps the ends admitted by the optional
// node list, and compares every end with the ends of later elements. Each matching pair is handed
// on with the first node as master and the second as slave. That step either redirects the ids of
// the slave to the master or appends one record per degree of freedom. The model pointer has to be
// set before a pair is handled, because the pair step takes the model from there.
ZK_IMPLEMENT_OBJECT(ZKBeamNLConnection, ZKSupport, 1)

ZKBeamNLConnection::ZKBeamNLConnection(const ZKBeamNLConnection& src)
    : ZKSupport(src),
      list_name(src.list_name),
      skip_dofs_mask(src.skip_dofs_mask),
      coords_tolerance(src.coords_tolerance) {}

ZKBeamNLConnection& ZKBeamNLConnection::operator=(const ZKBeamNLConnection& src) {
  if (&src == this) return *this;
  ZKSupport::operator=(src);
  list_name = src.list_name;
  skip_dofs_mask = src.skip_dofs_mask;
  coords_tolerance = src.coords_tolerance;
  return *this;
}

void ZKBeamNLConnection::Serialize(CArchive& ar) {
  ZKSupport::Serialize(ar);
  if (ar.IsStoring())
    ar << coords_tolerance << skip_dofs_mask << list_name;
  else
    ar >> coords_tolerance >> skip_dofs_mask >> list_name;
}

// Takes keywords in any order until one does not match, and returns how many were taken. A
// repeated keyword overwrites the earlier value but is still counted.
int ZKBeamNLConnection::read() {
  int count = 0;
  for (;;) {
    const int k = zkinp.read_keyword(3, ZK_BEAM_NL_CONNECTION_KEYWORDS);
    if (k < 0 || k >= 3) return count;
    ++count;
    if (k == 0) {
      list_name.Empty();
      if (zkinp.read_quotation(list_name) < 0) throw_zk_in(zkinp, ZKInpFExc, 501);
    } else if (k == 1) {
      if ((zkinp >> skip_dofs_mask).fail()) throw_zk_in(zkinp, ZKInpFExc, 501);
    } else if ((zkinp >> coords_tolerance).fail()) {
      throw_zk_in(zkinp, ZKInpFExc, 501);
    }
  }
}

// Climbs the runtime class chain by name, so classes derived from ZKBeamNL_3D are accepted too.
// The walk ends at a class without a base function.
bool ZKBeamNLConnection::connects(ZKElementType* type) const {
  if (type == nullptr) return false;
  for (const CRuntimeClass* c = type->GetRuntimeClass(); c != nullptr;
       c = c->m_pfnGetBaseClass != nullptr ? c->m_pfnGetBaseClass() : nullptr)
    if (std::strcmp(c->m_lpszClassName, "ZKBeamNL_3D") == 0) return true;
  return false;
}

// Ties node b to node a. Nodes with different local dofs are left untied, and the return value is
// 1 in that case as well, so it does not tell whether anything was tied.
int ZKBeamNLConnection::assemble_lhs_bc_slave_by_master(AO_UM<ZKLhsBC, ZKLhsBC&>& records, int a, int b) {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  ZKNode& A = model->nodes(a);
  ZKNode& B = model->nodes(b);
  if (A.get_local_dofs() != B.get_local_dofs()) return 1;
  // Merging joins all dofs at once, so it is possible only when no dof is to be skipped and both
  // nodes have active_dofs of equal key length. Otherwise the tie is written dof by dof below.
  if (key_length(A.active_dofs) == key_length(B.active_dofs) && skip_dofs_mask == 0) {
    // Every smart id naming B but B's own ids now names A.
    typedef ZKIdsObjectMapUM<SIdC<int, int>, SIdC<int, int>&> cells_map;
    cells_map& cells = model->nodes_smart_ids_map;
    SIdC<int, int>& from = cells.get_ref_id(b);
    SIdC<int, int>& to = cells.get_ref_id(a);
    // These ids give B its identity in the two node arrays; redirecting them would make B itself
    // carry the number of A.
    std::vector<int*> own = {B.node_id.get_data_id_ptr()};
    if (b <= model->reference_nodes.GetSize()) own.push_back(model->reference_nodes(b).node_id.get_data_id_ptr());
    // The pointers are gathered first because the loop below erases from the very container that
    // for_each walks.
    std::vector<int*> pointers;
    from.id_ptrs.for_each([&pointers](int* p) { pointers.push_back(p); });
    for (int* p : pointers) {
      bool is_own = false;
      for (int* o : own) is_own = is_own || o == p;
      if (is_own) continue;
      *p = *p >= 0 ? a : -a;
      // The pointer moves from B's cell to A's, so the map stays in step with the value just
      // written. The sign of the value was kept: with a = 4, an id of -9 becomes -4.
      from.id_ptrs.erase(p);
      to.allocate_id_ptr(p, -1);
    }
    // B takes no further part with dofs of its own once its users name A.
    B.active_dofs = 0;
    if (b <= model->reference_nodes.GetSize()) model->reference_nodes(b).active_dofs = 0;
    return 1;
  }
  const int lc = static_cast<int>(load_case);
  for (int d = 1; d <= 6; ++d) {
    // Bit d - 1 stands for dof d. A mask of 5 (binary 101) skips dofs 1 and 3 and leaves records
    // for 2, 4, 5 and 6.
    if ((skip_dofs_mask & (1 << (d - 1))) != 0) continue;
    ZKLhsBC record;
    // Slave dof d of b follows the same dof of a with coefficient 1 and no offset.
    record.add_slave(b, d);
    record.add_master(a, d, 1.0);
    record.value = 0.0;
    record.id = id;
    record.load_case = lc;
    record.type = type;
    record.reaction_output = reaction_output;
    record.relax = 0;
    records.SetAtGrowF(records.GetSize() + 1, record);
  }
  return 1;
}

namespace {

// The end takes part when its four section nodes are all in the list (entries counted
// with repetition, as the list holds them).
bool end_in_list(ZKFEModel* model, const AB_UM<int, int>* list, ZKElement& element, int end) {
  // Without a list every end takes part.
  if (list == nullptr) return true;
  int hits = 0;
  // End 1 covers incidences 1 to 4 and end 2 covers 5 to 8.
  for (int q = 4 * (end - 1) + 1; q <= 4 * end && q <= element.incidences.GetSize(); ++q) {
    const int id = element.incidences(q).get_ref_id();
    for (int i = 1; i <= list->GetSize(); ++i)
      if ((*list)(i) == id) ++hits;
  }
  (void)model;
  return hits >= 4;
}

}  // namespace

int ZKBeamNLConnection::assemble_lhs_bc(ZKFEModel* model, AO_UM<ZKLhsBC, ZKLhsBC&>& records, int) {
  FE_Model_Ptr.set(model);
  const int n0 = records.GetSize();
  // Reference coordinates are used only when the reference array covers every node, so that any
  // node index can be looked up in it.
  AO<ZKNode>& set = (flags & USE_CURRENT_COORDS) != 0 || model->reference_nodes.GetSize() < model->nodes.GetSize()
                        ? model->nodes
                        : model->reference_nodes;
  const AB_UM<int, int>* list = zk_list_node::find_list(model, list_name);
  const int dimension = model->get_dimension();
  auto coords = [&](int node, double x[3]) {
    const RCV& c = set(node).coords;
    // A missing component, and the third one in a model of fewer than three dimensions, counts as
    // 0 and so never separates two nodes.
    for (int a = 1; a <= 3; ++a) x[a - 1] = a <= c.rows() && (a < 3 || dimension >= 3) ? c(a) : 0.0;
  };
  auto beam_node = [](ZKElement& element, int end) {
    // Incidences 13 and 14 hold the beam nodes of ends 1 and 2. An element with fewer incidences
    // yields 0, which the callers skip.
    const int q = end == 1 ? 13 : 14;
    return q <= element.incidences.GetSize() ? static_cast<int>(element.incidences(q)) : 0;
  };
  int found = 0;
  const int G = model->element_groups.GetSize();
  for (int g = 1; g <= G; ++g) {
    ZKElementGroup& group = model->element_groups(g);
    if (!connects(group.get_element_type(model))) continue;
    for (int e = 1; e <= group.elements.GetSize(); ++e) {
      for (int s = 1; s <= 2; ++s) {
        ZKElement& element = group.elements(e);
        const int A = beam_node(element, s);
        if (A < 1 || !end_in_list(model, list, element, s)) continue;
        double xa[3];
        coords(A, xa);
        for (int g2 = g; g2 <= G; ++g2) {
          ZKElementGroup& other = model->element_groups(g2);
          if (!connects(other.get_element_type(model))) continue;
          // Starting after e within the same group visits each pair of elements once, and never
          // compares the two ends of one element.
          for (int e2 = g2 == g ? e + 1 : 1; e2 <= other.elements.GetSize(); ++e2) {
            for (int s2 = 1; s2 <= 2; ++s2) {
              ZKElement& partner = other.elements(e2);
              const int B = beam_node(partner, s2);
              // Ends that already share one node need no tie.
              if (B < 1 || B == A || !end_in_list(model, list, partner, s2)) continue;
              double xb[3];
              coords(B, xb);
              // The tolerance applies to each axis separately and includes its limit. With 0.01,
              // offsets of 0.009 on all three axes still match, though the distance is about
              // 0.0156.
              if (std::fabs(xa[0] - xb[0]) <= coords_tolerance && std::fabs(xa[1] - xb[1]) <= coords_tolerance &&
                  std::fabs(xa[2] - xb[2]) <= coords_tolerance) {
                assemble_lhs_bc_slave_by_master(records, A, B);
                found = 1;
              }
            }
          }
        }
      }
    }
  }
  // Only the records appended by this call are stamped; those up to n0 belong to earlier calls.
  stamp_records(records, n0 + 1);
  return found;
}
