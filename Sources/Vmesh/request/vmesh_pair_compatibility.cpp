// Whether two curves, surfaces or patches can carry the same mesh: the same arrangement
// of boundary and fixed entities, the same fixed vertices at the same places, congruent
// geometry. Pure predicates apart from vertex marks they reset before returning.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"

namespace {

// An absolute tolerance for surface and curve parameters, beside a relative one for lengths, which
// vary with the size of the model.
constexpr double kParamTol = 1e-6;
constexpr double kRelativeTol = 1e-5;

// Fixes the order in which a curve's four vertex lists are compared; both curves of a pair must be
// read in this same order.
vmesh_list_rec* const* vertex_lists(const vmesh_curve_rec* c, vmesh_list_rec* out[4]) {
  out[0] = c->fixed_vertices, out[1] = c->fixed_vertices_up, out[2] = c->fixed_vertices_down;
  out[3] = c->fixed_vertices_other;
  return out;
}

template <class T>
T* at(const vmesh_list_rec* n) {
  return static_cast<T*>(n->item);
}

// A vertex without parameters reads as 0, so two such vertices agree with each other.
double vertex_t(const vmesh_vertex_rec* v) { return v->params != nullptr ? v->params[0] : 0.0; }

// Walks the lists of a and b in step; f(va, vb) must hold for each pair, lengths equal.
template <class F>
bool vertex_lists_agree(const vmesh_curve_rec* a, const vmesh_curve_rec* b, F f) {
  vmesh_list_rec *la[4], *lb[4];
  vertex_lists(a, la), vertex_lists(b, lb);
  for (int k = 0; k < 4; ++k) {
    // Equal lengths are checked first, which lets the walk below follow q without testing it for
    // null.
    if (vmesh_count_list_items(la[k]) != vmesh_count_list_items(lb[k])) return false;
    for (const vmesh_list_rec *p = la[k], *q = lb[k]; p != nullptr; p = p->next, q = q->next)
      if (!f(at<vmesh_vertex_rec>(p), at<vmesh_vertex_rec>(q))) return false;
  }
  return true;
}

// Looks for the mark 1 that mark_fixed_curve_ends puts in the vertex counter.
bool has_marked_vertex(const vmesh_curve_rec* c) {
  vmesh_list_rec* l[4];
  vertex_lists(c, l);
  for (auto* n : l)
    for (; n != nullptr; n = n->next)
      if (at<vmesh_vertex_rec>(n)->counter == 1) return true;
  return false;
}

bool same_lengths(std::initializer_list<std::pair<const vmesh_list_rec*, const vmesh_list_rec*>> pairs) {
  for (auto& [a, b] : pairs)
    if (vmesh_count_list_items(a) != vmesh_count_list_items(b)) return false;
  return true;
}

// Ends of two fixed curves fixed alike (the fixed flag, to a curve, to a surface).
bool ends_fixed_alike(const vmesh_curve_rec* a, const vmesh_curve_rec* b) {
  // Ends are paired by position, vertex1 with vertex1, so the caller must also establish that the
  // two curves are oriented alike.
  const vmesh_vertex_rec* va[2] = {a->vertex1, a->vertex2};
  const vmesh_vertex_rec* vb[2] = {b->vertex1, b->vertex2};
  for (int k = 0; k < 2; ++k) {
    if (va[k]->fixed != vb[k]->fixed) return false;
    if (va[k]->curve != nullptr && vb[k]->curve == nullptr) return false;
    if (va[k]->surface != nullptr && vb[k]->surface == nullptr) return false;
  }
  return true;
}

// End vertices of the fixed curve pairs that are fixed to a curve get mark 1 (both sides).
void mark_fixed_curve_ends(const vmesh_list_rec* la, const vmesh_list_rec* lb, std::vector<vmesh_vertex_rec*>& marked) {
  // The marks show where fixed curves touch other curves, so that vmesh_compare_curve_vertex_marks
  // can tell whether they do so at matching places on both sides. A mark replaces the counter's
  // value, and each marked vertex is recorded for reset_marks.
  for (; la != nullptr && lb != nullptr; la = la->next, lb = lb->next) {
    auto *a = at<vmesh_curve_rec>(la), *b = at<vmesh_curve_rec>(lb);
    if (a->is_virtual != 0) continue;
    vmesh_vertex_rec* va[2] = {a->vertex1, a->vertex2};
    vmesh_vertex_rec* vb[2] = {b->vertex1, b->vertex2};
    for (int k = 0; k < 2; ++k)
      if (va[k]->is_virtual == 0 && va[k]->fixed != 0 && va[k]->curve != nullptr) {
        va[k]->counter = 1, vb[k]->counter = 1;
        // A vertex shared by several fixed curves is recorded more than once, which does no harm
        // because resetting it again changes nothing.
        marked.push_back(va[k]), marked.push_back(vb[k]);
      }
  }
}

bool fixed_vertices_alike(const vmesh_list_rec* p, const vmesh_list_rec* q) {
  for (; p != nullptr && q != nullptr; p = p->next, q = q->next)
    if (at<vmesh_vertex_rec>(p)->is_virtual != at<vmesh_vertex_rec>(q)->is_virtual) return false;
  return true;
}

// Two physical fixed curves fixed and oriented alike (orientation by the vertex lists).
bool fixed_curves_alike(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_list_rec* a1, vmesh_list_rec* a2,
                        vmesh_list_rec* b1, vmesh_list_rec* b2) {
  return ends_fixed_alike(a, b) && vmesh_check_curve_likeness(a, b, 1) == 1 &&
         vmesh_check_curve_pair_orientation(a, b, a1, a2, b1, b2) == 1;
}

// Must run on every way out once marks are set, because the counter serves other computations too,
// such as the count of internal fixed curves. It leaves zero, not the previous value.
void reset_marks(std::vector<vmesh_vertex_rec*>& marked) {
  for (auto* v : marked) v->counter = 0;
}

// Applies the test to curves at equal list positions and stops at the shorter list, so equal
// lengths have to be established beforehand. With skip_virtual, pairs whose first curve is virtual
// are passed over.
bool curve_lists_pass(const vmesh_list_rec* la, const vmesh_list_rec* lb, int (*test)(vmesh_curve_rec*, vmesh_curve_rec*),
                      bool skip_virtual) {
  for (; la != nullptr && lb != nullptr; la = la->next, lb = lb->next) {
    auto *a = at<vmesh_curve_rec>(la), *b = at<vmesh_curve_rec>(lb);
    if (skip_virtual && a->is_virtual != 0) continue;
    if (test(a, b) == 0) return false;
  }
  return true;
}

// Binds the strict argument, since curve_lists_pass and the geometry checks take a test of two
// curves.
int strict_pair(vmesh_curve_rec* a, vmesh_curve_rec* b) { return vmesh_check_curve_pair_compatibility(a, b, 1); }
int loose_pair(vmesh_curve_rec* a, vmesh_curve_rec* b) { return vmesh_check_curve_pair_compatibility(a, b, 0); }

bool near(double a, double b) { return std::fabs(a - b) <= kParamTol; }

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Two lengths both within the model tolerance pass without the division, which also covers a zero
// maximum. Otherwise 100 against 100.0005 passes at about 5e-6, while 100 against 100.01 fails at
// about 1e-4.
bool relative_pass(double da, double db) {
  const double m = std::max(da, db);
  return m <= vmesh_model.eps || std::fabs(da - db) / m <= kRelativeTol;
}

// The points a patch pair compares: boundary vertices, fixed vertices (non-virtual ones
// only when asked) and the interior control points of the compared curves, in the same
// order on both sides.
template <class E>
void patch_points(const E* p, bool with_virtual_vertices, std::vector<const double*>& out) {
  // Boundary vertices must come first: the pair checks use the indices below the vertex count as
  // their reference points. The stored pointers reach into the vertices and control points, and
  // are read as three consecutive coordinates.
  for (const vmesh_list_rec* n = p->vertices; n != nullptr; n = n->next) out.push_back(&at<vmesh_vertex_rec>(n)->position->x);
  for (const vmesh_list_rec* n = p->fixed_vertices; n != nullptr; n = n->next) {
    const vmesh_vertex_rec* v = at<vmesh_vertex_rec>(n);
    if (with_virtual_vertices || v->is_virtual == 0) out.push_back(&v->position->x);
  }
  for (const vmesh_list_rec* l : {p->curves_pos, p->curves_neg, p->fixed_curves})
    for (const vmesh_list_rec* n = l; n != nullptr; n = n->next) {
      const vmesh_curve_rec* c = at<vmesh_curve_rec>(n);
      if (l == p->fixed_curves && c->is_virtual != 0) continue;
      // End control points are left out because the first and last belong to the curve's ends; a
      // curve with 4 control points contributes numbers 1 and 2, one with 2 contributes none.
      for (int k = 1; k + 1 < c->ctrl_count; ++k) out.push_back(&c->polygon[0][k]->x);
    }
}

}  // namespace

