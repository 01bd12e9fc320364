// Composed curves: a curve covered by a chain of curves of the same physical curve. The
// chain search, the test for a vertex at a component end, summing and spreading of the
// composed number of edges, and the withdrawal of a curve from structured meshing.
#include <cmath>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

namespace {

bool contains(vmesh_curve_rec* side, vmesh_curve_rec* c) {
  return side != nullptr && (side == c || vmesh_check_curve_component(side, c) == 1);
}

void cancel_region_mapping(vmesh_region_rec* r) {
  if (r != nullptr && r->mapped != 0) r->mapped = 0;
}

template <class E>
void cancel_mapping(E* e) {
  e->mapped = 0;
  cancel_region_mapping(e->outer_region);
  cancel_region_mapping(e->inner_region);
  vmesh_curve_rec* sides[4];
  for (int k = 0; k < 4; ++k) sides[k] = static_cast<vmesh_curve_rec*>(e->work_refs[k]);
  for (vmesh_curve_rec* s : sides)
    if (s != nullptr) vmesh_release_interval_side(s);
}

template <class E>
bool mapped(const E* e) {
  return e->hole == 0 && e->mapped != 0;
}

// A patch (or shell) uses the curve when a curve of its first boundary list, or else of
// its second, is the curve or is composed of it.
template <class P>
bool patch_uses(const P* p, vmesh_curve_rec* c) {
  for (const vmesh_list_rec* l : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* n = l; n != nullptr; n = n->next)
      if (contains(at<vmesh_curve_rec>(n), c)) return true;
  return false;
}

bool bounds_mapped_entity(const vmesh_curve_rec* c) {
  for (const vmesh_list_rec* n = c->bounded_surfaces; n != nullptr; n = n->next)
    if (mapped(at<vmesh_surface_rec>(n))) return true;
  for (const vmesh_list_rec* n = c->bounded_patches; n != nullptr; n = n->next)
    if (mapped(at<vmesh_patch_rec>(n))) return true;
  for (const vmesh_list_rec* n = c->bounded_shells; n != nullptr; n = n->next)
    if (mapped(at<vmesh_shell_rec>(n))) return true;
  return false;
}

void leave_interval(vmesh_curve_rec* c) {
  if (c->interval != nullptr) vmesh_remove_item_list(&c->interval->curves, c);
  c->interval = nullptr;
  c->free_side = 0;
  c->assigned_count = 0;
}

}  // namespace

int vmesh_find_curve_chain(vmesh_curve_rec* R, vmesh_curve_rec* F, vmesh_vertex_rec* V0, vmesh_vertex_rec* V,
                           vmesh_vertex_rec* V1, double t0, double t1, vmesh_list_rec** chain, int single_allowed) {
  for (const vmesh_list_rec* n = V->bounded_curves; n != nullptr; n = n->next) {
    vmesh_curve_rec* q = at<vmesh_curve_rec>(n);
    if (q->collapsed != 0 || q == F || vmesh_get_physical_parent_curve(q) != R) continue;
    vmesh_vertex_rec* w = vmesh_get_physical_parent_vertex(q->vertex2);
    if (w == V) continue;
    if (w == V1) {
      if (single_allowed == 0 && V == V0) return 0;
      vmesh_add_item_to_head(chain, q);
      return 1;
    }
    double x = 0.0;
    if (w == nullptr || vmesh_search_curve_vertex_t(R, w, &x) == 0 || x < t0 || x > t1) continue;
    if (vmesh_find_curve_chain(R, q, V0, w, V1, x, t1, chain, single_allowed) == 1) {
      vmesh_add_item_to_head(chain, q);
      return 1;
    }
  }
  return 0;
}

int vmesh_check_composed_curve_vertex(vmesh_curve_rec* c, vmesh_vertex_rec* v) {
  for (const vmesh_list_rec* n = c->components; n != nullptr; n = n->next) {
    vmesh_curve_rec* q = at<vmesh_curve_rec>(n);
    if (q->components != nullptr) {
      if (vmesh_check_composed_curve_vertex(q, v) == 1) return 1;
    } else if (v == vmesh_get_physical_parent_vertex(q->vertex1) || v == vmesh_get_physical_parent_vertex(q->vertex2)) {
      return 1;
    }
  }
  return 0;
}

