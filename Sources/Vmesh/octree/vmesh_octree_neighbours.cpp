// Point location with a tolerance and the octants sharing a face, an edge or a corner of
// a terminal octant.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_octree_kept.h"

namespace vmesh_kept_detail {

std::vector<kept_neighbourhood> kept;
std::vector<kept_node_reach> kept_nodes;
int kept_node_bits = 0;
unsigned epoch = 1;

}  // namespace vmesh_kept_detail

using namespace vmesh_kept_detail;

namespace {

int axis_of(int face) { return face < 3 ? face : 5 - face; }

[[noreturn]] void unexpected(const char* routine) { VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr); }

void check_face(int face, const char* routine) {
  if (face < 0 || face > 5) unexpected(routine);
}

int add_once(vmesh_octant_rec** out, int count, vmesh_octant_rec* octant) {
  for (int i = 0; i < count; ++i)
    if (out[i] == octant) return count;
  out[count] = octant;
  return count + 1;
}

// The terminal octant just beside a point in the direction of the signs: the offset is
// below the smallest edge the octree can have, so every octant met at the point is
// reached by one of the eight directions. The points beside one point mostly share the
// ancestor the climb ends at: the next climb starts there.
vmesh_octant_rec* octant_beside(vmesh_octant_rec*& climbed, const double point[3], const int sign[3]) {
  const double delta = 0.25 * vmesh_octree.min_size;
  double q[3];
  for (int j = 0; j < 3; ++j) {
    q[j] = point[j] + sign[j] * delta;
    if (q[j] < vmesh_octree.box[j] || q[j] >= vmesh_octree.box[j + 3]) return nullptr;
  }
  climbed = vmesh_clear_ancestor(climbed, q);
  return vmesh_find_terminal_octant(climbed, q);
}

bool holds(const vmesh_octant_rec* o, const double q[3]) {
  for (int j = 0; j < 3; ++j)
    if (!(q[j] >= o->origin[j] && q[j] < o->origin[j] + o->size)) return false;
  return true;
}

// The terminal octant holding q from the terminal octant t holding the point that q
// leaves along the axis towards the side: t itself, or one below t's face neighbour
// there, which holds q in a balanced octree (as large as t or larger); one that does not
// leaves q to the climb.
vmesh_octant_rec* octant_stepped(vmesh_octant_rec* t, vmesh_octant_rec*& climbed, const double q[3], int axis,
                                 int sign) {
  if (q[axis] >= t->origin[axis] && q[axis] < t->origin[axis] + t->size) return t;
  vmesh_octant_rec* n = t->links->neighbour[sign > 0 ? 5 - axis : axis];
  if (n != nullptr && holds(n, q)) return vmesh_find_terminal_octant(n, q);
  climbed = vmesh_clear_ancestor(climbed, q);
  return vmesh_find_terminal_octant(climbed, q);
}

// The edge and corner neighbourhoods found lately, each kept while none of its octants
// is divided: the octree only ever divides terminal octants, so an octant that is still
// terminal still holds every point it held. A new, emptied or restored octree forgets
// them all (its records may take the addresses of earlier ones).
// An octree divides only by making new octants: while its octant counter stands, no octant
// of a kept neighbourhood has been divided and its octants need not be read.

kept_neighbourhood& kept_slot(const vmesh_octant_rec* octant, int which) {
  if (kept.empty()) kept.resize(std::size_t{1} << kKeptBits);
  return kept[kept_index(octant, which)];
}

bool still_whole(kept_neighbourhood& k) {
  if (k.counter != vmesh_octree.counter) {
    for (int i = 0; i < k.count; ++i)
      if (k.out[i]->status == VMESH_OCTANT_DIVIDED) return false;
    k.counter = vmesh_octree.counter;
  }
  return true;
}

int kept_octants(kept_neighbourhood& k, const vmesh_octant_rec* octant, int which, vmesh_octant_rec** out) {
  if (k.key != octant || k.which != which || k.epoch != epoch || !still_whole(k)) return 0;
  std::copy(k.out, k.out + k.count, out);
  return k.count;
}

