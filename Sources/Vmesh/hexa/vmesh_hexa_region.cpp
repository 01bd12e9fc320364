// Meshing one region as a mapped block: its six structured faces are put into a
// right-handed frame, their numberings are laid onto the block grid and the block is
// filled by the tesselation.
#include <algorithm>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "../vmesh_region_faces.h"

namespace {

using vmesh_region_detail::face;

// Largest N1 * N2 layer that is accepted without considering a turn of the box.
constexpr int kTurnLimit = 10000;

face face_of(int slot) {
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  return face{f.kinds[slot], f.faces[slot]};
}

// Reads the four boundary curves from the face's work_refs, which must already hold them. Entries
// 0 and 1 are treated as opposite sides, as are 2 and 3.
void face_curves(const face& x, vmesh_curve_rec* out[4]) {
  if (x.kind != VMESH_SURFACE && x.kind != VMESH_PATCH && x.kind != VMESH_SHELL)
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_get_joint_curve", nullptr);
  for (int k = 0; k < 4; ++k) out[k] = x.with([k](auto* e) { return static_cast<vmesh_curve_rec*>(e->work_refs[k]); });
}

vmesh_curve_rec* joint(int a, int b) {
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  return vmesh_get_joint_curve_of_faces(f.faces[a], f.faces[b], f.kinds[a], f.kinds[b]);
}

// Compares by common root, so two different curve records over the same root count as equal. A
// null never matches.
bool same_root(vmesh_curve_rec* a, vmesh_curve_rec* b) {
  return a != nullptr && b != nullptr && vmesh_get_common_root_curve(a, b) != nullptr;
}

void exchange_faces(int a, int b) {
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  std::swap(f.faces[a], f.faces[b]);
  std::swap(f.kinds[a], f.kinds[b]);
}

// Keeps the region's own face order in step with the frame after slots have moved.
void write_faces_back() {
  const vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  for (int k = 0; k < 6; ++k) {
    f.region->hexa_faces[k] = f.faces[k];
    f.region->hexa_face_kinds[k] = f.kinds[k];
  }
}

// Faces 4 and 5 may come in either order; the sense of face 4's boundary cycle around
// its joint with face 2 tells which one makes the frame right-handed. The inner region
// lies on the side the cycle's normal points to, so seen from inside the region the
// cycle runs clockwise.
void orient_faces_4_and_5(vmesh_curve_rec* ja, vmesh_curve_rec* jb) {
  const face f4 = face_of(4);
  vmesh_curve_rec* w[4];
  face_curves(f4, w);
  // Walks round the face by alternating between the two pairs of opposite sides, so neighbours in
  // this array are neighbours on the boundary.
  vmesh_curve_rec* const cycle[4] = {w[2], w[0], w[3], w[1]};
  const bool inner = f4.with([](auto* e) { return e->inner_region; }) == vmesh_hexa_frame.region;
  const bool flipped = f4.with([](auto* e) { return e->orientation_reversed; }) == 1;
  // The cycle keeps its sense when both conditions agree, that is for the inner region of a
  // reversed face or the outer region of an unreversed one.
  const bool forward = inner == flipped;
  for (int p = 0; p < 4; ++p) {
    if (!same_root(cycle[p], ja)) continue;
    vmesh_curve_rec* next = cycle[(p + 1) % 4];
    vmesh_curve_rec* prev = cycle[(p + 3) % 4];
    if (!forward) std::swap(next, prev);
    // jb following ja means the frame is already right-handed; jb preceding it means faces 4 and 5
    // must change places.
    if (same_root(next, jb)) return;
    if (!same_root(prev, jb)) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_map", nullptr);
    // ja and jb were found with the old face 4 and are not looked up again; afterwards only their
    // assigned counts are read.
    exchange_faces(4, 5);
    write_faces_back();
    return;
  }
}

// A local coordinate system relabels the frame so that its three curves leave V0 as I, J
// and K. True when it was honoured.
bool apply_local_system() {
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  vmesh_region_rec* r = f.region;
  vmesh_curve_rec* const L[3] = {r->lcs_curves[0], r->lcs_curves[1], r->lcs_curves[2]};
  if (L[0] == nullptr) return false;
  // Face pairs whose joint is box edge k. The first index list of each row below refers to this
  // numbering.
  constexpr int pairs[12][2] = {{4, 0}, {5, 0}, {4, 1}, {5, 1}, {2, 0}, {3, 0},
                                {2, 1}, {3, 1}, {2, 4}, {4, 3}, {5, 2}, {3, 5}};
  vmesh_curve_rec* E[12];
  for (int k = 0; k < 12; ++k) E[k] = joint(pairs[k][0], pairs[k][1]);
  // One row per box corner: the three edges leaving it, then for each edge the face it starts
  // from. Edge 0 joins faces 4 and 0 and so leaves face 2. The edges are listed in right-handed
  // order.
  constexpr int rows[8][2][3] = {{{0, 4, 8}, {2, 4, 0}},  {{5, 0, 9}, {4, 3, 0}},  {{4, 1, 10}, {5, 2, 0}},
                                 {{1, 5, 11}, {3, 5, 0}}, {{6, 2, 8}, {4, 2, 1}},  {{2, 7, 9}, {3, 4, 1}},
                                 {{3, 6, 10}, {2, 5, 1}}, {{7, 3, 11}, {5, 3, 1}}};
  bool left_handed = false;
  for (const auto& row : rows)
    for (int p = 0; p < 3; ++p) {
      // Cyclic shifts keep the handedness, so 8 corners with 3 shifts cover all 24 right-handed
      // placements.
      auto curve = [&](int q) { return E[row[0][(p + q) % 3]]; };
      if (curve(0) != L[0]) continue;
      if (curve(1) == L[1] && curve(2) == L[2]) {
        void* faces[6];
        int32_t kinds[6];
        const int picked[3] = {row[1][p], row[1][(p + 1) % 3], row[1][(p + 2) % 3]};
        const int lower[3] = {2, 4, 0};
        for (int d = 0; d < 3; ++d) {
          faces[lower[d]] = f.faces[picked[d]], kinds[lower[d]] = f.kinds[picked[d]];
          faces[lower[d] + 1] = f.faces[picked[d] ^ 1], kinds[lower[d] + 1] = f.kinds[picked[d] ^ 1];
        }
        // The new order is built in separate arrays because each slot is picked from the old one.
        std::copy(faces, faces + 6, f.faces);
        std::copy(kinds, kinds + 6, f.kinds);
        f.N1 = L[0]->assigned_count, f.N2 = L[1]->assigned_count, f.N3 = L[2]->assigned_count;
        return true;
      }
      // The same three curves with the last two exchanged form a left-handed system. It is
      // reported once and not applied, so the caller falls back to its own numbering.
      if (curve(1) == L[2] && curve(2) == L[1]) {
        if (!left_handed) {
          VMESH_WARNING(7044, "%d", r->id);
          ++vmesh_run.warning_count;
        }
        left_handed = true;
      }
    }
  // Reached without a left-handed match only if the three curves do not leave a common corner of
  // the box as expected.
  if (!left_handed) {
    VMESH_WARNING(7045, "%d", r->id);
    ++vmesh_run.warning_count;
  }
  return false;
}

// A layer of the tesselation larger than its fixed arrays is avoided by turning the box
// so that the smaller cross-section becomes the layer.
void count_and_turn(vmesh_curve_rec* ja, vmesh_curve_rec* jb, vmesh_curve_rec* jc) {
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  // jb runs along I, jc along J and ja along K, matching the directions the slots stand for.
  f.N1 = jb->assigned_count, f.N2 = jc->assigned_count, f.N3 = ja->assigned_count;
  const long p12 = static_cast<long>(f.N1) * f.N2, p13 = static_cast<long>(f.N1) * f.N3,
             p23 = static_cast<long>(f.N2) * f.N3;
  // A layer within the limit, or one that is already the smallest cross-section, stays. Counts of
  // 200, 100 and 20 give a layer of 20000 against 4000 and 2000, so N1 and N3 are exchanged and
  // the layer becomes 2000.
  if (p12 <= kTurnLimit || (p12 <= p13 && p12 <= p23)) return;
  void* faces[6];
  int32_t kinds[6];
  std::copy(f.faces, f.faces + 6, faces);
  std::copy(f.kinds, f.kinds + 6, kinds);
  auto take = [&](const int (&to)[4], const int (&from)[4]) {
    for (int k = 0; k < 4; ++k) f.faces[to[k]] = faces[from[k]], f.kinds[to[k]] = kinds[from[k]];
  };
  if (p13 > p23) {
    // Exchanging two axes alone would mirror the box. Face pair 2/3 therefore goes into slots 0/1
    // in reverse order, which makes the move a rotation and keeps the frame right-handed. The
    // other branch does the same with pair 4/5.
    take({0, 1, 2, 3}, {3, 2, 0, 1});
    std::swap(f.N1, f.N3);
  } else {
    take({0, 1, 4, 5}, {5, 4, 0, 1});
    std::swap(f.N2, f.N3);
  }
  write_faces_back();
}

// Runs once the face slots are final. The steps build on each other: curves come from pairs of
// faces, corners from triples of curves, and curve senses and face orientations from the corners.
void fill_frame() {
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  constexpr int curve_faces[12][2] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}, {0, 4}, {0, 5},
                                      {1, 4}, {1, 5}, {4, 2}, {4, 3}, {5, 2}, {5, 3}};
  for (int c = 0; c < 12; ++c) f.curves[c] = joint(curve_faces[c][0], curve_faces[c][1]);
  // Corner v is i + 2j + 4k with each of i, j, k being 0 or 1. Corner 5 lies on faces 3, 4 and 1,
  // so curves 3, 6 and 9 meet there.
  constexpr int corner_curves[8][3] = {{0, 4, 8},  {1, 4, 9},  {0, 5, 10}, {1, 5, 11},
                                       {2, 6, 8},  {3, 6, 9},  {2, 7, 10}, {3, 7, 11}};
  vmesh_vertex_rec* V[8];
  for (int v = 0; v < 8; ++v) {
    const int* c = corner_curves[v];
    V[v] = vmesh_get_corner_vertex(f.curves[c[0]], f.curves[c[1]], f.curves[c[2]]);
    f.corners[v] = V[v]->node;
    if (f.corners[v] == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_map", nullptr);
  }
  // The end of each curve with the smaller corner number; a reverse flag of 0 means the curve
  // starts there.
  constexpr int lower_corner[12] = {0, 1, 4, 5, 0, 2, 4, 6, 0, 1, 2, 3};
  for (int c = 0; c < 12; ++c) f.curve_reversed[c] = vmesh_get_curve_reverse_flag(f.curves[c], V[lower_corner[c]]);
  // Each face lists its origin, the corner along its first direction, the one along its second,
  // and the far corner. The table in vmesh_get_face_grid_orientation relies on this order.
  constexpr int face_corners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 2, 4, 6},
                                      {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}};
  for (int k = 0; k < 6; ++k) {
    const int* q = face_corners[k];
    vmesh_get_entity_orientation(f.faces[k], f.kinds[k], V[q[0]], V[q[1]], V[q[2]], V[q[3]], &f.transposed[k],
                                 f.reversed[k], &f.side[k], &f.face_nodes[k], &f.face_quads[k]);
  }
}

}  // namespace

