// The apex of the next tetrahedron on the base face: the front nodes and edges around the
// ideal point, rated by the sphere through the base face and the candidate, the folded
// neighbours first, validated against the front; when nothing is valid the point moves
// towards the face or the neighbourhood is remeshed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_geom.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_tetra.h"

namespace {

const char* kRoutine = "vmesh_search_region_point_neighbourhood";

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
double dist2(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// A ring holds only live edges of positive front count (a search's passing sign flips are
// undone before the next walk).
vmesh_front_ring_view ring_of(const vmesh_node_rec* n) { return vmesh_front_ring(n); }

// The low lane plus the high one.
double lanes_sum(__m128d v) { return _mm_cvtsd_f64(v) + _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }

// How many nodes ahead of the one read the octants' nodes are asked for.
constexpr int kSlotsAhead = 4;

// The arrays of one call; nested calls (through remeshing) take the next workspace.
struct workspace {
  vmesh_octant_rec* octants[VMESH_OCTANTS];
  vmesh_neighbour_node_rec nodes[VMESH_NEIGHBOUR_NODE];
  vmesh_neighbour_edge_rec edges[VMESH_NEIGHBOUR_EDGE];
  vmesh_flagged_edges flagged;  // taken with the flags, for the intersection tests
  vmesh_node_rec* close[VMESH_OPPOSITE_NODE];
  vmesh_tetra_rec* tetras[VMESH_TETRA_NUMBER];
  vmesh_node_rec* marked[VMESH_NEIGHBOUR_NODE];
  std::vector<vmesh_node_rec*> slots;  // the listed octants' nodes, kept between calls
  int n_octants = 0, n_nodes = 0, n_edges = 0, n_close = 0, n_tetras = 0, n_marked = 0;
};
std::vector<std::unique_ptr<workspace>> workspaces;
int level = 0;

void region_face_centroid(double c[3]) {
  const vmesh_base_face_rec& b = vmesh_base_face;
  for (int j = 0; j < 3; ++j) c[j] = (b.P[0][j] + b.P[1][j] + b.P[2][j]) / 3.0;
}

// Unit normals of (A, P3, P2), (A, P1, P3), (A, P2, P1): into the tetrahedron on the base.
void side_planes(const double A[3], double m[3][3]) {
  const vmesh_base_face_rec& b = vmesh_base_face;
  static const int pairs[3][2] = {{2, 1}, {0, 2}, {1, 0}};
  for (int i = 0; i < 3; ++i) {
    const double* X = b.P[pairs[i][0]];
    const double* Y = b.P[pairs[i][1]];
    const double u[3] = {X[0] - A[0], X[1] - A[1], X[2] - A[2]};
    const double v[3] = {Y[0] - A[0], Y[1] - A[1], Y[2] - A[2]};
    cross(u, v, m[i]);
    const double l = std::sqrt(dot(m[i], m[i]));
    if (l > 0.0)
      m[i][0] /= l, m[i][1] /= l, m[i][2] /= l;
    else
      m[i][0] = m[i][1] = m[i][2] = 0.0;
  }
}

bool usable(const vmesh_neighbour_node_rec* r) {
  return r != nullptr && r->too_close == 0 && r->hidden == 0 && r->rejected == 0;
}

struct search_call {
  workspace& w;
  double* P;
  double H;
  vmesh_octant_rec* hint;  // near P, or null
  double tstar = 0.0;
  double sp[3][3] = {};
  vmesh_node_rec* Nb[3] = {};
  vmesh_face_rec* Fb[3] = {};
  double mb[3][3] = {};
  double c[3] = {};
  vmesh_neighbour_node_rec* nb_rec[3] = {};
  // The records by their class in the edges' pass order: open, hidden, too close, both.
  int n_of_class[4] = {};
  double size = 0.0, r = 0.0;

  vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_base_face_rec& b = vmesh_base_face;

  void add_octant(vmesh_octant_rec* o) {
    if (o == nullptr || o->id < 0) return;
    if (w.n_octants == VMESH_OCTANTS) {
      clear_octants();
      VMESH_ERROR(VMESH_MANIP_ERROR, 3680, kRoutine, nullptr);
    }
    o->id = -o->id;
    w.octants[w.n_octants++] = o;
  }
  // The octants the node reaches: the kept answer copied without the call where it holds.
  static int node_octants(const vmesh_node_rec* n, double tol, vmesh_octant_rec** out) {
    if (const auto* k = vmesh_kept_node_reach(n, tol)) {
      std::memcpy(out, k->out, sizeof k->out);
      return k->count;
    }
    return vmesh_get_node_reached_octants(n, tol, out);
  }
  void add_node_octants(const vmesh_node_rec* n, double tol) {
    if (const auto* k = vmesh_kept_node_reach(n, tol)) {
      for (int i = 0; i < k->count; ++i) add_octant(k->out[i]);
      return;
    }
    vmesh_octant_rec* out[9];
    const int k = vmesh_get_node_reached_octants(n, tol, out);
    for (int i = 0; i < k; ++i) add_octant(out[i]);
  }
  void clear_octants() {
    for (int i = 0; i < w.n_octants; ++i)
      if (w.octants[i]->id < 0) w.octants[i]->id = -w.octants[i]->id;
  }
  // The base nodes' ids, 0 while the nodes are gathered: the test of the deleted nodes
  // leaves them without three compares a node. Given back with the marks, on every way out.
  int base_ids[3] = {};
  bool base_ids_zeroed = false;
  void zero_base_ids() {
    for (int i = 0; i < 3; ++i) base_ids[i] = b.node[i]->id, b.node[i]->id = 0;
    base_ids_zeroed = true;
  }
  void clear_marked_nodes() {
    if (base_ids_zeroed)
      for (int i = 0; i < 3; ++i) b.node[i]->id = base_ids[i];
    base_ids_zeroed = false;
    for (int i = 0; i < w.n_marked; ++i)
      if (w.marked[i]->id < 0) w.marked[i]->id = -w.marked[i]->id;
    w.n_marked = 0;
  }
  void flip_base_nodes() {
    for (vmesh_node_rec* n : b.node) n->id = -n->id;
  }
  bool is_base_node(const vmesh_node_rec* n) const { return n == b.node[0] || n == b.node[1] || n == b.node[2]; }
  double offset_of(const double* p) const {
    const double d[3] = {p[0] - s.C[0], p[1] - s.C[1], p[2] - s.C[2]};
    const double h = dot(d, s.n);
    return (dot(d, d) - s.rho * s.rho) / (2.0 * h);
  }

  void gather_octants() {
    for (const vmesh_node_rec* n : b.node) vmesh_prefetch_node_reach(n, 1.0);
    // The ideal point lies near the first one, and both near the base face: its octant is
    // found from there.
    vmesh_octant_rec* near = vmesh_find_terminal_octant_near(hint != nullptr ? hint : b.node[0]->octant, P);
    vmesh_octant_rec* at = vmesh_find_terminal_octant(near != nullptr ? near : vmesh_mesh.root_octant, P);
    const vmesh_octant_reach reach = vmesh_get_point_octant_reach(at, P, 1.0);
    // Its kept neighbourhood is asked for and the base nodes' reaches found while it comes;
    // the octants are added in the order of the finds, the point's first. A neighbourhood
    // met again adds nothing: its octants are marked.
    vmesh_prefetch_reached_octants(at, reach);
    vmesh_octant_rec* base_out[3][9];
    int base_count[3];
    for (int i = 0; i < 3; ++i) base_count[i] = node_octants(b.node[i], 1.0, base_out[i]);
    vmesh_octant_rec* out[64];
    const int n = vmesh_get_reached_octants(at, reach, out);
    for (int i = 0; i < n; ++i) add_octant(out[i]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < base_count[i]; ++j) add_octant(base_out[i][j]);
    // The loop stores into the nodes: the base values are kept aside, components 0 and 1 in
    // the lanes of one register.
    const __m128d C01 = _mm_loadu_pd(s.C), n01 = _mm_loadu_pd(s.n);
    const double C2 = s.C[2], n2 = s.n[2];
    const int first_marked = w.n_marked;
    // Two nodes share one edge at most: the base edges are the ones to the other base nodes,
    // left by the mark test with the base nodes marked during the walk.
    flip_base_nodes();
    for (vmesh_node_rec* n : b.node)
      for (const vmesh_front_ring_entry& x : ring_of(n)) {
        vmesh_node_rec* M = x.other;
        if (M->id <= 0) continue;
        const __m128d d01 = _mm_sub_pd(_mm_loadu_pd(M->point), C01);
        if (lanes_sum(_mm_mul_pd(d01, n01)) + (M->point[2] - C2) * n2 <= 0.0) continue;
        if (w.n_marked == VMESH_NEIGHBOUR_NODE) {
          flip_base_nodes();
          clear_marked_nodes();
          clear_octants();
          VMESH_ERROR(VMESH_MANIP_ERROR, 3681, kRoutine, nullptr);
        }
        M->id = -M->id;
        w.marked[w.n_marked++] = M;
        vmesh_prefetch_node_reach(M, 0.5);
      }
    flip_base_nodes();
    // The kept reaches lie scattered: all are asked for before the first is read.
    for (int i = first_marked; i < w.n_marked; ++i) add_node_octants(w.marked[i], 0.5);
  }

  void delete_provisional(vmesh_node_rec* N) {
    N->id = 0;
    vmesh_remove_node_from_octant(N);
    --vmesh_mesh.nodes.count;
    --vmesh_get_mesh_entity(s.region)->nodes;
  }

  [[noreturn]] void too_close(vmesh_node_rec* N, double h) {
    const int nid = std::abs(N->id);
    clear_marked_nodes();
    if (vmesh_model.run_terminating == 0) {
      vmesh_add_error_region(s.region);
      vmesh_add_error_face(b.face);
      vmesh_add_error_node(N);
      double m[3];
      for (int j = 0; j < 3; ++j) m[j] = 0.25 * (N->point[j] + b.P[0][j] + b.P[1][j] + b.P[2][j]);
      vmesh_mark_error_point(m, 0.55 * std::fabs(h));
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3574, kRoutine, "%d %d %d", nid, b.face->id, s.region->id);
  }

  void add_close(vmesh_node_rec* N) {
    if (w.n_close == VMESH_OPPOSITE_NODE) {
      clear_marked_nodes();
      VMESH_ERROR(VMESH_MANIP_ERROR, 3685, kRoutine, nullptr);
    }
    w.close[w.n_close++] = N;
  }

  // The front nodes of the listed octants, octants first to last and each list oldest first:
  // read from the end, they come in the search's order (octants last first, each newest
  // first); the nodes off the front, most of an octant's, are not listed. A provisional node
  // deleted on the way leaves the ones still to come in place. The octants' links and lists
  // lie scattered: all are asked for before the first is read, and the walk has one loop
  // exit, not one an octant. Returns the end; the list starts at kSlotsAhead, after a head
  // that keeps the prefetch ahead inside the array.
  vmesh_node_rec* const* list_octant_nodes() {
    vmesh_refresh_octant_front_nodes();
    const int n = w.n_octants;
    for (int k = 0; k < n; ++k) __builtin_prefetch(w.octants[k]->links);
    int count = 0;
    for (int k = 0; k < n; ++k) {
      const vmesh_octant_link_rec* l = w.octants[k]->links;
      if (l != nullptr) {
        __builtin_prefetch(l->front_nodes);
        count += l->front_count;
      }
    }
    // Room for the head and for four copied past the last list.
    if (static_cast<int>(w.slots.size()) < count + kSlotsAhead + 4) w.slots.resize(count + kSlotsAhead + 4);
    vmesh_node_rec** out = w.slots.data();
    static vmesh_node_rec* const kNone[4] = {};
    for (int i = 0; i < kSlotsAhead; ++i) *out++ = nullptr;
    for (int k = 0; k < n; ++k) {
      vmesh_octant_rec* o = w.octants[k];
      o->id = -o->id;
      const vmesh_octant_link_rec* l = o->links;
      if (l == nullptr) continue;
      // Lists grow by fours: they are copied four at a time, and the count taken. An empty
      // list (no array) copies four of none, picked without a branch: many octants have
      // no front node, at random.
      const int c = l->front_count;
      const uintptr_t listed = reinterpret_cast<uintptr_t>(l->front_nodes);
      const uintptr_t none = reinterpret_cast<uintptr_t>(kNone) & (uintptr_t{0} - (listed == 0 ? 1u : 0u));
      vmesh_node_rec* const* from = reinterpret_cast<vmesh_node_rec* const*>(listed | none);
      int j = 0;
      do {
        std::memcpy(out + j, from + j, sizeof kNone);
        j += 4;
      } while (j < c);
      out += c;
    }
    return out;
  }

  // The owner marks hold for the whole walk: a loop for each.
  void gather_nodes() {
    if (s.entity_mark == 1)
      gather_nodes_of<true>();
    else
      gather_nodes_of<false>();
  }
  template <bool kOwnerMarks>
  void gather_nodes_of() {
    const double eps = vmesh_model.eps;
    // The loop stores doubles into the records: the base values are read once, not at every node.
    // Components 0 and 1 in the lanes of one register, summed in the scalar order.
    const __m128d C01 = _mm_loadu_pd(s.C), n01 = _mm_loadu_pd(s.n), W01 = _mm_loadu_pd(s.W);
    const double C2 = s.C[2], n2 = s.n[2], W2 = s.W[2];
    const double rho2 = s.rho * s.rho, rho2x4 = 4.0 * s.rho * s.rho, G = s.G, r2 = r * r;
    const bool spacing = s.spacing == 1;
    // Bounds of the close nodes' ellipsoid with a margin far above rounding: past one of
    // them either term of its test is above 1 and the other not below 0 by more than
    // rounding (R - h^2 >= 0 up to a few units in R's last place, hence the cap on R).
    const double far_across = 1.000001 * rho2x4, far_along = 0.25000025 * G * G, R_cap = 1e6 * rho2x4;
    vmesh_node_rec* const* const end = list_octant_nodes();
    zero_base_ids();
    vmesh_node_rec* const* const first = w.slots.data() + kSlotsAhead;
    for (int k = 1; k <= kSlotsAhead; ++k) __builtin_prefetch(end[-k]);
    for (vmesh_node_rec* const* at = end - 1; at >= first; --at) {
      __builtin_prefetch(at[-kSlotsAhead]);
      vmesh_node_rec* N = *at;
      // A node may have left the front where its octant field did not lead: the count first.
      if (N->front == 0 || N->id == 0) continue;
      const bool marked = N->id < 0;
      if (kOwnerMarks && vmesh_get_owner_mark(N->type, N->entity) == 1) {
        if (marked) N->id = -N->id;
        continue;
      }
      const double* Np = N->point;
      const __m128d N01 = _mm_loadu_pd(Np);
      const __m128d d01 = _mm_sub_pd(N01, C01);
      const double d2 = Np[2] - C2;
      const double R = lanes_sum(_mm_mul_pd(d01, d01)) + d2 * d2, h = lanes_sum(_mm_mul_pd(d01, n01)) + d2 * n2;
      if (h <= 0.0) {
        if (spacing) {
          const double q = R - h * h;
          // Well off the ellipsoid across or along the normal: the test fails without its divisions.
          if (q > far_across || (h * h > far_along && R < R_cap)) continue;
          if (q / rho2x4 + (2.0 * h / G) * (2.0 * h / G) < 1.0) add_close(N);
        }
        continue;
      }
      // A marked node is kept wherever it lies, and unmarked: one branch for both cases, the
      // mark and the distance each going either way at random.
      const __m128d q01 = _mm_sub_pd(N01, W01);
      const double q2 = Np[2] - W2;
      const __m128d far = _mm_cmpgt_sd(_mm_set_sd(lanes_sum(_mm_mul_pd(q01, q01)) + q2 * q2), _mm_set_sd(r2));
      if ((_mm_movemask_pd(far) & ~(static_cast<uint32_t>(N->id) >> 31) & 1) != 0) continue;
      N->id = std::abs(N->id);
      take_node(N, R, h, eps, rho2, rho2x4, spacing);
    }
    clear_marked_nodes();
  }

  [[gnu::always_inline]] void take_node(vmesh_node_rec* N, double R, double h, double eps, double rho2, double rho2x4,
                                        bool spacing) {
    if (w.n_nodes == VMESH_NEIGHBOUR_NODE) {
      clear_marked_nodes();
      VMESH_ERROR(VMESH_MANIP_ERROR, 3681, kRoutine, nullptr);
    }
    int tc = 0;
    if (h < eps) {
      tc = 1;
      if (R >= rho2) {
        if (R < rho2x4 && spacing) add_close(N);
      } else if (inside_prism(N)) {
        if (N->type == VMESH_REGION && N->provisional != 0 && N->front == VMESH_FRONT_FREE) {
          delete_provisional(N);
          return;
        }
        too_close(N, h);
      }
    }
    const int hidden = behind.hides(N, eps) ? 1 : 0;
    vmesh_neighbour_node_rec& rec = w.nodes[w.n_nodes++];
    rec.node = N;
    rec.hidden = hidden;
    rec.too_close = tc;
    ++n_of_class[2 * tc + hidden];
    rec.rejected = 0;
    rec.offset = tc != 0 ? 0.0 : (R - rho2) / (2.0 * h);
    for (int i = 0; i < 3; ++i)
      if (Nb[i] == N) nb_rec[i] = &rec;
  }

  // Whether a node lies behind or near the plane of a neighbour face; the first two
  // neighbours' planes in the lanes of one register, each lane adding its products in
  // the order of the scalar dot product.
  struct neighbour_planes {
    __m128d at[3], normal[3];  // component j of neighbours 0 and 1
    double at2[3], normal2[3];
    const vmesh_node_rec* nb[3];
    int present;  // bit i: neighbour i exists

    void set(vmesh_node_rec* const Nb[3], const double m[3][3]) {
      double p[3][3] = {}, n[3][3] = {};
      present = 0;
      for (int i = 0; i < 3; ++i) {
        nb[i] = Nb[i];
        if (Nb[i] == nullptr) continue;
        present |= 1 << i;
        for (int j = 0; j < 3; ++j) p[i][j] = Nb[i]->point[j], n[i][j] = m[i][j];
      }
      for (int j = 0; j < 3; ++j) {
        at[j] = _mm_set_pd(p[1][j], p[0][j]);
        normal[j] = _mm_set_pd(n[1][j], n[0][j]);
        at2[j] = p[2][j], normal2[j] = n[2][j];
      }
    }
    bool hides(const vmesh_node_rec* N, double eps) const {
      const double* q = N->point;
      const double limit = 1.5 * eps;
      __m128d d = _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(q[0]), at[0]), normal[0]);
      d = _mm_add_pd(d, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(q[1]), at[1]), normal[1]));
      d = _mm_add_pd(d, _mm_mul_pd(_mm_sub_pd(_mm_set1_pd(q[2]), at[2]), normal[2]));
      int below = _mm_movemask_pd(_mm_cmplt_pd(d, _mm_set1_pd(limit)));
      const double d2 = (q[0] - at2[0]) * normal2[0] + (q[1] - at2[1]) * normal2[1] + (q[2] - at2[2]) * normal2[2];
      if (d2 < limit) below |= 4;
      below &= present;
      // A neighbour is not behind its own plane.
      if (below == 0) return false;
      for (int i = 0; i < 3; ++i)
        if (nb[i] == N) below &= ~(1 << i);
      return below != 0;
    }
  };
  neighbour_planes behind = {};

  bool inside_prism(const vmesh_node_rec* N) const {
    // Edges start at node 2, node 3 and node 1.
    for (int i = 0; i < 3; ++i) {
      const double* from = b.P[(i + 1) % 3];
      double c[3];
      cross(s.e[i], s.n, c);
      const double d[3] = {N->point[0] - from[0], N->point[1] - from[1], N->point[2] - from[2]};
      if (dot(c, d) > vmesh_model.eps) return false;
    }
    return true;
  }

  // The sphere of a candidate apex, centre components 0 and 1 in the lanes of one register.
  struct edge_sphere {
    __m128d C01;
    double C2, R2;
  };
  edge_sphere sphere_at(double t, double R2) const {
    double Cs[3];
    for (int j = 0; j < 3; ++j) Cs[j] = s.C[j] + t * s.n[j];
    return {_mm_loadu_pd(Cs), Cs[2], R2};
  }
  // Whether the segment from A along d (squared length l2) enters the sphere; aa is the
  // squared distance of A to the centre and a01, a2 the centre less A.
  static bool enters(const edge_sphere& q, __m128d A01, double A2, __m128d a01, double a2, double aa, __m128d d01,
                     double d2, double l2) {
    if (aa <= q.R2) return true;
    const double along = lanes_sum(_mm_mul_pd(a01, d01)) + a2 * d2;
    // The edge is no nearer than its line: a line clearly outside the sphere (margin
    // far above rounding) leaves the edge unflagged without its nearest point.
    if (!(along > 0.0 && along * along >= line_gap(q, aa) * l2)) return false;
    return nearest_inside(q, A01, A2, d01, d2, along, l2);
  }
  static double line_gap(const edge_sphere& q, double aa) { return aa - q.R2 - 1e-6 * aa; }
  // along > 0 and along^2 >= gap l2 by two compares and one mask, no branch between them.
  static bool both_hold(double along, double gap, double l2) {
    const __m128d a = _mm_set_sd(along);
    const __m128d positive = _mm_cmpgt_sd(a, _mm_setzero_pd());
    const __m128d reaches = _mm_cmpge_sd(_mm_mul_sd(a, a), _mm_set_sd(gap * l2));
    return (_mm_movemask_pd(_mm_and_pd(positive, reaches)) & 1) != 0;
  }
  // Whether the point of the segment nearest the centre lies in the sphere.
  static bool nearest_inside(const edge_sphere& q, __m128d A01, double A2, __m128d d01, double d2, double along,
                             double l2) {
    const double u = std::min(1.0, along / l2);
    const __m128d p01 = _mm_sub_pd(_mm_add_pd(A01, _mm_mul_pd(_mm_set1_pd(u), d01)), q.C01);
    const double p2 = (A2 + u * d2) - q.C2;
    return lanes_sum(_mm_mul_pd(p01, p01)) + p2 * p2 <= q.R2;
  }

  // Whether w.edges holds every edge near the ideal point or only those flagged for one sphere.
  bool all_edges = false;

  // The candidate records in the order their edges are taken: four passes, open ones,
  // hidden, too close, both, each last first. The chains' first edges lie scattered in
  // memory: they are asked for before the passes read them.
  int edge_pass_order(int order[VMESH_NEIGHBOUR_NODE]) const {
    for (int k = 0; k < w.n_nodes; ++k) __builtin_prefetch(w.nodes[k].node->front_ring);
    const int* n_in = n_of_class;
    int next[4] = {0, n_in[0], n_in[0] + n_in[1], n_in[0] + n_in[1] + n_in[2]};
    for (int k = w.n_nodes - 1; k >= 0; --k) {
      const vmesh_neighbour_node_rec& rec = w.nodes[k];
      order[next[2 * rec.too_close + rec.hidden]++] = k;
    }
    return w.n_nodes;
  }
  bool owner_marked(const vmesh_edge_rec* e, const vmesh_node_rec* X) const {
    return vmesh_get_owner_mark(e->type, e->entity) == 1 || vmesh_get_owner_mark(X->type, X->entity) == 1;
  }
  void store_edge(const vmesh_front_ring_entry& x, vmesh_neighbour_node_rec& rec, __m128d d01, double d2,
                  double length2) {
    vmesh_neighbour_edge_rec& er = w.edges[w.n_edges++];
    er.edge = x.edge();
    er.record = &rec;
    er.other = x.other;
    er.record_first = x.other_first() ? 0 : 1;
    er.flag = 1;
    _mm_storeu_pd(er.d, d01);
    er.d[2] = d2;
    er.length2 = length2;
  }

  // The front edges at the candidate nodes whose midpoint lies within r of P, each once,
  // taken at the first of its nodes in the pass order. An edge to a candidate walked before
  // was taken there or lay as far from P: the candidates are marked as they are walked, and
  // the edge records are not read. With owner marks an edge may be left at one end and taken
  // at the other: it is marked itself when taken.
  void gather_edges() {
    int order[VMESH_NEIGHBOUR_NODE];
    const int n = edge_pass_order(order);
    // The loop stores doubles and ints into the records: the ideal point and the radius
    // are kept aside, not read again at every edge.
    const __m128d P01 = _mm_loadu_pd(P), half = _mm_set1_pd(0.5);
    const double P2 = P[2], r2 = r * r;
    const bool owner_marks = s.entity_mark == 1;
    auto restore = [&]() {
      if (owner_marks)
        restore_edges();
      else
        unmark_candidates();
    };
    w.n_edges = 0;
    for (int i = 0; i < n; ++i) {
      vmesh_neighbour_node_rec& rec = w.nodes[order[i]];
      vmesh_node_rec* N = rec.node;
      if (!owner_marks) {
        // A node listed twice has nothing left to give.
        if (N->id < 0) continue;
        N->id = -N->id;
      }
      const double* Np = N->point;
      const __m128d N01 = _mm_loadu_pd(Np);
      const double N2 = Np[2];
      for (const vmesh_front_ring_entry& x : ring_of(N)) {
        vmesh_edge_rec* e = x.edge();
        vmesh_node_rec* X = x.other;
        if (owner_marks ? owner_marked(e, X) : X->id < 0) continue;
        const double* Xp = X->point;
        const __m128d X01 = _mm_loadu_pd(Xp);
        const double X2 = Xp[2];
        // Components 0 and 1 in the lanes of one register, summed in the scalar order.
        const __m128d m01 = _mm_sub_pd(_mm_mul_pd(half, _mm_add_pd(N01, X01)), P01);
        const double m2 = 0.5 * (N2 + X2) - P2;
        if (lanes_sum(_mm_mul_pd(m01, m01)) + m2 * m2 > r2) continue;
        // Taken already from its other end: the record is read only for the edges near P.
        if (owner_marks && e->front <= 0) continue;
        if (w.n_edges == VMESH_NEIGHBOUR_EDGE) {
          restore();
          VMESH_ERROR(VMESH_MANIP_ERROR, 3682, kRoutine, nullptr);
        }
        if (owner_marks) e->front = static_cast<int16_t>(-e->front);
        const __m128d d01 = _mm_sub_pd(X01, N01);
        const double d2 = X2 - N2;
        store_edge(x, rec, d01, d2, lanes_sum(_mm_mul_pd(d01, d01)) + d2 * d2);
      }
    }
    restore();
    all_edges = true;
  }
  // Every listed edge was marked once, when it was taken.
  void restore_edges() {
    for (int i = 0; i < w.n_edges; ++i) w.edges[i].edge->front = static_cast<int16_t>(-w.edges[i].edge->front);
  }

  // What gather_edges and flag_edges give for the flagged edges, for the usual search that
  // needs no others: the edges entering the sphere, tested against it before their midpoint,
  // listed last first. An edge between two candidates reads the same from either end
  // except for the sphere: it is taken at the first of them, a node being marked once its
  // edges are walked. -1 when the edges met could exceed the list: gather_edges decides.
  int flag_near_edges(const edge_sphere& q) {
    int order[VMESH_NEIGHBOUR_NODE];
    const int n = edge_pass_order(order);
    const int k = s.entity_mark == 1 ? near_edges_of<true>(q, order, n) : near_edges_of<false>(q, order, n);
    if (k < 0) {
      unmark_candidates();
      return -1;
    }
    // The walk met every record's node with its id positive and flipped it once, a node
    // listed twice twice: flipped once more each, all are as they were.
    for (int i = 0; i < w.n_nodes; ++i) w.nodes[i].node->id = -w.nodes[i].node->id;
    for (int i = 0; i < k; ++i) w.flagged.at[i] = &w.edges[k - 1 - i];
    w.flagged.n = k;
    return k;
  }
  // The candidates in the pass order, each ring walked by the one of its loops that fits:
  // the owner marks and the node's side of the sphere hold for all its edges, and a ring
  // that cannot take the count of edges met past the list is walked without counting.
  template <bool kOwnerMarks>
  int near_edges_of(const edge_sphere& q, const int* order, int n) {
    const near_frame f{_mm_loadu_pd(P), P[2], r * r};
    int n_met = 0;
    w.n_edges = 0;
    for (int i = 0; i < n; ++i) {
      vmesh_neighbour_node_rec& rec = w.nodes[order[i]];
      vmesh_node_rec* N = rec.node;
      N->id = -N->id;
      const vmesh_front_ring_view ring = ring_of(N);
      const near_node a = near_node_of(q, N);
      if (n_met + (ring.last - ring.first) > VMESH_NEIGHBOUR_EDGE) {
        if (!near_ring_counted<kOwnerMarks>(q, f, a, ring, rec, n_met)) return -1;
      } else if (a.inside) {
        n_met += near_ring<kOwnerMarks, true>(q, f, a, ring, rec);
      } else {
        n_met += near_ring<kOwnerMarks, false>(q, f, a, ring, rec);
      }
    }
    return w.n_edges;
  }
  // What the edges of one call share: the ideal point and the squared radius about it.
  struct near_frame {
    __m128d P01;
    double P2, r2;
  };
  // A candidate node: its point, the centre less it, and its squared distance to the centre.
  struct near_node {
    __m128d N01, a01;
    double N2, a2, aa, gap;
    bool inside;
  };
  static near_node near_node_of(const edge_sphere& q, const vmesh_node_rec* N) {
    const double* Np = N->point;
    near_node a;
    a.N01 = _mm_loadu_pd(Np);
    a.N2 = Np[2];
    a.a01 = _mm_sub_pd(q.C01, a.N01);
    a.a2 = q.C2 - a.N2;
    a.aa = lanes_sum(_mm_mul_pd(a.a01, a.a01)) + a.a2 * a.a2;
    a.inside = a.aa <= q.R2;
    a.gap = line_gap(q, a.aa);
    return a;
  }
  // Whether the edge to X is left out before its geometry: walked from a candidate before,
  // or an owner marked.
  template <bool kOwnerMarks>
  bool passed_over(const vmesh_front_ring_entry& x) const {
    if (x.other->id < 0) return true;
    return kOwnerMarks && owner_marked(x.edge(), x.other);
  }
  // The edge test of the flagged edges; stores the edge when it holds.
  template <bool kInside>
  [[gnu::always_inline]] void near_edge(const edge_sphere& q, const near_frame& f, const near_node& a,
                                        const vmesh_front_ring_entry& x, vmesh_neighbour_node_rec& rec) {
    const double* Xp = x.other->point;
    const __m128d X01 = _mm_loadu_pd(Xp);
    const double X2 = Xp[2];
    const __m128d d01 = _mm_sub_pd(X01, a.N01);
    const double d2 = X2 - a.N2;
    const double length2 = lanes_sum(_mm_mul_pd(d01, d01)) + d2 * d2;
    double along = 0.0;
    if (!kInside) {
      along = lanes_sum(_mm_mul_pd(a.a01, d01)) + a.a2 * d2;
      // Both halves of the line test in one branch: each alone goes either way at random.
      if (!both_hold(along, a.gap, length2)) return;
    }
    const __m128d m01 = _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(0.5), _mm_add_pd(a.N01, X01)), f.P01);
    const double m2 = 0.5 * (a.N2 + X2) - f.P2;
    if (lanes_sum(_mm_mul_pd(m01, m01)) + m2 * m2 > f.r2) return;
    if (!kInside && !nearest_inside(q, a.N01, a.N2, d01, d2, along, length2)) return;
    store_edge(x, rec, d01, d2, length2);
  }
  // One ring far below the list's end; returns the edges met.
  template <bool kOwnerMarks, bool kInside>
  int near_ring(const edge_sphere& q, const near_frame& f, const near_node& a, vmesh_front_ring_view ring,
                vmesh_neighbour_node_rec& rec) {
    int met = 0;
    for (const vmesh_front_ring_entry& x : ring) {
      if (passed_over<kOwnerMarks>(x)) continue;
      ++met;
      near_edge<kInside>(q, f, a, x, rec);
    }
    return met;
  }
  // One ring near the list's end: false when the edges met exceed it.
  template <bool kOwnerMarks>
  bool near_ring_counted(const edge_sphere& q, const near_frame& f, const near_node& a, vmesh_front_ring_view ring,
                         vmesh_neighbour_node_rec& rec, int& n_met) {
    for (const vmesh_front_ring_entry& x : ring) {
      if (passed_over<kOwnerMarks>(x)) continue;
      if (n_met++ == VMESH_NEIGHBOUR_EDGE) return false;
      if (a.inside)
        near_edge<true>(q, f, a, x, rec);
      else
        near_edge<false>(q, f, a, x, rec);
    }
    return true;
  }
  void unmark_candidates() {
    for (int k = 0; k < w.n_nodes; ++k)
      if (w.nodes[k].node->id < 0) w.nodes[k].node->id = -w.nodes[k].node->id;
  }

  vmesh_neighbour_node_rec* best_from(vmesh_neighbour_node_rec* start) {
    return vmesh_select_best_candidate(start, w.nodes, w.n_nodes);
  }

  vmesh_neighbour_node_rec* preferred_neighbour() {
    for (int i = 0; i < 3; ++i) {
      vmesh_neighbour_node_rec* rec = nb_rec[i];
      if (rec == nullptr || rec->too_close != 0 || rec->hidden != 0) continue;
      if (!(c[i] <= dot(s.n, sp[i]) || dot(mb[i], sp[i]) >= 0.906)) continue;
      if (!(c[i] <= -0.087 || std::sqrt(dist2(Nb[i]->point, s.W)) <= 0.75 * Nb[i]->size + 0.75 * s.G)) continue;
      s.best_offset = rec->offset;
      start = rec;
      return best_from(rec);
    }
    return nullptr;
  }

  vmesh_neighbour_node_rec* side_candidate() {
    int order[3] = {0, 1, 2};
    double D2[3];
    bool eligible[3];
    for (int i = 0; i < 3; ++i) {
      eligible[i] = false;
      vmesh_neighbour_node_rec* rec = nb_rec[i];
      D2[i] = 0.0;
      if (!usable(rec) || Nb[i]->type != VMESH_REGION || b.edge[i]->type == VMESH_CURVE) continue;
      double rho_i = 0.5 * (Nb[i]->size + size);
      if (b.face->type != VMESH_REGION) rho_i *= 0.85;
      const double D[3] = {Nb[i]->point[0] - P[0], Nb[i]->point[1] - P[1], Nb[i]->point[2] - P[2]};
      const double h = dot(D, s.n);
      D2[i] = dot(D, D);
      const double q = 2.0 * h / rho_i;
      if ((D2[i] - h * h) * 2.0408163265306127 / (rho_i * rho_i) + q * q >= 1.0) continue;
      const double sum = Nb[i]->size + size;
      if (dist2(Nb[i]->point, b.P[i]) >= 0.5625 * sum * sum) continue;
      eligible[i] = true;
    }
    std::stable_sort(order, order + 3, [&](int a, int bb) { return D2[a] < D2[bb]; });
    const double saved = s.best_offset;
    for (int i : order) {
      if (!eligible[i]) continue;
      s.best_offset = nb_rec[i]->offset;
      if (best_from(nb_rec[i]) == nb_rec[i]) {
        start = nb_rec[i];
        return nb_rec[i];
      }
    }
    s.best_offset = saved;
    return nullptr;
  }

  vmesh_neighbour_node_rec* near_start() {
    for (int k = w.n_nodes - 1; k >= 0; --k) {
      vmesh_neighbour_node_rec& rec = w.nodes[k];
      if (rec.hidden != 0 || rec.too_close != 0) continue;
      double lim = 0.25 * (rec.node->size + size);
      for (int i = 0; i < 3; ++i)
        if (rec.node == Nb[i] && Fb[i] != nullptr && Fb[i]->type != VMESH_REGION) lim *= 0.95;
      if (dist2(rec.node->point, P) > lim * lim) continue;
      s.best_offset = rec.offset;
      start = &rec;
      return best_from(&rec);
    }
    s.best_offset = tstar;
    return best_from(nullptr);
  }

  bool near_line(const double M[3], const double* A, const double d[3], double lambda) const {
    if (dist2(M, P) <= lambda / 12.0) return true;
    return vmesh_get_point_line_square_distance(P, A, d, lambda) <= 0.0833333333 * lambda;
  }

  vmesh_neighbour_node_rec* edge_proximity() {
    for (int k = 0; k < w.n_edges; ++k) {
      vmesh_neighbour_edge_rec& er = w.edges[k];
      vmesh_node_rec* A = er.record->node;
      vmesh_node_rec* B = er.other;
      const double* Ap = A->point;
      const double* Bp = B->point;
      const double M[3] = {0.5 * (Ap[0] + Bp[0]), 0.5 * (Ap[1] + Bp[1]), 0.5 * (Ap[2] + Bp[2])};
      if (dist2(M, P) > er.length2 / 4.0) continue;
      bool take = false;
      if (near_line(M, A->point, er.d, er.length2)) {
        bool far_nb = false;
        for (int i = 0; i < 3; ++i)
          if (A == Nb[i] && std::sqrt(dist2(A->point, s.W)) > 0.75 * A->size + 0.75 * s.G) far_nb = true;
        take = !far_nb;
      } else if (er.record->hidden == 0 && er.record->too_close == 0 && !is_base_node(A) && !is_base_node(B)) {
        take = supported_by_other_edge(k, A, B);
      }
      if (!take) continue;
      s.best_offset = er.record->offset;
      start = er.record;
      vmesh_neighbour_node_rec* res = best_from(er.record);
      if (res != nullptr && res->hidden == 0 && res->too_close == 0) return res;
    }
    return nullptr;
  }

  bool supported_by_other_edge(int k, vmesh_node_rec* A, vmesh_node_rec* B) {
    for (int q = 0; q < w.n_edges; ++q) {
      if (q == k) continue;
      vmesh_edge_rec* e = w.edges[q].edge;
      vmesh_node_rec* shared = nullptr;
      if (e->node[0] == A || e->node[1] == A)
        shared = A;
      else if (e->node[0] == B || e->node[1] == B)
        shared = B;
      if (shared == nullptr) continue;
      vmesh_node_rec* X = e->node[0] == shared ? e->node[1] : e->node[0];
      if (X == A || X == B || is_base_node(X)) continue;
      double M[3], d[3];
      for (int j = 0; j < 3; ++j) M[j] = 0.5 * (shared->point[j] + X->point[j]), d[j] = X->point[j] - shared->point[j];
      const double lambda = dot(d, d);
      if (dist2(M, P) > lambda / 4.0) continue;
      if (near_line(M, shared->point, d, lambda)) return true;
      vmesh_edge_rec* first = w.edges[k].edge;
      if (vmesh_find_face(first, X) != nullptr) return true;
      vmesh_node_rec* other = shared == A ? B : A;
      const double lim = 0.5 * (other->size + X->size);
      if (dist2(other->point, X->point) <= lim * lim) return true;
    }
    return false;
  }

  // Flags the active edges whose segment enters the sphere about C + t n; lists them,
  // last first, in the same pass.
  int flag_edges(double t, double R2) {
    const edge_sphere q = sphere_at(t, R2);
    if (!all_edges) {
      const int k = flag_near_edges(q);
      if (k >= 0) return k;
      gather_edges();
    }
    int k = 0;
    // The edges of one node lie side by side: its offset to the centre is taken once.
    const vmesh_neighbour_node_rec* from = nullptr;
    __m128d A01 = _mm_setzero_pd(), a01 = _mm_setzero_pd();
    double A2 = 0.0, a2 = 0.0, aa = 0.0;
    for (int i = w.n_edges - 1; i >= 0; --i) {
      vmesh_neighbour_edge_rec& er = w.edges[i];
      if (er.record != from) {
        from = er.record;
        const double* A = from->node->point;
        A01 = _mm_loadu_pd(A), A2 = A[2];
        a01 = _mm_sub_pd(q.C01, A01), a2 = q.C2 - A2;
        aa = lanes_sum(_mm_mul_pd(a01, a01)) + a2 * a2;
      }
      const int f = enters(q, A01, A2, a01, a2, aa, _mm_loadu_pd(er.d), er.d[2], er.length2) ? 1 : 0;
      er.flag = f;
      if (f != 0) w.flagged.at[k++] = &er;
    }
    w.flagged.n = k;
    return k;
  }

  [[noreturn]] void base_face_pierced(const vmesh_neighbour_edge_rec* hit) {
    const vmesh_edge_rec* e = hit->edge;
    int row;
    switch (b.face->type) {
      case VMESH_SURFACE: row = 0; break;
      case VMESH_PATCH: row = 1; break;
      case VMESH_SHELL: row = 2; break;
      default: row = 3; break;
    }
    int col;
    switch (e->type) {
      case VMESH_CURVE: col = 0; break;
      case VMESH_SURFACE: col = 1; break;
      case VMESH_PATCH: col = 2; break;
      case VMESH_SHELL: col = 3; break;
      default: col = 4; break;
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3615 + 5 * row + col, kRoutine, "%d %d",
                vmesh_get_owner_id(b.face->type, b.face->entity), vmesh_get_owner_id(e->type, e->entity));
  }

  vmesh_neighbour_node_rec* start = nullptr;

  // The validation loop; returns the node, or null with the ideal point P standing.
  // Sets need_remesh when nothing valid remains and remeshing is the way out.
  vmesh_node_rec* validate(vmesh_neighbour_node_rec* chosen, bool& need_remesh) {
    need_remesh = false;
    const double eps = vmesh_model.eps;
    double point_offset = s.best_offset;
    for (int guard = 0; guard < 4 * VMESH_NEIGHBOUR_NODE + 8; ++guard) {
      bool invalid = false;
      // A node on an entity whose coinciding partner on the boundary is not marked lies
      // on another part of the boundary than the base face: leave the face for later.
      if (chosen != nullptr && (s.abandoned != 0 || vmesh_check_owner_related_unmarked(
                                                         chosen->node->type, chosen->node->entity, 1) != 0)) {
        s.abandoned = 1;
        return nullptr;
      }
      const double* apex = chosen != nullptr ? chosen->node->point : P;
      side_planes(apex, sp);
      const double t = chosen != nullptr ? s.best_offset : point_offset;
      const int k = flag_edges(t, (s.rho * s.rho + t * t) * 1.000001);
      if (s.intersect_everywhere != 0 || b.face->type != VMESH_REGION) {
        if (const vmesh_neighbour_edge_rec* hit =
                vmesh_find_triangle_edge_intersection(b.node[0], b.node[1], b.node[2], b.P[2], s.n, w.flagged))
          base_face_pierced(hit);
      }
      vmesh_neighbour_edge_rec* hit = nullptr;
      if (k > 0)
        hit = vmesh_check_tetra_intersection(Nb, Fb, sp, chosen != nullptr ? chosen->node : nullptr, apex, w.flagged);
      if (hit != nullptr) {
        if (chosen != nullptr) {
          chosen->rejected = 1;
          if (chosen != start && start != nullptr) {
            s.best_offset = start->offset;
            vmesh_neighbour_node_rec* res = best_from(start);
            if (res != start || usable(start)) {
              chosen = res;
              continue;
            }
          }
        }
        start = hit->record;
        s.best_offset = start->offset;
        vmesh_neighbour_node_rec* res = best_from(start);
        if (usable(res)) {
          chosen = res;
          continue;
        }
        invalid = true;
      } else if (chosen == nullptr) {
        s.retry = 0;
        return nullptr;
      } else if (w.n_close > 0 && s.spacing == 1 &&
                 vmesh_check_tetra_node_spacing(Nb, sp, chosen->node, chosen->node->point, w.close, w.n_close) != 0) {
        if (chosen != start && start != nullptr) {
          chosen->rejected = 1;
          s.best_offset = start->offset;
          vmesh_neighbour_node_rec* res = best_from(start);
          if (res != nullptr && res->too_close == 0 && res->hidden == 0 && (res != start || usable(start))) {
            chosen = res;
            continue;
          }
        }
        invalid = true;
      } else {
        s.retry = 0;
        return chosen->node;
      }
      if (!invalid) continue;
      // No valid choice remains.
      if (s.moved_point != 0) {
        if (vmesh_model.run_terminating == 0) {
          vmesh_add_error_region(s.region);
          vmesh_add_error_face(b.face);
          double cc[3];
          region_face_centroid(cc);
          vmesh_mark_error_point(cc, 1.1 * s.rho);
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3595, kRoutine, "%d", s.region->id);
      }
      if (s.retry == 0) {
        if (s.depth == 0 || b.face->type == VMESH_REGION) {
          need_remesh = true;
          return nullptr;
        }
        s.retry = 1;
      }
      s.moved_point = 1;
      for (int j = 0; j < 3; ++j) P[j] = s.W[j] + 3.0 * eps * s.n[j];
      point_offset = offset_of(P);
      chosen = nullptr;
      start = nullptr;
    }
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  }

  void add_tetra(vmesh_tetra_rec* t) {
    if (t == nullptr || t->id <= 0 || vmesh_tetra_region(t) != s.region) return;
    if (w.n_tetras == VMESH_TETRA_NUMBER) {
      for (int i = 0; i < w.n_tetras; ++i) w.tetras[i]->id = -w.tetras[i]->id;
      VMESH_ERROR(VMESH_MANIP_ERROR, 3689, kRoutine, nullptr);
    }
    t->id = -t->id;
    w.tetras[w.n_tetras++] = t;
  }
  void add_edge_tetras(vmesh_edge_rec* e) {
    for (vmesh_face_rec* f : vmesh_edge_faces(e)) {
      if (f->id == 0 || !f->elem[0].made()) continue;
      for (vmesh_elem_slot& link : f->elem)
        if (link.type() == VMESH_ELEM_TETRA) add_tetra(static_cast<vmesh_tetra_rec*>(link.elem()));
    }
  }

  void remesh() {
    const double Rs2 = (s.rho * s.rho + s.best_offset * s.best_offset) * 1.000001;
    flag_edges(0.0, s.rho * s.rho);
    w.n_tetras = 0;
    for (vmesh_edge_rec* e : b.edge) add_edge_tetras(e);
    for (int q = 0; q < w.n_edges; ++q)
      if (w.edges[q].flag != 0) add_edge_tetras(w.edges[q].edge);
    if (w.n_tetras > 0) {
      if (s.depth == 10) {
        for (int i = 0; i < w.n_tetras; ++i) w.tetras[i]->id = -w.tetras[i]->id;
        if (vmesh_model.run_terminating == 0) {
          vmesh_add_error_region(s.region);
          vmesh_add_error_face(b.face);
          double cc[3];
          region_face_centroid(cc);
          vmesh_mark_error_point(cc, 1.1 * std::sqrt(Rs2));
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3649, kRoutine, "%d", s.region->id);
      }
      const int first = w.n_tetras;
      for (int i = 0; i < first; ++i)
        for (vmesh_node_rec* n : w.tetras[i]->node)
          if (n->type == VMESH_REGION && n->provisional != 0)
            for (vmesh_record_list_rec* l = n->edges; l != nullptr; l = l->next)
              add_edge_tetras(static_cast<vmesh_edge_rec*>(l->item));
      clear_marks();
      s.spacing = 0;
      vmesh_remesh_local_neighbourhood(w.tetras, w.n_tetras, Rs2, s.depth != 0 ? 1 : 0, s.depth % 2 == 1 ? 1 : 0);
      s.spacing = s.depth == 0 ? 1 : 0;
    }
    vmesh_face_rec* f = b.face;
    if (f->id == 0 || f->elem[s.side].filled()) return;
    if (f->type == VMESH_REGION && s.has_pyrams == 0 && f->elem[0].type() != VMESH_ELEM_TETRA)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    s.spacing = 0;
    s.retry = 1;
    vmesh_generate_tetra(&f, nullptr);
    s.spacing = 1;
  }

  // The marks of the neighbour nodes' owners, set after the foreign-neighbourhood check.
  bool nb_marked = false;
  void mark_neighbours(int value) {
    for (vmesh_node_rec* n : Nb)
      if (n != nullptr) vmesh_mark_node_owner(n, value);
  }
  void clear_marks() {
    vmesh_mark_base_face_neighbourhood(b.face, b.edge, b.node, 0);
    if (nb_marked) mark_neighbours(0);
    nb_marked = false;
  }
  // A neighbour face across a folded edge on an entity whose coinciding partner on the
  // boundary is not marked: the base face meets another part of the boundary there.
  bool foreign_neighbourhood() const {
    for (int i = 0; i < 3; ++i) {
      const vmesh_face_rec* F = Fb[i];
      if (b.edge[i]->front == 2 || F == nullptr || F->type == VMESH_REGION) continue;
      if (vmesh_check_owner_related_unmarked(F->type, F->entity, 1) != 0) return true;
    }
    return false;
  }

  vmesh_node_rec* run() {
    vmesh_node_rec* result = search();
    if (nb_marked) mark_neighbours(0);
    return result;
  }

  vmesh_node_rec* search() {
    tstar = offset_of(P);
    s.best_offset = tstar;
    side_planes(P, sp);
    for (int i = 0; i < 3; ++i) {
      c[i] = 1.0;
      Nb[i] = vmesh_get_neighbour_node(i, mb[i], &Fb[i], &c[i]);
      if (Nb[i] == nullptr) {
        Fb[i] = nullptr;
        c[i] = 1.0;
      }
    }
    if (foreign_neighbourhood()) {
      s.abandoned = 1;
      return nullptr;
    }
    mark_neighbours(1);
    nb_marked = true;
    behind.set(Nb, mb);
    gather_octants();
    vmesh_octant_rec* first = w.n_octants > 0 ? w.octants[0] : vmesh_mesh.root_octant;
    size = vmesh_get_octree_mesh_size(&first, P, 0);
    r = 2.0 * size;
    if (s.quad_near_face != 0) r *= 2.0;
    gather_nodes();
    // The rating of the nodes needs no edges: they are gathered here only for the edges' rating.
    vmesh_neighbour_node_rec* chosen = preferred_neighbour();
    if (chosen == nullptr) chosen = side_candidate();
    if (chosen == nullptr) chosen = near_start();
    if (chosen == nullptr) {
      gather_edges();
      chosen = edge_proximity();
    }
    if (chosen != nullptr && start == nullptr) start = chosen;
    bool need_remesh = false;
    vmesh_node_rec* result = validate(chosen, need_remesh);
    if (need_remesh) remesh();
    return result;
  }
};

}  // namespace

