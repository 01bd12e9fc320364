// What the region checks read of the curves of an extruded region: the number of knot
// spans met along the extrusion direction, and the fixed curves that run through the
// region's interior.
#include <algorithm>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "vmesh_request_private.h"

using namespace vmesh_request_detail;

// Works on physical parent vertices, so duplicated vertices at a and b still find the curve that
// joins their parents, in either direction. Curves whose region is g itself are passed over. The
// first match wins; a missing parent or no match gives null, which callers must expect.
vmesh_curve_rec* vmesh_request_detail::find_lateral_curve(vmesh_vertex_rec* a, vmesh_vertex_rec* b, const vmesh_region_rec* g) {
  vmesh_vertex_rec* pa = vmesh_get_physical_parent_vertex(a);
  vmesh_vertex_rec* pb = vmesh_get_physical_parent_vertex(b);
  if (pa == nullptr || pb == nullptr) return nullptr;
  for (const vmesh_list_rec* n = pa->bounded_curves; n != nullptr; n = n->next) {
    vmesh_curve_rec* c = at<vmesh_curve_rec>(n);
    if (c->region == g) continue;
    vmesh_vertex_rec* e1 = vmesh_get_physical_parent_vertex(c->vertex1);
    vmesh_vertex_rec* e2 = vmesh_get_physical_parent_vertex(c->vertex2);
    if ((e1 == pa && e2 == pb) || (e1 == pb && e2 == pa)) return c;
  }
  return nullptr;
}

namespace {

// Takes the largest of the curve's own span count and the spans of the surfaces bordering g that
// run along it. No lateral curve gives 0, which leaves a caller's maximum unchanged.
int lateral_spans(vmesh_vertex_rec* a, vmesh_vertex_rec* b, const vmesh_region_rec* g) {
  const vmesh_curve_rec* c = find_lateral_curve(a, b, g);
  if (c == nullptr) return 0;
  int spans = c->spans;
  for (const vmesh_list_rec* n = c->surface_polygons; n != nullptr; n = n->next) {
    const auto* p = at<vmesh_surface_polygon_rec>(n);
    const vmesh_surface_rec* s = p->surface;
    if (s == nullptr || (s->outer_region != g && s->inner_region != g)) continue;
    // An even side runs along u, an odd one along v. A curve with 1 span lying on side 3 of a
    // surface with spans_v 4 therefore reports 4.
    spans = std::max<int>(spans, p->side % 2 == 0 ? s->spans_u : s->spans_v);
  }
  return spans;
}

// Vertices are paired by list position, so base and top must list theirs in the same order;
// entries beyond the shorter list are ignored.
int paired_spans(const vmesh_list_rec* a, const vmesh_list_rec* b, const vmesh_region_rec* g) {
  int spans = 0;
  for (; a != nullptr && b != nullptr; a = a->next, b = b->next)
    spans = std::max(spans, lateral_spans(at<vmesh_vertex_rec>(a), at<vmesh_vertex_rec>(b), g));
  return spans;
}

template <class E>
bool inside_region(const E* e, const vmesh_region_rec* g) {
  // The same region on both sides means the entity is embedded in g rather than on its boundary.
  return e->outer_region == g && e->inner_region == g;
}

}  // namespace

// The casts are unchecked: g must have surfaces as base and top. A missing one gives 0.
int vmesh_get_surface_extrusion_span_count(vmesh_region_rec* g) {
  auto *b = static_cast<vmesh_surface_rec*>(g->base), *t = static_cast<vmesh_surface_rec*>(g->top);
  if (b == nullptr || t == nullptr) return 0;
  int spans = 0;
  for (int i = 0; i < 4; ++i) spans = std::max(spans, lateral_spans(b->vertex[i], t->vertex[i], g));
  return std::max(spans, paired_spans(b->fixed_vertices, t->fixed_vertices, g));
}

int vmesh_get_patch_extrusion_span_count(vmesh_region_rec* g) {
  auto *b = static_cast<vmesh_patch_rec*>(g->base), *t = static_cast<vmesh_patch_rec*>(g->top);
  if (b == nullptr || t == nullptr) return 0;
  return std::max(paired_spans(b->vertices, t->vertices, g), paired_spans(b->fixed_vertices, t->fixed_vertices, g));
}

int vmesh_get_shell_extrusion_span_count(vmesh_region_rec* g) {
  auto *b = static_cast<vmesh_shell_rec*>(g->base), *t = static_cast<vmesh_shell_rec*>(g->top);
  if (b == nullptr || t == nullptr) return 0;
  return std::max(paired_spans(b->vertices, t->vertices, g), paired_spans(b->fixed_vertices, t->fixed_vertices, g));
}

// Adds to the end vertices' counters without clearing them, so the caller sets the starting
// values. The curve c itself is not counted, just its subcurves at every depth; a virtual subcurve
// is skipped together with whatever lies below it.
void vmesh_count_internal_fixed_curves_at_vertices(vmesh_curve_rec* c, vmesh_region_rec* g) {
  for (const vmesh_list_rec* n = c->subcurves; n != nullptr; n = n->next) {
    vmesh_curve_rec* q = at<vmesh_curve_rec>(n);
    if (q->is_virtual != 0) continue;
    int uses = 0;
    for (const vmesh_list_rec* m = q->bounded_surfaces; m != nullptr; m = m->next)
      uses += inside_region(at<vmesh_surface_rec>(m), g) ? 1 : 0;
    for (const vmesh_list_rec* m = q->bounded_patches; m != nullptr; m = m->next)
      uses += inside_region(at<vmesh_patch_rec>(m), g) ? 1 : 0;
    for (const vmesh_list_rec* m = q->bounded_shells; m != nullptr; m = m->next)
      uses += inside_region(at<vmesh_shell_rec>(m), g) ? 1 : 0;
    // A subcurve that bounds two entities inside g adds 2 to both of its ends.
    q->vertex1->counter = static_cast<int16_t>(q->vertex1->counter + uses);
    q->vertex2->counter = static_cast<int16_t>(q->vertex2->counter + uses);
    vmesh_count_internal_fixed_curves_at_vertices(q, g);
  }
}
