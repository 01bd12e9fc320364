// Quad-mapping, duplication and diagonal requests of surfaces, patches and shells: the four
// sides of every mapped entity, mapping dropped where the entity is not four-sided, not
// convex or carries fixed entities, duplications dropped between incompatible entities,
// overlapping mapped sides rejected, diagonal requests dropped where they cannot apply.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

// Adds step to the use count of each side curve and skips empty slots. The count goes up by 1 when
// a mapping succeeds and down by 1 when an overlap withdraws it; vmesh_find_side_overlap reads it.
template <class E>
void count_side_uses(E* e, int step) {
  for (void* s : e->work_refs)
    if (s != nullptr) static_cast<vmesh_curve_rec*>(s)->mapped_side_uses += step;
}

// Call this once, with the side slots filled: a second call would count the sides twice, and the
// equidistant loop dereferences the slots without a null test.
template <class E>
void map_succeeded(E* e) {
  count_side_uses(e, +1);
  if (e->equidistant != 0)
    for (void* s : e->work_refs) static_cast<vmesh_curve_rec*>(s)->equidistant = 1;
}

// Withdraws the request and empties the slots but leaves mapped_side_uses alone. A caller whose
// sides are already counted must take the counts back first, while the slots still name the
// curves.
template <class E>
void drop_mapping(E* e) {
  e->mapped = 0;
  for (void*& s : e->work_refs) s = nullptr;
}

// A boundary curve of a patch with the end its side starts from: the start vertex for
// the left-side list, the end vertex for the right-side one.
struct side {
  vmesh_curve_rec* curve = nullptr;
  bool left = true;
  // Gives the physical parent, the same identity shared_vertex returns, so the two can be compared
  // by pointer.
  vmesh_vertex_rec* reference() const {
    return vmesh_get_physical_parent_vertex(left ? curve->vertex1 : curve->vertex2);
  }
};

// Compares physical parents, so two distinct vertices with one parent count as the same corner,
// while missing parents do not match. If the curves share both ends, the one at a's vertex1 is
// returned.
vmesh_vertex_rec* shared_vertex(const vmesh_curve_rec* a, const vmesh_curve_rec* b) {
  vmesh_vertex_rec* ea[2] = {vmesh_get_physical_parent_vertex(a->vertex1), vmesh_get_physical_parent_vertex(a->vertex2)};
  vmesh_vertex_rec* eb[2] = {vmesh_get_physical_parent_vertex(b->vertex1), vmesh_get_physical_parent_vertex(b->vertex2)};
  for (auto* x : ea)
    for (auto* y : eb)
      if (x != nullptr && x == y) return x;
  return nullptr;
}

// The first unused side sharing a vertex with c (removed from the candidates).
bool take_neighbour(side (&sides)[4], bool (&used)[4], const vmesh_curve_rec* c, side& out, vmesh_vertex_rec*& at) {
  // Each attempt overwrites at, so its value means something only when the result is true.
  for (int k = 0; k < 4; ++k)
    if (!used[k] && (at = shared_vertex(sides[k].curve, c)) != nullptr) {
      used[k] = true;
      out = sides[k];
      return true;
    }
  return false;
}

