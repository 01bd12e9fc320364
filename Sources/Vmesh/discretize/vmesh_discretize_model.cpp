// The discretization of the whole model: the entity kinds in a fixed order (vertices,
// curves, surfaces, patches, shells, regions, interfaces), the pruning of the node graph
// for renumbering, the master/slave merge and the mid-node stage; and the progress
// shares of the run.
#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_master_slave.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

// State of the current run, shared by the whole stage. vmesh_discretize_model resets it but
// carries shares and percent over; entity routines set pass and add to counts; the mid-node stage
// reads bubbles and placeholder.
vmesh_discretization_rec vmesh_discretization;

namespace {

// Null items are skipped. The next link is read after f returns, so f must not free the list cell
// it was called for.
template <class E>
void for_each(int registry_index, void (*f)(E*)) {
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (l->item != nullptr) f(static_cast<E*>(l->item));
}

template <class E, class P>
int count_if(int registry_index, P p) {
  int n = 0;
  for (vmesh_list_rec* l = vmesh_model.registry.lists[registry_index]; l != nullptr; l = l->next)
    if (l->item != nullptr && p(static_cast<E*>(l->item))) ++n;
  return n;
}

bool has(int registry_index) { return vmesh_model.registry.lists[registry_index] != nullptr; }

// Stages set pass to 0 before they start and a meshed entity sets it to 1, so a stage that meshed
// nothing prints no timing.
void timing_if_passed(const char* label) {
  if (vmesh_discretization.pass == 1) vmesh_output_timing(stdout, label);
}

// A model meshed by an earlier run starts again from its geometry: the pools are new.
template <class E>
void forget_mesh(E* e) {
  e->discretized = 0;
}
void forget_vertex_mesh(vmesh_vertex_rec* v) { vmesh_clear_vertex_mesh(v); }
void forget_region_mesh(vmesh_region_rec* r) {
  r->discretized = 0;
  vmesh_release_region_listings(r);
}
template <class E>
void forget_listings(E* e) {
  e->discretized = 0;
  // The loop goes over the addresses of the members, so that each pointer is nulled in place. Code
  // that counts a listing reads a null pool as zero items.
  for (vmesh_pool_rec** p : {&e->node_listing, &e->edge_listing, &e->face_listing, &e->quad_listing}) {
    vmesh_destroy_pool(*p);
    *p = nullptr;
  }
  e->quad_count = 0;
  // The test is made at compile time: face_count is cleared for the entity types that have such a
  // member and the line vanishes for the others.
  if constexpr (requires { e->face_count; }) e->face_count = 0;
}

// Vertices and regions return at once when discretized is set, so without this reset a second run
// would keep pointers into the old pools. It therefore has to run before the pools are destroyed
// or made anew.
void forget_earlier_meshes() {
  for_each<vmesh_vertex_rec>(VMESH_REG_VERTEX, forget_vertex_mesh);
  for_each<vmesh_curve_rec>(VMESH_REG_CURVE, forget_mesh<vmesh_curve_rec>);
  for_each<vmesh_surface_rec>(VMESH_REG_SURFACE, forget_listings<vmesh_surface_rec>);
  for_each<vmesh_patch_rec>(VMESH_REG_PATCH, forget_listings<vmesh_patch_rec>);
  for_each<vmesh_shell_rec>(VMESH_REG_SHELL, forget_listings<vmesh_shell_rec>);
  for_each<vmesh_region_rec>(VMESH_REG_REGION, forget_region_mesh);
  for_each<vmesh_interface_rec>(VMESH_REG_INTERFACE, forget_mesh<vmesh_interface_rec>);
}

void hide_curve(vmesh_curve_rec* c) { vmesh_hide_curve(c); }
void hide_surface(vmesh_surface_rec* s) { vmesh_hide_surface(s); }
void hide_patch(vmesh_patch_rec* p) { vmesh_hide_patch(p); }
void hide_shell(vmesh_shell_rec* h) { vmesh_hide_shell(h); }

// A region already marked discretized has been through vmesh_finish_region. Letting it in again
// would add its nodes and elements to the totals twice.
bool finalisable(const vmesh_region_rec* r) {
  return r->id != 0 && r->is_virtual == 0 && r->hole == 0 && r->discretized == 0;
}

// Regions left to this loop: those whose hidden boundary was smoothed after them, and
// those whose output is off (only marked).
void finalise_regions() {
  vmesh_discretization_rec& d = vmesh_discretization;
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_REGION]; l != nullptr; l = l->next) {
    auto* r = static_cast<vmesh_region_rec*>(l->item);
    if (r == nullptr || !finalisable(r)) continue;
    vmesh_finish_region(r);
    // With bubbles the front's faces are kept until the loop has finished all its regions; the
    // second loop below then releases them.
    if (d.bubbles == 0) vmesh_release_region_front(r);
  }
  if (d.bubbles == 1)
    for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_REGION]; l != nullptr; l = l->next) {
      auto* r = static_cast<vmesh_region_rec*>(l->item);
      // The face listing is tested instead of the discretized flag: regions released earlier have
      // a null listing and are passed over.
      if (r != nullptr && r->is_virtual == 0 && r->hole == 0 && r->face_listing() != nullptr)
        vmesh_release_region_front(r);
    }
}

