// Smoothing across a hidden curve between two planar entities in one plane, and across a
// hidden surface, patch or shell between two regions: the nodes of the hidden entity are
// smoothed with those on both sides as if it were not there.
#include <cmath>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_smooth_private.h"

namespace {

using namespace vmesh_smooth_detail;

// An edge of the hidden curve or of its two entities (ids negated meanwhile) pulls the
// curve node; edges of other curves and entities do not.
bool counts(const vmesh_edge_rec* e) {
  // Edges of other types pull without a test. For these four the sign of the owner's id decides:
  // an owner with id 7 holds -7 during the curve pass and counts, while one still at 4 does not.
  // The cast needs the id to be the first field of each owner record.
  if (e->type != VMESH_CURVE && e->type != VMESH_SURFACE && e->type != VMESH_PATCH && e->type != VMESH_SHELL)
    return true;
  return e->entity == nullptr || *static_cast<const int32_t*>(e->entity) <= 0;
}

// Moves the node to the weighted mean of the nodes at the far ends of its counted edges. The mean
// is taken in space without projecting onto a surface, which is why the caller insists on planar
// entities.
void smooth_curve_node(void* slot, bool quad, bool weight) {
  const vmesh_smooth_state_rec& s = vmesh_smooth;
  vmesh_node_rec* p = slot_node(slot);
  if (p == nullptr || p->id == 0) return;
  double M[3] = {}, W = 0.0;
  for (vmesh_record_list_rec* l = p->edges; l != nullptr; l = l->next) {
    const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
    if (!counts(e)) continue;
    const vmesh_node_rec* j = far_node(e, p);
    double w = quad ? vmesh_get_smooth_edge_weight(e) : 1.0;
    if (weight) {
      // The factor is the edge's length over the mean of the two node sizes, so edges that are too
      // long pull harder. A length of 3 between sizes 1 and 2 gives 2 * 3 / 3 = 2. The test on the
      // sum avoids a division by zero.
      if (s.size_weight != 0 && p->size + j->size > 0.0f)
        w *= 2.0 * std::sqrt(dist2(p->point, j->point)) / (p->size + j->size);
      // Without quads, a neighbour with 6 edges gets 0.25 * 6 - 0.5 = 1, and one with 8 gets 1.5,
      // so the node is drawn towards crowded neighbours.
      if (s.connect_weight != 0 && (j->type == VMESH_SURFACE || j->type == VMESH_PATCH || j->type == VMESH_SHELL))
        w *= quad ? vmesh_get_smooth_quad_connectivity(j) : 0.25 * j->num_edges - 0.5;
    }
    W += w;
    for (int c = 0; c < 3; ++c) M[c] += w * j->point[c];
  }
  // No counted edge, or weights that do not sum to a positive number, leaves the node in place;
  // written this way the test also catches a NaN.
  if (!(W > 0.0)) return;
  for (int c = 0; c < 3; ++c) p->point[c] = M[c] / W;
  // The pass number is lowered before the nodes are visited, so 0 is the last pass. The octree is
  // brought up to date only then; in earlier passes the size is refreshed if the next weights
  // depend on it.
  if (s.pass == 0) {
    vmesh_update_node_octant(p);
  } else if (weight && s.size_weight != 0) {
    refresh_size(p, 1);
  }
}

}  // namespace

// The listing steppers and the curve pass take an operation with a slot as its only argument, so
// each choice of quad and weight has its own function.
void vmesh_smooth_hidden_curve_node(void* slot) { smooth_curve_node(slot, false, false); }
void vmesh_smooth_hidden_curve_node_weight(void* slot) { smooth_curve_node(slot, false, true); }
void vmesh_smooth_hidden_curve_quad_node(void* slot) { smooth_curve_node(slot, true, false); }
void vmesh_smooth_hidden_curve_quad_node_weight(void* slot) { smooth_curve_node(slot, true, true); }

