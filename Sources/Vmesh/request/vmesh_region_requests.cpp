// Extrusion and hexa-mapping requests of regions: an extrusion needs quad-mapped sides,
// one knot span along its direction and a top that can mirror its base; a hexa mapping
// needs six quad-mapped faces pairing into three directions. What cannot hold is
// withdrawn with its warning.
#include <algorithm>
#include <type_traits>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "../mirror/vmesh_mirror_kinds.h"
#include "../vmesh_region_faces.h"
#include "vmesh_request_private.h"

using vmesh_region_detail::face;

namespace {

// Index of a kind in the message tables: surface 0, patch 1, and anything else is taken as a
// shell, 2.
int kind_slot(int kind) { return kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2; }

// Reads the mapping request alone; it does not tell whether the side slots are filled.
bool mapped(const face& f) {
  return f.with([](auto* x) { return x->mapped != 0; });
}

// The first entity of the lists without the quad-map request (base and top aside).
face unmapped(const vmesh_region_rec* r, bool boundary) {
  const vmesh_list_rec* lists[3] = {boundary ? r->boundary_surfaces : r->fixed_surfaces,
                                    boundary ? r->boundary_patches : r->fixed_patches,
                                    boundary ? r->boundary_shells : r->fixed_shells};
  const int kinds[3] = {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL};
  for (int k = 0; k < 3; ++k)
    for (const vmesh_list_rec* n = lists[k]; n != nullptr; n = n->next) {
      const face f{kinds[k], n->item};
      // Base and top may be unmapped in an extrusion, so they are passed over, but only in the
      // boundary lists. The kind is compared as well as the pointer.
      if (boundary && kinds[k] == r->base_kind && (f.e == r->base || f.e == r->top)) continue;
      if (!mapped(f)) return f;
    }
  // An empty face tests false, which callers read as nothing unmapped.
  return {};
}

int span_count(vmesh_region_rec* r) {
  if (r->base_kind == VMESH_SURFACE) return vmesh_get_surface_extrusion_span_count(r);
  if (r->base_kind == VMESH_PATCH) return vmesh_get_patch_extrusion_span_count(r);
  return vmesh_get_shell_extrusion_span_count(r);
}

// Messages of the option reports by base kind: ignored, then may be ignored; simple,
// weak, octree.
constexpr int kIgnored[3][3] = {{8421, 8424, 8427}, {8422, 8425, 8428}, {8423, 8426, 8429}};
// The row is the base kind from kind_slot, the column the option passed to report: for a patch
// base and the weak option, kMaybe[1][1] is 8407.
constexpr int kMaybe[3][3] = {{8303, 8406, 8306}, {8304, 8407, 8307}, {8305, 8408, 8308}};

// Asks the top t to mirror the base b with the options of the region, then reports the options
// that the links actually in place do not honour.
template <class E>
struct extrusion_mirroring {
  vmesh_region_rec* r;
  E* b;
  E* t;

  void set_up() {
    using vmesh_mirror::target;
    if constexpr (std::is_same_v<E, vmesh_surface_rec>)
      vmesh_set_surface_mirroring(t, b, 0, r->simple, r->weak, r->octree_mirror, r->octree_mirror_given);
    else if constexpr (std::is_same_v<E, vmesh_patch_rec>)
      vmesh_set_patch_mirroring(t, b, 0, r->simple, r->weak, r->octree_mirror, r->octree_mirror_given);
    else
      vmesh_set_shell_mirroring(t, b, 0, r->simple, r->weak, r->octree_mirror, r->octree_mirror_given);
    // The mirror flags below are set only when the base was given explicitly.
    if (r->base_given == 0) return;
    // The link is read back rather than assumed, so the flag is set only if the top really targets
    // the base.
    if (target(t) == b) t->mirror = 1;
    // When the base targets the top instead, the flag goes to the base, and only if that link is
    // simple and not weak.
    if (target(b) == t && b->mirror_simple == 1 && b->mirror_weak == 0) b->mirror = 1;
  }

