// Which nodes and elements of every entity go to the mesh output: explicit requests
// stand, a containing entity hands its node output down to what it contains, slaves and
// entities coinciding with slaves give up their elements, vertices output nodes only.
#include <cstdio>
#include <type_traits>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Settles the output_nodes and output_elems flags from the highest dimension down: regions, then
// shells, patches and surfaces, then curves, then vertices. A pass first fixes an entity's own
// flags and then pushes its node output onto what it contains, so a kind has to be finished before
// the next lower one reads its flags. Interfaces are worked in between, just before the pass over
// the kind of their sides. The flags are changed in place on the shared entity records, and vertex
// flags are kept on the physical parent vertex.
constexpr int kBassocOutput = 16;

template <class T, class F>
void each_live(int kind, F f) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[vmesh_registry_index(kind)]; n != nullptr; n = n->next) {
    T* e = static_cast<T*>(n->item);
    if (e != nullptr && e->id != 0) f(e);
  }
}

template <class T, class F>
void each_item(vmesh_list_rec* n, F f) {
  for (; n != nullptr; n = n->next) f(static_cast<T*>(n->item));
}

void counted_warning(int number, const char* format, int a, int b = 0) {
  VMESH_WARNING(number, format, a, b);
  ++vmesh_run.warning_count;
}

// What a containing entity with node output a does to a contained one.
template <class E>
void hand_down(E* e, int a) {
  // The test has to see the entity's node flag before the next line sets it. With nodes 0,
  // elements 1 and a = 1 the entity ends with nodes 1 and elements 0; with nodes already 1 its
  // element request survives whatever a is.
  if (e->output_nodes == 0) e->output_elems = 0;
  if (a == 1) e->output_nodes = 1;
}

void hand_down_vertex(vmesh_vertex_rec* v, int a) {
  if (vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v)) hand_down(p, a);
}

void hand_down_curve(vmesh_curve_rec* c, int a) {
  hand_down(c, a);
  // Subcurves get the container's value a, not the flag c has just ended up with, down through the
  // whole nesting.
  each_item<vmesh_curve_rec>(c->subcurves, [a](vmesh_curve_rec* q) { hand_down_curve(q, a); });
}

// Interfaces: an unset node output takes the interface's.
void take_nodes(vmesh_curve_rec* c, int a) {
  // Unlike hand_down this leaves output_elems alone and never overrides a node flag already set.
  // The subcurves are still visited when c itself keeps its value.
  if (c->output_nodes == 0) c->output_nodes = a;
  each_item<vmesh_curve_rec>(c->subcurves, [a](vmesh_curve_rec* q) { take_nodes(q, a); });
}

template <class E>
void take_nodes_area(void* side, int a) {
  // The side is untyped, so E must match the interface's side_kind; a null side is skipped.
  auto* e = static_cast<E*>(side);
  if (e != nullptr && e->output_nodes == 0) e->output_nodes = a;
}

template <class E>
void elements_claim_nodes(E* e) {
  if (e->output_elems == 1) e->output_nodes = 1;
}

void regions() {
  each_live<vmesh_region_rec>(VMESH_REGION, [](vmesh_region_rec* r) {
    if (r->is_virtual != 0 || r->hole != 0) return;
    elements_claim_nodes(r);
    // Read after the claim above, so a region that asks only for elements still hands down node
    // output 1.
    const int a = r->output_nodes;
    each_item<vmesh_surface_rec>(r->boundary_surfaces, [a](vmesh_surface_rec* s) { hand_down(s, a); });
    each_item<vmesh_patch_rec>(r->boundary_patches, [a](vmesh_patch_rec* p) { hand_down(p, a); });
    each_item<vmesh_shell_rec>(r->boundary_shells, [a](vmesh_shell_rec* h) { hand_down(h, a); });
    // Fixed faces are passed over when hidden, while the boundary faces above are handed the
    // output without that test.
    each_item<vmesh_surface_rec>(r->fixed_surfaces, [a](vmesh_surface_rec* s) {
      if (s->hidden == 0) hand_down(s, a);
    });
    each_item<vmesh_patch_rec>(r->fixed_patches, [a](vmesh_patch_rec* p) {
      if (p->hidden == 0) hand_down(p, a);
    });
    each_item<vmesh_shell_rec>(r->fixed_shells, [a](vmesh_shell_rec* h) {
      if (h->hidden == 0) hand_down(h, a);
    });
    each_item<vmesh_curve_rec>(r->fixed_curves, [a](vmesh_curve_rec* c) { hand_down_curve(c, a); });
    each_item<vmesh_vertex_rec>(r->fixed_vertices, [a](vmesh_vertex_rec* v) { hand_down_vertex(v, a); });
  });
}