int vmesh_sum_composed_curve_count(vmesh_curve_rec* c) {
  int sum = 0;
  for (const vmesh_list_rec* n = c->components; n != nullptr; n = n->next) {
    vmesh_curve_rec* q = at<vmesh_curve_rec>(n);
    sum += q->components != nullptr ? vmesh_sum_composed_curve_count(q) : q->assigned_count;
  }
  c->assigned_count = sum;
  return sum;
}

void vmesh_distribute_composed_curve_count(vmesh_curve_rec* c, int n) {
  const int d = n - c->assigned_count;
  if (d == 0) return;
  std::vector<vmesh_curve_rec*> parts;
  double s = 0.0;
  for (const vmesh_list_rec* p = c->components; p != nullptr; p = p->next) {
    parts.push_back(at<vmesh_curve_rec>(p));
    s += parts.back()->estimated_count;
  }
  if (s < 1e-10) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_distribute_composed_curve_count", nullptr);
  const double r = d / s;
  std::vector<int> share(parts.size());
  int sum = 0;
  for (size_t k = 0; k < parts.size(); ++k) {
    share[k] = static_cast<int>(std::trunc(parts[k]->estimated_count * r + 1e-5));
    sum += share[k];
  }
  // The edges left over go one by one where they are missed most.
  while (sum != d) {
    size_t best = 0;
    double most = -1.0;
    for (size_t k = 0; k < parts.size(); ++k) {
      const double m = share[k] + parts[k]->assigned_count;
      const double want = m != 0.0 ? parts[k]->estimated_count * r / (m * m) : HUGE_VAL;
      if (want > most) most = want, best = k;
    }
    ++share[best], ++sum;
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    if (share[k] == 0) continue;
    vmesh_curve_rec* q = parts[k];
    const int count = q->assigned_count + share[k];
    if (q->components != nullptr)
      vmesh_distribute_composed_curve_count(q, count);
    else
      q->assigned_count = count;
    share[k] = 0;
    for (const vmesh_list_rec* g = q->duplicates; g != nullptr; g = g->next)
      at<vmesh_curve_rec>(g)->assigned_count = q->assigned_count;
  }
  c->assigned_count = n;
}

void vmesh_reset_curve_mesh(vmesh_curve_rec* c) {
  leave_interval(c);
  for (const vmesh_list_rec* n = c->bounded_surfaces; n != nullptr; n = n->next)
    if (mapped(at<vmesh_surface_rec>(n))) cancel_mapping(at<vmesh_surface_rec>(n));
  for (const vmesh_list_rec* n = c->bounded_patches; n != nullptr; n = n->next)
    if (mapped(at<vmesh_patch_rec>(n))) cancel_mapping(at<vmesh_patch_rec>(n));
  for (const vmesh_list_rec* n = c->bounded_shells; n != nullptr; n = n->next)
    if (mapped(at<vmesh_shell_rec>(n))) cancel_mapping(at<vmesh_shell_rec>(n));
  vmesh_curve_rec* P = vmesh_get_physical_parent_curve(c);
  if (P == nullptr || P == c) return;
  for (const vmesh_list_rec* n = P->bounded_surfaces; n != nullptr; n = n->next) {
    vmesh_surface_rec* s = at<vmesh_surface_rec>(n);
    if (!mapped(s)) continue;
    for (vmesh_curve_rec* side : s->curve)
      if (contains(side, c)) {
        cancel_mapping(s);
        break;
      }
  }
  for (const vmesh_list_rec* n = P->bounded_patches; n != nullptr; n = n->next) {
    vmesh_patch_rec* p = at<vmesh_patch_rec>(n);
    if (mapped(p) && patch_uses(p, c)) cancel_mapping(p);
  }
  for (const vmesh_list_rec* n = P->bounded_shells; n != nullptr; n = n->next) {
    vmesh_shell_rec* h = at<vmesh_shell_rec>(n);
    if (mapped(h) && patch_uses(h, c)) cancel_mapping(h);
  }
}

void vmesh_release_interval_side(vmesh_curve_rec* c) {
  vmesh_interval_rec* R = c->interval;
  if (R == nullptr || bounds_mapped_entity(c)) return;
  leave_interval(c);
  if (vmesh_count_list_items(R->curves) != 1) return;
  leave_interval(at<vmesh_curve_rec>(R->curves));
  vmesh_remove_item_list(&vmesh_requests.intervals, R);
  delete R;
}