// The four sides of a patch or shell into its slots; false when it is not four-sided.
template <class E>
bool find_sides(E* p) {
  side sides[4];
  int n = 0;
  for (const vmesh_list_rec* l : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* m = l; m != nullptr; m = m->next) {
      vmesh_curve_rec* c = at<vmesh_curve_rec>(m);
      // Collapsed curves do not count as sides: a patch with five curves, one of them collapsed,
      // is still four-sided.
      if (c->collapsed != 0) continue;
      // A fifth side must stop the scan here, before it is written past the end of the array.
      if (n == 4) return false;
      sides[n++] = {c, l == p->curves_pos};
    }
  if (n != 4) return false;
  bool used[4] = {true, false, false, false};
  // Slots 0 and 1 hold one pair of opposite sides, slots 2 and 3 the other. The first curve found
  // takes slot 0, and slot 2 is the neighbour at its reference end, slot 3 the neighbour at its
  // other end.
  vmesh_curve_rec* slot[4] = {sides[0].curve, nullptr, nullptr, nullptr};
  side next, opposite, last;
  vmesh_vertex_rec* v = nullptr;
  if (!take_neighbour(sides, used, sides[0].curve, next, v)) return false;
  // From here the sides are chained through shared corners. With corners A B C D and side 0
  // running from A to B, a neighbour met at A goes to slot 2 and one met at B to slot 3.
  slot[v == sides[0].reference() ? 2 : 3] = next.curve;
  if (!take_neighbour(sides, used, next.curve, opposite, v)) return false;
  slot[1] = opposite.curve;
  if (!take_neighbour(sides, used, opposite.curve, last, v)) return false;
  // The opposite side runs from C to D in the same example, so its reference end C touches slot 3
  // and its other end D touches slot 2, the reverse of the rule for side 0.
  const int k = v == opposite.reference() ? 3 : 2;
  // Both neighbours claiming one slot means the sides do not run round a consistent loop.
  if (slot[k] != nullptr) return false;
  slot[k] = last.curve;
  if (slot[2] == nullptr || slot[3] == nullptr) return false;
  // Opposite sides with a common corner do not bound a quadrilateral, even though the chain could
  // be closed.
  if (shared_vertex(slot[0], slot[1]) != nullptr || shared_vertex(slot[2], slot[3]) != nullptr) return false;
  // The slots are written only on success, so a refused entity still reads as not prepared.
  for (int i = 0; i < 4; ++i) p->work_refs[i] = slot[i];
  return true;
}

template <class T>
T* first_physical(const vmesh_list_rec* l) {
  for (; l != nullptr; l = l->next)
    if (at<T>(l)->is_virtual == 0) return at<T>(l);
  return nullptr;
}

// The first slot serves as the mark that an entity is already prepared. It lets the prepare
// functions be called again without counting the sides twice.
template <class E>
bool slots_set(const E* e) {
  return e->work_refs[0] != nullptr;
}

// Duplication is recorded in the lists of both partners, so both must be edited together.
template <class E>
void unlink_duplicate(E* e, E* d) {
  vmesh_remove_item_list(&e->duplicates, d);
  vmesh_remove_item_list(&d->duplicates, e);
}

// Takes e out of each partner's list before destroying its own, which is the way to reach those
// partners. Links among the partners themselves stay.
template <class E>
void leave_duplication(E* e) {
  for (const vmesh_list_rec* n = e->duplicates; n != nullptr; n = n->next)
    vmesh_remove_item_list(&at<E>(n)->duplicates, e);
  e->duplicates = vmesh_destroy_list(e->duplicates);
}

template <class E>
void check_side_overlap(E* e, int message) {
  if (e->id == 0 || e->is_virtual != 0 || e->mapped == 0) return;
  for (void* s : e->work_refs) {
    vmesh_curve_rec* c = static_cast<vmesh_curve_rec*>(s);
    vmesh_curve_rec* other = nullptr;
    // A result other than 1 also means other has been set, so the warning below may read its id.
    if (c == nullptr || vmesh_find_side_overlap(c, &other) == 1) continue;
    // The uses must be released before drop_mapping empties the slots, otherwise these curves
    // would go on looking like mapped sides to later checks.
    count_side_uses(e, -1);
    vmesh_curve_rec* P = vmesh_get_physical_parent_curve(c);
    VMESH_COUNTED_WARNING(message, "%d %d %d %d", e->id, c->id, other->id, P != nullptr ? P->id : c->id);
    drop_mapping(e);
    // The slots being looped over are now empty, and one overlap is enough to lose the mapping.
    return;
  }
}

template <class E>
vmesh_region_rec* mapped_region(const E* e) {
  for (vmesh_region_rec* r : {e->outer_region, e->inner_region})
    if (r != nullptr && r->mapped != 0) return r;
  return nullptr;
}

