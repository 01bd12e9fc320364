// The extrusion base of a region whose EXTRUDE request names none: the one pair of
// non-quadrilateral faces of a prism-like region, or for a box of six quadrilaterals the
// first face that pairs with its opposite across convex, unencumbered sides.
#include "Vmesh/vmesh_region.h"

#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "vmesh_region_faces.h"

using namespace vmesh_region_detail;

namespace {

// Tells whether a surface can be an end face of a prism: one of its curves has collapsed, or a
// surface that is not virtual is fixed in it. Empty curve slots are passed over.
bool surface_candidate(const vmesh_surface_rec* s) {
  for (const vmesh_curve_rec* c : s->curve)
    if (c != nullptr && c->collapsed != 0) return true;
  for (const vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next)
    if (static_cast<const vmesh_surface_rec*>(n->item)->is_virtual == 0) return true;
  return false;
}

// Patches and shells: four curves, the first not running between the same two vertices
// as the second or third.
template <class Face>
bool patch_candidate(const Face* p) {
  const vmesh_curve_rec* curves[4] = {};
  int count = 0;
  for (const vmesh_list_rec* list : {p->curves_pos, p->curves_neg})
    for (const vmesh_list_rec* n = list; n != nullptr; n = n->next) {
      const auto* c = static_cast<const vmesh_curve_rec*>(n->item);
      if (c->collapsed != 0) continue;
      // Only four curves are stored, but counting goes on, so that a face with five is told apart
      // from one with four. Collapsed curves do not count: five curves with one collapsed make
      // four.
      if (count < 4) curves[count] = c;
      ++count;
    }
  if (count != 4) return true;
  auto ends = [](const vmesh_curve_rec* c, vmesh_vertex_rec** a, vmesh_vertex_rec** b) {
    *a = vmesh_get_physical_parent_vertex(c->vertex1);
    *b = vmesh_get_physical_parent_vertex(c->vertex2);
  };
  vmesh_vertex_rec *a0, *b0;
  ends(curves[0], &a0, &b0);
  // Ends are compared in both directions, since two curves joining the same vertices may run
  // opposite ways.
  for (int k : {1, 2}) {
    vmesh_vertex_rec *a, *b;
    ends(curves[k], &a, &b);
    if ((a == a0 && b == b0) || (a == b0 && b == a0)) return true;
  }
  return false;
}

// Withdraws the extrusion request, undoing the value set at the start of
// vmesh_find_region_extrusion_base, and counts the warning.
void refuse(vmesh_region_rec* r, int number) {
  r->extrude = 0;
  VMESH_WARNING(number, "%d", r->id);
  ++vmesh_run.warning_count;
}

// Six quadrilateral faces: a box only when every corner joins three of them.
bool three_faces_at_every_corner(vmesh_region_rec* r) {
  // Counts in the vertices' shared counter field, which must be zero on entry. The list of touched
  // vertices allows it to be put back to zero. In a box, six faces with four corners each give 24
  // visits, three at each of 8 vertices.
  std::vector<vmesh_vertex_rec*> used;
  each_boundary_face(r, [&](const face& f) {
    f.each_vertex([&](vmesh_vertex_rec* v) {
      vmesh_vertex_rec* p = vmesh_get_physical_parent_vertex(v);
      if (p == nullptr) return;
      if (p->counter++ == 0) used.push_back(p);
    });
  });
  bool box = true;
  // No early exit on a mismatch: the remaining counters still have to be reset.
  for (vmesh_vertex_rec* v : used) {
    box = box && v->counter == 3;
    v->counter = 0;
  }
  return box;
}

// An empty list counts as all virtual, so a face with no fixed curves passes.
bool all_virtual(const vmesh_list_rec* n) {
  for (; n != nullptr; n = n->next)
    if (static_cast<const vmesh_curve_rec*>(n->item)->is_virtual == 0) return false;
  return true;
}

// A face the extrusion may sweep along: convex and with nothing physical fixed to it.
bool side_face(const face& f) {
  if (vmesh_surface_rec* s = f.surface()) {
    // Convexity is checked only for surfaces with planar set; others go straight on to the fixed
    // entities.
    if (s->planar != 0 && vmesh_check_surface_convexity(s) == 0) return false;
    for (const vmesh_list_rec* n = s->fixed_surfaces; n != nullptr; n = n->next)
      if (static_cast<const vmesh_surface_rec*>(n->item)->is_virtual == 0) return false;
    return all_virtual(s->fixed_curves);
  }
  if (vmesh_patch_rec* p = f.patch()) return vmesh_check_patch_vertex_convexity(p) != 0 && all_virtual(p->fixed_curves);
  return vmesh_check_shell_vertex_convexity(f.shell()) != 0 && all_virtual(f.shell()->fixed_curves);
}

// The top face is read as the bottom's kind, so both must be of one kind; takes_base ensures that
// before calling.
int pair_test(const face& bottom, const face& top) {
  if (bottom.kind == VMESH_SURFACE) return vmesh_check_extrusion_surface_pair(bottom.surface(), top.surface());
  if (bottom.kind == VMESH_PATCH) return vmesh_check_extrusion_patch_pair(bottom.patch(), top.patch());
  return vmesh_check_extrusion_shell_pair(bottom.shell(), top.shell());
}

// A failed search gives an empty face, which callers must test before use.
face opposite(vmesh_region_rec* r, const face& f) {
  face o;
  if (vmesh_find_opposite_region_entity(r, f.kind, f.e, &o.kind, &o.e) == 0) return {};
  return o;
}

bool takes_base(vmesh_region_rec* r, const face& f, const std::vector<face>& faces, const std::vector<bool>& sides) {
  const face t = opposite(r, f);
  if (!t || t.kind != f.kind) return false;
  // The pairing has to hold both ways: the opposite of the opposite must be the starting face
  // again.
  const face back = opposite(r, t);
  if (!back || back.kind != f.kind || !(back == f)) return false;
  // The two end faces are exempt from the side test. Of six faces, the other four must pass; sides
  // is indexed like faces.
  for (size_t i = 0; i < faces.size(); ++i)
    if (!(faces[i] == f) && !(faces[i] == t) && !sides[i]) return false;
  return pair_test(f, t) != 0 && vmesh_find_region_extrusion_curve(r, f.kind, f.e, t.e) != nullptr;
}

int choose_box_base(vmesh_region_rec* r) {
  if (!three_faces_at_every_corner(r)) {
    refuse(r, 7086);
    return 0;
  }
  std::vector<face> faces;
  each_boundary_face(r, [&](const face& f) { faces.push_back(f); });
  std::vector<bool> sides;
  // Each face is tested once here, so the convexity checks are not repeated for each base tried.
  for (const face& f : faces) sides.push_back(side_face(f));
  // Surfaces are preferred to patches and patches to shells. A kind with fewer than two faces
  // cannot form a pair: with one surface and five patches the search starts at the patches.
  for (int kind : {VMESH_SURFACE, VMESH_PATCH, VMESH_SHELL}) {
    int of_kind = 0;
    for (const face& f : faces) of_kind += f.kind == kind ? 1 : 0;
    if (of_kind < 2) continue;
    for (const face& f : faces) {
      if (f.kind != kind || !takes_base(r, f, faces, sides)) continue;
      r->base_kind = kind;
      r->base = f.e;
      const int note = kind == VMESH_SURFACE ? 8289 : kind == VMESH_PATCH ? 8290 : 8291;
      VMESH_WARNING(note, "%d %d", f.id(), r->id);
      // A base chosen this way is announced as a warning, so success raises the count as well.
      ++vmesh_run.warning_count;
      return 1;
    }
  }
  refuse(r, 7085);
  return 0;
}

}  // namespace

