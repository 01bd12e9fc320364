// A vertex's parameters within the physical hierarchy of vertices and curves, and the
// propagation of fixed vertices through the fixing trees of curves.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Finds the parameter at which a vertex lies on a curve and uses it to fill the fixed-vertex lists
// of a fixing tree. Parameters run from 0 at vertex1 to 1 at vertex2, and a child segment maps
// linearly onto its parent. Spreading a vertex starts at the physical parent of its curve,
// descends along marked curves to that curve and then into its children; curves above, beside and
// below it receive the vertex in different lists. Updating one curve works the other way and pulls
// vertices from its physical parent.
constexpr double kSameT = 1e-9;

// Null for a curve without a parent, which is what ends the upward loops below.
vmesh_curve_rec* parent_of(const vmesh_curve_rec* c) {
  return c->parent_curve != nullptr ? c->parent_curve->curve : nullptr;
}

// V's chain up to the first step from a virtual vertex to a physical parent.
std::vector<vmesh_vertex_rec*> physical_chain(vmesh_vertex_rec* v) {
  std::vector<vmesh_vertex_rec*> chain;
  // The virtual vertex that makes the step is still part of the chain, its physical parent is not.
  // A virtual vertex directly under a physical one therefore gives a chain of one.
  for (; v != nullptr; v = v->parent) {
    chain.push_back(v);
    if (v->is_virtual != 0 && v->parent != nullptr && v->parent->is_virtual == 0) break;
  }
  return chain;
}

bool on(const std::vector<vmesh_vertex_rec*>& chain, const vmesh_vertex_rec* v) {
  for (const vmesh_vertex_rec* q : chain)
    if (q == v) return true;
  return false;
}

// t on d mapped up d's fixing chain to c, stopping at a step from a virtual curve to a
// physical parent.
bool map_up_physical(const vmesh_curve_rec* c, const vmesh_curve_rec* d, double t, double* out) {
  for (; d != nullptr; d = parent_of(d)) {
    // The result is written only on a match, so a failed walk leaves the caller's value as it was.
    if (d == c) return *out = t, true;
    const vmesh_curve_rec* up = parent_of(d);
    if (up == nullptr || (d->is_virtual != 0 && up->is_virtual == 0)) return false;
    // From d's own range to its parent's: 0.5 on a segment from t0 = 0.2 to t1 = 0.6 becomes 0.5 *
    // 0.4 + 0.2 = 0.4.
    t = t * (d->parent_curve->t1 - d->parent_curve->t0) + d->parent_curve->t0;
  }
  return false;
}

double searched_t(vmesh_curve_rec* c, vmesh_vertex_rec* v, const char* routine) {
  double t = 0.0;
  // A vertex that is not found is an error here, not a result, so callers compute with the value
  // without testing it.
  if (vmesh_search_curve_vertex_t(c, v, &t) != 1) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
  return t;
}

// A physical vertex at an end of a curve segment within 1e-9 of its parameter.
void check_coincidence(vmesh_vertex_rec* v, vmesh_curve_rec* named, double t, double t1, double t2,
                       vmesh_vertex_rec* e1, vmesh_vertex_rec* e2) {
  if (v->is_virtual != 0) return;
  for (auto [te, end] : {std::pair{t1, e1}, std::pair{t2, e2}}) {
    // With an end at 0.5, a vertex at 0.5000000005 is reported and one at 0.50000001 is not.
    if (std::fabs(te - t) >= kSameT) continue;
    vmesh_vertex_rec* w = vmesh_get_physical_parent_vertex(end);
    if (w == nullptr) continue;
    if (vmesh_run.terminating == 0) {
      vmesh_add_error_vertex(v);
      vmesh_add_error_vertex(w);
      vmesh_add_error_curve(named);
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3471, "vmesh_propagate_vertex", "%d %d %d", v->id, named != nullptr ? named->id : 0,
                w->id);
  }
}

// A vertex with the same root as an end counts as that end. Callers test this before the
// coincidence check, which would otherwise report a physical end vertex against itself.
bool shares_root(vmesh_vertex_rec* v, const vmesh_curve_rec* c) {
  return vmesh_get_common_root_vertex(v, c->vertex1) != nullptr || vmesh_get_common_root_vertex(v, c->vertex2) != nullptr;
}

template <class F>
void for_each_child(vmesh_curve_rec* x, F f) {
  vmesh_list_rec* next = nullptr;
  for (vmesh_list_rec* n = x->subcurves; n != nullptr; n = next) {
    // Read before f runs, so that the walk does not depend on the current entry afterwards.
    next = n->next;
    auto* y = static_cast<vmesh_curve_rec*>(n->item);
    // A virtual child is passed over together with everything fixed below it.
    if (y != nullptr && y->is_virtual == 0) f(y);
  }
}

// Repeating a propagation adds no second entry. New vertices go to the head, so a list runs from
// the latest to the earliest.
void add_once(vmesh_list_rec** list, vmesh_vertex_rec* v) {
  if (vmesh_find_item_list(*list, v) == nullptr) vmesh_add_item_to_head(list, v);
}

}  // namespace

