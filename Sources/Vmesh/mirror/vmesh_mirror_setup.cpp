// Setting up a mirroring: e is to mirror m, by e's own MIRROR request or because an
// interface, an area mirroring or a chain join asks the two to be joined. The link goes
// into the existing chains so that every chain still ends at one entity meshed by itself
// and no weak link is rerouted.
#include <initializer_list>

#include "Vmesh/vmesh_mirror.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_mirror_kinds.h"

using namespace vmesh_mirror;

namespace {

// ---- what differs between the kinds ----

bool kind_checks(vmesh_curve_rec*, vmesh_curve_rec* m) { return m->collapsed == 0; }

// Two areas that share a listed curve cannot be mirrored: their meshes would meet there.
template <class E>
void refuse_shared_curve(E* e, E* m, const std::initializer_list<vmesh_list_rec*>& own,
                         const std::initializer_list<vmesh_list_rec*>& other, int message, const char* routine) {
  // Negating the ids marks the curves of e in place, so one pass over the lists of m finds a
  // common curve without comparing every pair. With curves 3 and 4 on e and 4 and 7 on m, the pass
  // meets -4. Ids must be positive on entry.
  auto flip = [&] {
    for (vmesh_list_rec* list : own)
      for (vmesh_list_rec* n = list; n != nullptr; n = n->next) {
        auto* c = static_cast<vmesh_curve_rec*>(n->item);
        c->id = -c->id;
      }
  };
  flip();
  vmesh_curve_rec* shared = nullptr;
  for (vmesh_list_rec* list : other)
    for (vmesh_list_rec* n = list; n != nullptr && shared == nullptr; n = n->next)
      if (static_cast<vmesh_curve_rec*>(n->item)->id < 0) shared = static_cast<vmesh_curve_rec*>(n->item);
  // The signs go back before the error is raised, so the message shows the curve's ordinary id and
  // no negative id outlives the check.
  flip();
  if (shared != nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, message, routine, "%d %d %d", e->id, m->id, shared->id);
}

template <class E>
void share_quad_flags(E* e, E* m) {
  // Either side's setting is enough for both. This happens before the set-up looks at existing
  // links, so a pair that is already linked shares the flags too.
  if (e->quad != 0 || m->quad != 0) e->quad = m->quad = 1;
  if (e->mapped != 0 || m->mapped != 0) e->mapped = m->mapped = 1;
}

bool kind_checks(vmesh_surface_rec* e, vmesh_surface_rec* m) {
  // Named locals keep both lists alive while their heads are walked.
  const vmesh_scoped_list own(e->curve), other(m->curve);
  refuse_shared_curve(e, m, {own.head}, {other.head}, 3993, "vmesh_set_surface_mirroring");
  share_quad_flags(e, m);
  return true;
}

bool kind_checks(vmesh_patch_rec* e, vmesh_patch_rec* m) {
  refuse_shared_curve(e, m, {e->curves_pos, e->curves_neg, e->fixed_curves},
                      {m->curves_pos, m->curves_neg, m->fixed_curves}, 3994, "vmesh_set_patch_mirroring");
  share_quad_flags(e, m);
  return true;
}

bool kind_checks(vmesh_shell_rec* e, vmesh_shell_rec* m) {
  refuse_shared_curve(e, m, {e->curves_pos, e->curves_neg, e->fixed_curves},
                      {m->curves_pos, m->curves_neg, m->fixed_curves}, 3995, "vmesh_set_shell_mirroring");
  share_quad_flags(e, m);
  return true;
}

// The last argument is written by the patch test alone; for the other kinds the sign stays at its
// initial 1.
int identity(vmesh_curve_rec* e, vmesh_curve_rec* m, int&) { return vmesh_check_curve_pair_compatibility(e, m, 1); }
int identity(vmesh_surface_rec* e, vmesh_surface_rec* m, int&) { return vmesh_check_surface_pair_geometry(e, m, 1); }
int identity(vmesh_patch_rec* e, vmesh_patch_rec* m, int& sign) { return vmesh_check_patch_pair_geometry(e, m, 1, &sign); }

constexpr int not_identical(const vmesh_curve_rec*) { return 7079; }
constexpr int not_identical(const vmesh_surface_rec*) { return 7080; }
constexpr int not_identical(const vmesh_patch_rec*) { return 7081; }
constexpr int not_identical(const vmesh_shell_rec*) { return 7082; }
int identity(vmesh_shell_rec* e, vmesh_shell_rec* m, int&) { return vmesh_check_shell_pair_geometry(e, m, 1); }

// An exact own request keeps the sense the identity test found (a simple one says +1).
template <class E>
void keep_orientation(E*, int) {}
// A non-template overload wins over the template for patches; for the other kinds the sign is
// discarded.
void keep_orientation(vmesh_patch_rec* e, int sign) { e->mirror_orientation = static_cast<int16_t>(sign); }

void after_identity(vmesh_curve_rec*, vmesh_curve_rec*, int, int) {}
void after_identity(vmesh_surface_rec*, vmesh_surface_rec*, int, int) {}
void after_identity(vmesh_shell_rec*, vmesh_shell_rec*, int, int) {}
// Iso meshing is shared by mirrored patches, but not through a weak or inexact link.
void after_identity(vmesh_patch_rec* e, vmesh_patch_rec* m, int identical, int weak) {
  if ((identical == 0 || weak == 1) && m->iso != 0) {
    m->iso = 0;
    VMESH_WARNING(8249, "%d", m->id);
    ++vmesh_run.warning_count;
  }
  if (e->iso == 0 && m->iso == 0) return;
  if (e->iso != 0 && m->iso == 0) {
    m->iso = 1, m->iso_type = e->iso_type;
  } else if (e->iso == 0) {
    e->iso = 1, e->iso_type = m->iso_type;
  }
  // If just one patch was iso, it has given the other its type above and the two agree. A
  // difference is therefore left only when both were iso already, and each then keeps its own
  // type.
  if (e->iso_type != m->iso_type) {
    VMESH_WARNING(8446, "%d %d", e->id, m->id);
    ++vmesh_run.warning_count;
  }
}

// Curves have no boundary to pass the mirroring on to; the area kinds hand it down to their
// curves.
void mirror_curves(vmesh_curve_rec*, vmesh_curve_rec*, int) {}
void mirror_curves(vmesh_surface_rec* x, vmesh_surface_rec* y, int weak) {
  vmesh_mirror_surface_boundary_curves(x, y, weak);
}
void mirror_curves(vmesh_patch_rec* x, vmesh_patch_rec* y, int weak) { vmesh_mirror_patch_boundary_curves(x, y, weak); }
void mirror_curves(vmesh_shell_rec* x, vmesh_shell_rec* y, int weak) { vmesh_mirror_shell_boundary_curves(x, y, weak); }

// These go through the public entry points, so a pair of roots joined by join_chains gets the full
// set-up with its own checks and identity test.
void set_mirroring(vmesh_curve_rec* e, vmesh_curve_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_curve_mirroring(e, m, request, simple, weak, octree, given);
}
void set_mirroring(vmesh_surface_rec* e, vmesh_surface_rec* m, int request, int simple, int weak, int octree,
                   int given) {
  vmesh_set_surface_mirroring(e, m, request, simple, weak, octree, given);
}
void set_mirroring(vmesh_patch_rec* e, vmesh_patch_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_patch_mirroring(e, m, request, simple, weak, octree, given);
}
void set_mirroring(vmesh_shell_rec* e, vmesh_shell_rec* m, int request, int simple, int weak, int octree, int given) {
  vmesh_set_shell_mirroring(e, m, request, simple, weak, octree, given);
}

// ---- the kind-neutral setup ----

template <class E>
struct setup {
  E* e;
  E* m;
  int request, weak, octree, given;
  // Set by run before join reads it: 1 for an exact or simple mirroring, 0 for an inexact one.
  int identical = 0;
  int sign = 1;  // of the patch identity test

