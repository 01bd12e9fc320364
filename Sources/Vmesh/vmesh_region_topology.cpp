// The topology check of a region: every curve of its boundary is shared with a second
// boundary entity, and each such pair runs along the curve as the region's sides demand.
#include "Vmesh/vmesh_region.h"

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_region_faces.h"

namespace {

// Checks that the boundary of a non-virtual region closes up and is consistently oriented. For a
// boundary entity's curve that is not collapsed, check_curve looks for the one other boundary
// entity using it, raises an error if there is none, and passes over the curve if it is shared
// ambiguously. A found pair goes through the typed public checks, which all end in check_pair.
// There the sense along the curve and the side the region lies on are bits combined by exclusive
// or, and the two results must differ.
constexpr const char* kRoutine = "vmesh_check_region_topology";

// A boundary entity: a surface, or a patch or shell bounded by its two curve lists.
struct Face : vmesh_region_detail::face {
  template <class F>
  auto sides(F f) const {
    // The kind must be one of the three, as whatever is neither surface nor shell is read as a
    // patch.
    if (surface() != nullptr) return f(surface()->inner_region, surface()->outer_region);
    if (shell() != nullptr) return f(shell()->inner_region, shell()->outer_region);
    return f(patch()->inner_region, patch()->outer_region);
  }
  // The curves used in the positive and in the negative sense (patches and shells).
  vmesh_list_rec* curves(int sense) const {
    // Not for surfaces: both accessors give null for that kind, and the patch pointer would then
    // be followed.
    if (shell() != nullptr) return sense == 1 ? shell()->curves_pos : shell()->curves_neg;
    return sense == 1 ? patch()->curves_pos : patch()->curves_neg;
  }
};

bool is_boundary(const Face& f, const vmesh_region_rec* r) {
  return f.sides([&](const vmesh_region_rec* in, const vmesh_region_rec* out) {
    // An entity with the same region on both sides lies inside it and does not count as boundary.
    return in != out && (in == r || out == r);
  });
}

int side_of(const Face& f, const vmesh_region_rec* r) {
  // 1 means the region is the inner one. 0 means anything else, so the value tells the outer side
  // only for an entity known to bound the region.
  return f.sides([&](const vmesh_region_rec* in, const vmesh_region_rec*) { return in == r ? 1 : 0; });
}

bool matches(vmesh_curve_rec* k, vmesh_curve_rec* c) {
  if (k == c) return true;
  if (k == nullptr || c == nullptr) return false;
  // Two different curve records match when they come from one physical curve and their ranges on
  // it overlap, so faces may use differently cut subcurves of the same curve.
  return vmesh_get_physical_parent_curve(k) == vmesh_get_physical_parent_curve(c) &&
         vmesh_check_subcurve_overlap(k, c) != 0;
}

// The sense of a surface at its boundary curve i.
int surface_sense(const vmesh_surface_rec* s, int i) { return ((i == 0 || i == 3) ? 1 : 0) ^ (s->reversed[i] != 0); }

vmesh_curve_rec* matching_surface_curve(vmesh_surface_rec* s, vmesh_curve_rec* c, bool with_collapsed) {
  for (vmesh_curve_rec* k : s->curve)
    if (k != nullptr && (with_collapsed || k->collapsed == 0) && matches(k, c)) return k;
  return nullptr;
}

// Returns the entity's own curve record rather than c, since check_pair later looks that very
// record up in the two lists.
vmesh_curve_rec* matching_list_curve(const Face& f, vmesh_curve_rec* c) {
  for (vmesh_list_rec* list : {f.curves(1), f.curves(0)})
    for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      auto* k = static_cast<vmesh_curve_rec*>(n->item);
      if (k->collapsed == 0 && matches(k, c)) return k;
    }
  return nullptr;
}

