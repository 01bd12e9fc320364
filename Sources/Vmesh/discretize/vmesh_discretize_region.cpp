// The region entry: the filling method the region asks for (extrusion, iso grid, hexa
// mapping or the tetrahedral front), its listings, smoothing, the checks of the result,
// the hand-over to the output and the release of the front's temporary faces.
#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_list_sweep.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

void warn(int number, long id) {
  VMESH_WARNING(number, "%ld", id);
  ++vmesh_run.warning_count;
}

// The pool is taken by reference so that a new one is stored in the region itself. An existing
// listing is kept, and the size then has no effect.
vmesh_pool_rec* listing(vmesh_pool_rec*& p, int per_block) {
  if (p == nullptr) p = vmesh_new_pointer_listing(per_block);
  return p;
}

// A missing listing counts as empty, so callers can add up element kinds the region never had.
int listed(const vmesh_pool_rec* p) { return p != nullptr ? p->count : 0; }

template <class E>
bool any_hidden(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item != nullptr && static_cast<E*>(l->item)->hidden == 1) return true;
  return false;
}

// Fills a region by the front or, for iso, by the grid. The listings are made first because the
// shared front state copies their pointers. Block sizes are multiples of L: the default of 1000
// gives blocks of 1000 nodes, 6000 edges, 10000 faces and 5000 tetrahedra.
void tetra_front(vmesh_region_rec* r, bool iso) {
  const int L = vmesh_settings.o.listing_size > 0 ? vmesh_settings.o.listing_size : 1000;
  listing(r->node_listing(), L);
  listing(r->edge_listing(), 6 * L);
  listing(r->face_listing(), 10 * L);
  listing(r->tetra_listing(), 5 * L);
  if (vmesh_settings.o.quad_hexa != 0) listing(r->pyram_listing(), L);
  if (iso) listing(r->quad_listing(), L), listing(r->hexa_listing(), 5 * L);
  vmesh_front_state_rec& s = vmesh_front_state;
  s.region = r;
  s.nodes = r->node_listing(), s.edges = r->edge_listing(), s.faces = r->face_listing();
  s.tetras = r->tetra_listing(), s.pyrams = r->pyram_listing();
  // The front gets the percent reached so far and the share of one region. The share itself is
  // added to the run's percent later, by vmesh_discretize_region.
  s.progress_percent = vmesh_discretization.percent;
  s.progress_share = vmesh_discretization.shares[3];
  vmesh_prepare_region_boundary(r);
  if (iso) {
    vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
    // The grid record is shared by all regions, so it is cleared before the listings of this one
    // are put in.
    g = vmesh_iso_region_grid_rec{};
    g.quads = r->quad_listing(), g.hexas = r->hexa_listing();
    vmesh_get_region_boundary_measures(r);
    vmesh_discretize_region_hexa_iso();
  } else {
    // The front's faces, edges and tetrahedra are the runs of the records it makes: the
    // listings take no slots through the passes after the front, where the mesher's memory
    // peaks (the faces' and tetrahedra's mostly not at all: their later readers read them
    // by position).
    vmesh_begin_listing_run(r->face_listing(), vmesh_mesh.region_face_pool);
    // A run begun here has to be ended later. The edges' run ends in vmesh_release_region_front;
    // for a region that is given up or held back, vmesh_discretize_region ends all three.
    vmesh_begin_listing_run(r->edge_listing(), vmesh_mesh.edge_pool);
    vmesh_begin_listing_run(r->tetra_listing(), vmesh_mesh.tetra_pool);
    // The front's own counts of the boundary items and the volume they enclose.
    vmesh_get_region_boundary_measures(r);
    vmesh_discretize_region_tetra();
  }
}

// Vertices whose node still counts open front faces: the front did not close there.
void check_data_node(vmesh_region_rec* r) {
  // Only the region's fixed vertices are examined; virtual ones and those without a node are
  // passed over.
  for (vmesh_list_rec* l = r->fixed_vertices; l != nullptr; l = l->next) {
    auto* v = static_cast<vmesh_vertex_rec*>(l->item);
    if (v == nullptr || v->is_virtual != 0 || v->node == nullptr) continue;
    // VMESH_FRONT_FREE marks a node that is off the front and is not a count, so it is turned into
    // zero before the test.
    const int open = v->node->front == VMESH_FRONT_FREE ? 0 : v->node->front;
    if (open == 0) continue;
    // The region, node and point are recorded before the error is raised, because VMESH_ERROR does
    // not return. The first open node found thus ends the check.
    if (vmesh_model.run_terminating == 0) {
      vmesh_add_error_region(r);
      vmesh_add_error_node(v->node);
      vmesh_mark_error_point(v->node->point, 0.0);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3672, "vmesh_check_data_node", "%ld %ld %ld", static_cast<long>(v->node->id),
                static_cast<long>(open), static_cast<long>(r->id));
  }
}