// Sheets are hidden after all regions have been through filling, because hiding joins the regions
// on both sides. The regions held back for that are finished last, so that their counts and
// neighbour links come from the final mesh.
void region_pass() {
  vmesh_discretization_rec& d = vmesh_discretization;
  d.pass = 0;
  d.region_work = 0;
  for_each<vmesh_region_rec>(VMESH_REG_REGION, vmesh_discretize_region);
  if (vmesh_settings.o.smoothing != 0) {
    for_each<vmesh_surface_rec>(VMESH_REG_SURFACE, hide_surface);
    for_each<vmesh_patch_rec>(VMESH_REG_PATCH, hide_patch);
    for_each<vmesh_shell_rec>(VMESH_REG_SHELL, hide_shell);
  }
  // Needed with smoothing off as well: vmesh_discretize_region holds back a region with a hidden
  // boundary whatever that option says.
  finalise_regions();
  timing_if_passed("Regions discretized");
}

void interface_pass() {
  vmesh_discretization_rec& d = vmesh_discretization;
  // Without the quad and hexa option no interface is meshed and no progress is added.
  // vmesh_set_progress_weights agrees with this: it reserves a share for interfaces only when the
  // option is on.
  if (vmesh_settings.o.quad_hexa == 0) {
    VMESH_WARNING(8250, nullptr);
    ++vmesh_run.warning_count;
    return;
  }
  d.pass = 0;
  for_each<vmesh_interface_rec>(VMESH_REG_INTERFACE, vmesh_discretize_interface);
  timing_if_passed("Interfaces discretized");
  vmesh_add_discretization_progress(d.shares[3]);
}

void mark_curve(vmesh_curve_rec* c) { vmesh_mark_curve_node_edges(c); }
void clear_curve(vmesh_curve_rec* c) { vmesh_clear_curve_node_edges(c); }

// The marking pass comes first because both prunings read the marks, through edge_kept and
// vmesh_prune_marked_node. The clearing pass must therefore stay last.
void prune_node_graph() {
  for_each<vmesh_curve_rec>(VMESH_REG_CURVE, mark_curve);
  for_each<vmesh_vertex_rec>(VMESH_REG_VERTEX, vmesh_prune_vertex_node_edges);
  for_each<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_prune_curve_node_edges);
  for_each<vmesh_curve_rec>(VMESH_REG_CURVE, clear_curve);
}