// The one other boundary entity of the region that uses the curve; false when the curve
// is shared ambiguously.
bool find_neighbour(vmesh_region_rec* r, vmesh_curve_rec* c, const Face& own, Face* found, vmesh_curve_rec** k) {
  *found = {};
  *k = nullptr;
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next) {
    const Face f{VMESH_SURFACE, n->item};
    // The asking entity uses the curve itself, so without this test it would be found as its own
    // neighbour.
    if (f.e == own.e || !is_boundary(f, r)) continue;
    if (vmesh_curve_rec* m = matching_surface_curve(f.surface(), c, false)) {
      // A second user makes the curve ambiguous. The first match stays in the outputs, so they
      // must not be read after false.
      if (found->e != nullptr) return false;
      *found = f, *k = m;
      continue;
    }
    if (found->e != nullptr) continue;
    // A physical surface fixed on a face shares the curve as well.
    for (vmesh_list_rec* m = f.surface()->fixed_surfaces; m != nullptr; m = m->next) {
      // Such a match also counts as ambiguous, which makes check_curve leave the curve alone
      // instead of reporting a missing neighbour. Virtual fixed surfaces do not count, while
      // collapsed curves of the fixed surface do.
      auto* fixed = static_cast<vmesh_surface_rec*>(m->item);
      if (fixed->is_virtual == 0 && matching_surface_curve(fixed, c, true) != nullptr) return false;
    }
  }
  for (int kind : {VMESH_PATCH, VMESH_SHELL})
    for (vmesh_list_rec* n = kind == VMESH_PATCH ? r->boundary_patches : r->boundary_shells; n != nullptr;
         n = n->next) {
      const Face f{kind, n->item};
      if (f.e == own.e || !is_boundary(f, r)) continue;
      if (vmesh_curve_rec* m = matching_list_curve(f, c)) {
        if (found->e != nullptr) return false;
        *found = f, *k = m;
      }
    }
  // Also true when nothing was found; an empty found entity is how the caller learns that the
  // neighbour is missing.
  return true;
}

bool in_list(vmesh_list_rec* list, const vmesh_curve_rec* k) {
  // Compares records, not physical parents, which suffices because k was taken from one of these
  // lists.
  for (; list != nullptr; list = list->next)
    if (list->item == k) return true;
  return false;
}

void add_error_face(const Face& f) {
  if (f.kind == VMESH_SURFACE) vmesh_add_error_surface(f.e);
  else if (f.kind == VMESH_PATCH) vmesh_add_error_patch(f.e);
  else vmesh_add_error_shell(f.e);
}

// The orientation message of an entity and its neighbour by their kinds.
int pair_message(int own, int other) {
  // One number is enough here, since check_curve drops a surface's pairs with patches and shells
  // before they are compared.
  if (own == VMESH_SURFACE) return 3432;
  if (own == VMESH_PATCH) return other == VMESH_PATCH ? 3433 : other == VMESH_SHELL ? 3437 : 3435;
  return other == VMESH_SHELL ? 3434 : other == VMESH_PATCH ? 3438 : 3436;
}

// Two entities with the region on the same kind of side run along the curve in opposite
// senses, two with it on opposite kinds of side in the same sense. The own sense is the
// curve's place (direction) and, for a surface, its side's reversal.
void check_pair(vmesh_region_rec* r, vmesh_curve_rec* c, vmesh_curve_rec* k, const Face& own, const Face& other,
                int own_side, int direction, int reversed) {
  // Say the own surface uses the curve as side 0, not reversed, with the region inside: sense 1,
  // side 1, value 0. A neighbour with the region inside and sense 0 gives 0 ^ 1 = 1, which
  // differs, so the pair is consistent. With sense 1 it gives 1 ^ 1 = 0, which is equal, and the
  // error is raised. If the region is outside that neighbour, sense 1 gives 1 ^ 0 = 1 and is
  // right.
  const int own_sense = own.kind == VMESH_SURFACE ? direction ^ (reversed != 0 ? 1 : 0) : direction;
  const int own_value = own_sense ^ own_side, other_side = side_of(other, r);
  bool consistent = false;
  if (other.kind == VMESH_SURFACE) {
    // The side is found by the neighbour's own curve k, as c may be a different subcurve. If k is
    // none of the four sides, the pair stays inconsistent.
    for (int i = 0; i < 4; ++i)
      if (other.surface()->curve[i] == k) {
        consistent = own_value != (surface_sense(other.surface(), i) ^ other_side);
        break;
      }
  } else {
    // A curve that stands in both lists is used in both senses. One of the two comparisons then
    // holds whatever the own value is, so such a pair passes.
    const bool first = in_list(other.curves(1), k), second = in_list(other.curves(0), k);
    if (!first && !second) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    consistent = (first && own_value != (1 ^ other_side)) || (second && own_value != (0 ^ other_side));
  }
  if (consistent) return;
  // While the run is terminating no entities are added to the error sets, but the error below is
  // still raised.
  if (vmesh_run.terminating == 0) {
    vmesh_add_error_region(r);
    add_error_face(own);
    add_error_face(other);
    vmesh_add_error_curve(c);
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, pair_message(own.kind, other.kind), kRoutine, "%d %d %d", r->id, own.id(), other.id());
}

