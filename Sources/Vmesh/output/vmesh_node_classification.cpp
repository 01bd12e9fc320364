// The secondary classification of a node: the further curves, surfaces, patches, shells
// and regions that the node lies on, found through its edges and their faces and quads.
#include <cstdio>

#include "Vmesh/vmesh_output.h"
#include "Vmesh/zelto_glue.h"
#include "Vmesh/zelto_interface.h"

namespace {

// Collects the model entities around a node into five duplicate-free sets, then reports their
// total followed by one entity record for each member. A node with an origin takes only the
// regions beside that face or quad; any other node is examined through its edge list. Vertex and
// curve nodes also gather the sheets of the faces and quads they touch, and vertex nodes the
// curves of their edges. The capacities here bound the sets, which live on the stack for one call.
constexpr int VMESH_NUM_CURVES = 100;
constexpr int VMESH_NUM_SURFACES = 50;
constexpr int VMESH_NUM_PATCHES = 50;
constexpr int VMESH_NUM_SHELLS = 50;
constexpr int VMESH_NUM_REGIONS = 20;

// A set without repetition in order of first appearance, of fixed capacity.
template <int N>
struct entity_set {
  const void* items[N];
  int count = 0;
  const char* overflow;
  // Entities are compared by address, and null is ignored, so callers pass pointers unchecked.
  void add(const void* e) {
    if (e == nullptr) return;
    for (int i = 0; i < count; ++i)
      if (items[i] == e) return;
    // Tested after the duplicate scan, so a full set still accepts an entity it holds; only the
    // 101st distinct curve ends the run. The store below relies on vmesh_terminate not coming
    // back.
    if (count == N) {
      vmesh_run.saved_error_number = 0;
      std::snprintf(vmesh_run.saved_error_text, sizeof vmesh_run.saved_error_text, "%s", overflow);
      vmesh_output_message(stderr, "Error: %s (vmesh_output_node_secondary_classification)\n", overflow);
      vmesh_terminate(overflow, VMESH_MANIP_ERROR, 0);
    }
    items[count++] = e;
  }
};

struct classification {
  entity_set<VMESH_NUM_CURVES> curves{{}, 0, "Increase VMESH_NUM_CURVES in output"};
  entity_set<VMESH_NUM_SURFACES> surfaces{{}, 0, "Increase VMESH_NUM_SURFACES in output"};
  entity_set<VMESH_NUM_PATCHES> patches{{}, 0, "Increase VMESH_NUM_PATCHES in output"};
  entity_set<VMESH_NUM_SHELLS> shells{{}, 0, "Increase VMESH_NUM_SHELLS in output"};
  entity_set<VMESH_NUM_REGIONS> regions{{}, 0, "Increase VMESH_NUM_REGIONS in output"};

  // Types other than these three add nothing.
  void add_sheet(int type, const void* entity) {
    if (type == VMESH_SURFACE) surfaces.add(entity);
    else if (type == VMESH_PATCH) patches.add(entity);
    else if (type == VMESH_SHELL) shells.add(entity);
  }
  // The region of the element a link names: tetras and pyrams always, wedges (and for
  // quads hexas) only as region elements.
  void add_linked_region(const vmesh_elem_slot& link, bool quad_side) {
    // An empty link means no element on that side.
    if (link.elem() == nullptr) return;
    switch (link.type()) {
      case VMESH_ELEM_TETRA:
        // A tetrahedron has no quadrilateral side, so it counts only when reached from a face.
        if (!quad_side) regions.add(vmesh_tetra_region(static_cast<const vmesh_tetra_rec*>(link.elem())));
        break;
      case VMESH_ELEM_PYRAM: regions.add(static_cast<const vmesh_pyram_rec*>(link.elem())->region); break;
      case VMESH_ELEM_WEDGE: {
        const auto* w = static_cast<const vmesh_wedge_rec*>(link.elem());
        // The entity is a region only when the type says so; without the test another kind of
        // entity would enter the region set.
        if (w->type == VMESH_REGION) regions.add(w->entity);
        break;
      }
      case VMESH_ELEM_HEXA: {
        const auto* h = static_cast<const vmesh_hexa_rec*>(link.elem());
        if (quad_side && h->type == VMESH_REGION) regions.add(h->entity);
        break;
      }
      default: break;
    }
  }
  // Both sides are read: a face between two regions yields both, one inside a single region yields
  // it once.
  void add_face_regions(const vmesh_face_rec* f) {
    add_linked_region(f->elem[0], false);
    add_linked_region(f->elem[1], false);
  }
  void add_quad_regions(const vmesh_quad_rec* q) {
    add_linked_region(q->elem[0], true);
    add_linked_region(q->elem[1], true);
  }
  int total() const { return curves.count + surfaces.count + patches.count + shells.count + regions.count; }
};

template <int N>
void report(const entity_set<N>& set, int type) {
  for (int i = 0; i < set.count; ++i) {
    // Members go out in the order they were found, which follows the node's edge list.
    const vmesh_output_entity_rec e = vmesh_get_output_entity(type, set.items[i]);
    zelto_set_output_entity(static_cast<int16_t>(type), e.id, e.property);
  }
}

void collect_from_edges(const vmesh_node_rec* node, classification& c) {
  // Vertices and curve nodes can border several sheets. A node on a surface, patch or shell has
  // its own sheet as primary classification, so only regions are gathered for it.
  const bool low = node->type == VMESH_VERTEX || node->type == VMESH_CURVE;
  for (vmesh_record_list_rec* l = node->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    // For a curve node the curve is already the primary classification, so only vertices collect
    // curves.
    if (e->type == VMESH_CURVE && node->type == VMESH_VERTEX) c.curves.add(e->entity);
    if (e->type == VMESH_REGION) continue;
    for (const vmesh_face_rec* face : vmesh_edge_faces(e)) {
      if (face->type == VMESH_REGION) continue;
      if (low) c.add_sheet(face->type, face->entity);
      c.add_face_regions(face);
    }
    for (vmesh_record_list_rec* q = vmesh_edge_quads(e); q != nullptr; q = q->next) {
      const auto* quad = static_cast<const vmesh_quad_rec*>(q->item);
      // Interface quads are passed over as well, so neither their entity nor the elements beside
      // them count.
      if (quad->type == VMESH_REGION || quad->type == VMESH_INTERFACE) continue;
      if (low) c.add_sheet(quad->type, quad->entity);
      c.add_quad_regions(quad);
    }
  }
}

}  // namespace

void vmesh_output_node_secondary_classification(vmesh_node_rec* node) {
  // A node inside a region has no further entities; a zero count is still sent for it.
  if (node->type == VMESH_REGION) {
    zelto_output_node_sec_classification(0);
    return;
  }
  classification c;
  if (node->origin != nullptr) {
    if (node->origin->type == VMESH_ELEM_FACE)
      c.add_face_regions(static_cast<const vmesh_face_rec*>(node->origin->elem));
    else if (node->origin->type == VMESH_ELEM_QUAD)
      c.add_quad_regions(static_cast<const vmesh_quad_rec*>(node->origin->elem));
  } else {
    collect_from_edges(node, c);
  }
  // The count goes first and must equal the number of records sent below. A cube's corner vertex
  // with meshed faces and one region gives 3 curves, 3 surfaces and 1 region, so 7.
  zelto_output_node_sec_classification(c.total());
  if (c.total() == 0) return;
  report(c.curves, VMESH_CURVE);
  report(c.surfaces, VMESH_SURFACE);
  report(c.patches, VMESH_PATCH);
  report(c.shells, VMESH_SHELL);
  report(c.regions, VMESH_REGION);
}
