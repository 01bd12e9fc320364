// Duplication groups that mirroring implies: a mirrored area whose target is quad-mapped
// joins the target's group, group members without a mapping lose their duplication,
// mapped members pass their groups on to their curves, and curves that mirror a mapped
// side through a chain join that side's group.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Keeps duplication groups as plain lists in which members name each other, and runs the same
// templates over surfaces, patches and shells through small overloads. For areas, joining comes
// first, then the request check, which may hand a mapping wish to an unmapped member, and last the
// mapping check, which drops members whose mapping is gone and merges the curves of the rest. For
// curves, the two marking passes must be complete before the duplication step, because it reads
// the marks they leave on mirror targets. Nothing here resets those marks.
template <class T>
T* item(const vmesh_list_rec* n) {
  return static_cast<T*>(n->item);
}

template <class E>
bool lists(E* a, E* b) {
  return vmesh_find_item_list(a->duplicates, b) != nullptr;
}

// Groups are symmetric: a listing b always comes with b listing a.
template <class E>
void list_each_other(E* a, E* b) {
  // An entity must not list itself. The two directions are tested apart, so repeated calls add no
  // second entry and a one-sided link is completed.
  if (a == b) return;
  if (!lists(a, b)) vmesh_add_item_to_head(&a->duplicates, b);
  if (!lists(b, a)) vmesh_add_item_to_head(&b->duplicates, a);
}

// e joins q's group: every member of it, then q itself.
template <class E>
void join_group(E* e, E* q) {
  // New entries go into the lists of e and of the members, so q's own list stays unchanged while
  // it is walked. If e is already among the members, that pair is skipped.
  for (vmesh_list_rec* n = q->duplicates; n != nullptr; n = n->next) list_each_other(e, item<E>(n));
  list_each_other(e, q);
}

template <class E>
void leave_group(E* e) {
  // The others must forget e before its own list is destroyed, since that list is the only way to
  // find them. The remaining members stay grouped with one another.
  for (vmesh_list_rec* n = e->duplicates; n != nullptr; n = n->next) vmesh_remove_item_list(&item<E>(n)->duplicates, e);
  e->duplicates = vmesh_destroy_list(e->duplicates);
}

void merge_curve_lists(const vmesh_list_rec* a, const vmesh_list_rec* b) {
  // Curves are paired by position alone, so both lists must run in matching order. With three
  // curves against two, the third joins nothing.
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    vmesh_merge_curve_duplication_groups(item<vmesh_curve_rec>(a), item<vmesh_curve_rec>(b));
}

// These overloads have to stand before the templates that call them: argument-dependent lookup at
// instantiation does not reach into an unnamed namespace. A further area type needs the whole set
// here.
void prepare_mapping(vmesh_surface_rec* s) { vmesh_prepare_surface_quad_mapping(s); }
void prepare_mapping(vmesh_patch_rec* p) { vmesh_prepare_patch_quad_mapping(p); }
void prepare_mapping(vmesh_shell_rec* h) { vmesh_prepare_shell_quad_mapping(h); }
int geometry(vmesh_shell_rec* e, vmesh_shell_rec* m) { return vmesh_check_shell_pair_geometry(e, m, 1); }
int geometry(vmesh_surface_rec* e, vmesh_surface_rec* m) { return vmesh_check_surface_pair_geometry(e, m, 1); }
int geometry(vmesh_patch_rec* e, vmesh_patch_rec* m) {
  // The pair check demands a place for the sign, but only its result matters here.
  int sign = 0;
  return vmesh_check_patch_pair_geometry(e, m, 1, &sign);
}
vmesh_surface_rec* mirror_target(vmesh_surface_rec* s) { return s->mirror_surface; }
vmesh_patch_rec* mirror_target(vmesh_patch_rec* p) { return p->mirror_patch; }
vmesh_shell_rec* mirror_target(vmesh_shell_rec* h) { return h->mirror_shell; }
void merge_curves(vmesh_surface_rec* e, vmesh_surface_rec* q) { vmesh_merge_surface_curve_duplication_groups(e, q); }
void merge_curves(vmesh_patch_rec* e, vmesh_patch_rec* q) { vmesh_merge_patch_curve_duplication_groups(e, q); }
void merge_curves(vmesh_shell_rec* e, vmesh_shell_rec* q) { vmesh_merge_shell_curve_duplication_groups(e, q); }
vmesh_curve_rec* map_side(const vmesh_surface_rec* s, int slot) { return vmesh_get_surface_map_side(s, slot); }
vmesh_curve_rec* map_side(const vmesh_patch_rec* p, int slot) { return vmesh_get_patch_map_side(p, slot); }
vmesh_curve_rec* map_side(const vmesh_shell_rec* h, int slot) { return static_cast<vmesh_curve_rec*>(h->work_refs[slot]); }
constexpr int no_mapping(const vmesh_surface_rec*) { return 7038; }
constexpr int no_mapping(const vmesh_patch_rec*) { return 7039; }
constexpr int no_mapping(const vmesh_shell_rec*) { return 7040; }
constexpr int mapping_failed(const vmesh_surface_rec*) { return 7035; }
constexpr int mapping_failed(const vmesh_patch_rec*) { return 7036; }
constexpr int mapping_failed(const vmesh_shell_rec*) { return 7037; }