// The pair check named by the two kinds.
void run_pair_check(vmesh_region_rec* r, vmesh_curve_rec* c, vmesh_curve_rec* k, const Face& own, const Face& other,
                    int side, int direction, int reversed) {
  if (own.kind == VMESH_SURFACE) {
    // The other entity is known to be a surface here, because check_curve has already returned for
    // a surface paired with a patch or shell.
    vmesh_check_surface_surface(r, c, k, own.surface(), other.surface(), side, direction, reversed);
  } else if (own.kind == VMESH_PATCH) {
    if (other.kind == VMESH_SURFACE) vmesh_check_patch_surface(r, c, k, own.patch(), other.surface(), side, direction, reversed);
    else if (other.kind == VMESH_PATCH) vmesh_check_patch_patch(r, c, k, own.patch(), other.patch(), side, direction, reversed);
    else vmesh_check_patch_shell(r, c, k, own.patch(), other.shell(), side, direction, reversed);
  } else {
    if (other.kind == VMESH_SURFACE) vmesh_check_shell_surface(r, c, k, own.shell(), other.surface(), side, direction, reversed);
    else if (other.kind == VMESH_PATCH) vmesh_check_shell_patch(r, c, k, own.shell(), other.patch(), side, direction, reversed);
    else vmesh_check_shell_shell(r, c, k, own.shell(), other.shell(), side, direction, reversed);
  }
}

void check_curve(vmesh_region_rec* r, vmesh_curve_rec* c, const Face& own, int direction, int reversed) {
  if (c == nullptr || c->collapsed != 0) return;
  vmesh_curve_rec* k = nullptr;
  vmesh_surface_rec* s = nullptr;
  vmesh_patch_rec* p = nullptr;
  vmesh_shell_rec* h = nullptr;
  // Writes into k the neighbour's matching curve, which may differ from c and is what check_pair
  // looks up.
  if (vmesh_find_curve_neighbour_entity(r, vmesh_get_physical_parent_curve(c), c, &k, own.surface(), own.patch(),
                                        own.shell(), &s, &p, &h) == 0)
    return;
  // With all three pointers null this becomes a shell with a null record, which the next test
  // takes as a missing neighbour.
  const Face other = s != nullptr ? Face{VMESH_SURFACE, s} : p != nullptr ? Face{VMESH_PATCH, p} : Face{VMESH_SHELL, h};
  if (other.e == nullptr) {
    if (vmesh_run.terminating == 0) vmesh_add_error_region(r), vmesh_add_error_curve(c);
    const int number = own.kind == VMESH_SURFACE ? 3429 : own.kind == VMESH_PATCH ? 3430 : 3431;
    VMESH_ERROR(VMESH_MANIP_ERROR, number, kRoutine, "%d %d %d", r->id, c->id, own.id());
  }
  // A patch found from a surface checks the pair from its own side.
  if (own.kind == VMESH_SURFACE && other.kind != VMESH_SURFACE) return;
  // A pair of two surfaces gets here from both of them, so it is checked once from each side. A
  // surface and a patch or shell are compared only when the patch or shell is the owner.
  run_pair_check(r, c, k, own, other, side_of(own, r), direction, reversed);
}

}  // namespace

