// The state shared by the output pass and its callbacks, the progress throttle, the
// listing walk and the entity facts the output hands on.
#include <algorithm>
#include <unordered_map>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_glue.h"

// Holds the state of the output pass and answers what may be written: which nodes, edges, faces
// and volume elements go out, and under which id and properties. The progress functions share this
// record, so the start function must run before the first step. The bars of curves fixed on other
// curves depend on a map that vmesh_assign_fixed_curve_bars fills; it must be filled before edges
// are checked or their curve is asked for. The listing walks hand pool items one by one to a
// callback.
vmesh_output_state_rec vmesh_output_state;

// A setting of -1 asks for everything; other values are used directly as a set of flags.
int vmesh_get_output_spec() {
  const int s = vmesh_settings.o.output_spec;
  return s == -1 ? VMESH_OUT_ALL : s;
}

void vmesh_start_output_progress(int total) {
  vmesh_output_state_rec& s = vmesh_output_state;
  s.progress_total = total;
  s.progress_count = 0;
  // Larger meshes report in finer steps: 200000 items give a report about every 5 percent.
  s.progress_step = total < 100000 ? 0.1 : total < 500000 ? 0.05 : 0.01;
  s.progress_threshold = s.progress_step;
}

void vmesh_step_output_progress() {
  vmesh_output_state_rec& s = vmesh_output_state;
  ++s.progress_count;
  // The comparison is strict, so with 50 items and a step of 0.1 the fifth call stays silent and
  // the sixth reports 10 percent.
  if (static_cast<double>(s.progress_count) / s.progress_total <= s.progress_threshold) return;
  zelto_report_task_progress(3, s.progress_threshold * 100.0);
  s.progress_threshold += s.progress_step;
  // The threshold is a running sum of steps, so the end is tested a little below 1 to allow for
  // rounding. A value of 2 lies beyond the ratio reached at the full total.
  if (s.progress_threshold >= 0.9999) s.progress_threshold = 2.0;  // no more reports
}

void vmesh_step_listing_forward(vmesh_pool_rec* listing, int start, int count, void (*callback)(void*)) {
  if (listing == nullptr) return;
  // Positions count from 1 and the window is cut at the end of the listing: start 5 and count 10
  // in a listing of 8 visits 5 to 8.
  for (int i = start; i < start + count && i <= listing->count; ++i) callback(vmesh_get_pool_item_at(listing, i));
}

void vmesh_step_listing_backward(vmesh_pool_rec* listing, int start, int count, void (*callback)(void*)) {
  if (listing == nullptr) return;
  // The window is fixed by start before it is cut, so missing positions are dropped, not replaced:
  // start 10 and count 4 in a listing of 8 visits only 8 and 7.
  for (int i = std::min(start, listing->count); i > start - count && i >= 1; --i)
    callback(vmesh_get_pool_item_at(listing, i));
}

vmesh_output_entity_rec vmesh_get_output_entity(int type, const void* entity) {
  vmesh_output_entity_rec out;
  if (entity == nullptr) return out;
  // A curve carries its output facts in its own record and has a single element group; other
  // entities get theirs from the mesh entity record, with four groups.
  if (type == VMESH_CURVE) {
    const auto* c = static_cast<const vmesh_curve_rec*>(entity);
    out.id = c->id;
    out.property = c->property;
    out.groups[0] = c->elem_group;
    out.elem_prop = c->elem_prop;
    out.node_prop = c->node_prop;
    return out;
  }
  // Every entity record begins with its id.
  out.id = *static_cast<const int32_t*>(entity);
  const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
  out.property = e->property;
  for (int k = 0; k < 4; ++k) out.groups[k] = e->elem_group[k];
  out.elem_prop = e->elem_prop;
  out.node_prop = e->node_prop;
  return out;
}

// Slaves are left out so that a shared node is not written for both sides, and a node without an
// entity is accepted.
bool vmesh_check_output_node(const vmesh_node_rec* node) {
  if (node->id == 0) return false;
  const void* e = node->entity;
  if (e == nullptr) return true;
  switch (node->type) {
    case VMESH_VERTEX: {
      const auto* v = static_cast<const vmesh_vertex_rec*>(e);
      // A master vertex is written even if its own node output is off.
      return v->slave != 1 && (vmesh_outputs_nodes(v) || v->master == 1);
    }
    case VMESH_CURVE: {
      const auto* c = static_cast<const vmesh_curve_rec*>(e);
      return c->slave != 1 && vmesh_outputs_nodes(c);
    }
    case VMESH_SURFACE: {
      const auto* s = static_cast<const vmesh_surface_rec*>(e);
      return s->slave != 1 && vmesh_outputs_nodes(s);
    }
    case VMESH_PATCH: {
      const auto* p = static_cast<const vmesh_patch_rec*>(e);
      return p->slave != 1 && vmesh_outputs_nodes(p);
    }
    case VMESH_SHELL: {
      const auto* h = static_cast<const vmesh_shell_rec*>(e);
      return h->slave != 1 && vmesh_outputs_nodes(h);
    }
    case VMESH_REGION: return vmesh_outputs_nodes(static_cast<const vmesh_region_rec*>(e));
    default: return true;
  }
}

