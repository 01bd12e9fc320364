// Where a vertex sits in a surface's (u, v) plane: by its fixing relations, within the
// physical hierarchy of vertices and curves, or by common physical parents only.
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// -0.5 in an answer: the vertex sits at both ends in that direction.
constexpr double kAmbiguous = -0.5;

// Indexed like vertex[k] of a surface. The order must stay in step with side_uv, where side 1 runs
// from corner 0 to corner 1 and side 3 from corner 3 to corner 2.
const double kCornerUV[4][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

// Lets one search serve two entry points: physical switches the hierarchy rules, flag reaches only
// the physical curve search, and routine is the name reported in errors.
struct search_mode {
  bool physical = false;
  int flag = 0;
  const char* routine = "vmesh_get_surface_vertex_uv";
};

// The walk up V's chain; the physical one stops at a step from a virtual vertex to a
// physical parent.
std::vector<vmesh_vertex_rec*> chain_of(vmesh_vertex_rec* v, bool physical) {
  std::vector<vmesh_vertex_rec*> chain;
  for (; v != nullptr; v = v->parent) {
    chain.push_back(v);
    if (physical && v->is_virtual != 0 && v->parent != nullptr && v->parent->is_virtual == 0) break;
  }
  return chain;
}

int curve_t(const search_mode& m, vmesh_curve_rec* c, vmesh_vertex_rec* v, double* t) {
  return m.physical ? vmesh_search_curve_vertex_t_physical(c, v, t, m.flag) : vmesh_search_curve_vertex_t(c, v, t);
}

void side_uv(int side, double t, double uv[2]) {
  const double sides[4][2] = {{t, 0.0}, {0.0, t}, {t, 1.0}, {1.0, t}};
  uv[0] = sides[side][0], uv[1] = sides[side][1];
}

// A point of the parametric line a curve fixed to the surface runs along.
void line_uv(const vmesh_parent_surface_rec& r, double t, double uv[2]) {
  // The line runs parallel to a parameter axis: uA = 0.2, uB = 0.6, vA = 0.5 and t = 0.5 give
  // (0.4, 0.5). If both ends coincide, this branch falls through and the last line yields that
  // same point.
  if (r.uA == r.uB) {
    uv[0] = r.uA, uv[1] = r.vA + (r.vB - r.vA) * t;
    if (r.vA != r.vB) return;
  }
  uv[0] = r.uA + (r.uB - r.uA) * t, uv[1] = r.vA;
}

// One corner gives its (u, v); two give the mean, a mean strictly inside (0.25, 0.75)
// being the direction in which they differ.
int combine_corners(const std::vector<int>& corners, double uv[2], const char* routine) {
  if (corners.empty()) return 0;
  if (corners.size() > 2) unexpected(routine);
  if (corners.size() == 1) return uv[0] = kCornerUV[corners[0]][0], uv[1] = kCornerUV[corners[0]][1], 1;
  for (int k = 0; k < 2; ++k) {
    // Corners 0 and 1 share u = 0 and differ in v, whose mean is 0.5, so the answer is (0, -0.5);
    // opposite corners such as 0 and 2 give -0.5 in both directions.
    const double half = 0.5 * (kCornerUV[corners[0]][k] + kCornerUV[corners[1]][k]);
    uv[k] = half > 0.25 && half < 0.75 ? kAmbiguous : half;
  }
  return 1;
}

std::vector<int> corners_where(const vmesh_surface_rec* S, const vmesh_vertex_rec* q) {
  std::vector<int> at;
  for (int k = 0; k < 4; ++k)
    if (S->vertex[k] == q) at.push_back(k);
  return at;
}

bool fixed_to_surface(const search_mode& m, const vmesh_surface_rec* S, const std::vector<vmesh_vertex_rec*>& chain,
                      double uv[2]) {
  for (vmesh_vertex_rec* q : chain) {
    if (q->surface != S || q->params == nullptr) continue;
    // On a physical surface the position of a virtual ancestor does not count for v; v itself, at
    // the front of the chain, is exempt.
    if (m.physical && q != chain.front() && q->is_virtual != 0 && S->is_virtual == 0) continue;
    return uv[0] = q->params[0], uv[1] = q->params[1], true;
  }
  return false;
}

// Boundary curves that are collapsed (or not) and on which the curve search finds V.
bool on_boundary(const search_mode& m, vmesh_surface_rec* S, vmesh_vertex_rec* v, bool collapsed, double uv[2]) {
  for (int i = 0; i < 4; ++i) {
    vmesh_curve_rec* B = S->curve[i];
    double t = 0.0;
    if (B == nullptr || (B->collapsed != 0) != collapsed || curve_t(m, B, v, &t) != 1) continue;
    if (!m.physical && t < 0.0) unexpected(m.routine);
    // A reversed side turns t into 1 - t. The ambiguous -0.5 would become 1.5 that way, so -1 - t
    // is used instead, which maps -0.5 onto itself.
    if (S->reversed[i] != 0) t = m.physical && collapsed && t < 0.0 ? -1.0 - t : 1.0 - t;
    side_uv(i, t, uv);
    return true;
  }
  return false;
}

bool at_corner(const search_mode& m, vmesh_surface_rec* S, vmesh_vertex_rec* v,
               const std::vector<vmesh_vertex_rec*>& chain, double uv[2]) {
  std::vector<int> found;
  for (vmesh_vertex_rec* q : chain) {
    found = corners_where(S, q);
    if (!found.empty()) break;
  }
  // Outside physical mode two corners are not merged: the search goes on to the root test below,
  // which also accepts exactly one related corner.
  if (!m.physical && found.size() == 1) return uv[0] = kCornerUV[found[0]][0], uv[1] = kCornerUV[found[0]][1], true;
  if (m.physical && !found.empty()) return combine_corners(found, uv, m.routine) == 1;
  std::vector<int> related;
  for (int k = 0; k < 4; ++k) {
    vmesh_vertex_rec* corner = S->vertex[k];
    if (corner == nullptr) continue;
    const bool common = m.physical ? vmesh_get_common_physical_vertex(v, corner) != nullptr
                                   : vmesh_get_common_root_vertex(v, corner) != nullptr;
    if (common) related.push_back(k);
  }
  if (!m.physical) {
    if (related.size() != 1) return false;
    return uv[0] = kCornerUV[related[0]][0], uv[1] = kCornerUV[related[0]][1], true;
  }
  return combine_corners(related, uv, m.routine) == 1;
}

// A vertex of V's chain on a curve whose root curve is fixed to S.
bool on_fixed_curve(const search_mode& m, vmesh_surface_rec* S, vmesh_vertex_rec* v,
                    const std::vector<vmesh_vertex_rec*>& chain, double uv[2]) {
  for (vmesh_vertex_rec* q : chain) {
    if (q->curve == nullptr) continue;
    if (m.physical && q != chain.front() && q->is_virtual != 0 && q->curve->is_virtual == 0) continue;
    vmesh_curve_rec* R = vmesh_get_root_curve(q->curve);
    if (R->parent_surface == nullptr || R->parent_surface->surface != S) continue;
    if (m.physical && R->is_virtual != 0 && S->is_virtual == 0) continue;
    double t = 0.0;
    // t is sought on the root curve, whose line on S is known, not on q's own curve. Outside
    // physical mode a vertex of that tree must have a t there, so failing to find one is an error.
    if (curve_t(m, R, v, &t) != 1) {
      if (m.physical) continue;
      unexpected(m.routine);
    }
    line_uv(*R->parent_surface, t, uv);
    return true;
  }
  return false;
}

int surface_search(const search_mode& m, vmesh_surface_rec* S, vmesh_vertex_rec* v, double uv[2]) {
  if (S == nullptr || v == nullptr) return 0;
  const std::vector<vmesh_vertex_rec*> chain = chain_of(v, m.physical);
  if (fixed_to_surface(m, S, chain, uv)) return 1;
  // A collapsed side goes before the corners, so a parameter found on it wins over a corner that
  // the vertex also matches; ordinary sides come after the corners. uv is written only by the step
  // that succeeds.
  if (on_boundary(m, S, v, true, uv)) return 1;
  if (at_corner(m, S, v, chain, uv)) return 1;
  if (on_boundary(m, S, v, false, uv)) return 1;
  return on_fixed_curve(m, S, v, chain, uv) ? 1 : 0;
}

// d: V's place on curve B, found on B's physical parent P.
bool place_on_parent(vmesh_curve_rec* B, vmesh_curve_rec* P, vmesh_vertex_rec* v, double* d, const char* routine) {
  double t = 0.0;
  if (P == nullptr || vmesh_find_curve_vertex_t(P, v, &t) != 1) return false;
  if (B == P) return *d = t, true;
  // Rescales t from P to B: with B's ends at 0.2 and 0.6 on P, t = 0.3 becomes 0.1 / 0.4 = 0.25.
  // Both ends of B must be found on P, or the error is raised.
  double t1 = 0.0, t2 = 0.0;
  if (vmesh_search_curve_vertex_t(P, B->vertex1, &t1) != 1 || vmesh_search_curve_vertex_t(P, B->vertex2, &t2) != 1)
    unexpected(routine);
  *d = (t - t1) / (t2 - t1);
  return true;
}

}  // namespace