  template <class Conflicts>
  void report(int which, Conflicts conflicts) {
    using vmesh_mirror::target;
    const int k = kind_slot(r->base_kind);
    bool ignored;
    // With a direct link from top to base the top decides, and the base is asked too when the two
    // target each other.
    if (target(t) == b) {
      ignored = conflicts(t) || (target(b) == t && conflicts(b));
    } else if (target(b) == t) {
      ignored = conflicts(b);
    } else {
      // With no direct link either way the outcome cannot be told from these two entities, so the
      // message says the option may be ignored.
      VMESH_COUNTED_WARNING(kMaybe[k][which], "%d %d %d", r->id, b->id, t->id);
      return;
    }
    if (ignored) VMESH_COUNTED_WARNING(kIgnored[k][which], "%d %d %d", r->id, b->id, t->id);
  }

  void run() {
    // The links must be set first, since report judges the options by them.
    set_up();
    // A simple request conflicts with an entity marked weak.
    if (r->simple != 0) report(0, [](E* s) { return s->mirror_weak != 0; });
    if (r->weak != 0) report(1, [](E* s) { return vmesh_mirror::kind<E>::in_effect(s) != 0; });
    if (r->octree_mirror_given != 0) {
      const int value = r->octree_mirror;
      // An octree value conflicts only with a different one that was given explicitly: a request
      // of 1 against a given 0 is reported, against an entity with none given it is not.
      report(2, [value](E* s) { return s->mirror_octree_given != 0 && s->mirror_octree != value; });
    }
  }
};

// The top is cast by the kind of the base, so both must be entities of the same kind.
void mirror_base_and_top(vmesh_region_rec* r) {
  if (r->base_kind == VMESH_SURFACE)
    extrusion_mirroring<vmesh_surface_rec>{r, static_cast<vmesh_surface_rec*>(r->base),
                                           static_cast<vmesh_surface_rec*>(r->top)}
        .run();
  else if (r->base_kind == VMESH_PATCH)
    extrusion_mirroring<vmesh_patch_rec>{r, static_cast<vmesh_patch_rec*>(r->base), static_cast<vmesh_patch_rec*>(r->top)}
        .run();
  else
    extrusion_mirroring<vmesh_shell_rec>{r, static_cast<vmesh_shell_rec*>(r->base), static_cast<vmesh_shell_rec*>(r->top)}
        .run();
}

// ---- base mirroring ----

template <class E>
bool exact(const E* e) {
  return e->mirror_simple != 0 && e->mirror_weak == 0;
}

// The overloads give the three ancestor checks one name, so that base_mirroring can be written
// once for every kind.
int ancestor(vmesh_surface_rec* a, vmesh_surface_rec* b) { return vmesh_check_surface_mirror_ancestor(a, b); }
int ancestor(vmesh_patch_rec* a, vmesh_patch_rec* b) { return vmesh_check_patch_mirror_ancestor(a, b); }
int ancestor(vmesh_shell_rec* a, vmesh_shell_rec* b) { return vmesh_check_shell_mirror_ancestor(a, b); }

// The warning the base mirroring of the region deserves, 0 none.
template <class E>
int base_mirroring(const vmesh_region_rec* r, E* b, E* t) {
  using vmesh_mirror::target;
  if (target(t) == b) return 0;
  // A reversed link, base onto top, is accepted without a warning only if it is exact.
  if (target(b) == t) return exact(b) ? 0 : 8310;
  if (ancestor(t, b) != 0) return 8311;
  if (ancestor(b, t) != 0) {
    // The base reaches the top through several links here. Each entity on the way must be exact,
    // and a weak request of the region spoils even an exact chain.
    for (E* x = b; x != nullptr && x != t; x = target(x))
      if (!exact(x)) return 8312;
    return r->weak != 0 ? 8312 : 0;
  }
  // Neither is above the other, so a common source is sought. j climbs from the top while the
  // links are exact and stops at the first entity that is not, or at null.
  E* j = t;
  while (j != nullptr && exact(j)) j = target(j);
  // k climbs from the base likewise but also stops on j. If top and base both mirror M exactly and
  // M is not exact, j and k both stop at M and they have met.
  E* k = b;
  while (k != nullptr && k != j && exact(k)) k = target(k);
  const bool met = k == j;
  return met && r->weak == 0 ? 0 : 8309;
}

// ---- hexa mapping ----

struct hexa_face {
  face f;
  // Copied from the slots of the face; entries can be null, and the helpers below skip those.
  vmesh_curve_rec* sides[4] = {};
};

bool shares_side(const hexa_face& a, const hexa_face& b) {
  for (vmesh_curve_rec* x : a.sides)
    for (vmesh_curve_rec* y : b.sides)
      if (x != nullptr && x == y) return true;
  return false;
}

// A face lacks a record when none of its sides carries it; null sides say nothing either way.
bool lacks(const hexa_face& f, const vmesh_interval_rec* record) {
  for (vmesh_curve_rec* c : f.sides)
    if (c != nullptr && c->interval == record) return false;
  return true;
}

vmesh_interval_rec* interval_of(vmesh_curve_rec* c) { return c != nullptr ? c->interval : nullptr; }

// Three records: each face goes to the direction whose record it lacks; two per direction.
bool order_by_records(const std::vector<hexa_face>& faces, vmesh_interval_rec* const records[3],
                      std::vector<hexa_face>& ordered) {
  // On a box with records a, b and c, a face bounded by a and b lacks c and so belongs to
  // direction 2, together with the face opposite.
  std::vector<hexa_face> by_direction[3];
  for (const hexa_face& f : faces) {
    // The search stops at the first record lacking, from the last direction down. A face that
    // lacks none joins no direction, and the count below then fails.
    for (int d = 2; d >= 0; --d)
      if (lacks(f, records[d])) {
        by_direction[d].push_back(f);
        break;
      }
  }
  // Pairs are appended in direction order, giving positions 0 and 1 to direction 0, 2 and 3 to
  // direction 1, 4 and 5 to direction 2.
  for (const auto& pair : by_direction) {
    if (pair.size() != 2) return false;
    ordered.insert(ordered.end(), pair.begin(), pair.end());
  }
  return true;
}

// Fewer records: pairs of faces that share no side curve.
bool order_by_disjointness(const std::vector<hexa_face>& faces, std::vector<hexa_face>& ordered,
                           vmesh_interval_rec* records[3]) {
  // Two faces of a box that meet have a side in common and opposite ones have none, so pairing
  // needs no records. This covers, for example, a box whose sides all carry one record.
  std::vector<bool> used(faces.size(), false);
  for (int pair = 0; pair < 3; ++pair) {
    size_t open = 0;
    while (open < faces.size() && used[open]) ++open;
    if (open == faces.size()) return false;
    used[open] = true;
    // Faces before open are already used, so the search for a partner can begin just after it.
    size_t partner = open + 1;
    while (partner < faces.size() && (used[partner] || shares_side(faces[open], faces[partner]))) ++partner;
    if (partner == faces.size()) return false;
    used[partner] = true;
    ordered.push_back(faces[open]);
    ordered.push_back(faces[partner]);
  }
  vmesh_curve_rec* first = ordered[0].sides[0];
  vmesh_curve_rec* second = ordered[2].sides[0];
  records[0] = interval_of(first);
  records[1] = interval_of(second);
  records[2] = nullptr;
  // The third record comes from the first side of this face that is neither curve chosen above.
  // Curves are compared, not records, so the same record may appear more than once.
  for (vmesh_curve_rec* c : ordered[2].sides)
    if (c != first && c != second) {
      records[2] = interval_of(c);
      break;
    }
  return true;
}

// Clears the request together with the stored faces, kinds and intervals, so no partial mapping
// remains. The entity is 0 when there is no single face to blame.
void drop_hexa(vmesh_region_rec* r, int number, int entity = 0) {
  r->mapped = 0;
  for (void*& f : r->hexa_faces) f = nullptr;
  for (int32_t& k : r->hexa_face_kinds) k = 0;
  for (vmesh_interval_rec*& i : r->hexa_intervals) i = nullptr;
  VMESH_COUNTED_WARNING(number, "%d %d", r->id, entity);
}

}  // namespace