namespace {

// Edges of curves whose element output is off, by the curve fixed on them that outputs
// them as its bars.
std::unordered_map<const vmesh_edge_rec*, const vmesh_curve_rec*> fixed_curve_bars;

bool outputs_bars(const vmesh_curve_rec* c) { return c->id != 0 && c->is_virtual == 0 && c->output_elems == 1; }

// Descends through the subcurves of a curve that outputs no bars. Where a subcurve outputs its
// own, its mesh edges are recorded and the descent stops; where it does not, its subcurves are
// searched in turn.
void claim_bars(const vmesh_curve_rec* curve) {
  for (const vmesh_list_rec* l = curve->subcurves; l != nullptr; l = l->next) {
    const auto* sub = static_cast<const vmesh_curve_rec*>(l->item);
    if (sub == nullptr || sub->id == 0 || sub->is_virtual != 0 || sub->collapsed != 0) continue;
    if (!outputs_bars(sub)) {
      claim_bars(sub);
      continue;
    }
    // An edge that is already claimed keeps its first curve, since emplace does not overwrite.
    for (const vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(sub)) fixed_curve_bars.emplace(e, sub);
  }
}

}  // namespace

void vmesh_assign_fixed_curve_bars() {
  // The map holds plain pointers to edges and curves, so entries from an earlier run must go
  // before new ones are added.
  fixed_curve_bars.clear();
  for (vmesh_list_rec* l = vmesh_model.registry.lists[VMESH_REG_CURVE]; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    // The search starts only at curves that are their own physical parent; the curves fixed on
    // them are reached from there.
    if (c != nullptr && c->id != 0 && c->output_elems != 1 && vmesh_get_physical_parent_curve(c) == c) claim_bars(c);
  }
}

// A null result means the edge gives no bar. Otherwise the curve returned is the one the bar
// belongs to, which may differ from the edge's own entity.
const vmesh_curve_rec* vmesh_get_output_edge_curve(const vmesh_edge_rec* edge) {
  if (edge->type != VMESH_CURVE || edge->entity == nullptr) return nullptr;
  const auto* c = static_cast<const vmesh_curve_rec*>(edge->entity);
  if (c->output_elems == 1) return c;
  auto it = fixed_curve_bars.find(edge);
  return it == fixed_curve_bars.end() ? nullptr : it->second;
}

// Elements of an entity whose element output is off stay out of the model, except the
// bars of a curve fixed on a curve that outputs none.
bool vmesh_check_output_edge(const vmesh_edge_rec* edge) {
  // A curve edge without an entity has no setting to switch it off, so it is written.
  if (edge->type == VMESH_CURVE) return edge->entity == nullptr || vmesh_get_output_edge_curve(edge) != nullptr;
  if (edge->type == VMESH_INTERFACE) {
    // Only a vertex interface is an edge element: the edges between the paired nodes of
    // the other kinds are sides of their quads, wedges and hexas.
    const auto* i = static_cast<const vmesh_interface_rec*>(edge->entity);
    return i == nullptr || (i->output_elems == 1 && i->side_kind == VMESH_VERTEX);
  }
  return false;
}

namespace {

// The element output of the surface, patch, shell or interface owning a face or quad.
bool owner_outputs_elements(int type, const void* entity) {
  // Without an owner there is no switch to consult, so the element is written. The default below
  // treats other owner types, such as regions, the same way.
  if (entity == nullptr) return true;
  switch (type) {
    case VMESH_SURFACE: return static_cast<const vmesh_surface_rec*>(entity)->output_elems == 1;
    case VMESH_PATCH: return static_cast<const vmesh_patch_rec*>(entity)->output_elems == 1;
    case VMESH_SHELL: return static_cast<const vmesh_shell_rec*>(entity)->output_elems == 1;
    case VMESH_INTERFACE: return static_cast<const vmesh_interface_rec*>(entity)->output_elems == 1;
    default: return true;
  }
}

}  // namespace

bool vmesh_check_output_face(const vmesh_face_rec* face) { return owner_outputs_elements(face->type, face->entity); }

bool vmesh_check_output_quad(const vmesh_quad_rec* quad) {
  // Quads classified on a region are never written, whatever the region's settings.
  return quad->type != VMESH_REGION && owner_outputs_elements(quad->type, quad->entity);
}

bool vmesh_check_output_wedge(const vmesh_wedge_rec* wedge) { return owner_outputs_elements(wedge->type, wedge->entity); }

bool vmesh_check_output_hexa(const vmesh_hexa_rec* hexa) { return owner_outputs_elements(hexa->type, hexa->entity); }