vmesh_curve_rec* vmesh_get_joint_curve_of_faces(void* face_a, void* face_b, int kind_a, int kind_b) {
  const face a{kind_a, face_a}, b{kind_b, face_b};
  vmesh_curve_rec *ca[4], *cb[4];
  face_curves(a, ca);
  face_curves(b, cb);
  return vmesh_get_joint_curve(ca, cb, kind_a, kind_b, a.id(), b.id());
}

void vmesh_get_entity_orientation(void* entity, int kind, vmesh_vertex_rec* A, vmesh_vertex_rec* B,
                                  vmesh_vertex_rec* C, vmesh_vertex_rec* D, int32_t* transposed, int32_t reversed[2],
                                  int32_t* side, vmesh_pool_rec** nodes, vmesh_pool_rec** quads) {
  const face x{kind, entity};
  vmesh_curve_rec* w[4];
  face_curves(x, w);
  *nodes = x.with([](auto* e) { return e->node_listing; });
  *quads = x.with([](auto* e) { return e->quad_listing; });
  *side = x.with([](auto* e) { return e->outer_region; }) == vmesh_hexa_frame.region ? 0 : 1;
  vmesh_vertex_rec* const corners[4] = {A, B, C, D};
  // Curves 0 and 2 are adjacent sides of the face and meet at its grid origin. The corners are
  // matched by pointer, so A to D must be physical parents, as vmesh_get_corner_vertex returns
  // them.
  vmesh_get_face_grid_orientation(w[0], w[2], corners, transposed, reversed);
}