// Tells whether an edge stays in the node graph. Edges of sheets and regions follow the node
// output of their entity, while a curve's edge stays if the curve is a slave or the edge carries a
// mark.
bool edge_kept(const vmesh_edge_rec* e) {
  switch (e->type) {
    case VMESH_CURVE: return static_cast<const vmesh_curve_rec*>(e->entity)->slave == 1 || e->mark != 0;
    case VMESH_SURFACE: return vmesh_outputs_nodes(static_cast<const vmesh_surface_rec*>(e->entity));
    case VMESH_PATCH: return vmesh_outputs_nodes(static_cast<const vmesh_patch_rec*>(e->entity));
    case VMESH_SHELL: return vmesh_outputs_nodes(static_cast<const vmesh_shell_rec*>(e->entity));
    case VMESH_REGION: return vmesh_outputs_nodes(static_cast<const vmesh_region_rec*>(e->entity));
    default: return true;  // vertex links and interface edges stay in the graph
  }
}

}  // namespace

// Must run before vmesh_discretize_model, which takes over the shares and the zero percent set
// here.
void vmesh_set_progress_weights() {
  vmesh_discretization_rec& d = vmesh_discretization;
  // Curves with another physical parent are left out, so a curve is not counted again for the
  // parent whose mesh it shares.
  const int c = count_if<vmesh_curve_rec>(VMESH_REG_CURVE, [](vmesh_curve_rec* x) {
    return x->is_virtual == 0 && vmesh_get_physical_parent_curve(x) == x;
  });
  auto sheet = [](auto* x) { return x->is_virtual == 0 && x->hole == 0; };
  const int s = count_if<vmesh_surface_rec>(VMESH_REG_SURFACE, sheet) +
                count_if<vmesh_patch_rec>(VMESH_REG_PATCH, sheet) + count_if<vmesh_shell_rec>(VMESH_REG_SHELL, sheet);
  int r = count_if<vmesh_region_rec>(VMESH_REG_REGION, sheet);
  // All interfaces together count as one more region, since interface_pass adds a single region
  // share for the whole pass.
  if (vmesh_settings.o.quad_hexa != 0 &&
      count_if<vmesh_interface_rec>(VMESH_REG_INTERFACE,
                                    [](vmesh_interface_rec* i) { return i->is_virtual == 0 && i->elem_free == 0; }) > 0)
    ++r;
  // The first weight is fixed, so the sum is not zero even for an empty model. With curves, sheets
  // and two regions the sum is 12110, which gives shares of about 0.83, 0.08, 16.5 and 82.6
  // percent.
  const double w[4] = {100.0, c > 0 ? 10.0 : 0.0, s > 0 ? 2000.0 : 0.0, r > 0 ? 10000.0 : 0.0};
  const double f = 100.0 / (w[0] + w[1] + w[2] + w[3]);
  for (int k = 0; k < 4; ++k) d.shares[k] = w[k] * f;
  // With regions, their share is split per region (82.6 over two gives 41.3 each) and the sheets'
  // share stays whole, to be added once after all sheets. Without regions the sheets' share is
  // split per sheet instead, and vmesh_discretize_model does not add it.
  if (d.shares[3] != 0.0)
    d.shares[3] /= r;
  else if (s > 0)
    d.shares[2] /= s;
  d.percent = 0.0;
}

void vmesh_add_discretization_progress(double share) {
  double& p = vmesh_discretization.percent;
  p += share;
  // Rounded shares may add up to slightly less or more than 100; a sum such as 99.9995 is reported
  // as exactly 100.
  if (p > 99.999) p = 100.0;
  zelto_report_task_progress(1, p);
}

// Registered by vmesh_discretize_model at its start. The discretizing flag is cleared here as well
// as at the normal end of that function.
void vmesh_clean_up_discretization() {
  vmesh_clean_up_curve_discretization();
  vmesh_run.discretizing = 0;
  zelto_report_task_end(1);
}

