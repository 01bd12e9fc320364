// The mirroring requests of curves, surfaces and patches and the mirror options of
// interfaces, checked once per run: compatible pairs are set up, incompatible requests
// dropped with a warning, incompatible interfaces end the run, and interface options
// that the established links override are reported.
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_mirror_kinds.h"

using namespace vmesh_mirror;

namespace {

// The overloads give the templates below one name for every kind's check. Callers take exactly 1
// as compatible, so any other result counts as a mismatch. The first argument is the side that is
// to mirror, the second the one it mirrors.
int compatible(vmesh_curve_rec* e, vmesh_curve_rec* m) { return vmesh_check_curve_likeness(e, m, 0); }
int compatible(vmesh_surface_rec* e, vmesh_surface_rec* m) { return vmesh_check_surface_pair_topology(e, m); }
int compatible(vmesh_patch_rec* e, vmesh_patch_rec* m) { return vmesh_check_patch_pair_topology(e, m); }
int compatible(vmesh_shell_rec* e, vmesh_shell_rec* m) { return vmesh_check_shell_pair_topology(e, m); }

// request is 1 when the entity's own statement asks for the mirroring and 0 when an interface
// does. With 1 the set-up confirms the target already stored in e; with 0 it has to find a place
// for a new link in the chains.
void set_up(vmesh_curve_rec* e, vmesh_curve_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_curve_mirroring(e, m, request, simple, weak, octree, given);
}
void set_up(vmesh_surface_rec* e, vmesh_surface_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_surface_mirroring(e, m, request, simple, weak, octree, given);
}
void set_up(vmesh_patch_rec* e, vmesh_patch_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_patch_mirroring(e, m, request, simple, weak, octree, given);
}
void set_up(vmesh_shell_rec* e, vmesh_shell_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_shell_mirroring(e, m, request, simple, weak, octree, given);
}

// Per kind: the dropped request, the incompatible interface, and the interface option
// warnings (simple, weak, octree; ignored, then may be ignored).
struct kind_messages {
  int dropped, incompatible;
  // Indexed by the which argument of report_option: 0 simple, 1 weak, 2 octree. For curve sides
  // the octree option thus gives 8417 when it is ignored and 8299 when it may be.
  int ignored[3], maybe[3];
};
constexpr kind_messages kCurve{7078, 4034, {8409, 8413, 8417}, {8295, 8402, 8299}};
constexpr kind_messages kSurface{7001, 4035, {8410, 8414, 8418}, {8296, 8403, 8300}};
constexpr kind_messages kPatch{7002, 4036, {8411, 8415, 8419}, {8297, 8404, 8301}};
constexpr kind_messages kShell{7003, 4037, {8412, 8416, 8420}, {8298, 8405, 8302}};
// The pointer serves to choose the overload and is not read.
constexpr const kind_messages& messages(const vmesh_curve_rec*) { return kCurve; }
constexpr const kind_messages& messages(const vmesh_surface_rec*) { return kSurface; }
constexpr const kind_messages& messages(const vmesh_patch_rec*) { return kPatch; }
constexpr const kind_messages& messages(const vmesh_shell_rec*) { return kShell; }

void warn(int number, const char* format, int a, int b, int c = 0) {
  VMESH_WARNING(number, format, a, b, c);
  ++vmesh_run.warning_count;
}

template <class E>
void check_request(E* e) {
  if (e == nullptr || e->id == 0 || e->is_virtual != 0) return;
  E* m = target(e);
  if (m == nullptr) return;
  if (compatible(e, m) == 1) {
    set_up(e, m, 1, e->mirror_simple, e->mirror_weak, e->mirror_octree, e->mirror_octree_given);
    return;
  }
  warn(messages(e).dropped, "%d %d", e->id, m->id);
  // The target's count was never raised for this request.
  target(e) = nullptr;
  // With the target and these fields cleared, a later interface finds e free, and no weak or
  // octree setting of the dropped request can win over the interface's own.
  e->mirror = e->mirror_weak = e->mirror_simple = e->mirror_octree = e->mirror_octree_given = 0;
}

template <class E>
void check_all(int reg) {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[reg]; n != nullptr; n = n->next)
    check_request(static_cast<E*>(n->item));
}

// Whether a side's own link overrides an option of the interface: flag picks the field
// that conflicts with it.
template <class E, class Conflicts>
void report_option(const vmesh_interface_rec* i, E* s1, E* s2, int which, Conflicts conflicts) {
  const kind_messages& k = messages(s1);
  bool ignored;
  // The set-up may have left the link on either side, so both directions are tried. When neither
  // side points straight at the other, no single link can be compared with the option, and it is
  // reported as possibly ignored.
  if (target(s2) == s1)
    ignored = conflicts(s2) || (target(s1) == s2 && conflicts(s1));
  else if (target(s1) == s2)
    ignored = conflicts(s1);
  else
    return warn(k.maybe[which], "%d %d %d", i->id, s1->id, s2->id);
  if (ignored) warn(k.ignored[which], "%d %d %d", i->id, s1->id, s2->id);
}