namespace {

using node_operation = void (*)(void*);

// One side of a hidden curve or sheet: its kind, record, facts and node operation.
struct side_rec {
  int kind = 0;
  void* entity = nullptr;
  // Points into the entity's record, so that the curve pass can negate the id without knowing the
  // kind.
  int32_t* id = nullptr;
  int planar = 0;
  bool quad = false, triangles = false, iso = false;
  vmesh_pool_rec* nodes = nullptr;
  vmesh_pool_rec* edges = nullptr;
  node_operation op = nullptr;
  // Answer of the attraction setup when asked without activating; nonzero makes each entity pass
  // activate it.
  int attraction = 0;
  // Ids held while frozen; 0 for an item deleted before, which must stay deleted.
  std::vector<int32_t> node_ids, edge_ids;
};

template <class E>
side_rec side_of(int kind, E* e, int planar) {
  side_rec s;
  s.kind = kind;
  s.entity = e;
  s.id = &e->id;
  s.planar = planar;
  s.quad = e->quad == 1;
  s.triangles = any_live_face(e);
  s.nodes = e->node_listing;
  s.edges = e->edge_listing;
  return s;
}

side_rec side_of(vmesh_surface_rec* s) { return side_of(VMESH_SURFACE, s, s->planar); }
side_rec side_of(vmesh_patch_rec* p) {
  side_rec s = side_of(VMESH_PATCH, p, p->planar);
  s.iso = p->iso != 0;
  return s;
}
side_rec side_of(vmesh_shell_rec* h) {
  // A shell with a background surface takes planarity from it, and uses its own flag only when it
  // has none.
  const vmesh_surface_rec* bg = h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
  return side_of(VMESH_SHELL, h, bg != nullptr ? bg->planar : h->planar);
}

bool has_nodes(const vmesh_pool_rec* p) { return p != nullptr && p->count > 0; }

// Listing places count from 1, so the backward walk starts at the count itself.
void visit(vmesh_pool_rec* listing, node_operation op, bool forward) {
  if (!has_nodes(listing)) return;
  if (forward)
    vmesh_step_listing_forward(listing, 1, listing->count, op);
  else
    vmesh_step_listing_backward(listing, listing->count, listing->count, op);
}

// The node operations find their entity in the shared smoothing state, so this must run before
// each side is visited. Patch and shell are cleared first, or the previous side's would remain
// set.
void make_current(const side_rec& s) {
  vmesh_smooth_state_rec& st = vmesh_smooth;
  st.patch = nullptr;
  st.shell = nullptr;
  if (s.kind == VMESH_SURFACE) {
    st.surface = static_cast<vmesh_surface_rec*>(s.entity);
  } else if (s.kind == VMESH_SHELL) {
    auto* h = static_cast<vmesh_shell_rec*>(s.entity);
    st.shell = h;
    st.surface = h->bg_surface != nullptr ? h->bg_surface->surface : nullptr;
  } else {
    auto* p = static_cast<vmesh_patch_rec*>(s.entity);
    st.patch = p;
    st.surface = p->bg_surface;
    vmesh_set_smooth_patch_frame(p);
  }
}

// The node operations of the surface, patch and shell families: plain, weighted, mixed, mixed weighted.
node_operation family_operation(int kind, bool quad, bool weight) {
  static const node_operation ops[3][4] = {
      {vmesh_smooth_surface_node, vmesh_smooth_surface_node_weight, vmesh_smooth_surface_quad_node,
       vmesh_smooth_surface_quad_node_weight},
      {vmesh_smooth_patch_node, vmesh_smooth_patch_node_weight, vmesh_smooth_patch_quad_node,
       vmesh_smooth_patch_quad_node_weight},
      {vmesh_smooth_shell_node, vmesh_smooth_shell_node_weight, vmesh_smooth_shell_quad_node,
       vmesh_smooth_shell_quad_node_weight}};
  const int row = kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2;
  // Quads choose the upper pair of columns and weights the odd ones: mixed and weighted is 2 + 1 =
  // 3.
  return ops[row][(quad ? 2 : 0) + (weight ? 1 : 0)];
}

// Attraction is an optional step; with no hook installed the answer is 0 and the sides smooth
// without it.
int attraction_setup(const side_rec& s, int activate) {
  return vmesh_smooth_steps.attraction_setup != nullptr ? vmesh_smooth_steps.attraction_setup(s.kind, s.entity, activate)
                                                        : 0;
}

// Frozen items keep their place in the listings, so an item deleted before (id 0) is
// told apart by its held id and is given none back.
template <class T, class R>
void freeze_listing(vmesh_pool_rec* listing, std::vector<int32_t>* ids, R release) {
  ids->clear();
  for (int i = 1; listing != nullptr && i <= listing->count; ++i) {
    auto* item = static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
    // An id is held for every place, 0 for a null item too, so that place i in the listing matches
    // i - 1 in the vector.
    ids->push_back(item != nullptr ? item->id : 0);
    if (item != nullptr && item->id != 0) release(item);
  }
}

template <class T>
void thaw_listing(vmesh_pool_rec* listing, const std::vector<int32_t>& ids, int owner) {
  // Stops at the shorter of the listing and the held ids, so places added since the freeze are not
  // touched.
  for (int i = 1; listing != nullptr && i <= listing->count && i <= static_cast<int>(ids.size()); ++i) {
    auto* item = static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
    if (item == nullptr || ids[static_cast<std::size_t>(i - 1)] == 0) continue;
    item->id = ids[static_cast<std::size_t>(i - 1)];
    // The owner's type is set again along with the id, so the caller must pass the kind the
    // listing belongs to.
    item->type = owner;
  }
}

void freeze(side_rec& s) {
  freeze_listing<vmesh_node_rec>(s.nodes, &s.node_ids, vmesh_release_node_callback);
  freeze_listing<vmesh_edge_rec>(s.edges, &s.edge_ids, vmesh_release_edge_callback);
}

void thaw(const side_rec& s, int owner) {
  thaw_listing<vmesh_node_rec>(s.nodes, s.node_ids, owner);
  thaw_listing<vmesh_edge_rec>(s.edges, s.edge_ids, owner);
}

void entity_pass(const side_rec& s, bool forward) {
  if (!has_nodes(s.nodes)) return;
  make_current(s);
  vmesh_smooth.attract = 0;
  // Attraction is activated for this visit alone. The flag goes up only if the setup answers 1,
  // but the reset hook runs whenever the side has attraction, and the flag is down again on
  // leaving.
  if (s.attraction != 0 && attraction_setup(s, 1) == 1) vmesh_smooth.attract = 1;
  visit(s.nodes, s.op, forward);
  if (s.attraction != 0 && vmesh_smooth_steps.attraction_reset != nullptr)
    vmesh_smooth_steps.attraction_reset(s.kind, s.entity);
  vmesh_smooth.attract = 0;
}

void curve_node_pass(vmesh_curve_rec* curve, side_rec* sides, node_operation op, bool forward) {
  // Negated ids mark the curve and its two sides as the owners whose edges may pull. The second
  // negation below restores them before the sides are smoothed, so nothing in between may return
  // early.
  curve->id = -curve->id;
  for (int k = 0; k < 2; ++k) *sides[k].id = -*sides[k].id;
  std::vector<vmesh_node_rec*> nodes = vmesh_get_curve_mesh_nodes(curve);
  if (forward)
    for (vmesh_node_rec*& n : nodes) op(&n);
  else
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) op(&*it);
  curve->id = -curve->id;
  for (int k = 0; k < 2; ++k) *sides[k].id = -*sides[k].id;
}