// Diagonals split mapped quadrilaterals only; returns whether the request stays.
template <class E>
void check_diagonal(E* e, int unmapped, int fixed_vertex, int hexa, bool keep_unmapped) {
  if (e->id == 0 || e->diagonal == 0) return;
  if (e->mapped == 0) {
    // The caller can let a diagonal request survive without mapping; patches with quad set use
    // this.
    if (keep_unmapped) return;
    e->diagonal = 0;
    VMESH_COUNTED_WARNING(unmapped, "%d", e->id);
  } else if (e->fixed_vertices != nullptr) {
    e->diagonal = 0;
    VMESH_COUNTED_WARNING(fixed_vertex, "%d %d", e->id, at<vmesh_vertex_rec>(e->fixed_vertices)->id);
  } else if (vmesh_region_rec* r = mapped_region(e)) {
    e->diagonal = 0;
    VMESH_COUNTED_WARNING(hexa, "%d %d", e->id, r->id);
  }
}

// A mapped entity duplicates only partners that match it; one whose mapping fails
// leaves every duplication.
template <class E, class F>
void check_duplication(E* e, void (*prepare)(E*), int unmapped, int mismatch, F match) {
  if (e->id == 0 || e->duplicates == nullptr) return;
  if (e->mapped != 0) {
    // Preparation has to come before matching, because it may still withdraw the mapping. For an
    // entity whose slots are already set it returns at once.
    prepare(e);
    if (e->mapped == 0) {
      // Preparation reports failure by clearing mapped and has given its own warning, so this one
      // adds that the duplications are lost too.
      leave_duplication(e);
      VMESH_COUNTED_WARNING(unmapped, "%d", e->id);
      return;
    }
  }
  for (vmesh_list_rec* n = e->duplicates; n != nullptr;) {
    E* d = at<E>(n);
    // Step on before the test, since unlink_duplicate removes the current node from this list.
    n = n->next;
    // Partners without a mapping request are kept unmatched, whereas a mapped partner is tested
    // even if e itself is not mapped.
    if (d->id == 0 || d->mapped == 0 || match(e, d)) continue;  // id 0: an empty shell kept
    VMESH_COUNTED_WARNING(mismatch, "%d %d", e->id, d->id);
    unlink_duplicate(e, d);
  }
}

}  // namespace

void vmesh_prepare_boundaries() {
  for_each_entity<vmesh_curve_rec>(VMESH_CURVE, [](vmesh_curve_rec* c) {
    if (c->straight_exempt == 0) vmesh_check_curve_straightness(c);
  });
  for_each_entity<vmesh_surface_rec>(VMESH_SURFACE, [](vmesh_surface_rec* s) {
    if (s->smoothness_exempt == 0) vmesh_check_surface_planarity(s);
  });
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, [](vmesh_patch_rec* p) {
    vmesh_check_patch_planarity(p);
    vmesh_check_patch_geometry(p);
  });
  for_each_entity<vmesh_shell_rec>(VMESH_SHELL, [](vmesh_shell_rec* sh) {
    // A shell takes its planarity from its background surface, so the surface loop comes earlier;
    // without a background it counts as not planar.
    const vmesh_surface_rec* bg = sh->bg_surface != nullptr ? sh->bg_surface->surface : nullptr;
    sh->planar = bg != nullptr ? bg->planar : 0;
  });
  // Attraction has its own pass, run once the planarity and geometry checks have gone over the
  // patches.
  for_each_entity<vmesh_patch_rec>(VMESH_PATCH, [](vmesh_patch_rec* p) { vmesh_check_patch_attraction(p); });
}