int vmesh_get_surface_vertex_uv(vmesh_surface_rec* s, vmesh_vertex_rec* v, double uv[2]) {
  return surface_search(search_mode{}, s, v, uv);
}

int vmesh_get_surface_vertex_uv_physical(vmesh_surface_rec* s, vmesh_vertex_rec* v, double uv[2], int flag) {
  return surface_search(search_mode{true, flag, "vmesh_get_surface_vertex_uv_physical"}, s, v, uv);
}

int vmesh_get_surface_vertex_uv_physical_parent(vmesh_surface_rec* S, vmesh_vertex_rec* v, double uv[2]) {
  constexpr const char* kRoutine = "vmesh_get_surface_vertex_uv_physical_parent";
  if (S == nullptr || v == nullptr) return 0;
  // Starts from the vertices fixed to S rather than from v's chain: the first one that shares v's
  // physical parent lends its (u, v).
  for (vmesh_list_rec* n = S->fixed_vertices; n != nullptr; n = n->next) {
    auto* q = static_cast<vmesh_vertex_rec*>(n->item);
    if (q != nullptr && q->params != nullptr && vmesh_get_common_physical_vertex(v, q) != nullptr)
      return uv[0] = q->params[0], uv[1] = q->params[1], 1;
  }
  std::vector<int> corners;
  for (int k = 0; k < 4; ++k)
    if (S->vertex[k] != nullptr && vmesh_get_common_physical_vertex(v, S->vertex[k]) != nullptr) corners.push_back(k);
  // Corners are settled before sides, and more than two related ones raise an error.
  if (combine_corners(corners, uv, kRoutine) == 1) return 1;
  for (int i = 0; i < 4; ++i) {
    vmesh_curve_rec* B = S->curve[i];
    double d = 0.0;
    if (B == nullptr || !place_on_parent(B, vmesh_get_physical_parent_curve(B), v, &d, kRoutine)) continue;
    // On a reversed side the curve runs against the parameter, so 0.25 along the curve is 0.75
    // along the side.
    side_uv(i, S->reversed[i] != 0 ? 1.0 - d : d, uv);
    return 1;
  }
  for (vmesh_list_rec* n = S->fixed_curves; n != nullptr; n = n->next) {
    auto* F = static_cast<vmesh_curve_rec*>(n->item);
    double d = 0.0;
    if (F == nullptr || F->parent_surface == nullptr ||
        !place_on_parent(F, vmesh_get_physical_parent_curve(F), v, &d, kRoutine))
      continue;
    // Here the curve's own reversed flag decides the direction, where the sides above use the flag
    // that the surface keeps for each of them.
    line_uv(*F->parent_surface, F->reversed != 0 ? 1.0 - d : d, uv);
    return 1;
  }
  return 0;
}