// The interfaces of the given side kinds, each after its elements claimed its nodes.
template <class F>
void interfaces(F f) {
  each_live<vmesh_interface_rec>(VMESH_INTERFACE, [&](vmesh_interface_rec* i) {
    if (i->is_virtual != 0) return;
    elements_claim_nodes(i);
    f(i);
  });
}

// What differs between surfaces, patches and shells: messages and kind name.
struct area_words {
  // Message numbers, in the positional order the three constants below rely on.
  int bassoc, slave, coinciding;
  const char* name;
};
constexpr area_words kSurfaceWords{8343, 8011, 8354, "surface"};
constexpr area_words kPatchWords{8344, 8012, 8436, "patch"};
constexpr area_words kShellWords{8345, 8013, 8437, "shell"};

vmesh_list_rec* coinciding(const vmesh_surface_rec* s) { return s->coincide_surfaces; }
vmesh_list_rec* coinciding(const vmesh_patch_rec* p) { return p->coincide_patches; }
vmesh_list_rec* coinciding(const vmesh_shell_rec* h) { return h->coincide_shells; }

template <class E>
void each_boundary_curve(E* e, void (*f)(vmesh_curve_rec*, int), int a) {
  // A surface has a fixed array of curves whose slots may be null; patches and shells keep two
  // lists instead.
  if constexpr (std::is_same_v<E, vmesh_surface_rec>) {
    for (vmesh_curve_rec* c : e->curve)
      if (c != nullptr) f(c, a);
  } else {
    for (vmesh_list_rec* list : {e->curves_pos, e->curves_neg})
      each_item<vmesh_curve_rec>(list, [&](vmesh_curve_rec* c) { f(c, a); });
  }
}

template <class E>
void slave_output(E* e, int bassoc_message, int slave_message) {
  // This test runs before the element flag is cleared below. An entity with both flags set
  // therefore gets the slave message alone; the bassoc message is left for one without element
  // output, and only when the kBassocOutput bit is requested.
  if (e->output_bassoc == 1) {
    e->output_bassoc = 0;
    if (e->output_elems == 0 && (vmesh_settings.o.output_spec & kBassocOutput) != 0)
      counted_warning(bassoc_message, "%d", e->id);
  }
  if (e->output_elems == 1) {
    e->output_nodes = e->output_elems = 0;
    counted_warning(slave_message, "%d", e->id);
  }
}

template <class E>
void areas(int kind, const area_words& w) {
  each_live<E>(kind, [&](E* e) {
    if (e->is_virtual != 0 || e->hole != 0 || e->hidden != 0) return;
    if (e->slave != 0) slave_output(e, w.bassoc, w.slave);
    if (e->output_nodes == 0) {
      E* slave = nullptr;
      // The first slave in the list wins; each_item cannot stop early, so later ones are filtered
      // out by the null test.
      each_item<E>(coinciding(e), [&](E* o) {
        if (slave == nullptr && o->slave != 0) slave = o;
      });
      if (slave != nullptr) {
        // The numbered warning is for an element request that is really being dropped, so it must
        // be decided before the next line clears the flag.
        if (e->output_elems == 1) counted_warning(w.coinciding, "%d %d", e->id, slave->id);
        e->output_nodes = 1, e->output_elems = 0;
        vmesh_output_warning(stderr, "WARNING: Update input file! Prescribe OUTPUT ELEM VMESH_NO for %s %ld\n", w.name,
                             static_cast<long>(e->id));
        ++vmesh_run.warning_count;
      }
    }
    elements_claim_nodes(e);
    // A slave may just have lost its own node output in slave_output, yet its curves and vertices
    // still receive 1.
    const int a = e->slave != 0 ? 1 : e->output_nodes;
    each_boundary_curve(e, hand_down_curve, a);
    each_item<vmesh_curve_rec>(e->fixed_curves, [a](vmesh_curve_rec* c) { hand_down_curve(c, a); });
    each_item<vmesh_vertex_rec>(e->fixed_vertices, [a](vmesh_vertex_rec* v) { hand_down_vertex(v, a); });
  });
}