  // x becomes the side that mirrors y. The boundary curves follow in the same direction and with
  // the same weakness, so areas and curves stay consistent.
  void make(E* x, E* y, int simple) {
    link(x, y, request, simple, weak, octree, given);
    mirror_curves(x, y, weak);
  }
  // A link that a reversal has just taken away leaves nothing to remove.
  static void remove(E* l) {
    if (l != nullptr && target(l) != nullptr) clear(l);
  }
  static void remove_between(E* a, E* b) {
    // Turning a chain may have reversed the link between a and b, so it is looked for on both
    // sides; if neither holds it, nothing happens.
    if (target(a) == b)
      clear(a);
    else if (target(b) == a)
      clear(b);
  }

  // Both chains hold on to their own: join without identity.
  void join_chains(bool from_c3) {
    // from_c3 is set by a caller that has already found the chains separate and the chain of e not
    // fit for turning, so both tests are skipped.
    if (!from_c3) {
      // A common root means that the two are joined already; one more link would close a loop.
      if (root(e) == root(m)) return;
      if (chain_ok(e) != 0) {
        reroot(e), make(e, m, identical);
        return;
      }
    }
    if (chain_ok(m) != 0) {
      reroot(m), make(m, e, identical);
      return;
    }
    // Neither chain may be turned, so their ends are joined instead. With e to a and m to b, b is
    // made to mirror a, and m reaches a through b. Options are passed as zero because this link is
    // not the one that was asked for.
    set_mirroring(root(m), root(e), 0, 0, 0, 0, 0);
  }