// Collapsed curves match collapsed ones. The reversed flag counts just for two different curves
// and when with_reverse is 1.
int vmesh_check_curve_likeness(vmesh_curve_rec* a, vmesh_curve_rec* b, int with_reverse) {
  if (a->collapsed != b->collapsed) return 0;
  if (a == b || with_reverse != 1) return 1;
  return a->reversed == b->reversed ? 1 : 0;
}

// The loose form stops at similar geometry. The strict form also needs the fixed vertices to
// correspond list by list, with equal virtual flags and, for the non-virtual ones, parameters
// within kParamTol.
int vmesh_check_curve_pair_compatibility(vmesh_curve_rec* a, vmesh_curve_rec* b, int strict) {
  if (vmesh_check_curve_geometry_similarity(a, b) == 0) return 0;
  if (strict == 0) return 1;
  return vertex_lists_agree(a, b, [](const vmesh_vertex_rec* p, const vmesh_vertex_rec* q) {
           if (p->is_virtual != q->is_virtual) return false;
           return p->is_virtual != 0 || std::fabs(vertex_t(p) - vertex_t(q)) <= kParamTol;
         })
             ? 1
             : 0;
}

// Uses the paired vertex lists as a dictionary from side A to side B: where the start of a
// appears, the entry of b's list at the same position must be the start of b, and likewise for the
// ends. A vertex that appears in no list contradicts nothing, so the answer stays 1.
int vmesh_check_curve_pair_orientation(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_list_rec* a1, vmesh_list_rec* a2,
                                       vmesh_list_rec* b1, vmesh_list_rec* b2) {
  if (a == b) return 1;
  // Physical parents are compared, so a duplicated vertex and its original count as the same one.
  vmesh_vertex_rec* sa = vmesh_get_physical_parent_vertex(a->vertex1);
  vmesh_vertex_rec* ea = vmesh_get_physical_parent_vertex(a->vertex2);
  vmesh_vertex_rec* sb = vmesh_get_physical_parent_vertex(b->vertex1);
  vmesh_vertex_rec* eb = vmesh_get_physical_parent_vertex(b->vertex2);
  bool start_matched = false, end_matched = false;
  const vmesh_list_rec* pairs[2][2] = {{a1, b1}, {a2, b2}};
  for (auto& pair : pairs)
    for (const vmesh_list_rec *p = pair[0], *q = pair[1]; p != nullptr && q != nullptr; p = p->next, q = q->next) {
      vmesh_vertex_rec* x = vmesh_get_physical_parent_vertex(at<vmesh_vertex_rec>(p));
      vmesh_vertex_rec* y = vmesh_get_physical_parent_vertex(at<vmesh_vertex_rec>(q));
      // The first occurrence decides; later entries with the same parent are not tested again.
      if (!start_matched && x == sa) {
        if (y != sb) return 0;
        start_matched = true;
      }
      if (!end_matched && x == ea) {
        if (y != eb) return 0;
        end_matched = true;
      }
    }
  return 1;
}