// Returns 1 with t set, or 0 with t untouched. Positions along curves are tried before the end
// vertices.
int vmesh_search_curve_vertex_t_physical(const vmesh_curve_rec* c, const vmesh_vertex_rec* vertex, double* t,
                                         int flag) {
  if (c == nullptr || vertex == nullptr) return 0;
  auto* v = const_cast<vmesh_vertex_rec*>(vertex);
  const std::vector<vmesh_vertex_rec*> bounded = physical_chain(v);
  for (vmesh_vertex_rec* q : bounded) {
    if (q->curve == nullptr || q->params == nullptr) continue;
    // Only the parents are held to this rule: the vertex asked for may itself be virtual on a
    // physical curve.
    if (q != v && q->is_virtual != 0 && q->curve->is_virtual == 0) continue;
    if (q->curve == c) return *t = q->params[0], 1;
    if (vmesh_get_common_root_curve(q->curve, const_cast<vmesh_curve_rec*>(c)) != nullptr &&
        map_up_physical(c, q->curve, q->params[0], t))
      return 1;
  }
  // End vertices on the chain that the bounded walk reaches.
  bool first = false, second = false;
  // The walk covers the full parent chain, but a match counts only within the bounded part. A
  // non-zero flag stops at the first match, so a chain that meets vertex1 and further up vertex2
  // gives 0 instead of -0.5.
  for (vmesh_vertex_rec* q = v; q != nullptr; q = q->parent) {
    const bool is1 = q == c->vertex1, is2 = q == c->vertex2;
    if (!is1 && !is2) continue;
    first = first || (is1 && on(bounded, q));
    second = second || (is2 && on(bounded, q));
    if (flag != 0) break;
  }
  if (!first && !second) {
    first = vmesh_get_common_physical_vertex(v, c->vertex1) != nullptr;
    second = vmesh_get_common_physical_vertex(v, c->vertex2) != nullptr;
  }
  // A vertex that matches both ends, as on a closed curve, has no single parameter; -0.5 lies
  // outside 0 to 1 and marks this case.
  if (first && second) return *t = -0.5, 1;
  if (first || second) return *t = first ? 0.0 : 1.0, 1;
  return 0;
}

int vmesh_find_curve_vertex_t(vmesh_curve_rec* c, vmesh_vertex_rec* v, double* t) {
  if (c == nullptr || v == nullptr) return 0;
  // Tested first, so a vertex that matches both ends gives 0 here, not -0.5.
  if (vmesh_get_common_physical_vertex(v, c->vertex1) != nullptr) return *t = 0.0, 1;
  if (vmesh_get_common_physical_vertex(v, c->vertex2) != nullptr) return *t = 1.0, 1;
  for (vmesh_list_rec* n = c->fixed_vertices; n != nullptr; n = n->next) {
    auto* q = static_cast<vmesh_vertex_rec*>(n->item);
    if (q != nullptr && q->params != nullptr && vmesh_get_common_physical_vertex(v, q) != nullptr)
      return *t = q->params[0], 1;
  }
  for (vmesh_list_rec* n = c->fixed_vertices_down; n != nullptr; n = n->next) {
    auto* q = static_cast<vmesh_vertex_rec*>(n->item);
    if (q == nullptr || q->curve == nullptr || q->params == nullptr || vmesh_get_common_physical_vertex(v, q) == nullptr)
      continue;
    double ta = 0.0, tb = 0.0;
    if (vmesh_search_curve_vertex_t(c, q->curve->vertex1, &ta) != 1 ||
        vmesh_search_curve_vertex_t(c, q->curve->vertex2, &tb) != 1)
      continue;
    // q's parameter belongs to its own curve and is placed between that curve's ends on c. With
    // ends at 0.75 and 0.25, a parameter of 0.2 gives 0.75 - 0.5 * 0.2 = 0.65, so a reversed curve
    // works too.
    return *t = ta + (tb - ta) * q->params[0], 1;
  }
  return 0;
}