  // The exact link through the junction of the two chains (the free links on each side
  // are the ones that may give way).
  void join_at_junction() {
    E *j = nullptr, *fe = nullptr, *fm = nullptr;
    // Without a junction the chains are separate, and the new link needs no old one to give way.
    if (junction(e, m, &j, &fe, &fm) == 0) {
      identical = 1;
      if (chain_ok(e) == 0) return join_chains(true);
      reroot(e), make(e, m, identical);
      return;
    }
    // A junction that itself mirrors something is not the end of the chains; they are left as they
    // are.
    if (target(j) != nullptr) return;
    if (fe != nullptr && chain_ok(e) != 0) {
      // The target is saved first because turning the chain changes it. Take e to a to j and m to
      // j, with the link of a free: turning gives j to a to e, the link between a and j goes, and
      // e then mirrors m. The result is a to e to m to j, with one end. Linking before removing
      // would close a loop.
      E* former = target(fe);
      reroot(e), remove_between(fe, former), make(e, m, 1);
    } else if (fm != nullptr && chain_ok(m) != 0) {
      E* former = target(fm);
      reroot(m), remove_between(fm, former), make(m, e, 1);
    }
  }

  void join() {
    E* te = target(e);
    E* tm = target(m);
    E* l = nullptr;
    if (te != nullptr && tm != nullptr && kind<E>::count(e) > 0) {
      // An inexact mirroring never replaces an existing link: if one side already leads to the
      // other the pair is left alone, otherwise the two chains are joined.
      if (identical == 0) {
        if (find_in_chain(e, m, static_cast<E**>(nullptr)) != 0 || find_in_chain(m, e, static_cast<E**>(nullptr)) != 0)
          return;
        return join_chains(false);
      }
      // An exact mirroring is worth a direct link, provided that a link on the way may give way
      // (l) and the chain may be turned. The second branch is the same with the roles exchanged.
      if (find_in_chain(e, m, &l) != 0 && l != nullptr) {
        if (chain_ok(m) == 0) return;
        reroot(m), remove(l), make(e, m, 1);
      } else if (find_in_chain(m, e, &l) != 0 && l != nullptr) {
        if (chain_ok(e) == 0) return;
        reroot(e), remove(l), make(m, e, 1);
      } else {
        join_at_junction();
      }
    } else if (te != nullptr && tm != nullptr) {
      if (identical == 0) return join_chains(false);
      join_at_junction();
    } else if (te != nullptr) {
      // Here m is free, so it can take the link itself. If e leads to a and a to m, an exact link
      // first removes the one in l; with l at a, the result is m to e to a. With no link to give
      // up, the pair stays as it is.
      const bool on_chain = find_in_chain(e, m, &l) != 0;
      if (identical == 1) {
        if (on_chain) {
          if (l == nullptr) return;
          remove(l);
        }
        make(m, e, 1);
      } else if (on_chain) {
        return;
      } else if (weak == 1 && chain_ok(e) != 0) {
        reroot(e), make(e, m, identical);
      } else {
        make(m, e, identical);
      }
    } else {
      // e is free and can take the link, unless m already leads to e, where it would close a loop.
      // An exact link then needs one on the way to remove; an inexact one adds nothing.
      if (tm != nullptr && find_in_chain(m, e, &l) != 0) {
        if (identical == 0 || l == nullptr) return;
        remove(l);
        make(e, m, 1);
        return;
      }
      make(e, m, identical);
    }
  }