// The block's listings are sized from its division counts.
void hexa_map(vmesh_region_rec* r) {
  // The three face pairs meet in three curves, one for each direction of the block, and the
  // product of their division counts is the number of cells: 10, 20 and 30 divisions give 6000.
  // Each pair must share a curve, as c is used without a test.
  long cells = 1;
  for (const auto& [a, b] : {std::pair{0, 4}, std::pair{0, 2}, std::pair{4, 2}}) {
    const vmesh_curve_rec* c = vmesh_get_joint_curve_of_faces(r->hexa_faces[a], r->hexa_faces[b],
                                                              r->hexa_face_kinds[a], r->hexa_face_kinds[b]);
    // A curve without a positive count is taken as one division, so the product cannot become
    // zero.
    cells *= c->assigned_count > 0 ? c->assigned_count : 1;
  }
  // The clamp is made on the long value before the cast, so that large products cannot overflow
  // the int. A block of 2 by 3 by 4 cells gives 64, not 24, and the triple used for the edges
  // stays at 300000 or less.
  const int per = static_cast<int>(std::clamp(cells, 64L, 100000L));
  listing(r->node_listing(), per), listing(r->edge_listing(), 3 * per), listing(r->hexa_listing(), per);
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  // Assigning a whole new record also resets the fields not named here, so nothing from the
  // previously mapped region remains.
  f = vmesh_hexa_map_frame{
      .region = r, .node_list = r->node_listing(), .edge_list = r->edge_listing(), .elem_list = r->hexa_listing()};
  vmesh_discretize_region_hexa_map();
}


// List items are passed on without a null test, so f has to deal with null curves.
template <class F>
void for_each_listed_curve(vmesh_list_rec* list, F f) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) f(static_cast<vmesh_curve_rec*>(l->item));
}
// Surfaces keep boundary curves in an array, unlike patches and shells with their two signed
// lists. Being more specialised, this overload is chosen for surfaces. Array entries are passed on
// unchecked too.
template <class F>
void for_each_curve(vmesh_surface_rec* s, F f) {
  for (vmesh_curve_rec* c : s->curve) f(c);
  for_each_listed_curve(s->fixed_curves, f);
}
template <class E, class F>
void for_each_curve(E* e, F f) {
  for_each_listed_curve(e->curves_pos, f);
  for_each_listed_curve(e->curves_neg, f);
  for_each_listed_curve(e->fixed_curves, f);
}

// Takes the region faces off the edges of each sheet in the list: first the edges on its curves,
// then those of its own listing. Virtual sheets are skipped only for fixed lists; a boundary sheet
// is handled even if virtual.
template <class E>
void detach_entity_edges(vmesh_list_rec* list, bool fixed) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next) {
    auto* e = static_cast<E*>(l->item);
    if (e == nullptr || (fixed && e->is_virtual == 1)) continue;
    for_each_curve(e, [](vmesh_curve_rec* curve) {
      if (curve == nullptr || curve->collapsed != 0 || curve->is_virtual == 1) return;
      for (vmesh_edge_rec* edge : vmesh_get_curve_mesh_edges(curve)) vmesh_detach_region_faces(edge);
    });
    // Pool positions start at 1, so the last one equals the count.
    for (int k = 1; k <= listed(e->edge_listing); ++k)
      vmesh_detach_region_faces(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(e->edge_listing, k)));
  }
}

// An empty list and null items count as meshed, so a region without sheets of one kind is not held
// up by that kind.
template <class E>
bool all_meshed(vmesh_list_rec* list) {
  for (vmesh_list_rec* l = list; l != nullptr; l = l->next)
    if (l->item != nullptr && static_cast<E*>(l->item)->discretized == 0) return false;
  return true;
}

bool boundary_meshed(const vmesh_region_rec* r) {
  return all_meshed<vmesh_surface_rec>(r->boundary_surfaces) && all_meshed<vmesh_patch_rec>(r->boundary_patches) &&
         all_meshed<vmesh_shell_rec>(r->boundary_shells);
}

}  // namespace