// Needs the marks set by mark_fixed_curve_ends. Without marks on either curve the answer is 1 and
// the vertex lists are not compared; marks on one curve alone give 0; marks on both must sit at
// the same positions.
int vmesh_compare_curve_vertex_marks(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  const bool ma = has_marked_vertex(a), mb = has_marked_vertex(b);
  if (ma != mb) return 0;
  if (!ma) return 1;
  return vertex_lists_agree(a, b,
                            [](const vmesh_vertex_rec* p, const vmesh_vertex_rec* q) {
                              return p->is_virtual == q->is_virtual && p->counter == q->counter;
                            })
             ? 1
             : 0;
}

// Accepts c without looking at the target when c is flagged mirror_simple or carries nothing but
// virtual vertices in its main list. Otherwise the four lists must agree in length and in virtual
// flags.
int vmesh_compare_curve_topology(vmesh_curve_rec* c, vmesh_curve_rec* target) {
  if (c->mirror_simple == 1) return 1;
  if (c->fixed_vertices_up == nullptr && c->fixed_vertices_down == nullptr && c->fixed_vertices_other == nullptr) {
    bool all_virtual = true;
    for (const vmesh_list_rec* n = c->fixed_vertices; n != nullptr; n = n->next)
      if (at<vmesh_vertex_rec>(n)->is_virtual == 0) all_virtual = false;
    if (all_virtual) return 1;
  }
  return vertex_lists_agree(c, target, [](const vmesh_vertex_rec* p, const vmesh_vertex_rec* q) {
           return p->is_virtual == q->is_virtual;
         })
             ? 1
             : 0;
}