double vmesh_get_curve_vertex_fix_up_down_t(vmesh_curve_rec* c, vmesh_vertex_rec* v) {
  constexpr const char* kRoutine = "vmesh_get_curve_vertex_fix_up_down_t";
  vmesh_curve_rec* p = vmesh_get_physical_parent_curve(c);
  if (p == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const double tv = searched_t(p, v, kRoutine), t1 = searched_t(p, c->vertex1, kRoutine),
               t2 = searched_t(p, c->vertex2, kRoutine);
  return (tv - t1) / (t2 - t1);
}

// Here the ends of c are measured on v's own curve, where v's stored parameter can be used
// directly.
double vmesh_get_curve_vertex_fix_up_t(vmesh_curve_rec* c, vmesh_vertex_rec* v) {
  constexpr const char* kRoutine = "vmesh_get_curve_vertex_fix_up_t";
  if (v == nullptr || v->curve == nullptr || v->params == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  const double t1 = searched_t(v->curve, c->vertex1, kRoutine), t2 = searched_t(v->curve, c->vertex2, kRoutine);
  return (v->params[0] - t1) / (t2 - t1);
}

// p and t stay the same through the recursion: child ends at each depth are measured on p, so t
// needs no rescaling.
void vmesh_propagate_vertex_down(vmesh_vertex_rec* v, vmesh_curve_rec* x, vmesh_curve_rec* p, double t) {
  for_each_child(x, [&](vmesh_curve_rec* y) {
    if (shares_root(v, y)) return;
    const double t1 = searched_t(p, y->vertex1, "vmesh_propagate_vertex_down");
    const double t2 = searched_t(p, y->vertex2, "vmesh_propagate_vertex_down");
    check_coincidence(v, p, t, t1, t2, y->vertex1, y->vertex2);
    // Strictly inside: for t = 0.5 and children from 0 to 0.4 and 0.4 to 1, only the second takes
    // v and is descended.
    if (t1 < t && t < t2) {
      add_once(&y->fixed_vertices_up, v);
      vmesh_propagate_vertex_down(v, y, p, t);
    }
  });
}

void vmesh_propagate_vertex_up(vmesh_vertex_rec* v, vmesh_curve_rec* x, vmesh_curve_rec* p, vmesh_curve_rec* c,
                               double t, int flag) {
  add_once(flag == 1 ? &x->fixed_vertices_down : &x->fixed_vertices_other, v);
  for_each_child(x, [&](vmesh_curve_rec* y) {
    // c itself gets no entry. Below it the lists change to fixed_vertices_up and the parameter to
    // c's own.
    if (y == c) {
      vmesh_propagate_vertex_down(v, c, c, vmesh_get_vertex_own_t(c, v));
      return;
    }
    const double t1 = searched_t(p, y->vertex1, "vmesh_propagate_vertex_up");
    const double t2 = searched_t(p, y->vertex2, "vmesh_propagate_vertex_up");
    check_coincidence(v, v->curve, t, t1, t2, y->vertex1, y->vertex2);
    // A marked child lies on the path to c and files v under fixed_vertices_down; an unmarked one
    // is a side branch and uses fixed_vertices_other.
    if (t1 < t && t < t2) vmesh_propagate_vertex_up(v, y, p, c, t, y->mark != 0 ? 1 : 0);
  });
}

void vmesh_propagate_vertex_up_down(vmesh_vertex_rec* v, vmesh_curve_rec* c) {
  if (c == nullptr || v == nullptr || c->is_virtual != 0) return;
  vmesh_curve_rec* p = vmesh_get_physical_parent_curve(c);
  // Nothing lies above c, so only its children are concerned.
  if (p == c) {
    vmesh_propagate_vertex_down(v, c, c, vmesh_get_vertex_own_t(c, v));
    return;
  }
  std::vector<vmesh_curve_rec*> marked;
  // Marks c's ancestors up to and including p, but not c, which the descent recognises by its
  // pointer.
  for (vmesh_curve_rec* up = parent_of(c); up != nullptr; up = parent_of(up)) {
    up->mark = 1;
    marked.push_back(up);
    if (up == p) break;
  }
  // The marks are cleared also when an error ends the propagation.
  struct Clear {
    std::vector<vmesh_curve_rec*>& curves;
    ~Clear() {
      for (vmesh_curve_rec* m : curves) m->mark = 0;
    }
  } clear{marked};
  const double t = searched_t(p, v, "vmesh_propagate_vertex_up_down");
  vmesh_propagate_vertex_up(v, p, p, c, t, 1);
}

// Collects for c what its physical parent already knows. Entries are only added; none are removed.
void vmesh_update_curve_vertex_fix_up(vmesh_curve_rec* c) {
  constexpr const char* kRoutine = "vmesh_update_curve_vertex_fix_up";
  vmesh_curve_rec* p = vmesh_get_physical_parent_curve(c);
  if (p == nullptr || p == c) return;
  const double t1 = searched_t(p, c->vertex1, kRoutine), t2 = searched_t(p, c->vertex2, kRoutine);
  for (vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next) {
    auto* q = static_cast<vmesh_vertex_rec*>(n->item);
    if (q == nullptr || q->is_virtual != 0 || shares_root(q, c)) continue;
    const double t = searched_t(p, q, kRoutine);
    check_coincidence(q, p, t, t1, t2, c->vertex1, c->vertex2);
    if (t1 < t && t < t2) add_once(&c->fixed_vertices_up, q);
  }
  for (vmesh_list_rec* n = p->fixed_vertices_down; n != nullptr; n = n->next) {
    auto* q = static_cast<vmesh_vertex_rec*>(n->item);
    if (q == nullptr || shares_root(q, c)) continue;
    const double t = searched_t(p, q, kRoutine);
    check_coincidence(q, p, t, t1, t2, c->vertex1, c->vertex2);
    if (!(t1 < t && t < t2)) continue;
    // True when q's curve is c or lies between c and p. Such a vertex comes from c's own path, any
    // other from a side branch.
    bool below_p = false;
    for (vmesh_curve_rec* up = c; up != nullptr && up != p; up = parent_of(up))
      if (up == q->curve) below_p = true;
    add_once(below_p ? &c->fixed_vertices_up : &c->fixed_vertices_other, q);
  }
}