// Three passes, each smoothing the curve's nodes first and then the nodes of both sides. Sides are
// taken by value, since their operations and held ids are working data of this call.
void smooth_hidden_curve(vmesh_curve_rec* curve, side_rec a, side_rec b, const char* routine) {
  vmesh_smooth_state_rec& st = vmesh_smooth;
  st.pass = 3;
  if (vmesh_get_curve_mesh_nodes(curve).empty()) return;
  if (a.planar == 0 || b.planar == 0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
  side_rec sides[2] = {a, b};
  for (side_rec& s : sides) s.attraction = attraction_setup(s, 0);
  const int T = vmesh_settings.o.smoothing_type;
  const bool plain = T == 0 && sides[0].attraction == 0 && sides[1].attraction == 0;
  // The curve touches both sides, so quads on one and triangles on the other already make it
  // mixed. Each side's own operation looks at that side alone.
  const bool mixed = (sides[0].quad || sides[1].quad) && (sides[0].triangles || sides[1].triangles);
  // Bit 1 of the type asks for size weights and bit 2 for connectivity, so type 3 sets both. Type
  // 0 with attraction on still takes the weighted operations, with both weights off.
  if (!plain) {
    st.size_weight = (T & 1) != 0 ? 1 : 0;
    st.connect_weight = (T & 2) != 0 ? 1 : 0;
  }
  node_operation curve_op = mixed ? (plain ? vmesh_smooth_hidden_curve_quad_node : vmesh_smooth_hidden_curve_quad_node_weight)
                                  : (plain ? vmesh_smooth_hidden_curve_node : vmesh_smooth_hidden_curve_node_weight);
  for (side_rec& s : sides) s.op = family_operation(s.kind, s.quad && s.triangles, !plain);
  // Under size weighting an iso patch goes back to the unweighted operation, and one such side is
  // enough to take the weights off the curve as well. This must follow the general choice above,
  // which it overrides.
  if ((T & 1) != 0)
    for (side_rec& s : sides)
      if (s.kind == VMESH_PATCH && s.iso) {
        s.op = family_operation(s.kind, s.quad && s.triangles, false);
        curve_op = mixed ? vmesh_smooth_hidden_curve_quad_node : vmesh_smooth_hidden_curve_node;
      }
  st.planar = 1;
  st.hidden_mode = 1;
  st.commit = 1;
  // Must come after the sides are described, since the live face test and the listings were read
  // from the unfrozen entity.
  for (side_rec& s : sides)
    if (s.kind == VMESH_PATCH && s.iso) freeze(s);
  bool forward = true;
  while (st.pass > 0) {
    // Lowered first, so the operations see 2, 1 and 0 and can recognise the last pass.
    --st.pass;
    curve_node_pass(curve, sides, curve_op, forward);
    for (side_rec& s : sides) entity_pass(s, forward);
    // The order alternates forward, backward, forward, so that the node visited first does not
    // favour one end throughout.
    forward = !forward;
  }
  // The same condition as at the freeze, so that exactly the frozen sides get their ids back.
  for (side_rec& s : sides)
    if (s.kind == VMESH_PATCH && s.iso) thaw(s, VMESH_PATCH);
  st.hidden_mode = 0;
}

// A region side of a hidden sheet: its listings, iso flag, pyramids and operation.
struct region_side {
  vmesh_region_rec* region;
  side_rec listing;
  bool pyrams;
};

region_side region_side_of(vmesh_region_rec* r) {
  vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(r);
  // Only the listings, the iso flag and the operation of the inner record are used for a region;
  // its kind, entity and id pointer stay at their defaults, so it must not be given to the passes
  // for hidden curves.
  region_side s{r, {}, m->pyrams_live > 0};
  s.listing.nodes = r->node_listing();
  s.listing.edges = r->edge_listing();
  s.listing.iso = r->iso != 0;
  return s;
}

// Repairs the tetras on both sides after the sheet has moved, in the direction of the current
// pass. A region without a face listing is skipped.
void fix_pass(region_side* regions, bool forward) {
  for (int k = 0; k < 2; ++k) {
    if (regions[k].region->face_listing() == nullptr) continue;
    if (forward)
      vmesh_fix_region_tetras_forward(regions[k].region);
    else
      vmesh_fix_region_tetras_backward(regions[k].region);
  }
}

// Six passes over the sheet's nodes and then those of both regions, with a tetra repair in
// between. An empty sheet returns before anything is frozen or marked.
void smooth_hidden_sheet(vmesh_pool_rec* sheet_nodes, vmesh_region_rec* a, vmesh_region_rec* b) {
  vmesh_smooth_state_rec& st = vmesh_smooth;
  st.pass = 6;
  if (!has_nodes(sheet_nodes)) return;
  region_side regions[2] = {region_side_of(a), region_side_of(b)};
  const int T = vmesh_settings.o.smoothing_type;
  node_operation sheet_op = vmesh_smooth_region_node;
  for (region_side& r : regions) r.listing.op = vmesh_smooth_region_node;
  if (T != 0) {
    st.size_weight = (T & 1) != 0 ? 1 : 0;
    st.connect_weight = (T & 2) != 0 ? 1 : 0;
    // With size weighting an iso region goes unweighted by itself, but the sheet does so if either
    // region is iso. For type 3 and only the first region iso, the first region and the sheet are
    // plain and the second is weighted; type 2 weights all three.
    const bool any_iso = regions[0].listing.iso || regions[1].listing.iso;
    for (region_side& r : regions)
      r.listing.op = (T & 1) != 0 && r.listing.iso ? vmesh_smooth_region_node : vmesh_smooth_region_node_weight;
    sheet_op = (T & 1) != 0 && any_iso ? vmesh_smooth_region_node : vmesh_smooth_region_node_weight;
  }
  for (region_side& r : regions)
    if (r.listing.iso) freeze(r.listing);
  // Marks are taken off again at the end under the same flag, which was read once before the
  // passes.
  for (region_side& r : regions)
    if (r.pyrams) vmesh_visit_region_faces(r.region, vmesh_mark_pyramid_face);
  bool forward = true;
  while (st.pass > 0) {
    --st.pass;
    // Hidden mode covers the sheet's nodes only; it is off again before the repair and the
    // regions' own nodes.
    st.hidden_mode = 1;
    visit(sheet_nodes, sheet_op, forward);
    st.hidden_mode = 0;
    fix_pass(regions, forward);
    for (region_side& r : regions) {
      // The region operations read the current region from the shared state, so it is set before
      // each visit.
      st.region = r.region;
      visit(r.listing.nodes, r.listing.op, forward);
    }
    // Reached at the end of the fourth pass (5, 4, 3, 2), so the last two passes use the convex
    // operation. Type 0 switches everything; other types switch the iso regions, and the sheet if
    // there is one, leaving weighted regions as they were.
    if (st.pass == 2) {
      if (T == 0) {
        sheet_op = vmesh_smooth_region_node_convex;
        for (region_side& r : regions) r.listing.op = vmesh_smooth_region_node_convex;
      } else {
        for (region_side& r : regions)
          if (r.listing.iso) r.listing.op = sheet_op = vmesh_smooth_region_node_convex;
      }
    }
    forward = !forward;
  }
  for (region_side& r : regions) {
    if (r.listing.iso) thaw(r.listing, VMESH_REGION);
    if (r.pyrams) vmesh_visit_region_faces(r.region, vmesh_unmark_pyramid_face);
  }
}

}  // namespace

