// The extrusion of a region: the top opposite its base, the base and top compatibility
// and a curve of the region joining them; requests that fail are withdrawn before the
// structured requests are settled.
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_registry.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_region_faces.h"

using namespace vmesh_region_detail;

namespace {

// Settles a region's extrusion request by finding the boundary face that shares no curve with the
// base. The sign of a face's id is the shared working mark: faces that adjoin the base through a
// curve go negative, then a sweep over the region's boundary lists turns the signs back and counts
// the faces left positive. Only positive ids of faces bounding the region are flipped, so a face
// met through two curves keeps its mark. Base and top are then compared and a joining curve
// sought; a failing request is warned about and withdrawn.
void mark_if_boundary(void* e, int kind, vmesh_region_rec* r) {
  const face f{kind, e};
  if (f.id() > 0 && f.boundary_of(r)) f.id() = -f.id();
}

int list_length(const vmesh_list_rec* n) {
  int count = 0;
  for (; n != nullptr; n = n->next) ++count;
  return count;
}

// Base and top of one kind: alike in their fixed entities and their boundary curves.
int extrusion_pair(const face& bottom, const face& top) {
  if (list_length(bottom.fixed_vertices()) != list_length(top.fixed_vertices()) ||
      list_length(bottom.fixed_curves()) != list_length(top.fixed_curves()))
    return 0;
  std::vector<vmesh_curve_rec*> a, b;
  bottom.each_curve([&](vmesh_curve_rec* c) { a.push_back(c); });
  top.each_curve([&](vmesh_curve_rec* c) { b.push_back(c); });
  if (a.size() != b.size()) return 0;
  // Curves are compared by position, so the result depends on the order each_curve gives: side
  // order for a surface, the positive and then the negative list for the other kinds. The size
  // test above keeps b[i] in range.
  for (size_t i = 0; i < a.size(); ++i)
    if (vmesh_check_curve_likeness(a[i], b[i], 0) == 0 ||
        list_length(a[i]->fixed_vertices) != list_length(b[i]->fixed_vertices))
      return 0;
  return 1;
}

void refuse(int number, const char* format, int a, int b = 0, int c = 0) {
  VMESH_WARNING(number, format, a, b, c);
  ++vmesh_run.warning_count;
}

int pair_test(int kind, void* bottom, void* top) {
  if (kind == VMESH_SURFACE)
    return vmesh_check_extrusion_surface_pair(static_cast<vmesh_surface_rec*>(bottom), static_cast<vmesh_surface_rec*>(top));
  if (kind == VMESH_PATCH)
    return vmesh_check_extrusion_patch_pair(static_cast<vmesh_patch_rec*>(bottom), static_cast<vmesh_patch_rec*>(top));
  return vmesh_check_extrusion_shell_pair(static_cast<vmesh_shell_rec*>(bottom), static_cast<vmesh_shell_rec*>(top));
}

}  // namespace

void vmesh_withdraw_region_extrusion(vmesh_region_rec* r) {
  r->extrude = r->weak = r->simple = r->octree_mirror = r->octree_mirror_given = 0;
  r->base_kind = -1;
  r->base = r->top = nullptr;
  r->extrusion_curve = nullptr;
}

int vmesh_check_extrusion_surface_pair(vmesh_surface_rec* bottom, vmesh_surface_rec* top) {
  return extrusion_pair(face{VMESH_SURFACE, bottom}, face{VMESH_SURFACE, top});
}
int vmesh_check_extrusion_patch_pair(vmesh_patch_rec* bottom, vmesh_patch_rec* top) {
  return extrusion_pair(face{VMESH_PATCH, bottom}, face{VMESH_PATCH, top});
}
int vmesh_check_extrusion_shell_pair(vmesh_shell_rec* bottom, vmesh_shell_rec* top) {
  return extrusion_pair(face{VMESH_SHELL, bottom}, face{VMESH_SHELL, top});
}

void vmesh_mark_curve_region_entities(vmesh_curve_rec* curve, vmesh_region_rec* r) {
  // The users of a curve are read from its physical parent, so a subcurve marks the faces listed
  // at its parent. A curve without one marks nothing.
  vmesh_curve_rec* root = vmesh_get_physical_parent_curve(curve);
  if (root == nullptr) return;
  for (vmesh_list_rec* n = root->bounded_surfaces; n != nullptr; n = n->next) mark_if_boundary(n->item, VMESH_SURFACE, r);
  for (vmesh_list_rec* n = root->bounded_patches; n != nullptr; n = n->next) mark_if_boundary(n->item, VMESH_PATCH, r);
  for (vmesh_list_rec* n = root->bounded_shells; n != nullptr; n = n->next) mark_if_boundary(n->item, VMESH_SHELL, r);
}

