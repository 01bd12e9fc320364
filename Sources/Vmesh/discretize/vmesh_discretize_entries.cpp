// The entries of curves, surfaces, patches and shells: whether the entity is meshed,
// its mirror source first, its listings, the meshing method its requests ask for, the
// smoothing, the checks of the result and the hand-over of its mesh to the output.
#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_front.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Hands on three numbers whatever the format uses, and counts the warning for the run.
void warn(int number, const char* format, long a, long b = 0, long c = 0) {
  VMESH_WARNING(number, format, a, b, c);
  ++vmesh_run.warning_count;
}

// ---- curves ----

// Set by the domain preparation: an interval assignment, or the exemption flag of the stream.
bool has_exemption(const vmesh_curve_rec* c) { return c->interval != nullptr || c->straight_exempt == 1; }

// A vertex of a curve whose nodes are not output still needs a node to end its edges.
void give_vertex_node(vmesh_vertex_rec* v) {
  // The node is made once at the physical parent and then shared, so vertices standing for the
  // same point do not get separate nodes. It goes into no listing.
  vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
  if (p == nullptr) p = v;
  if (p->node == nullptr) {
    const double P[3] = {p->ctrl_point->x, p->ctrl_point->y, p->ctrl_point->z};
    p->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, p, nullptr);
    p->discretized = 1;
  }
  if (v->node == nullptr) v->node = p->node;
}

// Follows the same walk over the fixed vertices as vmesh_discretize_curve_segments. It has to run
// before that one, which stops with an error at a segment end without a node.
void give_fixed_vertex_nodes(vmesh_curve_rec* c) {
  give_vertex_node(c->vertex1);
  double t = 0.0;
  for (vmesh_vertex_rec* v = vmesh_get_next_fixed_vertex(c, c->vertex1, &t); v != nullptr;
       v = vmesh_get_next_fixed_vertex(c, v, &t))
    give_vertex_node(v);
  give_vertex_node(c->vertex2);
}

// The curve's nodes and edges from its start, as the surface meshers read them; curves
// fixed on it take their share of its mesh.
void fill_curve_listings(vmesh_curve_rec* c) {
  vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(c);
  vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
  // Filled only while empty, so that a second visit, for instance through a parent curve, does not
  // list the nodes twice.
  if (nodes->count == 0)
    for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c)) *static_cast<void**>(vmesh_get_pool_item(nodes)) = n;
  if (edges->count == 0)
    for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) *static_cast<void**>(vmesh_get_pool_item(edges)) = e;
  for (vmesh_list_rec* l = c->subcurves; l != nullptr; l = l->next)
    if (l->item != nullptr) fill_curve_listings(static_cast<vmesh_curve_rec*>(l->item));
}

// Nodes count as output unless the curve is a slave, and edges if elements are output; edge_total
// takes the edges in any case.
void hand_on_curve(vmesh_curve_rec* c) {
  fill_curve_listings(c);
  vmesh_discretization_rec& d = vmesh_discretization;
  d.pass = 1;
  c->discretized = 1;
  if (c->slave == 1 || c->master == 1) d.master_slave = 1;
  const vmesh_curve_mesh_rec* m = vmesh_get_curve_mesh(c);
  if (vmesh_outputs_nodes(c) && c->slave != 1) d.counts[0] += m->nodes;
  if (c->output_elems == 1) d.counts[1] += m->edges;
  d.edge_total += m->edges;
}

// ---- surfaces, patches and shells ----

// What the entries of the three kinds differ in.
template <class E>
struct sheet;

template <>
struct sheet<vmesh_surface_rec> {
  static constexpr int kind = VMESH_SURFACE;
  // Zero turns check_front into an empty function for surfaces at compile time.
  static constexpr int remaining_message = 0;
  static vmesh_surface_rec* source(vmesh_surface_rec* s) { return s->mirror_surface; }
  static int bilinear(vmesh_surface_rec* s) { return s->degree_u == 1 && s->degree_v == 1 ? 1 : 0; }
  static int iso(vmesh_surface_rec*) { return 0; }
  static int iso_type(vmesh_surface_rec*) { return 0; }
  static void discretize(vmesh_surface_rec* s) { vmesh_discretize_surface(s); }
  static void mirror() {
    vmesh_mirror_surface_mesh();
    vmesh_mirror_surface_elements();
  }
  static void boundary() { vmesh_build_data_surface(); }
  static void tria_front() { vmesh_discretize_surface_tria_front(); }
  static void quad_front() { vmesh_discretize_surface_quad_front(); }
  static void quad_map() { vmesh_discretize_surface_quad_map(); }
  static void smooth(vmesh_surface_rec* s) { vmesh_smooth_surface_mesh(s); }
  static void link_neighbours(vmesh_surface_rec* s) { vmesh_link_surface_neighbours(s); }
  // hand_on_sheet writes the triangle count through this reference for all three kinds; for
  // surfaces it ends in a dummy that is not read.
  static int& face_count(vmesh_surface_rec*) {
    static int unused = 0;
    return unused;
  }
};