int vmesh_check_curve_base_fixation(vmesh_curve_rec* c, vmesh_region_rec* r) {
  // This call leaves its counts in the counter field of the vertices. They are read below and must
  // be reset to 0 so that the next curve does not inherit them.
  vmesh_count_internal_fixed_curves_at_vertices(c, r);
  // More than 1 at an end or more than 2 at a fixed vertex is out of range and leads to the error
  // further down.
  bool overflow = c->vertex1->counter > 1 || c->vertex2->counter > 1;
  c->vertex1->counter = c->vertex2->counter = 0;
  int result = 1;
  for (vmesh_list_rec* list : {c->fixed_vertices, c->fixed_vertices_up, c->fixed_vertices_down, c->fixed_vertices_other})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* v = static_cast<vmesh_vertex_rec*>(n->item);
      if (v->counter > 2) overflow = true;
      // Exactly one count at a fixed vertex fails the curve, while 0 or 2 passes. Counts of 0, 2
      // and 1 on three vertices therefore give 0.
      if (v->counter == 1) result = 0;
      v->counter = 0;
    }
  // The error is raised after the loops, when the counters of all these vertices are already back
  // to 0.
  if (overflow) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_curve_base_fixation", nullptr);
  return result;
}

void vmesh_check_region_extrusion(vmesh_region_rec* r) {
  if (r == nullptr || r->id == 0 || r->is_virtual != 0 || r->extrude == 0 || r->base == nullptr || r->top == nullptr)
    return;
  // Each refusal withdraws the extrusion and then warns, with up to two ids after that of the
  // region.
  auto refuse = [&](int number, int a, int b = 0) {
    vmesh_withdraw_region_extrusion(r);
    VMESH_COUNTED_WARNING(number, "%d %d %d", r->id, a, b);
  };
  constexpr int kLateral[3] = {7094, 7095, 7096};
  // Boundary faces are tried before fixed ones, and the first without a mapping request ends the
  // check.
  for (bool boundary : {true, false})
    if (const face f = unmapped(r, boundary)) return refuse(kLateral[kind_slot(f.kind)], f.id());
  const face base{r->base_kind, r->base}, top{r->base_kind, r->top};
  for (vmesh_list_rec* n = base.fixed_curves(); n != nullptr; n = n->next) {
    auto* c = static_cast<vmesh_curve_rec*>(n->item);
    if (vmesh_check_curve_base_fixation(c, r) == 0) {
      constexpr int kFixed[3] = {7111, 7112, 7113};
      return refuse(kFixed[kind_slot(r->base_kind)], c->id, base.id());
    }
  }
  // The other faces have passed the mapping test by now, so with base and top mapped too the
  // region is switched to a hexa mapping and its extrusion withdrawn.
  if (mapped(base) && mapped(top)) {
    // This only places the request; vmesh_check_region_hexa_mapping still has to pair the faces,
    // so it must run after this function.
    r->mapped = 1;
    VMESH_COUNTED_WARNING(7097, "%d", r->id);
    vmesh_withdraw_region_extrusion(r);
    return;
  }
  if (span_count(r) > 1) return refuse(8397, 0);
  // Mirroring is set up last, so a refused extrusion does not leave base and top linked.
  mirror_base_and_top(r);
}