template <class E>
void check_interface(vmesh_interface_rec* i, E* s1, E* s2, bool stream_rejects) {
  if (s1 == nullptr || s2 == nullptr) return;  // the statement's completion check reports it
  if (stream_rejects || compatible(s2, s1) != 1)
    VMESH_ERROR(VMESH_MANIP_ERROR, messages(s1).incompatible, "vmesh_check_interface_mirror", "%d %d %d", s1->id,
                s2->id, i->id);
  // s2 is the mirroring side here, as in the check above. The set-up has to come before the
  // reports, which read the targets and flags it leaves behind.
  set_up(s2, s1, 0, i->simple, i->weak, i->octree_mirror, i->octree_given);
  // A mirror value of 1 also protects the link: when the same pair is set up again with request 0,
  // mirror_weak is overwritten only while mirror is 0.
  if (target(s2) == s1) s2->mirror = 1;
  if (target(s1) == s2 && s1->mirror_simple == 1 && s1->mirror_weak == 0) s1->mirror = 1;
  // A simple interface conflicts with a weak link, and a weak interface with a link on which
  // simple mirroring is in effect.
  if (i->simple != 0) report_option(i, s1, s2, 0, [](E* s) { return s->mirror_weak != 0; });
  if (i->weak != 0) report_option(i, s1, s2, 1, [](E* s) { return kind<E>::in_effect(s) != 0; });
  if (i->octree_given != 0) {
    // If the interface gives 1 and the linked side was given 0, the option is reported as ignored.
    // A directly linked side without a given value has just taken over the interface's in the
    // set-up, so the two agree and nothing is said.
    const int value = i->octree_mirror;
    report_option(i, s1, s2, 2,
                  [value](E* s) { return s->mirror_octree_given != 0 && s->mirror_octree != value; });
  }
}

}  // namespace

void vmesh_check_curve_mirror_request(vmesh_curve_rec* curve) { check_request(curve); }
void vmesh_check_surface_mirror_request(vmesh_surface_rec* surface) { check_request(surface); }
void vmesh_check_patch_mirror_request(vmesh_patch_rec* patch) { check_request(patch); }
void vmesh_check_shell_mirror_request(vmesh_shell_rec* shell) { check_request(shell); }

void vmesh_check_weak_mirroring() {
  // The set-up clears this flag for a weak or inexact mirroring. Starting from 1, a 0 after the
  // walks means that at least one occurred, and one warning covers them all.
  vmesh_requests.no_weak_mirroring = 1;
  // Curves go first, so their own requests are already confirmed or dropped when the set-up of an
  // area turns to its boundary curves.
  check_all<vmesh_curve_rec>(VMESH_REG_CURVE);
  check_all<vmesh_surface_rec>(VMESH_REG_SURFACE);
  check_all<vmesh_patch_rec>(VMESH_REG_PATCH);
  check_all<vmesh_shell_rec>(VMESH_REG_SHELL);
  if (vmesh_requests.no_weak_mirroring == 0) {
    VMESH_WARNING(8057, nullptr);
    ++vmesh_run.warning_count;
  }
}

void vmesh_check_interface_mirror(vmesh_interface_rec* i) {
  if (i == nullptr || i->id == 0 || i->is_virtual != 0) return;
  // The casts below are unchecked: side_kind must agree with the records that side1 and side2
  // point to. A nonzero mode_value rules out curve and surface sides but has no effect on patches
  // and shells.
  switch (i->side_kind) {
    case VMESH_VERTEX:
      return;
    case VMESH_CURVE:
      return check_interface(i, static_cast<vmesh_curve_rec*>(i->side1), static_cast<vmesh_curve_rec*>(i->side2),
                             i->mode_value != 0);
    case VMESH_SURFACE:
      return check_interface(i, static_cast<vmesh_surface_rec*>(i->side1),
                             static_cast<vmesh_surface_rec*>(i->side2), i->mode_value != 0);
    case VMESH_PATCH:
      return check_interface(i, static_cast<vmesh_patch_rec*>(i->side1), static_cast<vmesh_patch_rec*>(i->side2),
                             false);
    case VMESH_SHELL:
      return check_interface(i, static_cast<vmesh_shell_rec*>(i->side1), static_cast<vmesh_shell_rec*>(i->side2),
                             false);
    default:
      // The record stays in the list with id 0. The test at the top then skips it, so a second
      // call cannot lower the count again.
      i->id = 0;
      --vmesh_model.registry.counts[VMESH_REG_INTERFACE];
      return;
  }
}

void vmesh_check_weak_interface_mirroring() {
  if (vmesh_model.registry.lists[VMESH_REG_INTERFACE] == nullptr) return;
  // Set anew so that 8329 speaks of the interfaces alone. A pair that is already linked directly
  // leaves the set-up before the identity test and does not clear the flag.
  vmesh_requests.no_weak_mirroring = 1;
  for (vmesh_list_rec* n = vmesh_model.registry.lists[VMESH_REG_INTERFACE]; n != nullptr; n = n->next)
    vmesh_check_interface_mirror(static_cast<vmesh_interface_rec*>(n->item));
  if (vmesh_requests.no_weak_mirroring == 0) {
    VMESH_WARNING(8329, nullptr);
    ++vmesh_run.warning_count;
  }
}