void warn(int number, int id) {
  VMESH_WARNING(number, "%d", id);
  ++vmesh_run.warning_count;
}

template <class E>
void join_mirror_group(E* e) {
  if (e == nullptr || e->id == 0) return;
  E* m = mirror_target(e);
  // One mapped partner is enough to go on, and a target that already lists e means the work is
  // done.
  if (m == nullptr || (e->mapped == 0 && m->mapped == 0) || lists(m, e)) return;
  prepare_mapping(e);
  // The mapping is read again because the preparation may have changed it. If only the target was
  // mapped before, e joins only when its own preparation succeeded.
  if (e->mapped == 0 || e->mirror_simple != 1 || geometry(e, m) != 1) return;
  join_group(e, m);
}

template <class E>
void check_request(E* e) {
  if (e == nullptr || e->id == 0 || e->duplicates == nullptr || e->mapped != 0) return;
  // A member of id 0 (a shell whose boundary cancelled out) has nothing to map.
  for (vmesh_list_rec* n = e->duplicates; n != nullptr; n = n->next)
    if (item<E>(n)->id != 0 && item<E>(n)->mapped != 0) {
      // This is a request taken over from the group, not a finished mapping. With A unmapped and C
      // mapped in one group, A gets 1 here, and the mapping check later looks at whether it still
      // holds.
      e->mapped = 1;
      return;
    }
  leave_group(e);
  warn(no_mapping(e), e->id);
}

template <class E>
void check_mapping(E* e) {
  if (e == nullptr || e->id == 0 || e->duplicates == nullptr) return;
  if (e->mapped == 0) {
    leave_group(e);
    warn(mapping_failed(e), e->id);
    return;
  }
  // One equidistant member makes the group equidistant. The result is written to e and its sides
  // only, so the check has to run on each member; as members list each other, the order of these
  // calls does not matter.
  bool equidistant = e->equidistant != 0;
  for (vmesh_list_rec* n = e->duplicates; n != nullptr; n = n->next) {
    E* q = item<E>(n);
    // A member without a mapping has no sides to pair, and its equidistant flag must not count
    // either.
    if (q->id == 0 || q->mapped == 0) continue;
    merge_curves(e, q);
    if (q->equidistant != 0) equidistant = true;
  }
  if (!equidistant) return;
  e->equidistant = 1;
  for (int slot = 0; slot < 4; ++slot)
    if (vmesh_curve_rec* c = map_side(e, slot)) c->equidistant = 1;
}

bool usable(const vmesh_curve_rec* c) { return c != nullptr && c->id != 0 && c->is_virtual == 0; }

// c is one mapping side of an area it bounds and t the side opposite it there: the two
// are counted apart and must not share a group.
template <class E>
bool opposite_in(const vmesh_list_rec* areas, const vmesh_curve_rec* c, const vmesh_curve_rec* t) {
  for (; areas != nullptr; areas = areas->next) {
    const E* a = item<E>(areas);
    if (a == nullptr || a->id == 0 || a->hole != 0 || a->mapped == 0) continue;
    // Opposite sides sit in slots 0 and 1 and in slots 2 and 3, so slot ^ 1 turns 2 into 3 and 3
    // into 2.
    for (int slot = 0; slot < 4; ++slot)
      if (map_side(a, slot) == c && map_side(a, slot ^ 1) == t) return true;
  }
  return false;
}

[[noreturn]] void composed(const vmesh_curve_rec* c) {
  VMESH_ERROR(VMESH_MANIP_ERROR, 3576, "vmesh_duplicate_mirror_curve_quad_mapping", "%d", c->id);
}

}  // namespace

void vmesh_merge_curve_duplication_groups(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  // Empty side slots may be passed in unchecked, and merging the same pair again changes nothing.
  if (a == nullptr || b == nullptr || a == b || a->collapsed != 0 || lists(a, b)) return;
  join_group(a, b);
}