void keep_octants(kept_neighbourhood& k, const void* key, int which, vmesh_octant_rec* const* out, int count) {
  k.key = key;
  k.epoch = epoch;
  k.counter = vmesh_octree.counter;
  k.which = static_cast<int8_t>(which);
  k.count = static_cast<int8_t>(count);
  std::copy(out, out + count, k.out);
}

// A corner's octants for the octant asking: itself first, then the others by direction;
// none but itself when the point beside the corner inside it lies outside the box (no
// direction is reached from there).
int corner_octants(const kept_neighbourhood& k, vmesh_octant_rec* octant, int inside, vmesh_octant_rec** out) {
  out[0] = octant;
  if ((k.inside >> inside & 1) == 0) return 1;
  // Read once: a store into out might otherwise be the count's or an octant's.
  const int n = k.count;
  if (n == 0) return 1;
  // Each one stored before the test, no branch; the last only where it counts, so that
  // nothing is written past the answer (the asker may come last of eight).
  int count = 1;
  for (int i = 0; i + 1 < n; ++i) {
    vmesh_octant_rec* o = k.out[i];
    out[count] = o;
    count += o != octant ? 1 : 0;
  }
  if (k.out[n - 1] != octant) out[count++] = k.out[n - 1];
  return count;
}

// The most slots the table may take: fewer once the front nears its close.
int kept_node_limit = kNodeKeptBits;

// The growth, apart from its test, which every reach found anew makes and which mostly
// finds room.
[[gnu::noinline]] void grow_kept_nodes(std::size_t wanted) {
  while (kept_node_bits < kept_node_limit && (std::size_t{1} << kept_node_bits) < wanted) ++kept_node_bits;
  std::vector<kept_node_reach> was(std::size_t{1} << kept_node_bits);
  was.swap(kept_nodes);
  for (const kept_node_reach& k : was)
    if (k.node != nullptr) kept_nodes[kept_node_index(k.node, k.tolerance)] = k;
}

// Two slots a node, at most 2^15: the table lives until the front closes, where the
// mesher's memory peaks, and twice the slots (6 MB more) save under half a percent of the
// lookups' work on a mesh of 110,000 nodes. The table grows with the mesh, taking what it kept
// along, so that a small mesh does not take the memory of a large one. True when it grew.
bool fit_kept_nodes() {
  const std::size_t wanted = 2 * static_cast<std::size_t>(std::max(vmesh_mesh.nodes.count, 0)) + 1024;
  if (kept_node_bits >= kept_node_limit || (std::size_t{1} << kept_node_bits) >= wanted) return false;
  grow_kept_nodes(wanted);
  return true;
}

bool still_whole(kept_node_reach& k) {
  if (k.counter == vmesh_octree.counter) return true;
  for (int i = 0; i < k.count; ++i)
    if ((k.terminal >> i & 1) != 0 && k.out[i]->status == VMESH_OCTANT_DIVIDED) return false;
  for (const vmesh_octant_rec* n : k.across)
    if (n != nullptr && n->status == VMESH_OCTANT_DIVIDED) return false;
  k.counter = vmesh_octree.counter;
  return true;
}

}  // namespace

void vmesh_forget_octant_neighbourhoods() { ++epoch; }

void vmesh_release_octant_neighbourhoods() {
  std::vector<kept_neighbourhood>().swap(kept);
  ++epoch;
}

void vmesh_release_node_reaches() {
  std::vector<kept_node_reach>().swap(kept_nodes);
  kept_node_bits = 0;
  kept_node_limit = kNodeKeptBits;
}

void vmesh_shrink_node_reaches(int bits) {
  kept_node_limit = std::clamp(bits, 1, kNodeKeptBits);
  // The answers kept so far are of the front's earlier nodes: the small table starts empty.
  if (kept_node_bits > kept_node_limit) {
    kept_node_bits = kept_node_limit;
    std::vector<kept_node_reach>(std::size_t{1} << kept_node_bits).swap(kept_nodes);
  }
}

int vmesh_get_face_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int face) {
  check_face(face, "vmesh_get_face_neighbours");
  out[0] = octant;
  vmesh_octant_rec* n = octant->links->neighbour[face];
  if (n == nullptr) return 1;
  if (n->status != VMESH_OCTANT_DIVIDED) {
    out[1] = n;
    return 2;
  }
  // The children of the neighbour on the side facing this octant.
  const int bit = 1 << axis_of(face), want = face < 3 ? bit : 0;
  int count = 1;
  for (int i = 0; i < 8; ++i)
    if ((i & bit) == want) out[count++] = vmesh_get_octant_child(n, i);
  return count;
}

