// Attraction of surface, patch and shell meshes to vertices and curves: while active the
// nodes of the attracting entities carry minus their factor as size and the interior
// nodes next to them a negative size made from those factors, so that the weighted
// smoothing pulls towards them; the reset brings the sizes back from the octree.
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_improve.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Marks nodes near attracting vertices and curves through the sign of their size, and takes the
// marks away again. A setup stores the factors on the entities, activation negates them and writes
// them to the entities' nodes, and spreading then gives the neighbouring mesh nodes negative sizes
// of their own. An entity's attraction is thus zero when unused, positive when applied and
// negative when active. The callbacks share vmesh_smooth.attract as the result flag and
// attract_factor as the value to write. A static initialiser hands setup and reset to the
// smoothing's step table.
template <class F>
void for_each_target(vmesh_list_rec* attractions, F step) {
  for (vmesh_list_rec* l = attractions; l != nullptr; l = l->next) {
    auto* a = static_cast<vmesh_attraction_rec*>(l->item);
    for (vmesh_list_rec* t = a->list; t != nullptr; t = t->next) step(a, t->item);
  }
}

// Pool positions count from 1, and a null listing is simply an empty one.
void visit_listing(vmesh_pool_rec* listing, void (*visit)(void*)) {
  for (int i = 1; listing != nullptr && i <= listing->count; ++i) visit(vmesh_get_pool_pointer_at(listing, i));
}

float octree_size(const vmesh_node_rec* node) {
  // The search receives the address of this local copy, so the octant stored in the node is not
  // changed by it. Without an octree the node keeps its present size.
  vmesh_octant_rec* octant = node->octant != nullptr ? node->octant : vmesh_mesh.root_octant;
  if (octant == nullptr) return node->size;
  return static_cast<float>(vmesh_get_octree_mesh_size(&octant, node->point, 1));
}

// Returns 1 when an attraction is in effect. Without activation the factors are just stored on the
// entities and the node sizes stay as they are.
template <class Entity>
int setup(Entity* entity, int activate, int warning) {
  vmesh_smooth.attract = 0;
  if (entity->attraction_list == nullptr) return 0;
  // A mesh that bounds a region is not attracted: the user gets a warning and the result is 0.
  if (entity->bounds_region == 1) {
    VMESH_WARNING(warning, "%d", entity->id);
    ++vmesh_run.warning_count;
    return 0;
  }
  vmesh_apply_attraction(entity->attraction_list);
  if (activate == 1) {
    // Applying has set the flag to 1. It is cleared so that afterwards it tells whether the
    // activation really switched an entity on.
    vmesh_smooth.attract = 0;
    vmesh_activate_attraction(entity->attraction_list);
    // Spreading comes last because it looks for the negative sizes that the activation has just
    // written.
    if (vmesh_smooth.attract == 1) visit_listing(entity->node_listing, vmesh_spread_node_attraction);
  }
  return vmesh_smooth.attract;
}

template <class Entity>
void reset(Entity* entity) {
  vmesh_smooth.attract = 0;
  // Vertices and curves come first and get their sizes back, then the mesh's own nodes that are
  // still not positive.
  vmesh_reset_attraction(entity->attraction_list);
  visit_listing(entity->node_listing, vmesh_reset_attracted_node);
}

}  // namespace

// Overwrites whatever sign the entity had, so an active one counts as not yet activated again. If
// an entity appears in several attractions, the last factor in list order stays.
void vmesh_apply_attraction(vmesh_list_rec* attractions) {
  vmesh_smooth.attract = 1;
  for (vmesh_list_rec* l = attractions; l != nullptr; l = l->next) {
    auto* a = static_cast<vmesh_attraction_rec*>(l->item);
    vmesh_smooth.attract_factor = a->factor;
    for (vmesh_list_rec* t = a->list; t != nullptr; t = t->next) {
      if (a->kind == 0)
        static_cast<vmesh_vertex_rec*>(t->item)->attraction = a->factor;
      else
        static_cast<vmesh_curve_rec*>(t->item)->attraction = a->factor;
    }
  }
}

void vmesh_activate_attraction(vmesh_list_rec* attractions) {
  for_each_target(attractions, [](const vmesh_attraction_rec* a, void* item) {
    if (a->kind == 0) {
      auto* v = static_cast<vmesh_vertex_rec*>(item);
      // A negative value means already active. Without this test a vertex listed twice would be
      // negated back to a positive factor.
      if (v->attraction < 0.0f) return;
      vmesh_smooth.attract = 1;
      v->attraction = -v->attraction;
      if (v->node != nullptr) v->node->size = v->attraction;
      return;
    }
    auto* c = static_cast<vmesh_curve_rec*>(item);
    if (c->hidden == 1) {
      // A hidden curve loses its own factor and takes 1, so its nodes end up with size -1.
      c->attraction = 1.0f;
      if (vmesh_smooth.hidden_mode == 0) {
        VMESH_WARNING(8217, "%d", c->id);
        ++vmesh_run.warning_count;
      }
    }
    if (c->attraction < 0.0f) return;
    // The visitor receives nothing but the node, so the value has to stand in the shared state
    // before the listing is walked.
    vmesh_smooth.attract_factor = -static_cast<double>(c->attraction);
    vmesh_smooth.attract = 1;
    c->attraction = -c->attraction;
    visit_listing(vmesh_get_curve_node_listing(c), vmesh_set_node_attraction);
  });
}