void vmesh_discretize_region_hexa_map() {
  vmesh_hexa_map_frame& f = vmesh_hexa_frame;
  vmesh_region_rec* r = f.region;
  if (r == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_map", nullptr);
  // The frame starts afresh for every region; the caller's region and listings stay.
  f = vmesh_hexa_map_frame{.region = r, .node_list = f.node_list, .edge_list = f.edge_list, .elem_list = f.elem_list};
  f.side_lists = r->output_elems == 1 && (vmesh_get_output_spec() & VMESH_OUT_NEIGHBOURS) != 0 ? 1 : 0;
  f.bubble = vmesh_settings.o.degree == 3 ? 1 : 0;
  // The slots must be loaded before the first joint call, which reads faces and kinds from the
  // frame.
  for (int k = 0; k < 6; ++k) f.faces[k] = r->hexa_faces[k], f.kinds[k] = r->hexa_face_kinds[k];
  vmesh_curve_rec* ja = joint(4, 2);
  vmesh_curve_rec* jb = joint(0, 4);
  vmesh_curve_rec* jc = joint(0, 2);
  orient_faces_4_and_5(ja, jb);
  // A local system that is honoured fixes the axes and the counts, so the box is turned only
  // without one, even if the layer is large.
  if (!apply_local_system()) count_and_turn(ja, jb, jc);
  // Must follow every change of the face slots, since the curves, corners and orientations it
  // stores are indexed by slot.
  fill_frame();
  vmesh_tesselate_xyz();
  // Covers only quads between cells of the block; those on its six faces are not part of this
  // number. Both mesh totals below grow by the same amount.
  const int inner = vmesh_count_block_inner_quads(f.N1, f.N2, f.N3);
  r->mesh_counters_b[0] = inner;
  vmesh_mesh.quads.count += inner;
  vmesh_mesh.unmade_quads += inner;
  // Only the first element is examined for its node ordering. A missing one ends in an error.
  auto* first = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(f.elem_list, 1));
  if (first == nullptr) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, "vmesh_discretize_region_hexa_map", nullptr);
  vmesh_check_hexa_node_ordering(first, r->id);
}