template <>
struct sheet<vmesh_patch_rec> {
  static constexpr int kind = VMESH_PATCH;
  static constexpr int remaining_message = 3670;
  static vmesh_patch_rec* source(vmesh_patch_rec* p) { return p->mirror_patch; }
  // A patch is meshed on a plane, hence bilinear in every case.
  static int bilinear(vmesh_patch_rec*) { return 1; }
  // Patches are the one kind that passes on an iso request; the other two return 0.
  static int iso(vmesh_patch_rec* p) { return p->iso; }
  static int iso_type(vmesh_patch_rec* p) { return p->iso_type; }
  static void discretize(vmesh_patch_rec* p) { vmesh_discretize_patch(p); }
  static void mirror() {
    vmesh_mirror_patch_mesh();
    vmesh_mirror_patch_elements();
  }
  static void boundary() { vmesh_setup_patch_node_data(); }
  static void tria_front() { vmesh_discretize_patch_tria_front(); }
  static void quad_front() { vmesh_discretize_patch_quad_front(); }
  static void quad_map() { vmesh_discretize_patch_quad_map(); }
  static void smooth(vmesh_patch_rec* p) { vmesh_smooth_patch_mesh(p); }
  static void link_neighbours(vmesh_patch_rec* p) { vmesh_link_patch_neighbours(p); }
  static int& face_count(vmesh_patch_rec* p) { return p->face_count; }
};

template <>
struct sheet<vmesh_shell_rec> {
  static constexpr int kind = VMESH_SHELL;
  static constexpr int remaining_message = 3671;
  static vmesh_shell_rec* source(vmesh_shell_rec* h) { return h->mirror_shell; }
  // Null for a shell without a background surface, which bilinear then treats as not bilinear.
  static vmesh_surface_rec* supporting(vmesh_shell_rec* h) {
    return h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
  }
  static int bilinear(vmesh_shell_rec* h) {
    const vmesh_surface_rec* s = supporting(h);
    return s != nullptr && s->degree_u == 1 && s->degree_v == 1 ? 1 : 0;
  }
  static int iso(vmesh_shell_rec*) { return 0; }
  static int iso_type(vmesh_shell_rec*) { return 0; }
  static void discretize(vmesh_shell_rec* h) { vmesh_discretize_shell(h); }
  static void mirror() {
    vmesh_mirror_shell_mesh();
    vmesh_mirror_shell_elements();
  }
  static void boundary() { vmesh_setup_shell_node_data(); }
  static void tria_front() { vmesh_discretize_shell_tria_front(); }
  static void quad_front() { vmesh_discretize_shell_quad_front(); }
  static void quad_map() { vmesh_discretize_shell_quad_map(); }
  static void smooth(vmesh_shell_rec* h) { vmesh_smooth_shell_mesh(h); }
  static void link_neighbours(vmesh_shell_rec* h) { vmesh_link_shell_neighbours(h); }
  static int& face_count(vmesh_shell_rec* h) { return h->face_count; }
};

const char* kind_word(int kind) { return kind == VMESH_SURFACE ? "surface" : kind == VMESH_PATCH ? "patch" : "shell"; }

template <class E>
void set_current(E* e) {
  using S = sheet<E>;
  // Selects the setter for the kind at compile time, then fills in the word and the bilinear flag
  // common to all three. A patch needs its background surface before it can become current, and
  // gets it here if it has none yet.
  if constexpr (S::kind == VMESH_SURFACE) {
    vmesh_set_current_surface(e);
  } else if constexpr (S::kind == VMESH_PATCH) {
    if (e->bg_surface == nullptr) vmesh_create_patch_bg_surface(e);  // the plane it is meshed on
    vmesh_set_current_patch(e);
  } else {
    vmesh_set_current_shell(e);
  }
  vmesh_current.word = kind_word(S::kind);
  vmesh_current.bilinear = S::bilinear(e);
}