int vmesh_find_opposite_region_entity(vmesh_region_rec* r, int kind, void* entity, int* found_kind, void** found) {
  const face e{kind, entity};
  // The entity is marked first so that it cannot be counted as its own opposite. In a box with
  // base 1, sides 3 to 6 and top 2, ids 1 and 3 to 6 turn negative and only 2 is counted. In a
  // tetrahedron no face stays positive, the count is 0 and the search fails.
  e.id() = -e.id();
  auto mark_users = [&](vmesh_curve_rec* c) {
    if (c->collapsed == 0) vmesh_mark_curve_region_entities(c, r);
  };
  e.each_curve(mark_users);
  // Faces that meet only a surface fixed on this one count as its neighbours too.
  if (vmesh_surface_rec* s = e.surface())
    for (vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next)
      face{VMESH_SURFACE, n->item}.each_curve(mark_users);
  int count = 0;
  face last;
  each_boundary_face(r, [&](const face& f) {
    // Counting and restoring share one pass, so the signs are put back whether or not an opposite
    // is found.
    if (f.id() < 0) {
      f.id() = -f.id();
    } else {
      ++count;
      last = f;
    }
  });
  // The entity itself may stand in no boundary list; its mark goes all the same.
  if (e.id() < 0) e.id() = -e.id();
  if (count != 1) return 0;
  *found_kind = last.kind;
  *found = last.e;
  return 1;
}

vmesh_curve_rec* vmesh_find_region_extrusion_curve(vmesh_region_rec* r, int kind, void* bottom, void* top) {
  std::vector<vmesh_vertex_rec*> a, b;
  face{kind, bottom}.each_vertex([&](vmesh_vertex_rec* v) { a.push_back(v); });
  face{kind, top}.each_vertex([&](vmesh_vertex_rec* v) { b.push_back(v); });
  // Vertices are paired by position, and the first pair joined by a curve decides; later pairs are
  // not tried.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (vmesh_curve_rec* c = vmesh_find_curve_between_vertices(a[i], b[i], r)) return c;
  return nullptr;
}

int vmesh_setup_region_extrusion(vmesh_region_rec* r) {
  if (r->extrude == 0) return 0;
  if (r->fixed_vertices != nullptr) {
    refuse(7087, "%d %d", r->id, static_cast<vmesh_vertex_rec*>(r->fixed_vertices->item)->id);
    return 0;
  }
  int top_kind = -1, bottom_kind = -1;
  void *top = nullptr, *bottom = nullptr;
  // The search must also lead back from the top to the base. A top that leaves two faces unmarked,
  // say, gives no unique opposite and is refused. The order of the tests matters, as the second
  // search reads the kind and entity the first one wrote.
  if (r->base == nullptr || vmesh_find_opposite_region_entity(r, r->base_kind, r->base, &top_kind, &top) == 0 ||
      vmesh_find_opposite_region_entity(r, top_kind, top, &bottom_kind, &bottom) == 0 || bottom_kind != r->base_kind ||
      bottom != r->base) {
    refuse(7098, "%d", r->id);
    return 0;
  }
  // The pair test casts both entities to the type of the base's kind, so unequal kinds must stop
  // here.
  if (top_kind != bottom_kind) {
    refuse(7099, "%d", r->id);
    return 0;
  }
  // Stored before the last tests, so a failure further down leaves it set until the region is
  // withdrawn.
  r->top = top;
  if (pair_test(bottom_kind, bottom, top) == 0) {
    const int number = bottom_kind == VMESH_SURFACE ? 7100 : bottom_kind == VMESH_PATCH ? 7101 : 7102;
    refuse(number, "%d %d %d", r->id, face{bottom_kind, bottom}.id(), face{top_kind, top}.id());
    return 0;
  }
  r->extrusion_curve = vmesh_find_region_extrusion_curve(r, bottom_kind, bottom, top);
  if (r->extrusion_curve != nullptr) return 1;
  refuse(7098, "%d", r->id);
  return 0;
}

void vmesh_reset_invalid_region_requests() {
  for (vmesh_list_rec* n = vmesh_model.registry.lists[vmesh_registry_index(VMESH_REGION)]; n != nullptr; n = n->next) {
    auto* r = static_cast<vmesh_region_rec*>(n->item);
    if (r == nullptr || r->id == 0 || r->extrude == 0) continue;
    if (vmesh_setup_region_extrusion(r) == 0) vmesh_withdraw_region_extrusion(r);
  }
}