namespace {

// Patches and shells: the same five lists in the same arrangement.
template <class E>
int area_pair_topology(E* A, E* B) {
  // The length test comes first because the loops below advance the lists of B along with those of
  // A and dereference both without checking B for its end.
  if (!same_lengths({{A->vertices, B->vertices},
                     {A->curves_pos, B->curves_pos},
                     {A->curves_neg, B->curves_neg},
                     {A->fixed_vertices, B->fixed_vertices},
                     {A->fixed_curves, B->fixed_curves}}))
    return 0;
  for (auto [la, lb] : {std::pair{A->curves_pos, B->curves_pos}, std::pair{A->curves_neg, B->curves_neg}})
    for (; la != nullptr; la = la->next, lb = lb->next) {
      auto *a = at<vmesh_curve_rec>(la), *b = at<vmesh_curve_rec>(lb);
      // Orientation is judged against boundary and fixed vertices together, so the lists of A and
      // B must be in corresponding order.
      if (vmesh_check_curve_likeness(a, b, 1) == 0 ||
          vmesh_check_curve_pair_orientation(a, b, A->vertices, A->fixed_vertices, B->vertices, B->fixed_vertices) == 0)
        return 0;
    }
  if (!fixed_vertices_alike(A->fixed_vertices, B->fixed_vertices)) return 0;
  for (const vmesh_list_rec *p = A->fixed_curves, *q = B->fixed_curves; p != nullptr; p = p->next, q = q->next) {
    auto *a = at<vmesh_curve_rec>(p), *b = at<vmesh_curve_rec>(q);
    if (a->is_virtual != b->is_virtual) return 0;
    // Virtual fixed curves need to match just in being virtual; the physical ones must also be
    // fixed, reversed and oriented alike.
    if (a->is_virtual == 0 && !fixed_curves_alike(a, b, A->vertices, A->fixed_vertices, B->vertices, B->fixed_vertices))
      return 0;
  }
  // Marking waits until the tests that return early are done, so none of them can leave marks
  // behind.
  std::vector<vmesh_vertex_rec*> marked;
  mark_fixed_curve_ends(A->fixed_curves, B->fixed_curves, marked);
  // The outcome is kept in ok instead of being returned at once, so that the marks are cleared on
  // failure as well.
  const bool ok = curve_lists_pass(A->curves_pos, B->curves_pos, vmesh_compare_curve_vertex_marks, false) &&
                  curve_lists_pass(A->curves_neg, B->curves_neg, vmesh_compare_curve_vertex_marks, false) &&
                  curve_lists_pass(A->fixed_curves, B->fixed_curves, vmesh_compare_curve_vertex_marks, false);
  reset_marks(marked);
  return ok ? 1 : 0;
}

}  // namespace

int vmesh_check_patch_pair_topology(vmesh_patch_rec* A, vmesh_patch_rec* B) { return area_pair_topology(A, B); }
int vmesh_check_shell_pair_topology(vmesh_shell_rec* A, vmesh_shell_rec* B) { return area_pair_topology(A, B); }