void vmesh_reset_attraction(vmesh_list_rec* attractions) {
  for_each_target(attractions, [](const vmesh_attraction_rec* a, void* item) {
    if (a->kind == 0) {
      auto* v = static_cast<vmesh_vertex_rec*>(item);
      // Zero means nothing was applied or the vertex is already restored, so repeated entries and
      // repeated resets do no work.
      if (v->attraction == 0.0f) return;
      v->attraction = 0.0f;
      if (v->node != nullptr) v->node->size = octree_size(v->node);
      return;
    }
    auto* c = static_cast<vmesh_curve_rec*>(item);
    if (c->attraction == 0.0f) return;
    c->attraction = 0.0f;
    visit_listing(vmesh_get_curve_node_listing(c), vmesh_reset_curve_node_size);
  });
}

void vmesh_set_node_attraction(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id != 0) n->size = static_cast<float>(vmesh_smooth.attract_factor);
}

void vmesh_spread_node_attraction(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id == 0) return;
  int count = 0;
  double sum = 0.0;
  for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    const vmesh_node_rec* o = e->node[0] == n ? e->node[1] : e->node[0];
    // Counting just vertex and curve nodes keeps the attraction to the first row: a negative size
    // given to a surface node is not passed on.
    if ((o->type == VMESH_VERTEX || o->type == VMESH_CURVE) && o->size < 0.0f) {
      ++count;
      sum -= static_cast<double>(o->size);
    }
  }
  if (count > 0) n->size = static_cast<float>(-std::sqrt(sum / count));
}

void vmesh_reset_curve_node_size(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  if (n->id != 0) n->size = octree_size(n);
}

void vmesh_reset_attracted_node(void* item) {
  auto* n = static_cast<vmesh_node_rec*>(item);
  // A positive size shows that the node was not attracted or is already restored.
  if (n->id == 0 || n->size > 0.0f) return;
  vmesh_update_node_octant(n);
  // The octree is asked just when the octant update has left the size without a positive value.
  if (n->size <= 0.0f) n->size = octree_size(n);
  // Patch nodes commit their parameters too: otherwise a node moved by the attraction
  // would keep the parameters it had before the smoothing.
  if (vmesh_smooth.hidden_mode == 0 && n->position != nullptr && n->param != nullptr) {
    n->param[0] = n->position->u;
    n->param[1] = n->position->v;
  }
}

// The three mesh kinds share one template and differ here in the number of their warning.
int vmesh_setup_surface_attraction(vmesh_surface_rec* surface, int activate) { return setup(surface, activate, 8214); }
int vmesh_setup_patch_attraction(vmesh_patch_rec* patch, int activate) { return setup(patch, activate, 8215); }
int vmesh_setup_shell_attraction(vmesh_shell_rec* shell, int activate) { return setup(shell, activate, 8216); }
void vmesh_reset_surface_attraction(vmesh_surface_rec* surface) { reset(surface); }
void vmesh_reset_patch_attraction(vmesh_patch_rec* patch) { reset(patch); }
void vmesh_reset_shell_attraction(vmesh_shell_rec* shell) { reset(shell); }

// Kinds other than these three report 0, the same answer as an entity without attractions.
int vmesh_setup_entity_attraction(int kind, void* entity, int activate) {
  switch (kind) {
    case VMESH_SURFACE: return vmesh_setup_surface_attraction(static_cast<vmesh_surface_rec*>(entity), activate);
    case VMESH_PATCH: return vmesh_setup_patch_attraction(static_cast<vmesh_patch_rec*>(entity), activate);
    case VMESH_SHELL: return vmesh_setup_shell_attraction(static_cast<vmesh_shell_rec*>(entity), activate);
    default: return 0;
  }
}

void vmesh_reset_entity_attraction(int kind, void* entity) {
  switch (kind) {
    case VMESH_SURFACE: vmesh_reset_surface_attraction(static_cast<vmesh_surface_rec*>(entity)); break;
    case VMESH_PATCH: vmesh_reset_patch_attraction(static_cast<vmesh_patch_rec*>(entity)); break;
    case VMESH_SHELL: vmesh_reset_shell_attraction(static_cast<vmesh_shell_rec*>(entity)); break;
    default: break;
  }
}

namespace {

// The smoothing calls the attraction through its step table.
const bool attraction_registered = [] {
  // These assignments run during static initialisation, so vmesh_smooth_steps must not be set up
  // dynamically afterwards, or the pointers would be overwritten.
  vmesh_smooth_steps.attraction_setup = vmesh_setup_entity_attraction;
  vmesh_smooth_steps.attraction_reset = vmesh_reset_entity_attraction;
  return true;
}();

}  // namespace