void vmesh_merge_surface_curve_duplication_groups(vmesh_surface_rec* e, vmesh_surface_rec* q) {
  // Sides are matched slot by slot, which relies on both surfaces storing their curves in
  // corresponding order.
  for (int i = 0; i < 4; ++i) vmesh_merge_curve_duplication_groups(e->curve[i], q->curve[i]);
  merge_curve_lists(e->fixed_curves, q->fixed_curves);
  for (const vmesh_list_rec *a = e->fixed_surfaces, *b = q->fixed_surfaces; a != nullptr && b != nullptr;
       a = a->next, b = b->next)
    for (int i = 0; i < 4; ++i)
      vmesh_merge_curve_duplication_groups(item<vmesh_surface_rec>(a)->curve[i], item<vmesh_surface_rec>(b)->curve[i]);
}

void vmesh_merge_patch_curve_duplication_groups(vmesh_patch_rec* e, vmesh_patch_rec* q) {
  merge_curve_lists(e->curves_pos, q->curves_pos);
  merge_curve_lists(e->curves_neg, q->curves_neg);
  merge_curve_lists(e->fixed_curves, q->fixed_curves);
}

// A shell's groups follow its second curve list and its fixed curves.
void vmesh_merge_shell_curve_duplication_groups(vmesh_shell_rec* e, vmesh_shell_rec* q) {
  merge_curve_lists(e->curves_neg, q->curves_neg);
  merge_curve_lists(e->fixed_curves, q->fixed_curves);
}

void vmesh_join_surface_duplication_group(vmesh_surface_rec* surface) { join_mirror_group(surface); }
void vmesh_join_patch_duplication_group(vmesh_patch_rec* patch) { join_mirror_group(patch); }
void vmesh_join_shell_duplication_group(vmesh_shell_rec* shell) { join_mirror_group(shell); }
void vmesh_check_surface_duplication_request(vmesh_surface_rec* surface) { check_request(surface); }
void vmesh_check_patch_duplication_request(vmesh_patch_rec* patch) { check_request(patch); }
void vmesh_check_shell_duplication_request(vmesh_shell_rec* shell) { check_request(shell); }
void vmesh_check_surface_duplication_mapping(vmesh_surface_rec* surface) { check_mapping(surface); }
void vmesh_check_patch_duplication_mapping(vmesh_patch_rec* patch) { check_mapping(patch); }
void vmesh_check_shell_duplication_mapping(vmesh_shell_rec* shell) { check_mapping(shell); }

void vmesh_mark_mapped_curve_mirror_chains(vmesh_curve_rec* c) {
  if (!usable(c) || c->mark != 0 || c->mapped_side_uses == 0) return;
  // For a chain c, t, u this marks t and u but not c. Stopping at a marked curve loses nothing,
  // since the curves beyond it were marked with it, and it also ends a chain that closes on
  // itself.
  for (vmesh_curve_rec* x = c->mirror_curve; x != nullptr && x->mark == 0; x = x->mirror_curve) x->mark = 1;
}

void vmesh_mark_curve_mirror_chains_to_mapped(vmesh_curve_rec* c) {
  if (!usable(c) || c->mark != 0 || c->mapped_side_uses != 0 || c->mirror_curve == nullptr) return;
  vmesh_curve_rec* t = c->mirror_curve;
  vmesh_curve_rec* end = t;
  // Looks for a marked curve further along or, failing that, for the last curve of the chain. A
  // mapped curve in the middle is found through its target: in c, x, y with x mapped, the first
  // pass has marked y, so x is marked here. That pass must therefore have covered all curves
  // before.
  for (vmesh_curve_rec* x = t->mirror_curve; x != nullptr; x = x->mirror_curve) {
    if (x->mark != 0) {
      for (vmesh_curve_rec* y = t; y != nullptr && y->mark == 0; y = y->mirror_curve) y->mark = 1;
      return;
    }
    end = x;
  }
  if (end->mapped_side_uses == 0) return;
  for (vmesh_curve_rec* y = t; y != nullptr; y = y->mirror_curve) y->mark = 1;
}

void vmesh_duplicate_mirror_curve_quad_mapping(vmesh_curve_rec* c) {
  if (!usable(c)) return;
  vmesh_curve_rec* t = c->mirror_curve;
  if (t == nullptr || t->mark == 0) return;
  // Grouping opposite sides of one mapped area would force the same division on both, although
  // they are counted apart.
  if (opposite_in<vmesh_surface_rec>(c->bounded_surfaces, c, t) || opposite_in<vmesh_patch_rec>(c->bounded_patches, c, t) ||
      opposite_in<vmesh_shell_rec>(c->bounded_shells, c, t))
    return;
  if (lists(t, c)) return;
  if (c->components != nullptr) composed(c);
  if (t->components != nullptr) composed(t);
  // Written out instead of calling join_group because each member must be checked for components
  // before c is linked to it.
  for (vmesh_list_rec* n = t->duplicates; n != nullptr; n = n->next) {
    vmesh_curve_rec* q = item<vmesh_curve_rec>(n);
    if (q->components != nullptr) composed(q);
    list_each_other(c, q);
  }
  list_each_other(c, t);
}