int vmesh_get_edge_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int fa, int fc) {
  check_face(fa, "vmesh_get_edge_neighbours");
  check_face(fc, "vmesh_get_edge_neighbours");
  const int a = axis_of(fa), c = axis_of(fc);
  if (a == c) unexpected("vmesh_get_edge_neighbours");
  const int which = 8 + 6 * fa + fc;
  kept_neighbourhood& k = kept_slot(octant, which);
  if (const int n = kept_octants(k, octant, which, out)) return n;
  const int i = 3 - a - c;
  const double s = octant->size;
  double P[3];
  for (int j = 0; j < 3; ++j) P[j] = octant->origin[j];
  const int sa = fa < 3 ? -1 : 1, sc = fc < 3 ? -1 : 1;
  if (sa > 0) P[a] += s;
  if (sc > 0) P[c] += s;
  out[0] = octant;
  int count = 1;
  vmesh_octant_rec* climbed = octant;
  // Neighbours are at most one level finer along an edge: two points along it suffice.
  static const int kQuadrants[3][2] = {{1, -1}, {-1, 1}, {1, 1}};
  for (double t : {0.25, 0.75}) {
    P[i] = octant->origin[i] + t * s;
    for (const auto& q : kQuadrants) {
      int sign[3] = {0, 0, 0};
      sign[a] = q[0] * sa, sign[c] = q[1] * sc;
      // Along the edge the point lies inside the octants; no offset is needed there.
      sign[i] = 0;
      if (vmesh_octant_rec* n = octant_beside(climbed, P, sign)) count = add_once(out, count, n);
    }
  }
  keep_octants(k, octant, which, out, count);
  return count;
}

namespace {

// The corner's octants found anew and kept; apart, so that the kept answer's call stays short.
[[gnu::noinline]] int find_corner_octants(vmesh_octant_rec* octant, int corner, const double P[3],
                                          kept_neighbourhood& k, vmesh_octant_rec** out) {
  const int inside = ~corner & 7;
  vmesh_octant_rec* climbed = octant;
  // The points just beside the corner, direction d on the high side of axis j where bit j
  // is set, each coordinate taken from the low or the high one.
  const double delta = 0.25 * vmesh_octree.min_size;
  double low[3], high[3];
  unsigned in_box = 0xff;
  for (int j = 0; j < 3; ++j) {
    low[j] = P[j] - delta, high[j] = P[j] + delta;
    const bool low_in = low[j] >= vmesh_octree.box[j] && low[j] < vmesh_octree.box[j + 3];
    const bool high_in = high[j] >= vmesh_octree.box[j] && high[j] < vmesh_octree.box[j + 3];
    // The directions on the high side of axis j.
    static const unsigned kHighSide[3] = {0xaa, 0xcc, 0xf0};
    if (!low_in) in_box &= kHighSide[j];
    if (!high_in) in_box &= ~kHighSide[j] & 0xff;
  }
  if ((in_box >> inside & 1) == 0) {
    out[0] = octant;
    return 1;
  }
  auto beside_corner = [&](int d, double q[3]) {
    for (int j = 0; j < 3; ++j) q[j] = (d >> j) & 1 ? high[j] : low[j];
  };
  // The octant holds the point in direction `inside`; every other one is a step along one
  // axis from a direction with one bit fewer differing from it, found first.
  double q[3];
  beside_corner(inside, q);
  vmesh_octant_rec* at[8] = {};
  at[inside] = vmesh_find_terminal_octant(octant, q);
  static const int kByFlips[7] = {1, 2, 4, 3, 5, 6, 7};
  for (int flips : kByFlips) {
    const int d = inside ^ flips, axis = flips & 1 ? 0 : (flips & 2 ? 1 : 2), from = d ^ (1 << axis);
    if ((in_box >> d & 1) == 0 || at[from] == nullptr) continue;
    beside_corner(d, q);
    at[d] = octant_stepped(at[from], climbed, q, axis, (d >> axis) & 1 ? 1 : -1);
  }
  vmesh_octant_rec* found[8];
  int count = 0;
  for (int d = 0; d < 8; ++d)
    if (at[d] != nullptr) count = add_once(found, count, at[d]);
  keep_octants(k, octant->item[corner], kCornerKept, found, count);
  k.point[0] = P[0], k.point[1] = P[1], k.point[2] = P[2];
  k.inside = static_cast<uint8_t>(in_box);
  return corner_octants(k, octant, inside, out);
}

}  // namespace

