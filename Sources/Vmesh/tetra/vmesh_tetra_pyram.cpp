// A pyramid on a quadrilateral of the front: an ideal apex above the centre from the node
// sizes and the octree, the nearby front gathered, an existing node near the apex
// preferred, the apex lowered until the validity tests accept it, then the pyramid with
// its missing edges and side faces and the front counts. The pyramid pass visits every
// quadrilateral that bounds the region before the tetrahedra are made.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"

namespace {

// Builds one pyramid on each boundary quadrilateral of the region whose side is still unfilled,
// with its apex on an existing front node or on a new point. Each call sets up the base, picks a
// height, gathers nearby front entities, searches downwards, and retries by calling itself with a
// wider capture radius before a last search for a new point. The side, plane normal and capture
// values travel in the shared vmesh_front_state, which the region pass sets before each
// quadrilateral. Ids and front counts are negated as temporary marks, and these must be turned
// back before the pyramid updates the counts.
const char* kRoutine = "vmesh_generate_pyram";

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
bool side_holds(const vmesh_elem_slot& l) { return l.filled(); }

// Work arrays of fixed capacity for one call; only the leading entries up to each count are valid.
// The records are borrowed from the mesh, and gathering raises an error instead of running past
// the end.
struct neighbourhood {
  vmesh_octant_rec* octants[VMESH_OCTANTS];
  vmesh_node_rec* nodes[VMESH_NEIGHBOUR_NODE];
  vmesh_edge_rec* edges[VMESH_NEIGHBOUR_EDGE];
  vmesh_face_rec* faces[VMESH_NEIGHBOUR_FACE];
  vmesh_quad_rec* quads[VMESH_NEIGHBOUR_QUAD];
  vmesh_node_rec* shared[VMESH_SHARED_NODE];
  vmesh_node_rec* excluded[VMESH_NEIGHBOUR_NODE];
  int n_octants = 0, n_nodes = 0, n_edges = 0, n_faces = 0, n_quads = 0, n_shared = 0, n_excluded = 0;
};

// State of one attempt on Q. G is the corner average, N the direction in which the apex rises, z
// the lowest corner height along N (never above zero), and wall[k] the normal of the upright plane
// through base edge k.
struct pyram_call {
  neighbourhood& w;
  vmesh_quad_rec* Q;
  vmesh_node_rec* base[4] = {};
  vmesh_edge_rec* E[4] = {};
  double G[3] = {}, N[3] = {};
  double z = 0.0, sbar = 0.0, area = 0.0;
  double wall[4][3] = {}, wall2[4] = {};
  // A mapped quadrilateral and its characteristic size (an edge for a square).
  bool mapped = false;
  double mapped_size = 0.0;
  vmesh_front_state_rec& s = vmesh_front_state;

  double size_at(const double P[3]) {
    vmesh_octant_rec* o = vmesh_mesh.root_octant;
    return vmesh_get_octree_mesh_size(&o, P, 0);
  }
  bool is_base(const vmesh_node_rec* n) const {
    return n == base[0] || n == base[1] || n == base[2] || n == base[3];
  }
  bool is_base_edge(const vmesh_edge_rec* e) const { return e == E[0] || e == E[1] || e == E[2] || e == E[3]; }
  double height(const double* p) const {
    const double d[3] = {p[0] - G[0], p[1] - G[1], p[2] - G[2]};
    return dot(d, N);
  }
  // Signed squared distance from the upright plane through edge k: a point 3 beyond it gives 9, a
  // point 3 inside gives -9. The sign survives the squaring, and no root is needed.
  double wall_distance(int k, const double* X) const {
    const double* S = base[k]->point;
    const double d[3] = {X[0] - S[0], X[1] - S[1], X[2] - S[2]};
    const double t = dot(d, wall[k]);
    return t * std::fabs(t) / wall2[k];
  }