void vmesh_discretize_vertex(vmesh_vertex_rec* v) {
  if (v->id == 0 || v->is_virtual != 0 || v->discretized != 0) return;
  // A vertex with another physical parent makes no node of its own but shares the parent's. The
  // registry may list the child first, so a parent that has output and no node yet is meshed here
  // by recursion.
  if (v->parent != nullptr) {
    vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
    if (p != nullptr && p != v) {
      if (p->node == nullptr && p->output_elems + p->output_nodes != 0) vmesh_discretize_vertex(p);
      v->node = p->node;
      v->discretized = 1;
      return;
    }
  }
  // A master or slave vertex gets a node even when its nodes are not output, because the merge
  // stage works on the nodes of both.
  if (!vmesh_outputs_nodes(v) && v->slave == 0 && v->master == 0) return;
  vmesh_discretization_rec& d = vmesh_discretization;
  // This flag is what makes vmesh_discretize_model run the merge stage at the end.
  if (v->slave == 1 || v->master == 1) d.master_slave = 1;
  const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
  v->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
  // A slave's node is left out of the node total, as it is to be merged with its master's.
  if (v->slave != 1) ++d.counts[0];
  d.pass = 1;
  v->discretized = 1;
}

void vmesh_prune_node_edges(vmesh_node_rec* node) {
  vmesh_record_list_rec* kept = nullptr;  // the last node kept, null before the first
  // The step goes on from the last kept cell, not from n, which may just have been removed. For a
  // list A, B, C with B dropped, kept is A, the cell after A is removed, and A's next is then C.
  // While kept is null, the removal and the step both work on the head.
  for (vmesh_record_list_rec* n = node->edges; n != nullptr; n = kept != nullptr ? kept->next : node->edges) {
    auto* e = static_cast<vmesh_edge_rec*>(n->item);
    if (e == nullptr || edge_kept(e)) {
      kept = n;
      continue;
    }
    vmesh_remove_next_item_list(&node->edges, kept);
    // The count has to follow the list at each removal.
    --node->num_edges;
  }
}

// The first marked curve edge is enough: vmesh_prune_node_edges then goes through the whole list.
// The return matters, since the cell l may be gone after the pruning.
void vmesh_prune_marked_node(vmesh_node_rec* node) {
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (e != nullptr && e->type == VMESH_CURVE && e->mark != 0) return vmesh_prune_node_edges(node);
  }
}

void vmesh_prune_curve_node_edges(vmesh_curve_rec* c) {
  if (c->id == 0 || vmesh_get_physical_parent_curve(c) != c || c->slave == 1) return;
  // On a curve without node output, only nodes that touch a marked curve edge are pruned; the
  // others keep their edges.
  const bool output = vmesh_outputs_nodes(c);
  for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c)) output ? vmesh_prune_node_edges(n) : vmesh_prune_marked_node(n);
}

void vmesh_prune_vertex_node_edges(vmesh_vertex_rec* v) {
  // A vertex that shares a parent's node is skipped, so that the node is pruned through the
  // parent. A vertex without a node has nothing to prune.
  if (v->id == 0 || !vmesh_outputs_nodes(v) || vmesh_get_physical_parent_vertex(v) != v || v->node == nullptr) return;
  vmesh_prune_node_edges(v->node);
}

// Entities let go of their meshes first, while the pools they point into still exist; the pools
// themselves go last.
void vmesh_free_model_mesh() {
  forget_earlier_meshes();
  vmesh_destroy_interface_meshes();
  vmesh_destroy_mesh();
}