int vmesh_get_corner_neighbours(vmesh_octant_rec* octant, vmesh_octant_rec** out, int corner) {
  if (corner < 0 || corner > 7) unexpected("vmesh_get_corner_neighbours");
  const double* o = octant->origin;
  const double s = octant->size;
  const double P[3] = {corner & 1 ? o[0] + s : o[0], corner & 2 ? o[1] + s : o[1], corner & 4 ? o[2] + s : o[2]};
  // The octants of equal size meeting at the point share its corner record: the slot. The
  // answer rests on the point itself, as this octant places it.
  const void* key = octant->item[corner];
  if (kept.empty()) kept.resize(std::size_t{1} << kKeptBits);
  kept_neighbourhood& k = kept[kept_corner_index(key)];
  if (k.key == key && k.which == kCornerKept && k.epoch == epoch && k.point[0] == P[0] && k.point[1] == P[1] &&
      k.point[2] == P[2] && still_whole(k))
    return corner_octants(k, octant, ~corner & 7, out);
  return find_corner_octants(octant, corner, P, k, out);
}

namespace {

// The reach, and the faces whose neighbours it asked whether they are divided (bit f for
// face f): only those can change it while the octant stays terminal.
vmesh_octant_reach point_reach(vmesh_octant_rec* at, const double point[3], double tolerance, unsigned& asked) {
  vmesh_octant_reach reach;
  asked = 0;
  if (at == vmesh_mesh.root_octant || tolerance <= 0.0) return reach;
  if (tolerance >= 1.0) tolerance = 1.0 - vmesh_model.eps;
  const double h = 0.5 * at->size;
  const double g = (1.0 - tolerance) * h;
  const double* o = at->origin;
  const double c[3] = {o[0] + h, o[1] + h, o[2] + h};
  // -1 near the low face, 1 near the high face
  int side[3], count = 0;
  for (int j = 0; j < 3; ++j) {
    side[j] = point[j] < c[j] - g ? -1 : (point[j] > c[j] + g ? 1 : 0);
    count += side[j] != 0 ? 1 : 0;
  }
  if (tolerance > 0.5 && count >= 2) {
    // A direction whose coordinate is in the middle half drops out when the neighbour across
    // another reached face is divided.
    vmesh_octant_rec* const* across = at->links->neighbour;
    bool divided[3];
    for (int m = 0; m < 3; ++m) {
      const int face = side[m] < 0 ? m : 5 - m;
      const vmesh_octant_rec* n = side[m] != 0 ? across[face] : nullptr;
      if (side[m] != 0) asked |= 1u << face;
      divided[m] = n != nullptr && n->status == VMESH_OCTANT_DIVIDED;
    }
    if (divided[0] || divided[1] || divided[2]) {
      const bool divided_other[3] = {divided[1] || divided[2], divided[0] || divided[2], divided[0] || divided[1]};
      for (int j = 0; j < 3; ++j)
        if (side[j] != 0 && divided_other[j] && !(point[j] < c[j] - 0.5 * h || point[j] >= c[j] + 0.5 * h)) {
          side[j] = 0;
          --count;
        }
    }
  }
  if (count == 3) {
    reach = {3, (side[0] > 0 ? 1 : 0) | (side[1] > 0 ? 2 : 0) | (side[2] > 0 ? 4 : 0), 0};
  } else if (count > 0) {
    int faces[2], n = 0;
    for (int j = 0; j < 3; ++j)
      if (side[j] != 0) faces[n++] = side[j] < 0 ? j : 5 - j;
    reach = count == 1 ? vmesh_octant_reach{1, faces[0], 0} : vmesh_octant_reach{2, faces[0], faces[1]};
  }
  return reach;
}

}  // namespace