// Called straight after filling, or from finalise_regions for a region that was held back. It must
// run once per region, as it adds to the run's totals, and before vmesh_release_region_front, as
// neighbour links and bubble nodes read the front's faces.
void vmesh_finish_region(vmesh_region_rec* r) {
  vmesh_discretization_rec& d = vmesh_discretization;
  r->discretized = 1;
  vmesh_get_mesh_entity(r)->completed = 1;  // no tetra fixing changes it from now on
  d.pass = 1;
  vmesh_set_output_facts(r, r->property, r->elem_groups, 4, r->elem_property, r->node_property);
  // The totals have different conditions: nodes count if the region outputs nodes, edges count
  // regardless, and elements count only if the region outputs elements.
  if (vmesh_outputs_nodes(r)) d.counts[0] += listed(r->node_listing());
  d.edge_total += listed(r->edge_listing());
  if (r->output_elems == 1) {
    d.counts[4] += listed(r->tetra_listing()), d.counts[5] += listed(r->pyram_listing());
    d.counts[6] += listed(r->wedge_listing()), d.counts[7] += listed(r->hexa_listing());
    if (d.neighbours == 1) vmesh_search_region_neighbours(r);
  }
  if (d.bubbles == 1 && vmesh_outputs_nodes(r)) vmesh_generate_region_inner_midnodes(r);
}

// A region of tetrahedra alone has its own linking routine; a single pyramid, wedge or hexahedron
// sends the region to the general one.
void vmesh_search_region_neighbours(vmesh_region_rec* r) {
  if (listed(r->pyram_listing()) + listed(r->wedge_listing()) + listed(r->hexa_listing()) == 0)
    vmesh_link_region_tetra_neighbours(r);
  else
    vmesh_link_region_neighbours(r);
}

// The front's faces are temporary, so their nodes must be made and handed to the elements now.
// vmesh_generate_region_face_nodes later numbers and places those that still have id 0.
void vmesh_generate_region_inner_midnodes(vmesh_region_rec* r) {
  for (int k = 1; k <= listed(r->face_listing()); ++k)
    vmesh_generate_region_face_midnode(static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(r->face_listing(), k)));
  for (int k = 1; k <= listed(r->quad_listing()); ++k)
    vmesh_generate_region_tmp_quad_midnode(
        static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(r->quad_listing(), k)));
}

void vmesh_clear_edge_face_list(vmesh_edge_rec* edge) {
  if (edge != nullptr) vmesh_clear_edge_faces(edge);
}

void vmesh_detach_region_faces(vmesh_edge_rec* edge) {
  if (edge == nullptr) return;
  // Faces are taken from the head of the edge's list until one that is not a region's appears.
  // This relies on region faces standing before those of sheets, which have to stay attached.
  while (vmesh_edge_has_faces(edge)) {
    const vmesh_face_rec* f = vmesh_first_edge_face(edge);
    if (f == nullptr || f->type != VMESH_REGION) break;
    vmesh_unlink_edge_face(edge, f);
  }
}

// Takes the front's faces off all edges and then destroys their pool. A region without a face
// listing, such as a mapped one or one already released, returns at once, so a second call does
// nothing.
void vmesh_release_region_front(vmesh_region_rec* r) {
  if (r->face_listing() == nullptr) return;
  {
    // An edge is asked for some edges ahead.
    constexpr int kAhead = 8;
    const int n = listed(r->edge_listing());
    for (int k = 1; k <= n; ++k) {
      if (k + kAhead <= n) __builtin_prefetch(vmesh_get_pool_pointer_at(r->edge_listing(), k + kAhead), 1);
      auto* edge = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(r->edge_listing(), k));
      // Edges of the region's own listing drop their face lists as a whole. The edges of curves
      // and sheets below lose region faces only, since the sheets' faces live on.
      if (edge != nullptr) vmesh_forget_edge_faces(edge);
    }
  }
  detach_entity_edges<vmesh_surface_rec>(r->boundary_surfaces, false);
  detach_entity_edges<vmesh_patch_rec>(r->boundary_patches, false);
  detach_entity_edges<vmesh_shell_rec>(r->boundary_shells, false);
  detach_entity_edges<vmesh_surface_rec>(r->fixed_surfaces, true);
  detach_entity_edges<vmesh_patch_rec>(r->fixed_patches, true);
  detach_entity_edges<vmesh_shell_rec>(r->fixed_shells, true);
  // Curves fixed directly in the region are not reached through any of the sheets above and need
  // their own pass.
  for (vmesh_list_rec* l = r->fixed_curves; l != nullptr; l = l->next) {
    auto* c = static_cast<vmesh_curve_rec*>(l->item);
    if (c == nullptr || c->is_virtual == 1 || c->collapsed != 0) continue;
    for (vmesh_edge_rec* edge : vmesh_get_curve_mesh_edges(c)) vmesh_detach_region_faces(edge);
  }
  // The pool may go only now, when the edges handled above no longer point to its faces. The null
  // pointer marks the front as released for finalise_regions and for later calls.
  vmesh_destroy_pool(r->face_listing());
  r->face_listing() = nullptr;
  // The edges' listing is read on by the later stages, some by its slots.
  vmesh_end_listing_run(r->edge_listing());
}

