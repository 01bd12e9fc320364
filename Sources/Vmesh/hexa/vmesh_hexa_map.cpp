// Topology of a mapped region's box: the curves its faces share, its corners and the
// sense of its edge curves.
#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_vertex.h"

namespace {

// Maps the face kinds 2, 4 and 5 to 0, 1 and 2, so that a pair of kinds selects one of nine error
// numbers.
int kind_index(int kind) {
  switch (kind) {
    case 2: return 0;
    case 4: return 1;
    case 5: return 2;
    default: VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_joint_curve", nullptr);
  }
}

bool in_duplicates(vmesh_curve_rec* curve, const vmesh_curve_rec* x) {
  for (vmesh_list_rec* l = curve->duplicates; l != nullptr; l = l->next)
    if (l->item == x) return true;
  return false;
}

}  // namespace

vmesh_curve_rec* vmesh_get_joint_curve(vmesh_curve_rec* const a[4], vmesh_curve_rec* const b[4], int kind_a,
                                       int kind_b, int id_a, int id_b) {
  // Worked out before the search, so an unsupported kind fails even if the faces share a curve.
  // Kinds 4 and 5 give 3484 + 3 + 2 = 3489.
  const int number = 3484 + 3 * kind_index(kind_a) + kind_index(kind_b);
  // Curves shared by pointer win over duplicates. Unset entries are skipped, as two nulls would
  // otherwise match.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (a[i] != nullptr && a[i] == b[j]) return a[i];
  for (int i = 0; i < 4; ++i) {
    if (a[i] == nullptr) continue;
    // The result here is the entry from the duplicate list of a[i], so it may be a curve that is
    // in neither a nor b.
    for (vmesh_list_rec* l = a[i]->duplicates; l != nullptr; l = l->next) {
      auto* x = static_cast<vmesh_curve_rec*>(l->item);
      for (int j = 0; j < 4; ++j)
        if (b[j] != nullptr && (x == b[j] || in_duplicates(b[j], x))) return x;
    }
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, number, "vmesh_get_joint_curve", "%d %d", id_a, id_b);
}

// All three pairs of curves must meet in the same vertex; otherwise the call ends in an error. The
// result is a physical parent, so corners can be compared by pointer.
vmesh_vertex_rec* vmesh_get_corner_vertex(vmesh_curve_rec* a, vmesh_curve_rec* b, vmesh_curve_rec* c) {
  vmesh_vertex_rec *va = nullptr, *vb = nullptr, *vc = nullptr, *vd = nullptr;
  vmesh_vertex_rec* ab = vmesh_get_common_curve_vertex(a, b, &va, &vb);
  vmesh_vertex_rec* bc = vmesh_get_common_curve_vertex(b, c, &va, &vb);
  vmesh_vertex_rec* ca = vmesh_get_common_curve_vertex(c, a, &vc, &vd);
  if (ab == nullptr || bc == nullptr || ca == nullptr || ab != bc || bc != ca || vc == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_corner_vertex", nullptr);
  return vmesh_get_physical_parent_vertex(vc);
}

// Gives 0 if the curve starts at the vertex and 1 if it ends there, comparing physical parents. A
// closed curve gives 0, as its start is tested first.
int vmesh_get_curve_reverse_flag(vmesh_curve_rec* curve, vmesh_vertex_rec* vertex) {
  vmesh_vertex_rec* v = vmesh_get_physical_parent_vertex(vertex);
  if (v == vmesh_get_physical_parent_vertex(curve->vertex1)) return 0;
  if (v == vmesh_get_physical_parent_vertex(curve->vertex2)) return 1;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_curve_reverse_flag", nullptr);
}

// Sums the layers of quads between neighbouring cells in each direction; the block's outer faces
// are left out. 2 by 3 by 4 cells give 12 + 16 + 18 = 46.
int vmesh_count_block_inner_quads(int n1, int n2, int n3) {
  return (n1 - 1) * n2 * n3 + (n2 - 1) * n1 * n3 + (n3 - 1) * n1 * n2;
}

void vmesh_get_face_grid_orientation(vmesh_curve_rec* first, vmesh_curve_rec* third, vmesh_vertex_rec* const corners[4],
                                     int32_t* transposed, int32_t reversed[2]) {
  vmesh_vertex_rec *on_first = nullptr, *on_third = nullptr;
  if (vmesh_get_common_curve_vertex(first, third, &on_first, &on_third) == nullptr || on_first == nullptr)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_entity_orientation", nullptr);
  // The end of the first curve away from the shared vertex tells which way the grid's first
  // direction runs.
  vmesh_vertex_rec* far = on_first == first->vertex1 ? first->vertex2 : first->vertex1;
  vmesh_vertex_rec* o = vmesh_get_physical_parent_vertex(on_first);
  vmesh_vertex_rec* e = vmesh_get_physical_parent_vertex(far);
  // Per origin corner: its reversal pair and the corners the first curve runs to when the
  // face is not (is) transposed.
  struct Row {
    int reversed[2], plain, turned;
  };
  // Corners 0 and 1 span one side, 2 and 3 the opposite one. If the grid starts at corner 1 and
  // its first curve runs to corner 0, the first direction is reversed and nothing is transposed;
  // if it runs to corner 3, the face is transposed.
  constexpr Row rows[4] = {{{0, 0}, 1, 2}, {{1, 0}, 0, 3}, {{0, 1}, 3, 0}, {{1, 1}, 2, 1}};
  for (int k = 0; k < 4; ++k) {
    if (o != corners[k]) continue;
    reversed[0] = rows[k].reversed[0];
    reversed[1] = rows[k].reversed[1];
    if (e == corners[rows[k].plain]) *transposed = 0;
    else if (e == corners[rows[k].turned]) *transposed = 1;
    return;
  }
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_entity_orientation", nullptr);
}