// The six pair routines differ only in how their sides are described and in the name reported if a
// side is not planar.
void vmesh_smooth_hidden_curve_patch_patch(vmesh_curve_rec* c, vmesh_patch_rec* a, vmesh_patch_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_patch_patch");
}
void vmesh_smooth_hidden_curve_patch_shell(vmesh_curve_rec* c, vmesh_patch_rec* a, vmesh_shell_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_patch_shell");
}
void vmesh_smooth_hidden_curve_patch_surface(vmesh_curve_rec* c, vmesh_patch_rec* a, vmesh_surface_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_patch_surface");
}
void vmesh_smooth_hidden_curve_shell_shell(vmesh_curve_rec* c, vmesh_shell_rec* a, vmesh_shell_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_shell_shell");
}
void vmesh_smooth_hidden_curve_shell_surface(vmesh_curve_rec* c, vmesh_shell_rec* a, vmesh_surface_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_shell_surface");
}
void vmesh_smooth_hidden_curve_surface_surface(vmesh_curve_rec* c, vmesh_surface_rec* a, vmesh_surface_rec* b) {
  smooth_hidden_curve(c, side_of(a), side_of(b), "vmesh_smooth_hidden_curve_surface_surface");
}
// The three sheet routines need just the entity's node listing; all else comes from the two
// regions.
void vmesh_smooth_hidden_patch(vmesh_patch_rec* p, vmesh_region_rec* a, vmesh_region_rec* b) {
  smooth_hidden_sheet(p->node_listing, a, b);
}
void vmesh_smooth_hidden_shell(vmesh_shell_rec* h, vmesh_region_rec* a, vmesh_region_rec* b) {
  smooth_hidden_sheet(h->node_listing, a, b);
}
void vmesh_smooth_hidden_surface(vmesh_surface_rec* s, vmesh_region_rec* a, vmesh_region_rec* b) {
  smooth_hidden_sheet(s->node_listing, a, b);
}

