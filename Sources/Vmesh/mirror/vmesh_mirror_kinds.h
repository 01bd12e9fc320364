// The mirror block as the chain operations see it, the same for every kind: the target,
// the mirrored-by count and the simple-in-effect flag sit under kind-specific names.
#pragma once

#include <cstdint>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"

namespace vmesh_mirror {

// Left undefined on purpose of the lookup: an entity type without a specialisation below fails to
// compile instead of being given wrong fields.
template <class E>
struct kind;

template <>
struct kind<vmesh_curve_rec> {
  // Returned by reference, so that the chain operations can rewrite the link as well as read it.
  static vmesh_curve_rec*& target(vmesh_curve_rec* e) { return e->mirror_curve; }
  static int16_t& count(vmesh_curve_rec* e) { return e->mirrored_by; }
  static int32_t& in_effect(vmesh_curve_rec* e) { return e->mirror_simple_in_effect; }
};
template <>
struct kind<vmesh_surface_rec> {
  static vmesh_surface_rec*& target(vmesh_surface_rec* e) { return e->mirror_surface; }
  static int16_t& count(vmesh_surface_rec* e) { return e->work_mirror; }
  static int32_t& in_effect(vmesh_surface_rec* e) { return e->work_mirror_flag; }
};
template <>
struct kind<vmesh_patch_rec> {
  static vmesh_patch_rec*& target(vmesh_patch_rec* e) { return e->mirror_patch; }
  static int16_t& count(vmesh_patch_rec* e) { return e->work_mirror; }
  static int32_t& in_effect(vmesh_patch_rec* e) { return e->work_mirror_flag; }
};

template <>
struct kind<vmesh_shell_rec> {
  static vmesh_shell_rec*& target(vmesh_shell_rec* e) { return e->mirror_shell; }
  static int16_t& count(vmesh_shell_rec* e) { return e->work_mirror; }
  static int32_t& in_effect(vmesh_shell_rec* e) { return e->work_mirror_flag; }
};

template <class E>
E*& target(E* e) {
  return kind<E>::target(e);
}

// Neither established, simple nor weak: the only links a chain join may reroute.
template <class E>
bool is_free(const E* e) {
  return e->mirror == 0 && e->mirror_simple == 0 && e->mirror_weak == 0;
}

template <class E>
void clear(E* e) {
  // The count must be lowered while the target is still known.
  if (E* t = target(e)) --kind<E>::count(t);
  target(e) = nullptr;
  e->mirror = e->mirror_weak = e->mirror_simple = e->mirror_octree = e->mirror_octree_given = 0;
}

template <class E>
int chain_ok(E* e) {
  for (E* x = e; x != nullptr; x = target(x))
    if (x->mirror_weak != 0) return 0;
  return 1;
}

template <class E>
int find_in_chain(E* start, E* item, E** last_free) {
  if (last_free != nullptr) *last_free = nullptr;
  for (E* x = start; x != nullptr; x = target(x)) {
    // The end of a chain may have its flags at zero, yet it has no link to reroute, so a target is
    // required as well.
    if (last_free != nullptr && is_free(x) && target(x) != nullptr) *last_free = x;
    if (x == item) return 1;
  }
  return 0;
}

template <class E>
E* root(E* e) {
  E* x = e;
  while (x != nullptr && target(x) != nullptr) x = target(x);
  return x;
}

template <class E>
int junction(E* a, E* b, E** junction, E** free_a, E** free_b) {
  // A record has a single target, so two chains that meet share everything from there on, and
  // comparing their ends is enough to tell whether they meet.
  if (junction == nullptr) return root(a) == root(b) ? 1 : 0;
  *junction = nullptr;
  if (free_a != nullptr) *free_a = nullptr;
  if (free_b != nullptr) *free_b = nullptr;
  // A negative id marks membership of a's chain, which spares a search of that chain for each
  // record of b's. An id of 0 could not carry the mark.
  for (E* x = a; x != nullptr; x = target(x)) x->id = -x->id;
  E* last_free = nullptr;
  for (E* x = b; x != nullptr; x = target(x)) {
    if (is_free(x) && target(x) != nullptr) last_free = x;
    if (x->id < 0) {
      *junction = x;
      break;
    }
  }
  // The same walk a second time restores the ids. It has to run before either return below, or the
  // records would keep negative ids.
  for (E* x = a; x != nullptr; x = target(x)) x->id = -x->id;
  if (*junction == nullptr) return 0;
  if (free_b != nullptr) *free_b = last_free;
  // On a's side the first free link before the junction is taken, on b's side the last one met.
  // For A1 to A2 to J and B1 to B2 to J, with free links and J the end, free_a is A1 and free_b is
  // B2.
  if (free_a != nullptr)
    for (E* x = a; x != *junction; x = target(x))
      if (is_free(x) && target(x) != nullptr) {
        *free_a = x;
        break;
      }
  return 1;
}

template <class E>
int ancestor(E* e, E* other) {
  for (E* x = target(e); x != nullptr; x = target(x))
    if (x == other) return 1;
  return 0;
}

template <class E>
void reroot(E* e) {
  if (target(e) == nullptr) return;
  E* prev = nullptr;
  E* end = e;
  for (E* x = e; x != nullptr;) {
    // The next record is read before the link is turned, as it can't be reached afterwards.
    E* next = target(x);
    target(x) = prev;
    prev = x, end = x, x = next;
  }
  // Records in between lose one mirroring neighbour and gain another, so only the two ends change.
  // Counts 0, 1, 1 along A to B to C become 1, 1, 0 after the turn.
  ++kind<E>::count(e);
  --kind<E>::count(end);
}

// x's target becomes y; a target x still had is let go first, so counts stay true.
template <class E>
void link(E* x, E* y, int established, int simple, int weak, int octree, int octree_given) {
  // Linking again to the same target lowers and then raises its count, so it comes out unchanged.
  if (E* old = target(x)) --kind<E>::count(old);
  target(x) = y;
  ++kind<E>::count(y);
  x->mirror = established, x->mirror_simple = simple, x->mirror_weak = weak;
  x->mirror_octree = octree, x->mirror_octree_given = octree_given;
}

}  // namespace vmesh_mirror