// The entity's four listings (pools of pointers), sized for what the method makes.
template <class E>
void open_listings(E* e, int nodes, int edges, int faces, int quads) {
  // The entity and vmesh_current refer to the same pools, so what the meshing methods add through
  // vmesh_current is the entity's own mesh. A size of 0 for faces or quads leaves that listing
  // null.
  e->node_listing = vmesh_new_pointer_listing(nodes);
  e->edge_listing = vmesh_new_pointer_listing(edges);
  e->face_listing = faces > 0 ? vmesh_new_pointer_listing(faces) : nullptr;
  e->quad_listing = quads > 0 ? vmesh_new_pointer_listing(quads) : nullptr;
  vmesh_current.nodes = e->node_listing;
  vmesh_current.edges = e->edge_listing;
  vmesh_current.faces = e->face_listing;
  vmesh_current.quads = e->quad_listing;
}

// A listing that was not opened counts as empty.
int listed(const vmesh_pool_rec* p) { return p != nullptr ? p->count : 0; }

// Progress shown while the entity is smoothed: a part of its share, then restored.
void smoothing_progress(double part) {
  // Adds part of the share for display and sets the percentage back, because hand_on_sheet adds
  // the full share at the end; without the reset it would be counted twice.
  vmesh_discretization_rec& d = vmesh_discretization;
  if (d.shares[3] != 0.0) return;
  const double keep = d.percent;
  vmesh_add_discretization_progress(part * d.shares[2]);
  d.percent = keep;
}

// Open sides left at a boundary vertex: the front did not close there.
template <class E>
void check_front(E* e) {
  constexpr int number = sheet<E>::remaining_message;
  if constexpr (number != 0) {
    for (vmesh_list_rec* l = e->vertices; l != nullptr; l = l->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(l->item);
      // Virtual vertices and those without a node cannot have sides of the front.
      if (v == nullptr || v->is_virtual != 0 || v->node == nullptr) continue;
      const int open = vmesh_get_front_count(v->node);
      if (open == 0) continue;
      // The entity, node and position are marked only if the run is not already terminating; the
      // error itself is raised in both cases.
      if (vmesh_model.run_terminating == 0) {
        if constexpr (sheet<E>::kind == VMESH_PATCH) vmesh_add_error_patch(e);
        else vmesh_add_error_shell(e);
        vmesh_add_error_node(v->node);
        vmesh_mark_error_point(v->node->point, 0.0);
      }
      VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_discretize_sheet", "%ld %ld %ld", static_cast<long>(v->node->id),
                  static_cast<long>(open), static_cast<long>(e->id));
    }
  }
}

// The fronts claim the sides of the boundary curves they start from; the claims do not
// outlive the entity's meshing.
void clear_side_marks(vmesh_list_rec* curves) {
  for (vmesh_list_rec* l = curves; l != nullptr; l = l->next)
    if (auto* c = static_cast<vmesh_curve_rec*>(l->item)) c->side_mark_a = c->side_mark_b = 0;
}
void clear_side_marks(vmesh_surface_rec* s) {
  // A surface keeps its boundary curves in an array with possible null entries, not in lists. This
  // overload is preferred to the template below, which reads the two curve lists of patches and
  // shells.
  for (vmesh_curve_rec* c : s->curve)
    if (c != nullptr) c->side_mark_a = c->side_mark_b = 0;
  clear_side_marks(s->fixed_curves);
}
template <class E>
void clear_side_marks(E* e) {
  clear_side_marks(e->curves_pos);
  clear_side_marks(e->curves_neg);
  clear_side_marks(e->fixed_curves);
}

template <class E>
void hand_on_sheet(E* e) {
  // Runs last, once the listings are final: marks the entity as done, stores its counts and adds
  // them to the totals. Setting discretized makes a later call of the entry return at once.
  vmesh_discretization_rec& d = vmesh_discretization;
  e->discretized = 1;
  d.pass = 1;
  if (e->slave == 1 || e->master == 1) d.master_slave = 1;
  sheet<E>::face_count(e) = listed(e->face_listing);
  e->quad_count = listed(e->quad_listing);
  const int32_t groups[2] = {e->tri_elem_group, e->quad_elem_group};
  vmesh_set_output_facts(e, e->property, groups, 2, e->elem_property, e->node_property);
  // Nodes of a slave are left out of the output total.
  if (vmesh_outputs_nodes(e) && e->slave != 1) d.counts[0] += listed(e->node_listing);
  // Triangles and quadrilaterals enter the totals, and neighbours are linked, only for entities
  // whose elements are output.
  if (e->output_elems == 1) {
    d.counts[2] += listed(e->face_listing);
    d.counts[3] += listed(e->quad_listing);
    if (d.neighbours == 1) sheet<E>::link_neighbours(e);
  }
  d.edge_total += listed(e->edge_listing);
  if (d.shares[3] == 0.0) vmesh_add_discretization_progress(d.shares[2]);
}