vmesh_neighbour_node_rec* vmesh_select_best_candidate(vmesh_neighbour_node_rec* start, vmesh_neighbour_node_rec* records,
                                                      int count) {
  vmesh_neighbour_node_rec* choice = start;
  double best = vmesh_front_state.best_offset;
  for (int k = count - 1; k >= 0; --k) {
    vmesh_neighbour_node_rec* r = &records[k];
    if (r == choice || !usable(r) || r->offset > best) continue;
    choice = r;
    best = r->offset;
  }
  vmesh_front_state.best_offset = best;
  return choice;
}

vmesh_node_rec* vmesh_search_region_point_neighbourhood(double P[3], double H) {
  if (static_cast<int>(workspaces.size()) <= level) workspaces.push_back(std::make_unique<workspace>());
  workspace& w = *workspaces[level];
  w.n_octants = w.n_nodes = w.n_edges = w.n_close = w.n_tetras = w.n_marked = 0;
  ++level;
  struct leave {
    ~leave() { --level; }
  } guard;
  // The caller's octant near P is taken at once: a search it does not start finds none.
  vmesh_octant_rec* hint = vmesh_front_state.ideal_octant;
  vmesh_front_state.ideal_octant = nullptr;
  search_call call{w, P, H, hint};
  return call.run();
}