vmesh_octant_reach vmesh_get_point_octant_reach(vmesh_octant_rec* at, const double point[3], double tolerance) {
  unsigned asked;
  return point_reach(at, point, tolerance, asked);
}

int vmesh_get_reached_octants(vmesh_octant_rec* octant, const vmesh_octant_reach& reach, vmesh_octant_rec** out) {
  switch (reach.kind) {
    case 1: return vmesh_get_face_neighbours(octant, out, reach.a);
    case 2: return vmesh_get_edge_neighbours(octant, out, reach.a, reach.b);
    case 3: return vmesh_get_corner_neighbours(octant, out, reach.a);
    default: out[0] = octant; return 1;
  }
}

int vmesh_locate_point_octant(vmesh_octant_rec* start, vmesh_octant_rec** out, const double point[3],
                              double tolerance) {
  vmesh_octant_rec* at = vmesh_find_terminal_octant(start, point);
  out[0] = at;
  return vmesh_get_reached_octants(at, vmesh_get_point_octant_reach(at, point, tolerance), out);
}

namespace {

// The reach found anew and kept; apart, so that the kept answer's call stays short.
[[gnu::noinline]] int find_node_reach(const vmesh_node_rec* node, vmesh_octant_rec* start, double tolerance,
                                      vmesh_octant_rec** out) {
  const double* p = node->point;
  vmesh_octant_rec* at = vmesh_find_terminal_octant(start, p);
  unsigned asked;
  const vmesh_octant_reach reach = point_reach(at, p, tolerance, asked);
  const int count = vmesh_get_reached_octants(at, reach, out);
  fit_kept_nodes();
  kept_node_reach& k = kept_nodes[kept_node_index(node, tolerance)];
  k.node = node;
  k.point[0] = p[0], k.point[1] = p[1], k.point[2] = p[2];
  k.tolerance = tolerance;
  k.epoch = epoch;
  k.counter = vmesh_octree.counter;
  k.count = static_cast<int8_t>(count);
  unsigned terminal = 0;
  for (int i = 0; i < count; ++i) {
    vmesh_octant_rec* o = out[i];
    k.out[i] = o;
    terminal |= o->status != VMESH_OCTANT_DIVIDED ? 1u << i : 0u;
  }
  k.terminal = static_cast<uint16_t>(terminal);
  // The reach asked whether some face neighbours are divided: each terminal one is watched.
  vmesh_octant_rec* const* across = at->links != nullptr ? at->links->neighbour : nullptr;
  for (int f = 0; f < 6; ++f) {
    const vmesh_octant_rec* n = (asked >> f & 1) != 0 && across != nullptr ? across[f] : nullptr;
    k.across[f] = n != nullptr && n->status != VMESH_OCTANT_DIVIDED ? n : nullptr;
  }
  return count;
}

}  // namespace

int vmesh_get_node_reached_octants(const vmesh_node_rec* node, double tolerance, vmesh_octant_rec** out) {
  vmesh_octant_rec* start = node->octant;
  const double* p = node->point;
  if (start == nullptr) return vmesh_locate_point_octant(vmesh_mesh.root_octant, out, p, tolerance);
  if (kept_nodes.empty()) fit_kept_nodes();
  kept_node_reach& k = kept_nodes[kept_node_index(node, tolerance)];
  if (kept_node_reach_of(k, node, tolerance) && still_whole(k)) {
    // All nine: a few moves of a fixed size, not a call.
    std::memcpy(out, k.out, sizeof k.out);
    return k.count;
  }
  return find_node_reach(node, start, tolerance, out);
}

int vmesh_collect_octant_neighbourhood(vmesh_octant_rec* octant, vmesh_octant_rec** out) {
  int count = 0;
  if (octant->id > 0) {
    out[count++] = octant;
    octant->id = -octant->id;
  }
  if (octant == vmesh_mesh.root_octant) return count;
  vmesh_octant_rec* around[9];
  for (int corner = 0; corner < 8; ++corner) {
    const int k = vmesh_get_corner_neighbours(octant, around, corner);
    for (int i = 1; i < k; ++i)
      if (around[i]->id > 0) {
        out[count++] = around[i];
        around[i]->id = -around[i]->id;
      }
  }
  return count;
}