// Fills one region and either finishes it at once or leaves it to finalise_regions. A region that
// is refused here keeps discretized at 0.
void vmesh_discretize_region(vmesh_region_rec* r) {
  if (r->id == 0 || !vmesh_outputs_nodes(r) || r->hole != 0 || r->is_virtual != 0 || r->discretized != 0) return;
  vmesh_discretization_rec& d = vmesh_discretization;
  // A boundary left unmeshed by an unavailable method leaves nothing to fill.
  if (d.unavailable != 0 && !boundary_meshed(r)) return;
  // The counter is remembered so that a rise during the filling shows that the method for this
  // very region was unavailable.
  const int unavailable = d.unavailable;
  // Extrusion goes before mapping, and mapping before iso. A request that loses is reported by a
  // warning: with extrude and iso both set, the region is extruded and 8286 is issued.
  const bool extruded = r->extrude != 0;
  // Hexa requests are never honoured; the requests themselves stay as given.
  const bool mapped = !extruded && r->mapped != 0;
  const bool iso = !extruded && !mapped && r->iso != 0;
  if (extruded) {
    if (r->mapped != 0) warn(8401, r->id);
    if (r->iso != 0) warn(8286, r->id);
    d.region_work = 1;
    vmesh_discretize_region_extrude(r);
  } else if (mapped) {
    if (r->iso != 0) warn(8400, r->id);
    hexa_map(r);
  } else {
    tetra_front(r, iso);
  }
  // The region is given up without being finished or adding progress. The open runs are still
  // ended, so that its listings are not left in the middle of one.
  if (d.unavailable != unavailable) {
    for (vmesh_pool_rec* p : {r->face_listing(), r->edge_listing(), r->tetra_listing()}) vmesh_end_listing_run(p);
    return;
  }
  const bool smoothing = vmesh_settings.o.smoothing != 0;
  if (!mapped && !iso && smoothing) {
    // Four fifths of the share are reported ahead of smoothing, and then the percent is put back
    // so that the full share at the end is not added on top. From 20 percent with a share of 40,
    // the report says 52 and the end of the region says 60.
    const double keep = d.percent;
    vmesh_add_discretization_progress(0.8 * d.shares[3]);
    d.percent = keep;
  }
  // The front's tetrahedra are fixed even with nodal smoothing off.
  if (!mapped && !iso && extruded && smoothing) {
    vmesh_smooth_region_extrude_mesh(r);
  } else if (!mapped && !iso && !extruded) {
    vmesh_smooth_region_mesh(r);
  }
  // A mapped block has no front, so there are no open faces to look for.
  if (!mapped) check_data_node(r);
  const int elements =
      listed(r->tetra_listing()) + listed(r->pyram_listing()) + listed(r->wedge_listing()) + listed(r->hexa_listing());
  // A region without any element ends the run with an error, since VMESH_ERROR does not return.
  if (elements == 0)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region", nullptr);
  // Finishing waits if a boundary sheet is still to be hidden, as smoothing across it can change
  // this mesh. Mapped and extruded regions need no waiting: check_regions refuses to hide a sheet
  // beside them.
  const bool deferred = !mapped && !extruded &&
                        (any_hidden<vmesh_surface_rec>(r->boundary_surfaces) ||
                         any_hidden<vmesh_patch_rec>(r->boundary_patches) ||
                         any_hidden<vmesh_shell_rec>(r->boundary_shells));
  if (!deferred) {
    // Its neighbour links and bubble nodes read the faces by position, as the run gives them.
    vmesh_finish_region(r);
    vmesh_release_region_front(r);
  } else {
    // The faces are kept for finalise_regions, but the runs end here, because the next region
    // begins its own on the same pools.
    for (vmesh_pool_rec* p : {r->face_listing(), r->edge_listing(), r->tetra_listing()}) vmesh_end_listing_run(p);
  }
  // Reached by held back regions too, so their progress is complete before finalise_regions sees
  // them.
  vmesh_add_discretization_progress(d.shares[3]);
}