// A diagonal request turns every quadrilateral of the structured mesh into two triangles.
template <class E>
void split_diagonals(E* e) {
  // Without a diagonal request or a quad listing there is nothing to split. The callers open a
  // face listing beforehand when a diagonal is set, for the triangles made here.
  if (e->diagonal == 0 || e->quad_listing == nullptr) return;
  for (int k = 1; k <= e->quad_listing->count; ++k)
    vmesh_apply_quad_diagonal(static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(e->quad_listing, k)), e->diagonal,
                              e->diagonal_point);
}

template <class E>
void discretize_sheet(E* e) {
  using S = sheet<E>;
  // Order of the work: skip what needs no mesh, mesh the mirror source, make the entity current,
  // open its listings, run the method, smooth, check, hand on. Later steps read what earlier ones
  // stored in vmesh_current.
  if (e->id == 0) return;
  // An entity whose nodes are not output is still meshed if a slave, master or mirror relation
  // needs its mesh.
  if (!vmesh_outputs_nodes(e) && e->slave == 0 && e->master == 0 && e->work_mirror == 0) return;
  if (e->hole != 0 || e->is_virtual != 0 || e->discretized != 0) return;
  // A mapping request wins over a quad request; the requests themselves stay as given.
  int quad = e->mapped != 0 ? 0 : e->quad;
  int mapped = e->mapped;
  E* source = S::source(e);
  // Has to come before set_current: meshing the source makes the source current and replaces the
  // listings in vmesh_current.
  if (source != nullptr && source->discretized == 0) S::discretize(source);
  set_current(e);
  // The regions on the two sides of the entity's faces: the inner one is on the side the
  // face normals leave.
  vmesh_mesh_entity_rec* sides = vmesh_get_mesh_entity(e);
  sides->first_region = e->inner_region;
  sides->second_region = e->outer_region;
  // Value before the work starts. If a step changes it, the entry returns early, before
  // hand_on_sheet, and the entity is not marked as discretized.
  const int unavailable = vmesh_discretization.unavailable;
  const int L = std::max(vmesh_settings.o.listing_size, 1);
  // Base size of the listings, at most 1000 and at least 1; a listing size of 5000 gives 1000.
  const int small = std::min(L, 1000);
  const bool smoothing = vmesh_settings.o.smoothing != 0;
  bool smoothed_method = true;
  if (source != nullptr) {
    // Sized after the source, whose mesh is reflected. The minimum of 1 opens all four listings
    // even where the source has none of a type.
    open_listings(e, std::max(listed(source->node_listing), 1), std::max(listed(source->edge_listing), 1),
                  std::max(listed(source->face_listing), 1), std::max(listed(source->quad_listing), 1));
    // The image gets the source's type of mesh, so its own requests are replaced; mapped also
    // decides below about smoothing and the front check.
    quad = source->mapped != 0 ? 0 : source->quad, mapped = source->mapped;
    S::mirror();
    if (vmesh_discretization.unavailable != unavailable) return;
    // Structured meshes, mapped or iso, are not smoothed.
    smoothed_method = mapped == 0 && S::iso(source) == 0;
    // An exact image keeps the reflected mesh; any other is smoothed on its own outline.
    if (smoothing && smoothed_method && !(e->mirror_simple == 1 && e->mirror_weak != 1)) {
      smoothing_progress(0.2);
      S::smooth(e);
    }
  } else {
    int iso = S::iso(e);
    if (mapped != 0) {
      // Mapping and iso exclude each other; mapping wins with a warning.
      if (iso != 0) {
        warn(8399, "%ld", e->id);
        iso = 0;
      }
      // Room for triangles, two to a quadrilateral, is needed only if a diagonal will split them.
      open_listings(e, small, 2 * small, e->diagonal != 0 ? 2 * small : 0, small);
      S::boundary();
      if (vmesh_discretization.unavailable != unavailable) return;
      S::quad_map();
      split_diagonals(e);
      smoothed_method = false;
    } else {
      // An iso request of type 3 makes triangles, the other types quadrilaterals.
      const bool quads = quad != 0 || (iso != 0 && S::iso_type(e) != 3);
      // Large triangle meshes have about three edges and two triangles to a node, quadrilateral
      // ones about two edges and one quad. With small = 1000 a triangle mesh asks for 3000 edges
      // and 2000 faces, and its quad listing stays null.
      open_listings(e, small, (quads ? 2 : 3) * small, quads ? 2 * small : 2 * small, quads ? small : 0);
      S::boundary();
      if (vmesh_discretization.unavailable != unavailable) return;
      // Left out at compile time for surfaces and shells, which have no iso methods.
      if constexpr (S::kind == VMESH_PATCH) {
        if (iso != 0) {
          if (S::iso_type(e) == 3) {
            vmesh_discretize_patch_tria_iso();
          } else {
            vmesh_discretize_patch_quad_iso();
            split_diagonals(e);
          }
          smoothed_method = false;
        } else {
          quad != 0 ? S::quad_front() : S::tria_front();
        }
      } else {
        quad != 0 ? S::quad_front() : S::tria_front();
      }
    }
    // Checked again, as the meshing method itself can find that it is unavailable; smoothing would
    // then work on an incomplete mesh.
    if (vmesh_discretization.unavailable != unavailable) return;
    if (smoothing && smoothed_method) {
      smoothing_progress(0.8);
      S::smooth(e);
    }
  }
  clear_side_marks(e);
  // The edge marks and the counter are cleared together, so that the next entity starts with
  // unmarked edges and a counter of 0.
  if (vmesh_degenerated_edge_mark != 0) {
    for (int k = 1; k <= listed(e->edge_listing); ++k)
      static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(e->edge_listing, k))->mark = 0;
    vmesh_degenerated_edge_mark = 0;
  }
  // A mapped mesh is not grown from a front, so there are no open sides to look for.
  if (mapped == 0) check_front(e);
  // An entity without a single triangle or quadrilateral is an error, even if nodes and edges were
  // made.
  if (listed(e->face_listing) == 0 && listed(e->quad_listing) == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_sheet", nullptr);
  hand_on_sheet(e);
}

}  // namespace