// A curve covered end to end by curves fixed to it leaves its output to them.
void pass_output_to_chain(vmesh_curve_rec* c) {
  vmesh_curve_rec* root = vmesh_get_physical_parent_curve(c);
  if (root == nullptr) return;
  double t0 = 0.0, t1 = 1.0;
  // The chain is searched on the physical parent, so a curve that is not its own parent needs the
  // parameters of its end vertices there. If either cannot be found, its flags stay as they are.
  // For the parent itself the range is 0 to 1.
  if (c != root && (vmesh_search_curve_vertex_t(root, c->vertex1, &t0) == 0 ||
                    vmesh_search_curve_vertex_t(root, c->vertex2, &t1) == 0))
    return;
  vmesh_vertex_rec* v0 = vmesh_get_physical_parent_vertex(c->vertex1);
  vmesh_vertex_rec* v1 = vmesh_get_physical_parent_vertex(c->vertex2);
  if (v0 == nullptr || v1 == nullptr) return;
  vmesh_list_rec* chain = nullptr;
  if (vmesh_find_curve_chain(root, c, v0, v0, v1, t0, t1, &chain, 1) == 1) {
    // Element output is given up for good, while node output comes back as soon as one curve of
    // the chain has it.
    c->output_nodes = c->output_elems = 0;
    each_item<vmesh_curve_rec>(chain, [c](vmesh_curve_rec* q) {
      if (q->output_nodes == 1) c->output_nodes = 1;
    });
  }
  vmesh_destroy_list(chain);
}

void curve_vertex_output(vmesh_vertex_rec* v, int a) {
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  if (p == nullptr) return;
  // With a = 1 only the node flag is set and an element request stays until vertices() removes it;
  // otherwise hand_down drops that request if the node flag is 0.
  if (a == 1)
    p->output_nodes = 1;
  else
    hand_down(p, a);
}

void curves() {
  each_live<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    if (c->is_virtual != 0 || c->hidden != 0) return;
    if (c->slave != 0) slave_output(c, 8342, 8010);
    // This must precede the claim below, which would set the node flag and hide that only elements
    // were requested.
    if (c->output_elems == 1 && c->output_nodes == 0 && c->subcurves != nullptr) pass_output_to_chain(c);
    elements_claim_nodes(c);
    const int a = c->slave != 0 ? 1 : c->output_nodes;
    curve_vertex_output(c->vertex1, a);
    curve_vertex_output(c->vertex2, a);
    for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
      each_item<vmesh_vertex_rec>(list, [a](vmesh_vertex_rec* v) { curve_vertex_output(v, a); });
  });
}

void vertices() {
  each_live<vmesh_vertex_rec>(VMESH_VERTEX, [](vmesh_vertex_rec* v) {
    if (v->is_virtual != 0 || v->hidden != 0) return;
    vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
    if (p == nullptr) return;
    // The claim comes first so that a vertex asking for elements ends up with node output;
    // clearing first would lose the request.
    elements_claim_nodes(p);
    p->output_elems = 0;
  });
}

}  // namespace

void vmesh_prepare_domain() {
  regions();
  interfaces([](vmesh_interface_rec* i) {
    const int a = i->output_nodes;
    if (i->side_kind == VMESH_SURFACE)
      take_nodes_area<vmesh_surface_rec>(i->side1, a), take_nodes_area<vmesh_surface_rec>(i->side2, a);
    else if (i->side_kind == VMESH_PATCH)
      take_nodes_area<vmesh_patch_rec>(i->side1, a), take_nodes_area<vmesh_patch_rec>(i->side2, a);
    else if (i->side_kind == VMESH_SHELL)
      take_nodes_area<vmesh_shell_rec>(i->side1, a), take_nodes_area<vmesh_shell_rec>(i->side2, a);
  });
  areas<vmesh_shell_rec>(VMESH_SHELL, kShellWords);
  areas<vmesh_patch_rec>(VMESH_PATCH, kPatchWords);
  areas<vmesh_surface_rec>(VMESH_SURFACE, kSurfaceWords);
  interfaces([](vmesh_interface_rec* i) {
    if (i->side_kind != VMESH_CURVE) return;
    for (void* side : {i->side1, i->side2})
      if (side != nullptr) take_nodes(static_cast<vmesh_curve_rec*>(side), i->output_nodes);
  });
  curves();
  // Vertex sides go through hand_down_vertex, so an unset vertex also loses its element request,
  // which curve and area sides do not.
  interfaces([](vmesh_interface_rec* i) {
    if (i->side_kind != VMESH_VERTEX) return;
    for (void* side : {i->side1, i->side2})
      if (side != nullptr) hand_down_vertex(static_cast<vmesh_vertex_rec*>(side), i->output_nodes);
  });
  vertices();
}