// Compares the arrangement of sides, fixed vertices and fixed curves. Both surfaces get their side
// flags computed before any comparison, and the flags keep these values afterwards.
int vmesh_check_surface_pair_topology(vmesh_surface_rec* A, vmesh_surface_rec* B) {
  if (!same_lengths({{A->fixed_vertices, B->fixed_vertices},
                     {A->fixed_curves, B->fixed_curves},
                     {A->fixed_surfaces, B->fixed_surfaces}}))
    return 0;
  // The side flags tell which sides of a fixed curve the fixed surfaces leave free.
  for (vmesh_surface_rec* s : {A, B}) {
    for (const vmesh_list_rec* n = s->fixed_curves; n != nullptr; n = n->next) {
      auto* c = at<vmesh_curve_rec>(n);
      // All physical fixed curves start with both sides free, in a separate loop, so that a later
      // curve cannot undo what a fixed surface has cleared.
      if (c->is_virtual == 0) c->side_mark_a = c->side_mark_b = 1;
    }
    for (const vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next) {
      auto* f = at<vmesh_surface_rec>(n);
      if (f->is_virtual != 0) continue;
      // Sides 0 and 3 of a fixed surface occupy one side of their curves, sides 1 and 2 the other.
      // A curve between two fixed surfaces can thus lose both flags.
      f->curve[0]->side_mark_a = f->curve[3]->side_mark_a = 0;
      f->curve[1]->side_mark_b = f->curve[2]->side_mark_b = 0;
    }
  }
  for (int i = 0; i < 4; ++i) {
    vmesh_curve_rec *a = A->curve[i], *b = B->curve[i];
    if (vmesh_check_curve_likeness(a, b, 1) == 0) return 0;
    // Side i joins corners i - 1 and i, taken around the four: side 0 has corners 3 and 0, side 1
    // has 0 and 1. An end of a at one of A's corners requires the same end of b at B's corner of
    // that index.
    const int corners[2] = {(i + 3) % 4, i};
    vmesh_vertex_rec* ea[2] = {a->vertex1, a->vertex2};
    vmesh_vertex_rec* eb[2] = {b->vertex1, b->vertex2};
    for (int e = 0; e < 2; ++e)
      for (int k : corners)
        if (ea[e] == A->vertex[k] && eb[e] != B->vertex[k]) return 0;
  }
  if (!fixed_vertices_alike(A->fixed_vertices, B->fixed_vertices)) return 0;
  for (const vmesh_list_rec *p = A->fixed_curves, *q = B->fixed_curves; p != nullptr; p = p->next, q = q->next) {
    auto *a = at<vmesh_curve_rec>(p), *b = at<vmesh_curve_rec>(q);
    if (a->is_virtual != b->is_virtual) return 0;
    if (a->is_virtual != 0) continue;
    if (a->side_mark_a != b->side_mark_a || a->side_mark_b != b->side_mark_b) return 0;
    // With fixed surfaces on both sides the curve's direction is not compared, nor how its ends
    // are fixed.
    if (a->side_mark_a == 0 && a->side_mark_b == 0) continue;
    // No boundary vertex lists are passed, so the orientation test rests on the fixed vertices
    // alone.
    if (!fixed_curves_alike(a, b, nullptr, A->fixed_vertices, nullptr, B->fixed_vertices)) return 0;
  }
  std::vector<vmesh_vertex_rec*> marked;
  mark_fixed_curve_ends(A->fixed_curves, B->fixed_curves, marked);
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) ok = vmesh_compare_curve_vertex_marks(A->curve[i], B->curve[i]) == 1;
  if (ok) ok = curve_lists_pass(A->fixed_curves, B->fixed_curves, vmesh_compare_curve_vertex_marks, true);
  reset_marks(marked);
  return ok ? 1 : 0;
}