void vmesh_discretize_curve(vmesh_curve_rec* c) {
  // A curve already discretized returns here, so the entry may be called again, as happens for a
  // shared mirror source.
  if (c->id == 0 || c->is_virtual != 0 || c->discretized != 0) return;
  // A collapsed curve counts as done without any nodes or edges.
  if (c->collapsed != 0) {
    c->discretized = 1;
    return;
  }
  vmesh_curve_rec* parent = vmesh_get_physical_parent_curve(c);
  // A curve with another physical parent is not meshed on its own. A mirror request on it is an
  // error unless the curve is exempt.
  if (parent != nullptr && parent != c) {
    if (c->mirror_curve != nullptr && !has_exemption(c))
      VMESH_ERROR(VMESH_MANIP_ERROR, 3536, "vmesh_discretize_curve", "%ld", static_cast<long>(c->id));
    return;
  }
  // Without node output a curve is still meshed if it has sub-curves, a slave or master relation,
  // or is the source of a mirror.
  if (!vmesh_outputs_nodes(c) && c->subcurves == nullptr && c->slave == 0 && c->master == 0 && c->mirrored_by == 0)
    return;
  if (vmesh_curve_rec* source = c->mirror_curve) {
    // The source has to be complete before its mesh can be mirrored or its division taken over.
    if (source->discretized == 0) vmesh_discretize_curve(source);
    if (c->mirror_weak == 1 || c->mirror_simple == 0) {
      // On a result of 0 the warning is given and mirror_weak is cleared, which sends
      // vmesh_discretize_curve_segments to vmesh_mirror_curve; otherwise the curve is divided
      // itself with the data of the weak mirror.
      if (vmesh_compare_curve_topology(c, source) != 0) {
        c->mirror_weak = 1;
      } else {
        warn(8266, "%ld %ld", c->id, source->id);
        c->mirror_weak = 0;
      }
    }
  }
  // Must come before the segments are meshed, which need a node at both ends.
  if (!vmesh_outputs_nodes(c)) give_fixed_vertex_nodes(c);
  vmesh_discretize_curve_segments(c);
  const vmesh_curve_mesh_rec* m = vmesh_get_curve_mesh(c);
  // The segments between fixed vertices are rounded one by one, so their sum can miss the
  // prescribed count; 9 edges for a count of 10 give this warning. Mirrored curves and assigned
  // counts are exempt.
  if (c->mirror_curve == nullptr && c->assigned_count == 0 && c->count != 0 && c->count != m->edges)
    warn(8447, "%ld %ld %ld", c->id, m->edges, c->count);
  hand_on_curve(c);
}

// The three entries share one template. sheet<E>::discretize comes back through them to mesh a
// mirror source first.
void vmesh_discretize_surface(vmesh_surface_rec* s) { discretize_sheet(s); }
void vmesh_discretize_patch(vmesh_patch_rec* p) { discretize_sheet(p); }
void vmesh_discretize_shell(vmesh_shell_rec* h) { discretize_sheet(h); }