// Returns 1 with base and base_kind set, or 0 after refuse has cleared extrude. Candidate faces
// settle the matter when there are any; the box search runs only when there are none.
int vmesh_find_region_extrusion_base(vmesh_region_rec* r) {
  r->extrude = 1;
  int faces = 0, candidates = 0, kinds[2] = {-1, -1};
  void* last[3] = {};  // the last candidate surface, patch and shell in list order
  auto slot = [](int kind) { return kind == VMESH_SURFACE ? 0 : kind == VMESH_PATCH ? 1 : 2; };
  auto candidate = [&](int kind, void* e) {
    // Only the first two kinds are kept, while the count goes on so that three or more candidates
    // are noticed.
    if (candidates < 2) kinds[candidates] = kind;
    ++candidates;
    last[slot(kind)] = e;
  };
  for (vmesh_list_rec* n = r->boundary_surfaces; n != nullptr; n = n->next, ++faces)
    if (surface_candidate(static_cast<const vmesh_surface_rec*>(n->item))) candidate(VMESH_SURFACE, n->item);
  for (vmesh_list_rec* n = r->boundary_patches; n != nullptr; n = n->next, ++faces)
    if (patch_candidate(static_cast<const vmesh_patch_rec*>(n->item))) candidate(VMESH_PATCH, n->item);
  for (vmesh_list_rec* n = r->boundary_shells; n != nullptr; n = n->next, ++faces)
    if (patch_candidate(static_cast<const vmesh_shell_rec*>(n->item))) candidate(VMESH_SHELL, n->item);
  if (candidates > 0) {
    // Two candidates of one kind are the ends of a prism, and the later one in its list becomes
    // the base. For two triangular patches that is the second; a patch with a shell is refused.
    if (candidates == 2 && kinds[0] == kinds[1]) {
      r->base_kind = kinds[0];
      r->base = last[slot(kinds[0])];
      return 1;
    }
    refuse(r, 7098);
    return 0;
  }
  // Without candidates only a region of exactly six faces can be a box.
  if (faces != 6) {
    refuse(r, 7086);
    return 0;
  }
  return choose_box_base(r);
}