// Compares in parameter space once the surfaces themselves agree. The lists are walked in step and
// surplus entries ignored, so the counts should have been matched first by
// vmesh_check_surface_pair_topology.
int vmesh_check_surface_pair_geometry(vmesh_surface_rec* A, vmesh_surface_rec* B, int strict) {
  int (*pair)(vmesh_curve_rec*, vmesh_curve_rec*) = strict != 0 ? strict_pair : loose_pair;
  if (vmesh_compare_surface_geometry(A, B) == 0) return 0;
  for (int i = 0; i < 4; ++i)
    if (pair(A->curve[i], B->curve[i]) == 0) return 0;
  for (const vmesh_list_rec *p = A->fixed_vertices, *q = B->fixed_vertices; p != nullptr && q != nullptr;
       p = p->next, q = q->next) {
    auto *a = at<vmesh_vertex_rec>(p), *b = at<vmesh_vertex_rec>(q);
    if (a->is_virtual != 0) continue;
    // A physical vertex without parameters cannot be placed on the surface, so the pair is refused
    // rather than guessed at.
    if (a->params == nullptr || b->params == nullptr) return 0;
    if (!near(a->params[0], b->params[0]) || !near(a->params[1], b->params[1])) return 0;
  }
  for (const vmesh_list_rec *p = A->fixed_curves, *q = B->fixed_curves; p != nullptr && q != nullptr;
       p = p->next, q = q->next) {
    auto *a = at<vmesh_curve_rec>(p), *b = at<vmesh_curve_rec>(q);
    if (a->is_virtual != 0) continue;
    if (pair(a, b) == 0) return 0;
    const vmesh_parent_surface_rec *x = a->parent_surface, *y = b->parent_surface;
    // Both curves must have a parent-surface record or both lack one; when present, the parameters
    // at both ends have to agree.
    if ((x == nullptr) != (y == nullptr)) return 0;
    if (x != nullptr && (!near(x->uA, y->uA) || !near(x->vA, y->vA) || !near(x->uB, y->uB) || !near(x->vB, y->vB)))
      return 0;
  }
  for (const vmesh_list_rec *p = A->fixed_surfaces, *q = B->fixed_surfaces; p != nullptr && q != nullptr;
       p = p->next, q = q->next) {
    auto *a = at<vmesh_surface_rec>(p), *b = at<vmesh_surface_rec>(q);
    if (a->is_virtual != 0) continue;
    for (int i = 0; i < 4; ++i)
      if (pair(a->curve[i], b->curve[i]) == 0) return 0;
    const vmesh_surface_box_rec *x = a->parent, *y = b->parent;
    // The same rule as for fixed curves, applied to the parameter box of a fixed surface.
    if ((x == nullptr) != (y == nullptr)) return 0;
    if (x != nullptr && (!near(x->u_min, y->u_min) || !near(x->v_min, y->v_min) || !near(x->u_max, y->u_max) ||
                         !near(x->v_max, y->v_max)))
      return 0;
  }
  return 1;
}

// Returns 1 for congruent patches. The sign is 1 or -1 when off-plane distances settle it, and
// stays 0 when both patches are planar, so a caller must allow for 0 with success.
int vmesh_check_patch_pair_geometry(vmesh_patch_rec* A, vmesh_patch_rec* B, int strict, int* sign) {
  *sign = 0;
  int (*pair)(vmesh_curve_rec*, vmesh_curve_rec*) = strict != 0 ? strict_pair : loose_pair;
  if (A->off_plane != B->off_plane) return 0;
  const bool both_surfaces = A->bg_surface != nullptr && B->bg_surface != nullptr;
  if (both_surfaces && vmesh_compare_surface_geometry(A->bg_surface, B->bg_surface) == 0) return 0;
  if (!curve_lists_pass(A->curves_pos, B->curves_pos, pair, false) ||
      !curve_lists_pass(A->curves_neg, B->curves_neg, pair, false) ||
      !curve_lists_pass(A->fixed_curves, B->fixed_curves, pair, true))
    return 0;
  // Distances from every boundary vertex to the points that follow it must agree.
  std::vector<const double*> pa, pb;
  // Virtual vertices are left out of the distance test, so different numbers of physical points
  // end the comparison here.
  patch_points(A, false, pa), patch_points(B, false, pb);
  if (pa.size() != pb.size()) return 0;
  if (both_surfaces)
    for (int k = 0; k < 4; ++k) pa.push_back(&A->bg_surface->vertex[k]->position->x), pb.push_back(&B->bg_surface->vertex[k]->position->x);
  const int nb = vmesh_count_list_items(A->vertices);
  for (int i = 0; i < nb; ++i)
    for (size_t j = 0; j < pa.size(); ++j) {
      // Pairs of boundary vertices are symmetric, so each is measured once; with 3 vertices,
      // vertex 0 is measured against 1 and 2, vertex 1 against 2, and all three against the
      // remaining points.
      if (static_cast<int>(j) <= i && static_cast<int>(j) < nb) continue;
      if (!relative_pass(distance(pa[i], pa[j]), distance(pb[i], pb[j]))) return 0;
    }
  // Equal distances hold for a mirror image too, so they cannot tell the sense of a patch that
  // leaves its plane. Two planar patches need no such decision.
  if (A->planar != 0 && B->planar != 0) return 1;
  // Off-plane distances give the sense in which B mirrors A.
  std::vector<const double*> qa, qb;
  // Collected again, this time with virtual vertices and without the background corners.
  patch_points(A, true, qa), patch_points(B, true, qb);
  if (qa.size() != qb.size()) return 0;
  for (size_t k = 0; k < qa.size(); ++k) {
    double e = 0.0, g = 0.0;
    for (int j = 0; j < 3; ++j)
      e += (qa[k][j] - A->origin[j]) * A->normal[j], g += (qb[k][j] - B->origin[j]) * B->normal[j];
    // The first point clearly off its plane fixes the sign, and points before it within the
    // tolerance are skipped. Distances of 2 on A and -2 on B give -1, after which 0.5 on A demands
    // -0.5 on B.
    if (*sign == 0) {
      if (std::max(std::fabs(e), std::fabs(g)) <= vmesh_model.eps) continue;
      if (!relative_pass(std::fabs(e), std::fabs(g))) return 0;
      *sign = e * g >= 0.0 ? 1 : -1;
    } else {
      const double x = e, y = *sign * g, m = std::max(std::fabs(e), std::fabs(g));
      if (!(m <= vmesh_model.eps || std::fabs(x - y) / m <= kRelativeTol)) return 0;
    }
  }
  // Reaching this with no sign means a patch not flagged planar has all its points within the
  // tolerance of the plane, which is raised as error 3864.
  if (*sign != 0) return 1;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_check_patch_pair_geometry", nullptr);
}