int vmesh_find_curve_neighbour_entity(vmesh_region_rec* r, vmesh_curve_rec*, vmesh_curve_rec* c, vmesh_curve_rec** k,
                                      vmesh_surface_rec* own_surface, vmesh_patch_rec* own_patch,
                                      vmesh_shell_rec* own_shell, vmesh_surface_rec** surface, vmesh_patch_rec** patch,
                                      vmesh_shell_rec** shell) {
  *surface = nullptr, *patch = nullptr, *shell = nullptr;
  // The own pointers are tried in the order surface, patch, shell, and the first that is not null
  // is taken.
  const Face own = own_surface != nullptr ? Face{VMESH_SURFACE, own_surface}
                   : own_patch != nullptr ? Face{VMESH_PATCH, own_patch}
                                          : Face{VMESH_SHELL, own_shell};
  Face found;
  // On 0 the three entity outputs are null although k may already be set, so the return value has
  // to be tested first.
  if (!find_neighbour(r, c, own, &found, k)) return 0;
  if (found.surface() != nullptr) *surface = found.surface();
  if (found.patch() != nullptr) *patch = found.patch();
  if (found.shell() != nullptr) *shell = found.shell();
  return 1;
}

// Rebuilds the two faces from typed pointers and forwards to check_pair. The result 1 carries no
// verdict; a mismatch is raised as an error inside.
#define VMESH_PAIR_CHECK(name, Own, own_kind, Other, other_kind)                                                     \
  int name(vmesh_region_rec* r, vmesh_curve_rec* c, vmesh_curve_rec* k, Own* own, Other* other, int side,          \
           int direction, int reversed) {                                                                         \
    check_pair(r, c, k, Face{own_kind, own}, Face{other_kind, other}, side, direction, reversed);                 \
    return 1;                                                                                                      \
  }
VMESH_PAIR_CHECK(vmesh_check_surface_surface, vmesh_surface_rec, VMESH_SURFACE, vmesh_surface_rec, VMESH_SURFACE)
VMESH_PAIR_CHECK(vmesh_check_patch_patch, vmesh_patch_rec, VMESH_PATCH, vmesh_patch_rec, VMESH_PATCH)
VMESH_PAIR_CHECK(vmesh_check_shell_shell, vmesh_shell_rec, VMESH_SHELL, vmesh_shell_rec, VMESH_SHELL)
VMESH_PAIR_CHECK(vmesh_check_patch_surface, vmesh_patch_rec, VMESH_PATCH, vmesh_surface_rec, VMESH_SURFACE)
VMESH_PAIR_CHECK(vmesh_check_shell_surface, vmesh_shell_rec, VMESH_SHELL, vmesh_surface_rec, VMESH_SURFACE)
VMESH_PAIR_CHECK(vmesh_check_patch_shell, vmesh_patch_rec, VMESH_PATCH, vmesh_shell_rec, VMESH_SHELL)
VMESH_PAIR_CHECK(vmesh_check_shell_patch, vmesh_shell_rec, VMESH_SHELL, vmesh_patch_rec, VMESH_PATCH)
#undef VMESH_PAIR_CHECK

void vmesh_check_region_topology(vmesh_region_rec* r) {
  if (r == nullptr || r->is_virtual != 0) return;
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next) {
    const Face own{VMESH_SURFACE, n->item};
    const vmesh_surface_rec* s = own.surface();
    // Sides 0 and 3 count as direction 1, sides 1 and 2 as direction 0. surface_sense uses the
    // same rule for the neighbour, so the two must change together. Null sides are passed on and
    // dropped by check_curve.
    for (int i = 0; i < 4; ++i) check_curve(r, s->curve[i], own, (i == 0 || i == 3) ? 1 : 0, s->reversed[i]);
  }
  for (int kind : {VMESH_PATCH, VMESH_SHELL})
    for (vmesh_list_rec* n = kind == VMESH_PATCH ? r->boundary_patches : r->boundary_shells; n != nullptr;
         n = n->next) {
      const Face own{kind, n->item};
      // The list a curve stands in gives its direction: 1 for the positive, 0 for the negative.
      // The reversal flag is handed along, but check_pair applies it only when the owner is a
      // surface.
      for (int sense : {1, 0})
        for (vmesh_list_rec* m = own.curves(sense); m != nullptr; m = m->next)
          check_curve(r, static_cast<vmesh_curve_rec*>(m->item), own, sense,
                      static_cast<vmesh_curve_rec*>(m->item)->reversed);
    }
}