void vmesh_check_region_base_mirroring(vmesh_region_rec* r) {
  // A base that was not given explicitly is not checked, nor is a region whose extrusion has been
  // withdrawn.
  if (r == nullptr || r->id == 0 || r->is_virtual != 0 || r->extrude == 0 || r->base_given == 0 || r->base == nullptr ||
      r->top == nullptr)
    return;
  int number = 0;
  if (r->base_kind == VMESH_SURFACE)
    number = base_mirroring(r, static_cast<vmesh_surface_rec*>(r->base), static_cast<vmesh_surface_rec*>(r->top));
  else if (r->base_kind == VMESH_PATCH)
    number = base_mirroring(r, static_cast<vmesh_patch_rec*>(r->base), static_cast<vmesh_patch_rec*>(r->top));
  else
    number = base_mirroring(r, static_cast<vmesh_shell_rec*>(r->base), static_cast<vmesh_shell_rec*>(r->top));
  if (number != 0) VMESH_COUNTED_WARNING(number, "%d", r->id);
}

void vmesh_check_region_hexa_mapping(vmesh_region_rec* r) {
  if (r == nullptr || r->id == 0 || r->is_virtual != 0 || r->mapped == 0) return;
  std::vector<hexa_face> faces;
  constexpr int kUnmapped[3] = {7014, 7015, 7016};
  // The walk over the faces cannot be broken off from inside the callback, so these two hold the
  // first failure and make the later calls return at once.
  bool too_many = false;
  face refused;
  vmesh_region_detail::each_boundary_face(r, [&](const face& f) {
    if (too_many || refused) return;
    if (faces.size() == 6) {
      too_many = true;
      return;
    }
    if (!mapped(f)) {
      refused = f;
      return;
    }
    hexa_face h{f};
    // The slots are filled by the prepare functions for surfaces, patches and shells, so those
    // must have run before for the sides to be known here.
    for (int k = 0; k < 4; ++k) h.sides[k] = f.with([k](auto* x) { return static_cast<vmesh_curve_rec*>(x->work_refs[k]); });
    faces.push_back(h);
  });
  if (too_many) return drop_hexa(r, 7013);
  if (refused) return drop_hexa(r, kUnmapped[kind_slot(refused.kind)], refused.id());
  // With more than six already ruled out, this leaves exactly six faces for the pairing.
  if (faces.size() < 6) return drop_hexa(r, 7013);
  std::vector<vmesh_interval_rec*> distinct;
  for (const hexa_face& f : faces)
    for (vmesh_curve_rec* c : f.sides) {
      vmesh_interval_rec* i = interval_of(c);
      if (i == nullptr || std::find(distinct.begin(), distinct.end(), i) != distinct.end()) continue;
      // A box has three directions, so a fourth distinct record means the sides cannot match
      // across it.
      if (distinct.size() == 3) return drop_hexa(r, 7013);
      distinct.push_back(i);
    }
  std::vector<hexa_face> ordered;
  vmesh_interval_rec* records[3] = {};
  // Three records tell the directions apart by themselves; with fewer, directions share a record
  // or lack one, and the faces are paired by their side curves instead.
  if (distinct.size() == 3) {
    for (int d = 0; d < 3; ++d) records[d] = distinct[d];
    if (!order_by_records(faces, records, ordered)) return drop_hexa(r, 7013);
  } else if (!order_by_disjointness(faces, ordered, records)) {
    return drop_hexa(r, 7013);
  }
  // Faces 2d and 2d+1 are the opposite pair of direction d, so direction 1 owns entries 2 and 3.
  // The region is written only now, after the pairing has succeeded.
  for (int k = 0; k < 6; ++k) {
    r->hexa_faces[k] = ordered[k].f.e;
    r->hexa_face_kinds[k] = ordered[k].f.kind;
  }
  for (int d = 0; d < 3; ++d) r->hexa_intervals[d] = records[d];
}