void vmesh_prepare_surface_quad_mapping(vmesh_surface_rec* s) {
  if (s->id == 0 || s->is_virtual != 0 || s->mapped == 0 || slots_set(s)) return;
  // One collapsed curve leaves a surface with fewer than four real sides.
  for (vmesh_curve_rec* c : s->curve)
    if (c->collapsed != 0) {
      drop_mapping(s);
      VMESH_COUNTED_WARNING(7010, "%d", s->id);
      return;
    }
  // Convexity is asked of planar surfaces only; a curved one passes to the next test.
  if (s->planar != 0 && vmesh_check_surface_convexity(s) == 0) {
    drop_mapping(s);
    VMESH_COUNTED_WARNING(7022, "%d", s->id);
    return;
  }
  // Virtual fixed surfaces and curves do not block the mapping, so the first physical one is
  // looked up and named in the warning.
  if (auto* f = first_physical<vmesh_surface_rec>(s->fixed_surfaces)) {
    drop_mapping(s);
    VMESH_COUNTED_WARNING(7025, "%d %d", s->id, f->id);
    return;
  }
  if (auto* c = first_physical<vmesh_curve_rec>(s->fixed_curves)) {
    drop_mapping(s);
    VMESH_COUNTED_WARNING(7026, "%d %d", s->id, c->id);
    return;
  }
  // Curves 0 and 2 go to slots 0 and 1, curves 1 and 3 to slots 2 and 3, which gives the same
  // pairing of opposite sides that find_sides makes for patches and shells.
  const int order[4] = {0, 2, 1, 3};
  for (int k = 0; k < 4; ++k) s->work_refs[k] = s->curve[order[k]];
  map_succeeded(s);
}

void vmesh_prepare_patch_quad_mapping(vmesh_patch_rec* p) {
  if (p->id == 0 || p->is_virtual != 0 || p->mapped == 0 || slots_set(p)) return;
  if (!find_sides(p)) {
    drop_mapping(p);
    VMESH_COUNTED_WARNING(7011, "%d", p->id);
    return;
  }
  // From here on the slots are filled, so each refusal must go through drop_mapping to empty them
  // again.
  if (vmesh_check_patch_vertex_convexity(p) == 0) {
    drop_mapping(p);
    VMESH_COUNTED_WARNING(7023, "%d", p->id);
    return;
  }
  // Unlike for surfaces, the first fixed curve blocks the mapping whether or not it is virtual.
  if (p->fixed_curves != nullptr) {
    drop_mapping(p);
    VMESH_COUNTED_WARNING(7027, "%d %d", p->id, at<vmesh_curve_rec>(p->fixed_curves)->id);
    return;
  }
  // Fixed vertices stop the mapping of non-planar patches only; a planar patch keeps its request.
  if (p->planar == 0 && p->fixed_vertices != nullptr) {
    drop_mapping(p);
    VMESH_COUNTED_WARNING(7073, "%d %d", p->id, at<vmesh_vertex_rec>(p->fixed_vertices)->id);
    return;
  }
  // Sides are counted after the last test, which is why the refusals above have no counts to take
  // back.
  map_succeeded(p);
}

// As a patch, but fixed vertices do not stand in the way.
void vmesh_prepare_shell_quad_mapping(vmesh_shell_rec* h) {
  if (h->id == 0 || h->is_virtual != 0 || h->mapped == 0 || slots_set(h)) return;
  if (!find_sides(h)) {
    drop_mapping(h);
    VMESH_COUNTED_WARNING(7012, "%d", h->id);
    return;
  }
  if (vmesh_check_shell_vertex_convexity(h) == 0) {
    drop_mapping(h);
    VMESH_COUNTED_WARNING(7024, "%d", h->id);
    return;
  }
  if (h->fixed_curves != nullptr) {
    drop_mapping(h);
    VMESH_COUNTED_WARNING(7028, "%d %d", h->id, at<vmesh_curve_rec>(h->fixed_curves)->id);
    return;
  }
  map_succeeded(h);
}

