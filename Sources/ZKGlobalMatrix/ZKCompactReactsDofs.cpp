// The model's dof bit maps of constraint slaves and masters and of the compact
// reactions asked for or suppressed.
#include "ZKGlobalMatrix/ZKCompactReactsDofs.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKGlobalMatrix/ZKLhsBCView.h"
#include "ZKUtils/ZKException.h"

namespace {

// Both the registering and the querying functions find the maps in the model's heap by these
// names, so each name must be the same on both sides.
constexpr const char* kRequest = "REQUEST_COMPACT_REACTS_DOFS_MAP";
constexpr const char* kSuppress = "SUPPRESS_COMPACT_REACTS_DOFS_MAP";

ZKDofsBitMap* allocate_map(ZKFEModel* model, const char* name) {
  ZKDofsBitMap* map = nullptr;
  int at = 0;
  allocate_object_ptr(model->mapping_heap, name, at, map, -1);
  return map;
}

ZKDofsBitMap* find_map(ZKFEModel* model, const char* name) {
  int at = 0;
  // The cast yields null when the entry is missing or has another type.
  return dynamic_cast<ZKDofsBitMap*>(get_object_ptr(model->mapping_heap, name, at, -1, 0));
}

// The map found is left in the caller's pointer, so a loop over many dofs searches the heap once.
// While no map exists the pointer stays null and each call searches again.
int is_set_in(int node, int dof, ZKDofsBitMap*& map, const char* name) {
  if (map == nullptr) {
    ZKFEModel* model = FE_Model_Ptr.get();
    // With no model at all the answer is simply "not set".
    if (model == nullptr) return 0;
    map = find_map(model, name);
  }
  return output_comp_react_dof_is_set(node, dof, map);
}

}  // namespace

void map_master_and_slave_dofs(ZKDofsBitMap*& slaves, ZKDofsBitMap*& masters) {
  ZKFEModel* model = zk_current_fe_model();
  slaves = allocate_map(model, "LHS_BCS_SLAVE_DOFS_MAP");
  masters = allocate_map(model, "LHS_BCS_MASTER_DOFS_MAP");
  // A slave map that already has entries counts as built, and the supports are not walked again;
  // both pointers are set by then.
  if (slaves->GetSize() != 0) return;
  map_master_and_slave_dofs(zk_plain_lhs_bcs(model->supports), *slaves, *masters);
}

void register_output_comp_react_dof(int node, int dof, int kind, ZKFEModel* model, ZKDofsBitMap*& request,
                                    ZKDofsBitMap*& suppress) {
  if (kind != ZKLhsBCRecord::REQUEST && kind != ZKLhsBCRecord::SUPPRESS) return;
  if (model == nullptr) model = zk_current_fe_model();
  // Each map is created at its first use and handed back through the reference, so the next call
  // can pass it in again.
  if (kind == ZKLhsBCRecord::REQUEST && request == nullptr) request = allocate_map(model, kRequest);
  if (kind == ZKLhsBCRecord::SUPPRESS && suppress == nullptr) suppress = allocate_map(model, kSuppress);
  // The other map is not needed for this kind; a scratch one stands in for it.
  ZKDofsBitMap unused;
  register_output_comp_react_dof(node, dof, kind, request != nullptr ? *request : unused,
                                 suppress != nullptr ? *suppress : unused);
}

void register_output_comp_reacts_dofs_map() {
  ZKFEModel* model = zk_current_fe_model();
  // Both start as null and are carried through the loops: a model whose supports ask for neither
  // kind gets no maps.
  ZKDofsBitMap* request = nullptr;
  ZKDofsBitMap* suppress = nullptr;
  for (int r = 1; r <= model->supports.GetSize(); ++r) {
    const ZKLhsBC& bc = model->supports(r);
    // The output choice belongs to the constraint and is applied to each of its slave dofs.
    for (int i = 1; i <= bc.number_of_slaves(); ++i)
      register_output_comp_react_dof(static_cast<int>(bc.slave_nodes(i)), bc.slave_dofs(i), bc.reaction_output, model,
                                     request, suppress);
  }
}

int output_comp_react_dof_is_requested(int node, int dof, ZKDofsBitMap*& request) {
  return is_set_in(node, dof, request, kRequest);
}

int output_comp_react_dof_is_suppressed(int node, int dof, ZKDofsBitMap*& suppress) {
  return is_set_in(node, dof, suppress, kSuppress);
}