  void run(int simple) {
    if (!kind_checks(e, m)) return;
    if (request == 0) {
      // An interface between sides that are linked directly adds no link. It can only fill in what
      // the link leaves open: the weak flag while mirror is 0, and the octree option if none was
      // given.
      E* holder = target(e) == m ? e : target(m) == e ? m : nullptr;
      if (holder != nullptr) {
        if (holder->mirror == 0) holder->mirror_weak = weak;
        if (given == 1 && holder->mirror_octree_given == 0) holder->mirror_octree = octree, holder->mirror_octree_given = 1;
        return;
      }
    }
    // Simple mirroring is taken at its word: the geometry is not compared, and a weak option is
    // overridden. The second condition covers an entity marked simple that has no target yet.
    if (simple == 1 || (e->mirror_simple == 1 && target(e) == nullptr)) {
      kind<E>::in_effect(e) = 1, identical = 1, weak = 0;
    } else {
      identical = identity(e, m, sign);
      if (identical == 0) {
        if (weak != 1) {
          VMESH_WARNING(not_identical(e), "%d %d", e->id, m->id);
          ++vmesh_run.warning_count;
        }
        // An inexact pair counts as weak for the closing warnings, whether or not weak was asked
        // for; the message above is for those that did not ask.
        vmesh_requests.no_weak_mirroring = 0;
      } else if (weak == 1) {
        vmesh_requests.no_weak_mirroring = 0;
      }
    }
    after_identity(e, m, identical, weak);
    // The entity's own request already has its target, so no chain is changed: the flags are
    // settled, the target's count is raised and the boundary curves follow.
    if (request == 1) {
      if (identical == 1 && weak == 0) keep_orientation(e, sign);
      // From here on mirror_simple holds the outcome of the test, not the option as it was given.
      e->mirror_simple = identical, e->mirror = 1;
      ++kind<E>::count(m);
      mirror_curves(e, m, weak);
      return;
    }
    join();
  }
};

template <class E>
void set_up(E* e, E* m, int request, int simple, int weak, int octree, int given) {
  // An entity that mirrors itself would be a chain without an end.
  if (e == nullptr || m == nullptr || e == m) return;
  // The remaining members keep their defaults, identical 0 and sign 1; simple goes to run because
  // it matters only for the choice made there.
  setup<E>{e, m, request, weak, octree, given}.run(simple);
}

}  // namespace

void vmesh_set_curve_mirroring(vmesh_curve_rec* e, vmesh_curve_rec* m, int request, int simple, int weak, int octree,
                               int octree_given) {
  set_up(e, m, request, simple, weak, octree, octree_given);
}
void vmesh_set_surface_mirroring(vmesh_surface_rec* e, vmesh_surface_rec* m, int request, int simple, int weak,
                                 int octree, int octree_given) {
  set_up(e, m, request, simple, weak, octree, octree_given);
}
void vmesh_set_patch_mirroring(vmesh_patch_rec* e, vmesh_patch_rec* m, int request, int simple, int weak, int octree,
                               int octree_given) {
  set_up(e, m, request, simple, weak, octree, octree_given);
}
void vmesh_set_shell_mirroring(vmesh_shell_rec* e, vmesh_shell_rec* m, int request, int simple, int weak, int octree,
                               int octree_given) {
  set_up(e, m, request, simple, weak, octree, octree_given);
}