void vmesh_discretize_model() {
  vmesh_register_clean_up(vmesh_clean_up_discretization);
  vmesh_discretization_rec& d = vmesh_discretization;
  // The shares and the percent were set before this call by vmesh_set_progress_weights, so they
  // are saved across the reset of the record and put back.
  const double shares[4] = {d.shares[0], d.shares[1], d.shares[2], d.shares[3]};
  const double percent = d.percent;
  d = vmesh_discretization_rec{};
  std::copy(shares, shares + 4, d.shares);
  d.percent = percent;
  const vmesh_options_rec& o = vmesh_settings.o;
  // vmesh_finish_region reads this flag to decide whether to link neighbours.
  d.neighbours = (vmesh_get_output_spec() & VMESH_OUT_NEIGHBOURS) != 0 ? 1 : 0;
  // Degree 3 stands for elements with face and volume nodes. It also turns on the edge mid-nodes,
  // see the end of this function.
  d.bubbles = o.degree == 3 ? 1 : 0;
  vmesh_run.mesh_absent = 0;
  vmesh_run.discretizing = 1;

  forget_earlier_meshes();
  vmesh_destroy_interface_meshes();
  // The pools must exist before the first vertex is meshed, since nodes are taken from them.
  vmesh_create_mesh_pools(o.listing_size);
  vmesh_set_slave_mesh_facts();
  vmesh_mesh.renumbering_type = o.renumbering;
  // The option flag is cleared by -B, which asks for boundary-conforming elements.
  vmesh_mesh.boundary_conforming = o.boundary_conforming == 0 ? 1 : 0;
  // A limit of zero means no limit, as place_face_node treats it.
  vmesh_mesh.node_limit = o.node_limit;

  d.pass = 0;
  for_each<vmesh_vertex_rec>(VMESH_REG_VERTEX, vmesh_discretize_vertex);
  timing_if_passed("Vertices discretized");

  d.pass = 0;
  for_each<vmesh_curve_rec>(VMESH_REG_CURVE, vmesh_discretize_curve);
  timing_if_passed("Curves discretized");
  vmesh_add_discretization_progress(d.shares[1]);

  d.pass = 0;
  if (has(VMESH_REG_SURFACE)) for_each<vmesh_surface_rec>(VMESH_REG_SURFACE, vmesh_discretize_surface);
  if (has(VMESH_REG_PATCH)) for_each<vmesh_patch_rec>(VMESH_REG_PATCH, vmesh_discretize_patch);
  if (has(VMESH_REG_SHELL)) for_each<vmesh_shell_rec>(VMESH_REG_SHELL, vmesh_discretize_shell);
  // A curve is hidden once all sheets are meshed, because hiding joins the meshes of the two
  // sheets beside it.
  if (o.smoothing != 0) for_each<vmesh_curve_rec>(VMESH_REG_CURVE, hide_curve);
  timing_if_passed("Surfaces discretized");
  // If no region has a share, the sheets' share was divided per sheet and is not added here as a
  // whole.
  if (d.shares[3] != 0.0) vmesh_add_discretization_progress(d.shares[2]);

  if (has(VMESH_REG_REGION)) region_pass();
  if (has(VMESH_REG_INTERFACE)) interface_pass();
  if (o.renumbering != 0) prune_node_graph();
  // The merge comes before the mid-nodes, so that those are made on the merged edges. The entity
  // list is emptied again afterwards.
  if (d.master_slave == 1) {
    vmesh_set_master_slave_flags(vmesh_entity_master_slave_flags);
    vmesh_set_master_slave_entities(vmesh_collect_master_slave_entities());
    vmesh_merge_master_slave_nodes();
    vmesh_set_master_slave_entities({});
  }
  if (o.degree == 2 || d.bubbles == 1) vmesh_generate_midnodes();
  vmesh_run.discretizing = 0;
}

// The block size is raised to at least one entry for zero or negative requests.
vmesh_pool_rec* vmesh_new_pointer_listing(int n) { return vmesh_create_pool(n > 0 ? n : 1, sizeof(void*)); }

void vmesh_set_output_facts(const void* entity, int property, const int32_t* groups, int count,
                            const char* elem_prop, const char* node_prop) {
  vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(entity);
  m->property = property;
  // Groups beyond the fourth are ignored, and slots beyond count keep their former value.
  for (int k = 0; k < count && k < 4; ++k) m->elem_group[k] = groups[k];
  m->elem_prop = elem_prop;
  m->node_prop = node_prop;
}