  void setup(int side, int plane_normal) {
    // Side 1 walks the corners backwards from the same first node, so the order agrees with the
    // reversed normal. Edge k joins corners k and k + 1, a pairing that the walls, side faces and
    // front counts all rely on.
    static const int order[2][4] = {{0, 1, 2, 3}, {0, 3, 2, 1}};
    for (int i = 0; i < 4; ++i) base[i] = Q->node[order[side][i]];
    for (int i = 0; i < 4; ++i) E[i] = vmesh_get_quad_edge(Q, base[i], base[(i + 1) % 4]);
    for (int j = 0; j < 3; ++j)
      G[j] = 0.25 * (base[0]->point[j] + base[1]->point[j] + base[2]->point[j] + base[3]->point[j]);
    // An unfilled quadrilateral must have all its edges on the front, so a zero count means that
    // the front is inconsistent and the run stops here.
    for (int i = 0; i < 4; ++i)
      if (E[i]->front == 0) {
        if (vmesh_model.run_terminating == 0) {
          vmesh_add_error_region(s.region);
          vmesh_add_error_quad(Q);
          for (vmesh_edge_rec* e : E)
            if (e->front == 0) vmesh_add_error_edge(e);
          vmesh_mark_error_point(G, 0.0);
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3668, kRoutine, "%d", s.region->id);
      }
    // On a plane entity the caller's normal is used as it is and the base counts as flat.
    // Otherwise the normal comes from the quadrilateral itself: corner heights of 0.1, -0.1, 0.1
    // and -0.1 give z = -0.1, and gathering then ignores nodes at or below that level.
    if (plane_normal != 0) {
      for (int j = 0; j < 3; ++j) N[j] = s.n[j];
      area = vmesh_get_quad_area(Q);
      z = 0.0;
    } else {
      area = side == 0 ? vmesh_get_quad_normal(Q, N) : vmesh_get_quad_opposite_normal(Q, N);
      z = 0.0;
      for (vmesh_node_rec* X : base) z = std::min(z, height(X->point));
    }
    for (int j = 0; j < 3; ++j) s.W[j] = G[j], s.n[j] = N[j];
    w.n_shared = vmesh_get_shared_nodes(E, z, w.shared);
    sbar = 0.0;
    for (vmesh_node_rec* X : base) sbar += X->size;
    sbar /= 4.0;
    s.G = sbar;
    for (int k = 0; k < 4; ++k) {
      const double* A = base[k]->point;
      const double* B = base[(k + 1) % 4]->point;
      const double d[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
      cross(d, N, wall[k]);
      wall2[k] = dot(wall[k], wall[k]);
    }
  }

  // A quadrilateral of a mapped entity (or owned by the region and touching one) is sized by
  // its own shape rather than by the node sizes; one far larger than the octants around it
  // makes the front test every base face for crossings.
  void mapped_size_ratio() {
    if (s.mapped_boundary != 1) return;
    auto on_mapped = [](int type, const void* entity) { return vmesh_is_mapped_owner(type, entity) != 0; };
    const bool own = on_mapped(Q->type, Q->entity);
    mapped = own;
    // A quadrilateral inside the region counts as mapped as soon as one of its corners lies on a
    // mapped entity.
    if (!own && Q->type == VMESH_REGION)
      for (vmesh_node_rec* X : base) mapped = mapped || on_mapped(X->type, X->entity);
    if (!mapped) return;
    s.quad_near_face = 1;
    double p = 0.0;
    // For a flat base and a unit N the wall lengths equal the edge lengths, so p is the perimeter.
    for (double w2 : wall2) p += std::sqrt(w2);
    const double d1 = std::sqrt(dist2(base[0]->point, base[2]->point)), d2 = std::sqrt(dist2(base[1]->point, base[3]->point));
    // A unit square has p = 4 and diagonals of 1.414, which gives 0.333 + 0.667 = 1, its edge.
    // When a diagonal is no longer than the mean edge, the longer diagonal and the perimeter are
    // averaged over five lengths instead.
    const double c = d1 > 0.25 * p && d2 > 0.25 * p ? (d1 + d2) * 0.11785113019775792 + p * 0.16666666666666666
                                                    : (std::max(d1, d2) + p) * 0.2;
    if (own) {
      double edges = 0.0;
      for (vmesh_node_rec* X : base) {
        const vmesh_octant_rec* o = X->octant != nullptr ? X->octant : vmesh_find_terminal_octant(vmesh_mesh.root_octant, X->point);
        if (o != nullptr) edges += o->size;
      }
      // The limit is 1.75 times the mean octant size when all four are found: four octants of size
      // 1 give 1.75. A corner without an octant adds nothing to the sum.
      if (c > 0.4375 * edges) {
        s.intersect_everywhere = 1;
        VMESH_WARNING(8034, "%d", Q->id);
        ++vmesh_run.warning_count;
      }
    }
    mapped_size = c;
    s.quad_ratio = c / sbar;
  }

  // A quadrilateral touching a mapped entity only through its nodes or the front edges
  // rising from them still has mapped quadrilaterals close by.
  void mapped_neighbourhood() {
    // Runs after the mapped sizing, which may already have set the flag; only front edges other
    // than the base's own, ending above the base, are looked at.
    if (s.mapped_boundary != 1 || s.quad_near_face != 0) return;
    for (vmesh_node_rec* X : Q->node)
      if (vmesh_is_mapped_owner(X->type, X->entity) != 0) {
        s.quad_near_face = 1;
        return;
      }
    for (vmesh_node_rec* X : Q->node)
      for (const vmesh_front_ring_entry& x : vmesh_front_ring(X)) {
        vmesh_edge_rec* e = x.edge();
        if (e->front == 0 || is_base_edge(e)) continue;
        const vmesh_node_rec* Y = x.other;
        if (vmesh_is_mapped_owner(Y->type, Y->entity) != 0 && height(Y->point) > 0.0) {
          s.quad_near_face = 1;
          return;
        }
      }
  }

  double initial_height() {
    // r compares the squared mean node size with the area, and rho is its inverse. A base that is
    // small for its node sizes lowers the apex: rho = 0.5 gives cQ = 0.75, while from 0.85 upwards
    // cQ stays 1.
    const double r = sbar * sbar / area, rho = 1.0 / r;
    double cQ = rho >= 0.85 ? 1.0 : 1.0 + (rho - 1.0) / 2.0;
    // A base large for its node sizes is lowered too, less so as quad_ratio nears 1.5. With r =
    // 0.8, a ratio of 1.25 gives q = 0.5 and cQ = 0.9, a ratio of 1 gives 0.8, and a ratio of 0.5
    // gives q = 2 and 0.64. Both formulas meet at q = 1.
    if (s.quad_ratio < 1.5 && r < 0.95) {
      const double q = 2.0 * (1.5 - s.quad_ratio);
      cQ = q > 1.0 ? r * ((1.0 - q) * (1.0 - r) + 1.0) : 1.0 + q * (r - 1.0);
    }
    // On a square of side 1 this height makes the four rising edges length 1 as well, so the side
    // faces are equilateral.
    double cH = 0.707106781;
    if (s.region_quad != 0) {
      if (block_edge_folds()) cH = 0.5, cQ = 1.0;
      return cH * cQ * sbar;
    }
    // Quadrilaterals of an iso-meshed region or on curves take the lower apex.
    bool lower = s.region->iso != 0;
    for (vmesh_edge_rec* e : E) lower = lower || e->type == VMESH_CURVE;
    if (lower) cH = cQ >= 1.0 ? 0.5 : 1.0 - std::min(rho, r) / 2.0;
    return cH * cQ * sbar;
  }

  // The free faces of an iso block: an edge where more than two of them meet, or where the
  // neighbouring one turns up towards Q's side, leaves room for a lower apex only. An edge
  // that carries Q alone (the block is expected to be closed) tells nothing.
  bool block_edge_folds() const {
    for (int k = 0; k < 4; ++k) {
      int count = 0;
      vmesh_quad_rec* other = nullptr;
      for (vmesh_record_list_rec* l = vmesh_edge_quads(E[k]); l != nullptr; l = l->next) {
        auto* q = static_cast<vmesh_quad_rec*>(l->item);
        // Records with id 0 are left out of the count, so they can't make an edge look crowded.
        if (q->id == 0) continue;
        ++count;
        if (q != Q) other = q;
      }
      if (count > 2) return true;
      if (other == nullptr) continue;
      double n[3];
      vmesh_get_quad_opposite_normal(other, n);
      const double* S = base[k]->point;
      const double d[3] = {G[0] - S[0], G[1] - S[1], G[2] - S[2]};
      // A cosine of at most 0.5 means that the normals are at least 60 degrees apart, and the
      // second test asks that the centre of Q lies on the open side of the neighbour, so that the
      // two faces enclose a corner.
      if (dot(n, N) <= 0.5 && dot(d, n) > 0.0) return true;
    }
    return false;
  }

  // Adjusts the ideal height to the size found at its tip. With sbar = 1 and H0 = 0.7, a tip size
  // of 1 keeps 0.7, a size of 1.2 gives k = 1.2 and 0.84, and a size of 0.8 gives k = 0.75 and
  // 0.525.
  double corrected_height(double H0) {
    double P0[3];
    for (int j = 0; j < 3; ++j) P0[j] = G[j] + H0 * N[j];
    // Any adaptation of the octree comes before the size is read at P0, so the height follows the
    // adapted sizes.
    if (s.region->factor != 0.0f)
      vmesh_adapt_front_octree(vmesh_find_terminal_octant(vmesh_mesh.root_octant, P0), mapped ? 1 : 0, mapped_size);
    const double s0 = size_at(P0);
    const double b = H0 + sbar - s0;
    double k;
    if (s0 >= sbar) {
      // The comparison comes before the division, so a b of zero or less, from a tip size far
      // above sbar, ends at the cap of 2. After halving the excess, k is at most 1.5; the other
      // branch never goes below 0.625.
      k = H0 <= 2.0 * b ? H0 / b : 2.0;
      if (s0 > sbar) k = 1.0 + (k - 1.0) / 2.0;
    } else {
      k = H0 < 0.66666667 * b ? 0.66666667 : H0 / b;
      k = 1.0 - 1.125 * (1.0 - k);
    }
    return k * H0;
  }

  // A negative id means already taken, so overlapping searches add an octant once. The gathering
  // step turns the ids back as it reads the octants.
  void add_octant(vmesh_octant_rec* o) {
    if (o == nullptr || o->id < 0) return;
    if (w.n_octants == VMESH_OCTANTS) VMESH_ERROR(VMESH_MANIP_ERROR, 3680, kRoutine, nullptr);
    o->id = -o->id;
    w.octants[w.n_octants++] = o;
  }
  // Near mapped quadrilaterals every octant touching the point's own one is taken, since
  // their sizes change abruptly there; elsewhere those the point lies close to.
  void add_octants_near(vmesh_octant_rec* start, const double* p, double tol) {
    vmesh_octant_rec* out[64];
    if (start == nullptr) start = vmesh_mesh.root_octant;
    if (s.quad_near_face != 0) {
      vmesh_octant_rec* at = nullptr;
      vmesh_locate_point_octant(start, &at, p, 0.0);
      const int n = vmesh_collect_octant_neighbourhood(at, out);
      for (int i = 0; i < n; ++i) {
        // The sign is turned first because add_octant refuses negative ids: an octant that comes
        // back from the collector with a negative id is thereby accepted.
        out[i]->id = -out[i]->id;
        add_octant(out[i]);
      }
      return;
    }
    const int n = vmesh_locate_point_octant(start, out, p, tol);
    for (int i = 0; i < n; ++i) add_octant(out[i]);
  }

  // Collects octants, then their front nodes, then the front edges of those nodes, then the faces
  // and quadrilaterals on those edges. Each stage negates an id or count to avoid duplicates and
  // turns it back when the stage is over.
  void gather(const double P1[3]) {
    add_octants_near(vmesh_mesh.root_octant, P1, 1.0);
    vmesh_node_rec* marked[VMESH_NEIGHBOUR_NODE];
    int n_marked = 0;
    for (int i = 0; i < 4; ++i) {
      vmesh_node_rec* X = Q->node[i];
      add_octants_near(X->octant, X->point, 1.0);
      for (const vmesh_front_ring_entry& x : vmesh_front_ring(X)) {
        vmesh_edge_rec* e = x.edge();
        if (e->front == 0 || is_base_edge(e)) continue;
        vmesh_node_rec* Y = x.other;
        // Skips nodes already marked, the base's own corners, and nodes not above the lowest
        // corner.
        if (Y->id < 0 || is_base(Y) || height(Y->point) <= z) continue;
        if (n_marked == VMESH_NEIGHBOUR_NODE) VMESH_ERROR(VMESH_MANIP_ERROR, 3681, kRoutine, nullptr);
        Y->id = -Y->id;
        marked[n_marked++] = Y;
        add_octants_near(Y->octant, Y->point, 0.5);
      }
    }
    // Only the octants' front nodes can be taken.
    vmesh_refresh_octant_front_nodes();
    for (int k = w.n_octants - 1; k >= 0; --k) {
      vmesh_octant_rec* o = w.octants[k];
      // The octant's mark goes first, so that it is cleared even for octants without links.
      o->id = -o->id;
      if (o->links == nullptr) continue;
      const vmesh_octant_link_rec* links = o->links;
      for (int i = links->front_count - 1; i >= 0; --i) {
        vmesh_node_rec* Y = links->front_nodes[i];
        if (Y->id == 0 || Y->front == 0 || is_base(Y)) continue;
        if (s.entity_mark == 1 && vmesh_get_owner_mark(Y->type, Y->entity) == 1) {
          if (Y->id < 0) Y->id = -Y->id;
          continue;
        }
        // A negative id marks a node reached along a front edge, which has already passed the
        // height test; turning it back restores the id. The others are tested for height here.
        if (Y->id < 0)
          Y->id = -Y->id;
        else if (height(Y->point) <= z)
          continue;
        if (w.n_nodes == VMESH_NEIGHBOUR_NODE) VMESH_ERROR(VMESH_MANIP_ERROR, 3681, kRoutine, nullptr);
        w.nodes[w.n_nodes++] = Y;
      }
    }
    // Marked nodes that were not met in the octant lists, or were skipped there, still carry a
    // negative id.
    for (int i = 0; i < n_marked; ++i)
      if (marked[i]->id < 0) marked[i]->id = -marked[i]->id;
    for (int k = w.n_nodes - 1; k >= 0; --k)
      for (const vmesh_front_ring_entry& x : vmesh_front_ring(w.nodes[k])) {
        vmesh_edge_rec* e = x.edge();
        // Zero means off the front, and a negative count means that the edge was already taken
        // from its other end.
        if (e->front <= 0) continue;
        if (s.entity_mark == 1) {
          const vmesh_node_rec* X = x.other;
          if (vmesh_get_owner_mark(e->type, e->entity) == 1 || vmesh_get_owner_mark(X->type, X->entity) == 1) continue;
        }
        if (w.n_edges == VMESH_NEIGHBOUR_EDGE) VMESH_ERROR(VMESH_MANIP_ERROR, 3682, kRoutine, nullptr);
        e->front = static_cast<int16_t>(-e->front);
        w.edges[w.n_edges++] = e;
      }
    // The counts become positive again before the faces are gathered and the validity tests run;
    // the edge list itself now prevents repeats.
    for (int k = 0; k < w.n_edges; ++k) w.edges[k]->front = static_cast<int16_t>(-w.edges[k]->front);
    for (int k = w.n_edges - 1; k >= 0; --k) {
      for (vmesh_face_rec* f : vmesh_edge_faces(w.edges[k])) {
        if (f->id <= 0 || !on_front(f->type, f->entity, f->elem)) continue;
        if (w.n_faces == VMESH_NEIGHBOUR_FACE) VMESH_ERROR(VMESH_MANIP_ERROR, 3683, kRoutine, nullptr);
        f->id = -f->id;
        w.faces[w.n_faces++] = f;
      }
      for (vmesh_record_list_rec* l = vmesh_edge_quads(w.edges[k]); l != nullptr; l = l->next) {
        auto* q = static_cast<vmesh_quad_rec*>(l->item);
        if (q->id <= 0 || q == Q || !on_front(q->type, q->entity, q->elem)) continue;
        if (w.n_quads == VMESH_NEIGHBOUR_QUAD) VMESH_ERROR(VMESH_MANIP_ERROR, 3684, kRoutine, nullptr);
        q->id = -q->id;
        w.quads[w.n_quads++] = q;
      }
    }
    for (int k = 0; k < w.n_faces; ++k) w.faces[k]->id = -w.faces[k]->id;
    for (int k = 0; k < w.n_quads; ++k) w.quads[k]->id = -w.quads[k]->id;
  }

  // Tells whether a face or quadrilateral still bounds the unmeshed part of the region. Both sides
  // must be made and at least one unfilled. Faces owned by the region face it on side 1; those on
  // a boundary use the side that belongs to this region.
  bool on_front(int type, const void* entity, const vmesh_elem_slot* elem) const {
    if (!elem[0].made() || !elem[1].made()) return false;
    if (side_holds(elem[0]) && side_holds(elem[1])) return false;
    if (type == VMESH_REGION) return entity == s.region && !side_holds(elem[1]);
    if (type != VMESH_SURFACE && type != VMESH_PATCH && type != VMESH_SHELL)
      VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
    if (s.entity_mark == 1 && vmesh_get_owner_mark(type, entity) == 1) return false;
    const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
    const bool first = e->first_region == s.region, second = e->second_region == s.region;
    // With the region on both sides one unfilled side is enough, and the test above has already
    // ensured that.
    if (first && second) return true;
    if (first) return !side_holds(elem[0]);
    if (second) return !side_holds(elem[1]);
    return false;
  }

  void mark_neighbourhood(int value) { vmesh_mark_base_quad_neighbourhood(Q, E, base, value); }

  // A zero result accepts the pyramid. With a null V the position P is tried as a new point,
  // otherwise V is the existing node at P.
  int check(vmesh_node_rec* V, const double* P, double sigma) {
    return vmesh_check_pyram(base[0], base[1], base[2], base[3], V, P, sigma, w.nodes, w.n_nodes, w.edges, w.n_edges,
                             w.faces, w.n_faces, w.quads, w.n_quads);
  }
  bool is_shared(const vmesh_node_rec* Y) const {
    for (int i = 0; i < w.n_shared; ++i)
      if (w.shared[i] == Y) return true;
    return false;
  }
  // A negative front count hides the node from later heights of this search. Gathered nodes have a
  // nonzero count, so the sign is unambiguous, and a hidden node isn't excluded again, so the
  // array, as large as the node list, needs no bound check.
  void exclude(vmesh_node_rec* Y) {
    Y->front = -Y->front;
    w.excluded[w.n_excluded++] = Y;
  }

  // 1 accepted, 0 rejected (may be captured again lower), -1 excluded.
  int examine(vmesh_node_rec* Y, double sigma) {
    // A node of a boundary entity whose coinciding partner is not marked belongs to another
    // part of the boundary than the quadrilateral.
    if (Y->type != VMESH_REGION && vmesh_check_owner_related_unmarked(Y->type, Y->entity, 0) != 0) return 0;
    // For free faces of an iso block the diagonal test applies to nodes inside the region, for
    // other quadrilaterals to nodes on its boundary.
    const bool diagonal_test = s.region_quad != 0 ? Y->type == VMESH_REGION : Y->type != VMESH_REGION;
    if (diagonal_test && vmesh_check_quad_diagonal_node(Y, Q) != 0) return -1;
    if (check(Y, Y->point, sigma) != 0) return 0;
    double d[4];
    bool beyond = false;
    for (int k = 0; k < 4; ++k) {
      d[k] = wall_distance(k, Y->point);
      beyond = beyond || d[k] > 0.0;
    }
    // A node within all four upright planes is straight above the base, so no tilt test is needed.
    if (!beyond) return 1;
    const double hy = height(Y->point);
    const double h2 = hy >= 0.0 ? hy * hy : 0.0;
    // For a node shared with the neighbouring front, one base edge that passes the tilt test is
    // enough to accept it, even though it leans beyond the base.
    if (is_shared(Y))
      for (int k = 0; k < 4; ++k)
        if (vmesh_check_shared_node_face_tilt(E[k], Y, d[k], h2) != 0) return 1;
    for (int k = 0; k < 4; ++k) {
      // An inside node leaning past edge k is excluded, unless that edge lies on a curve and
      // already has a boundary-owned face to the node.
      if (d[k] <= 0.0 || Y->type != VMESH_REGION) continue;
      const vmesh_face_rec* f = E[k]->type == VMESH_CURVE ? vmesh_find_face(E[k], Y) : nullptr;
      if (f == nullptr || f->type == VMESH_REGION) return -1;
    }
    for (int k = 0; k < 4; ++k)
      if (vmesh_check_pyram_apex_tilt(Y->point, base[k]->point, base[(k + 1) % 4]->point, d[k], d[(k + 3) % 4],
                                      d[(k + 1) % 4], h2) != 0)
        return -1;
    return 1;
  }

  // One height: an accepted existing node, or P itself (accepted_point), or nothing.
  vmesh_node_rec* try_height(const double P[3], double sigma, bool second_pass, bool& accepted_point) {
    accepted_point = false;
    bool candidate = false;
    for (int k = w.n_nodes - 1; k >= 0; --k) {
      vmesh_node_rec* Y = w.nodes[k];
      if (Y->front < 0 || Y->id == 0) continue;
      // With both sizes 1 and both factors 1 the radius is 0.5, doubled to 1 for a shared node. In
      // the second pass its square shrinks by 0.8 per step, so the radius falls to about 0.89 of
      // the previous one.
      double R = 0.25 * (Y->size + sigma) * s.quad_ratio * s.capture;
      if (is_shared(Y)) R *= 2.0;
      double R2 = R * R;
      if (second_pass) R2 *= s.reduction;
      if (dist2(Y->point, P) > R2) continue;
      // Set before the verdict, so that even a rejected node keeps a new point from being placed
      // this close to it. An excluded node no longer blocks P at the next height.
      candidate = true;
      const int verdict = examine(Y, sigma);
      if (verdict == 1) return Y;
      if (verdict < 0) exclude(Y);
    }
    if (!candidate && check(nullptr, P, sigma) == 0) accepted_point = true;
    return nullptr;
  }

  // Emptying the list makes a second call harmless; without that the counts would turn negative
  // again.
  void restore_excluded() {
    for (int i = 0; i < w.n_excluded; ++i) w.excluded[i]->front = -w.excluded[i]->front;
    w.n_excluded = 0;
  }

  // Ignores existing nodes and lowers a new point through up to 52 heights, the last about 0.00001
  // of H1. Null on return means success with the point left in P; running out of heights raises
  // the error.
  vmesh_node_rec* fallback(double H1, double P[3]) {
    s.reduction = 1.0;
    double H = H1;
    for (int j = 0; j <= 51; ++j) {
      for (int q = 0; q < 3; ++q) P[q] = G[q] + H * N[q];
      const double sigma = size_at(P);
      if (check(nullptr, P, sigma) == 0) return nullptr;
      if (j == 51) {
        if (vmesh_model.run_terminating == 0) {
          vmesh_add_error_region(s.region);
          vmesh_mark_error_point(P, 0.55 * sigma);
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3596, kRoutine, "%d %d %10.3e %10.3e %10.3e", s.region->id, 50, G[0], G[1],
                    G[2]);
      }
      s.reduction *= 0.8;
      H *= 0.8;
    }
    return nullptr;
  }

  // Two boundary nodes can be joined by several edges, so finding one isn't enough. Where a second
  // exists, the one that fits the neighbouring base corners and this region is chosen, and finding
  // none is an error. Null simply means that the edge has still to be made.
  vmesh_edge_rec* apex_edge(vmesh_node_rec* V, int i) {
    vmesh_node_rec* X = base[i];
    vmesh_edge_rec* e = vmesh_find_edge(V, X);
    if (e == nullptr || V->type == VMESH_REGION || e->type == VMESH_REGION) return e;
    if (vmesh_find_next_edge(V, X, e) == nullptr) return e;
    vmesh_node_rec* o1 = base[(i + 1) % 4];
    vmesh_node_rec* o2 = base[(i + 3) % 4];
    for (vmesh_edge_rec* c = e; c != nullptr; c = vmesh_find_next_edge(V, X, c))
      if (vmesh_check_duplicated_edge_region(c, o1, o2, s.region, 1) == 1) return c;
    VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
  }

  // Fills the side of an existing face that looks at the new pyramid. When the region lies on both
  // sides of the face, W decides: it is a base corner off the face, so the direction from V to W
  // points into the pyramid.
  void close_face(vmesh_face_rec* f, vmesh_pyram_rec* p, vmesh_node_rec* W, vmesh_node_rec* V) {
    int side;
    if (f->type == VMESH_REGION) {
      side = 1;
    } else {
      const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(f->entity);
      if (e->first_region != e->second_region) {
        side = e->first_region == s.region ? 0 : 1;
      } else {
        double n[3];
        if (vmesh_get_face_normal(f, n) == 0.0) VMESH_ERROR(VMESH_MANIP_ERROR, 3864, kRoutine, nullptr);
        const double d[3] = {W->point[0] - V->point[0], W->point[1] - V->point[1], W->point[2] - V->point[2]};
        side = dot(d, n) > 0.0 ? 0 : 1;
      }
    }
    f->elem[side].set(VMESH_ELEM_PYRAM, p);
  }

  void create(vmesh_node_rec* V, const double P[3], int side) {
    if (V == nullptr) V = vmesh_create_node(P, nullptr, VMESH_REGION, s.region, s.nodes);
    vmesh_edge_rec* ae[4];
    for (int i = 0; i < 4; ++i) {
      ae[i] = apex_edge(V, i);
      if (ae[i] == nullptr) continue;
      // An existing edge with a zero count has left the front and can't carry a new pyramid.
      if (ae[i]->front == 0) {
        if (vmesh_model.run_terminating == 0) {
          vmesh_add_error_region(s.region);
          vmesh_add_error_edge(ae[i]);
          double m[3];
          for (int j = 0; j < 3; ++j) m[j] = 0.5 * (ae[i]->node[0]->point[j] + ae[i]->node[1]->point[j]);
          vmesh_mark_error_point(m, 0.55 * std::sqrt(dist2(ae[i]->node[0]->point, ae[i]->node[1]->point)));
        }
        VMESH_ERROR(VMESH_MANIP_ERROR, 3668, kRoutine, "%d", s.region->id);
      }
      // The free marker is no count, so it is replaced by 0 before anything is added to it. The
      // same is done for the apex node, whose old value is kept first for the change notice at the
      // end.
      if (ae[i]->front == VMESH_FRONT_FREE) vmesh_set_edge_front(ae[i], 0);
    }
    const int32_t V_before = V->front;
    if (V->front == VMESH_FRONT_FREE) V->front = 0;
    vmesh_face_rec* sf[4] = {};
    for (int k = 0; k < 4; ++k) {
      const int a = k, b = (k + 1) % 4;
      // A side face can exist only if both its rising edges do. The missing edges are therefore
      // made after this search, while null still tells them apart.
      if (ae[a] == nullptr || ae[b] == nullptr) continue;
      if (V->type == VMESH_VERTEX || V->type == VMESH_CURVE)
        sf[k] = vmesh_get_common_face_tetra(V, base[a], base[b], E[k], ae[a], ae[b], s.region, base[(k + 2) % 4]);
      else
        sf[k] = vmesh_find_face(E[k], V);
      // A face with id 0 is treated as absent, and a new one is made in its place.
      if (sf[k] != nullptr && sf[k]->id == 0) sf[k] = nullptr;
    }
    vmesh_pyram_rec* p = vmesh_create_pyram(base[0], base[1], base[2], base[3], V, s.region, s.pyrams);
    // This slot marks the quadrilateral as done; the outer call of a retry reads it to learn that
    // the pyramid exists.
    Q->elem[side].set(VMESH_ELEM_PYRAM, p);
    s.has_pyrams = 1;
    for (int i = 0; i < 4; ++i)
      if (ae[i] == nullptr) ae[i] = vmesh_create_edge(base[i], V, VMESH_REGION, s.region, s.edges);
    int d[4];
    for (int k = 0; k < 4; ++k) {
      const int a = k, b = (k + 1) % 4;
      if (sf[k] != nullptr) {
        close_face(sf[k], p, base[(k + 2) % 4], V);
        d[k] = -1;
        continue;
      }
      vmesh_face_rec* f = vmesh_create_face(V, base[b], base[a], VMESH_REGION, s.region, s.faces,
                                            vmesh_mesh.region_face_pool);
      // The new face has the pyramid on side 0 and leaves side 1 open, which is the side that
      // counts as the front for region-owned faces.
      f->elem[0].set(VMESH_ELEM_PYRAM, p);
      vmesh_link_edge_face(E[k], f);
      vmesh_link_edge_face(ae[a], f);
      vmesh_link_edge_face(ae[b], f);
      d[k] = 1;
    }
    const int32_t base_before[4] = {base[0]->front, base[1]->front, base[2]->front, base[3]->front};
    // Each side face adds 1 if new and takes away 1 if it closed an old one, and Q itself leaves
    // the front. With four new faces the apex gains 4, each base corner 1 + 1 - 1 = 1, each rising
    // edge 2 and each base edge 0; with four closed faces these are -4, -3, -2 and -2.
    V->front += d[0] + d[1] + d[2] + d[3];
    for (int i = 0; i < 4; ++i) {
      const int before = (i + 3) % 4;
      base[i]->front += d[before] + d[i] - 1;
      vmesh_add_edge_front(ae[i], d[before] + d[i]);
      vmesh_add_edge_front(E[i], d[i] - 1);
    }
    vmesh_node_front_changed(V, V_before);
    for (int i = 0; i < 4; ++i) vmesh_node_front_changed(base[i], base_before[i]);
    s.meshed_volume += vmesh_get_pyram_volume(p);
  }
};

// One work area per nesting depth, kept for reuse. The pointers keep each area in place when the
// vector grows, so the reference held by an outer call stays valid while a retry adds another.
std::vector<std::unique_ptr<neighbourhood>> pools;
int level = 0;

}  // namespace

void vmesh_generate_pyram(void* quad_slot, void* user) {
  (void)user;
  vmesh_quad_rec* Q = *static_cast<vmesh_quad_rec**>(quad_slot);
  vmesh_front_state_rec& s = vmesh_front_state;
  if (Q == nullptr || Q->id == 0 || !Q->elem[s.side].made() || side_holds(Q->elem[s.side])) return;
  if (static_cast<int>(pools.size()) <= level) pools.push_back(std::make_unique<neighbourhood>());
  neighbourhood& w = *pools[level];
  w = neighbourhood{};
  ++level;
  // Brings the depth back down on each return from here on.
  struct leave {
    ~leave() { --level; }
  } guard;
  // Copied early because the steps below work on shared state.
  const int plane_normal = s.plane_normal;
  s.base_quad = Q;
  s.quad_ratio = 1.0;
  s.quad_near_face = 0;
  pyram_call c{w, Q};
  c.setup(s.side, plane_normal);
  if (s.region_quad != 0)
    s.quad_ratio = std::sqrt(c.area) / c.sbar;
  else
    c.mapped_size_ratio();
  const double H1 = c.corrected_height(c.initial_height());
  double P1[3];
  for (int j = 0; j < 3; ++j) P1[j] = c.G[j] + H1 * c.N[j];
  // Cleared before the marking call; gathering compares it with 1 to decide whether entities of
  // marked owners are to be skipped.
  s.entity_mark = 0;
  c.mark_neighbourhood(1);
  c.mapped_neighbourhood();
  c.gather(P1);
  double P[3];
  vmesh_node_rec* V = nullptr;
  bool done = false;
  // Both passes of the search first; then larger capture radii, then the fallback.
  for (;;) {
    s.reduction = 1.0;
    double H = H1;
    bool found = false;
    // Both passes go through the same heights from H1 down. The second also shrinks the capture
    // radius, so a node that blocked every point in the first pass may drop out of reach.
    // Exclusions from the first pass stay in force.
    for (int pass = 0; pass < 2 && !found; ++pass) {
      s.reduction = 1.0;
      H = H1;
      for (int i = 0; i <= 51 && !found; ++i) {
        for (int j = 0; j < 3; ++j) P[j] = c.G[j] + H * c.N[j];
        const double sigma = c.size_at(P);
        bool point_ok = false;
        V = c.try_height(P, sigma, pass == 1, point_ok);
        if (V != nullptr || point_ok) {
          found = true;
          break;
        }
        s.reduction *= 0.8;
        H *= 0.8;
      }
    }
    if (found) break;
    // Up to three nested retries widen the capture factor to 1.5, 2.25 and 3.375. The innermost
    // call goes on to the fallback.
    if (s.retries <= 2) {
      ++s.retries;
      s.capture *= 1.5;
      // The nested call gathers the same nodes, so their front counts must be positive again
      // before it starts.
      c.restore_excluded();
      // The retry marks the same neighbourhood afresh.
      c.mark_neighbourhood(0);
      vmesh_generate_pyram(quad_slot, user);
      // The nested call has already created the pyramid, so this one must only clean up and not
      // create a second.
      if (side_holds(Q->elem[s.side])) {
        s.capture = 1.0;
        s.retries = 0;
        done = true;
        break;
      }
    }
    s.capture = 1.0;
    s.retries = 0;
    V = c.fallback(H1, P);
    break;
  }
  // The signs must be turned back before creation, which adds to the front counts; a negated count
  // would end up wrong.
  c.restore_excluded();
  c.mark_neighbourhood(0);
  s.reduction = 1.0;
  if (done) return;
  s.capture = 1.0;
  s.retries = 0;
  c.create(V, P, s.side);
}

void vmesh_generate_region_pyrams() {
  vmesh_front_state_rec& s = vmesh_front_state;
  vmesh_region_rec* region = s.region;
  // Runs over one quadrilateral list from one side. The entity passed in supplies only the
  // planarity and normal, so it may differ from the owner of the list. Pool positions start at 1.
  auto visit = [&](vmesh_pool_rec* quads, const void* entity, int side, bool reversed) {
    if (quads == nullptr) return;
    const vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(entity);
    s.side = side;
    s.plane_normal = e->planar != 0 ? 1 : 0;
    for (int k = 1; k <= quads->count; ++k) {
      // The shared normal is also written during setup, so it is loaded again for every
      // quadrilateral, negated where side 1 is meshed.
      if (s.plane_normal != 0)
        for (int j = 0; j < 3; ++j) s.n[j] = reversed ? -e->normal[j] : e->normal[j];
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(quads, k));
      vmesh_generate_pyram(&q, nullptr);
    }
    s.plane_normal = 0;
  };
  for (vmesh_list_rec* l = region->boundary_surfaces; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_surface_rec*>(l->item);
    const int side = vmesh_get_mesh_entity(e)->first_region == region ? 0 : 1;
    visit(e->quad_listing, e, side, side == 1);
  }
  for (vmesh_list_rec* l = region->boundary_patches; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_patch_rec*>(l->item);
    const int side = vmesh_get_mesh_entity(e)->first_region == region ? 0 : 1;
    visit(e->quad_listing, e, side, side == 1);
  }
  // A shell is as plane as its background surface and takes that surface's normal.
  auto plane_of = [](vmesh_shell_rec* h) -> const void* {
    return h->bg_surface != nullptr && h->bg_surface->surface != nullptr ? static_cast<const void*>(h->bg_surface->surface)
                                                                         : static_cast<const void*>(h);
  };
  for (vmesh_list_rec* l = region->boundary_shells; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_shell_rec*>(l->item);
    const int side = vmesh_get_mesh_entity(e)->first_region == region ? 0 : 1;
    visit(e->quad_listing, plane_of(e), side, side == 1);
  }
  for (vmesh_list_rec* l = region->fixed_surfaces; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_surface_rec*>(l->item);
    // A fixed entity is meshed from both sides, so its list is visited twice, with the reversed
    // normal for side 1.
    visit(e->quad_listing, e, 1, true);
    visit(e->quad_listing, e, 0, false);
  }
  for (vmesh_list_rec* l = region->fixed_patches; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_patch_rec*>(l->item);
    visit(e->quad_listing, e, 1, true);
    visit(e->quad_listing, e, 0, false);
  }
  for (vmesh_list_rec* l = region->fixed_shells; l != nullptr; l = l->next) {
    auto* e = static_cast<vmesh_shell_rec*>(l->item);
    visit(e->quad_listing, plane_of(e), 1, true);
    visit(e->quad_listing, plane_of(e), 0, false);
  }
  // The free faces of an iso block face away from their hexahedron on side 1.
  if (s.iso_quads != nullptr) {
    // With no plane normal, each quadrilateral's own opposite normal is used. The region_quad flag
    // switches the size ratio, starting height and diagonal test to the rules for iso blocks and
    // must be cleared afterwards.
    s.side = 1;
    s.plane_normal = 0;
    s.region_quad = 1;
    for (int k = 1; k <= s.iso_quads->count; ++k) {
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(s.iso_quads, k));
      vmesh_generate_pyram(&q, nullptr);
    }
    s.region_quad = 0;
  }
}