// Both shells need a background surface with geometry, or the pair fails. Unlike the patch check
// this one reports no sign.
int vmesh_check_shell_pair_geometry(vmesh_shell_rec* A, vmesh_shell_rec* B, int strict) {
  int (*pair)(vmesh_curve_rec*, vmesh_curve_rec*) = strict != 0 ? strict_pair : loose_pair;
  vmesh_surface_rec* sa = A->bg_surface != nullptr ? A->bg_surface->surface : nullptr;
  vmesh_surface_rec* sb = B->bg_surface != nullptr ? B->bg_surface->surface : nullptr;
  if (sa == nullptr || sb == nullptr || vmesh_compare_surface_geometry(sa, sb) == 0) return 0;
  if (!curve_lists_pass(A->curves_pos, B->curves_pos, pair, false) ||
      !curve_lists_pass(A->curves_neg, B->curves_neg, pair, false) ||
      !curve_lists_pass(A->fixed_curves, B->fixed_curves, pair, true))
    return 0;
  // Squared distances from every boundary vertex to the surface's corners, the curves'
  // interior control points, the fixed vertices and the boundary vertices after it.
  std::vector<const double*> pa, pb;
  patch_points(A, false, pa), patch_points(B, false, pb);
  if (pa.size() != pb.size()) return 0;
  for (int k = 0; k < 4; ++k) {
    // A corner may be absent, and a missing one on either side refuses the pair before its
    // position is read.
    if (sa->vertex[k] == nullptr || sb->vertex[k] == nullptr) return 0;
    pa.push_back(&sa->vertex[k]->position->x), pb.push_back(&sb->vertex[k]->position->x);
  }
  // Squared distances are held to an absolute bound, so the allowed difference in length shrinks
  // as the distances grow: it is eps squared divided by the sum of the two lengths.
  const double tolerance = vmesh_model.eps * vmesh_model.eps;
  const int nb = vmesh_count_list_items(A->vertices);
  for (int i = 0; i < nb; ++i)
    for (size_t j = 0; j < pa.size(); ++j) {
      // Boundary vertices come first in both arrays, so this leaves each pair of points to be
      // measured once.
      if (static_cast<int>(j) <= i) continue;
      const double da = distance(pa[i], pa[j]), db = distance(pb[i], pb[j]);
      if (std::fabs(da * da - db * db) > tolerance) return 0;
    }
  return 1;
}