// Returns 1 when C is free of overlap, and 0 with *other set when another mapped side lies along
// the same physical curve. It starts from the vertices fixed on C and looks at the curves that end
// there; on 1, *other is left untouched.
int vmesh_find_side_overlap(vmesh_curve_rec* C, vmesh_curve_rec** other) {
  vmesh_curve_rec* P = vmesh_get_physical_parent_curve(C);
  for (const vmesh_list_rec* l : {C->fixed_vertices, C->fixed_vertices_up, C->fixed_vertices_down,
                                  C->fixed_vertices_other})
    for (; l != nullptr; l = l->next) {
      vmesh_vertex_rec* V = vmesh_get_physical_parent_vertex(at<vmesh_vertex_rec>(l));
      if (V == nullptr) continue;
      for (const vmesh_list_rec* n = V->bounded_curves; n != nullptr; n = n->next) {
        vmesh_curve_rec* R = at<vmesh_curve_rec>(n);
        // Only a different curve with the same physical parent as C can overlap it; others merely
        // meet C at the vertex.
        if (R == C || vmesh_get_physical_parent_curve(R) != P) continue;
        // R counts as a mapped side if it is used itself or if one of its duplicates is. For
        // example, R with 0 uses and a duplicate with 1 gives that duplicate as the hit.
        vmesh_curve_rec* hit = R->mapped_side_uses != 0 ? R : nullptr;
        for (const vmesh_list_rec* d = R->duplicates; hit == nullptr && d != nullptr; d = d->next)
          if (at<vmesh_curve_rec>(d)->mapped_side_uses != 0) hit = at<vmesh_curve_rec>(d);
        if (hit == nullptr || vmesh_check_composed_curve_vertex(C, V) == 1) continue;
        *other = hit;
        return 0;
      }
    }
  return 1;
}

void vmesh_check_surface_side_overlap(vmesh_surface_rec* s) { check_side_overlap(s, 7029); }
void vmesh_check_patch_side_overlap(vmesh_patch_rec* p) { check_side_overlap(p, 7030); }
void vmesh_check_shell_side_overlap(vmesh_shell_rec* h) { check_side_overlap(h, 7031); }

void vmesh_check_curve_duplication(vmesh_curve_rec* C) {
  if (C->id == 0) return;
  for (vmesh_list_rec* n = C->duplicates; n != nullptr;) {
    vmesh_curve_rec* D = at<vmesh_curve_rec>(n);
    // The next node is fetched first because unlinking D removes the current one.
    n = n->next;
    // Both checks must return 1 for the pair to stay; compatibility is not asked when likeness
    // already fails.
    if (vmesh_check_curve_likeness(C, D, 0) == 1 && vmesh_check_curve_pair_compatibility(C, D, 1) == 1) continue;
    VMESH_COUNTED_WARNING(7084, "%d %d", C->id, D->id);
    unlink_duplicate(C, D);
  }
}

void vmesh_check_surface_duplication(vmesh_surface_rec* E) {
  // Topology is compared first, and geometry is reached only for pairs whose topology agrees.
  check_duplication(E, vmesh_prepare_surface_quad_mapping, 7035, 7041, [](vmesh_surface_rec* a, vmesh_surface_rec* b) {
    return vmesh_check_surface_pair_topology(a, b) == 1 && vmesh_check_surface_pair_geometry(a, b, 1) == 1;
  });
}

void vmesh_check_patch_duplication(vmesh_patch_rec* E) {
  check_duplication(E, vmesh_prepare_patch_quad_mapping, 7036, 7042, [](vmesh_patch_rec* a, vmesh_patch_rec* b) {
    // The geometry check reports a sign through this argument; the duplication test does not need
    // it.
    int sign = 0;
    return vmesh_check_patch_pair_topology(a, b) == 1 && vmesh_check_patch_pair_geometry(a, b, 1, &sign) == 1;
  });
}

void vmesh_check_shell_duplication(vmesh_shell_rec* E) {
  check_duplication(E, vmesh_prepare_shell_quad_mapping, 7037, 7043, [](vmesh_shell_rec* a, vmesh_shell_rec* b) {
    return vmesh_check_shell_pair_topology(a, b) == 1 && vmesh_check_shell_pair_geometry(a, b, 1) == 1;
  });
}

void vmesh_check_surface_diagonal_request(vmesh_surface_rec* s) { check_diagonal(s, 7064, 7067, 7070, false); }

void vmesh_check_patch_diagonal_request(vmesh_patch_rec* p) {
  // A patch with quad set may keep its diagonal request without being mapped, but once mapped it
  // obeys the same limits as surfaces and shells.
  check_diagonal(p, 7065, 7068, 7071, p->quad != 0);
}

void vmesh_check_shell_diagonal_request(vmesh_shell_rec* h) { check_diagonal(h, 7066, 7069, 7072, false); }