namespace {

// The discretization hands hidden entities over by kind; the pair is taken in the order
// the routines name it.
void curve_between(vmesh_curve_rec* c, int kind_a, void* a, int kind_b, void* b) {
  // Order of the routine names: patch before shell before surface.
  auto rank = [](int k) { return k == VMESH_PATCH ? 0 : k == VMESH_SHELL ? 1 : 2; };
  // Swaps kind and record together, so shell with patch becomes patch with shell. The casts below
  // rely on it: once the first is a patch and the second neither patch nor shell, the second is
  // taken as a surface.
  if (rank(kind_a) > rank(kind_b)) {
    std::swap(kind_a, kind_b);
    std::swap(a, b);
  }
  if (kind_a == VMESH_PATCH && kind_b == VMESH_PATCH)
    vmesh_smooth_hidden_curve_patch_patch(c, static_cast<vmesh_patch_rec*>(a), static_cast<vmesh_patch_rec*>(b));
  else if (kind_a == VMESH_PATCH && kind_b == VMESH_SHELL)
    vmesh_smooth_hidden_curve_patch_shell(c, static_cast<vmesh_patch_rec*>(a), static_cast<vmesh_shell_rec*>(b));
  else if (kind_a == VMESH_PATCH)
    vmesh_smooth_hidden_curve_patch_surface(c, static_cast<vmesh_patch_rec*>(a), static_cast<vmesh_surface_rec*>(b));
  else if (kind_a == VMESH_SHELL && kind_b == VMESH_SHELL)
    vmesh_smooth_hidden_curve_shell_shell(c, static_cast<vmesh_shell_rec*>(a), static_cast<vmesh_shell_rec*>(b));
  else if (kind_a == VMESH_SHELL)
    vmesh_smooth_hidden_curve_shell_surface(c, static_cast<vmesh_shell_rec*>(a), static_cast<vmesh_surface_rec*>(b));
  else
    vmesh_smooth_hidden_curve_surface_surface(c, static_cast<vmesh_surface_rec*>(a), static_cast<vmesh_surface_rec*>(b));
}

// Takes the regions from the entity itself, outer before inner. Any other kind is ignored without
// an error.
void sheet(int kind, void* entity) {
  if (kind == VMESH_SURFACE) {
    auto* s = static_cast<vmesh_surface_rec*>(entity);
    vmesh_smooth_hidden_surface(s, s->outer_region, s->inner_region);
  } else if (kind == VMESH_PATCH) {
    auto* p = static_cast<vmesh_patch_rec*>(entity);
    vmesh_smooth_hidden_patch(p, p->outer_region, p->inner_region);
  } else if (kind == VMESH_SHELL) {
    auto* h = static_cast<vmesh_shell_rec*>(entity);
    vmesh_smooth_hidden_shell(h, h->outer_region, h->inner_region);
  }
}

// The flag exists so that its initializer runs at program start and fills the hook table, through
// which the discretization reaches these routines without naming them.
const bool installed = [] {
  vmesh_hidden_smoothers.curve_between = curve_between;
  vmesh_hidden_smoothers.sheet = sheet;
  return true;
}();

}  // namespace
