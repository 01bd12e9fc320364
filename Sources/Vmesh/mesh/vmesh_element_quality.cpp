// Shape quality of the mesh records, normalised so that the equilateral triangle, the
// square, the regular tetrahedron, the regular pyramid and the cube score 1.
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "vmesh_mesh_vector.h"

using namespace vmesh_vec;

namespace {

constexpr double kPi = 3.14159265358979323846;

double eps4() { return vmesh_model.eps2 * vmesh_model.eps2; }

bool is_temporary(int32_t id) { return id == -1; }

// Flat entities skip the warp and orientation factors; region quads never are.
bool is_flat(const vmesh_quad_rec* q) {
  const bool surface_kind = q->type == VMESH_SURFACE || q->type == VMESH_PATCH || q->type == VMESH_SHELL;
  return surface_kind && q->entity != nullptr && vmesh_get_mesh_entity(q->entity)->planar != 0;
}

// Edge vectors e1..e4 and corner normals N1..N4 (Nk = e(k-1) x ek) of a quad.
struct quad_frame {
  double e[4][3];
  double N[4][3];
  double L[4];  // |Nk|
  explicit quad_frame(const vmesh_quad_rec* q) {
    for (int k = 0; k < 4; ++k) sub(q->node[(k + 1) % 4]->point, q->node[k]->point, e[k]);
    for (int k = 0; k < 4; ++k) {
      cross(e[(k + 3) % 4], e[k], N[k]);
      L[k] = norm(N[k]);
    }
  }
  bool folded() const { return dot(N[2], N[0]) < 0.0 || dot(N[3], N[1]) < 0.0; }
  double product() const { return L[0] * L[1] * L[2] * L[3]; }
  double warp() const { return dot(N[2], N[0]) * dot(N[3], N[1]) / product(); }
};

// 256 |N1||N2||N3||N4| / (S1 S2 S3 S4), Sk the squared edges of the corner triangle at pk.
double corner_shape(const vmesh_quad_rec* q, const quad_frame& f) {
  double S = 1.0;
  for (int k = 0; k < 4; ++k) {
    const double* before = q->node[(k + 3) % 4]->point;
    const double* after = q->node[(k + 1) % 4]->point;
    S *= dot(f.e[k], f.e[k]) + dot(f.e[(k + 3) % 4], f.e[(k + 3) % 4]) + dist2(before, after);
  }
  return S > 0.0 ? 256.0 * f.product() / S : 0.0;
}

double quad_quality_from(const vmesh_quad_rec* q, const quad_frame& f) {
  const double Q = corner_shape(q, f);
  if (is_flat(q)) return Q;
  if (f.product() < eps4()) return 0.0;
  return Q * f.warp();
}

double angle_between(const double* a, const double* b) {
  const double c = dot(a, b) / (norm(a) * norm(b));
  return std::acos(std::clamp(c, -1.0, 1.0));
}

// The convex variants end the run for a folded or degenerate quad unless it is temporary.
bool convex_failure(const vmesh_quad_rec* q, const char* routine) {
  if (is_temporary(q->id)) return true;
  VMESH_ERROR(VMESH_MANIP_ERROR, 3864, routine, nullptr);
}

double quad_map_quality(const vmesh_quad_rec* q, bool convex) {
  const quad_frame f(q);
  for (int k = 0; k < 4; ++k)
    if (norm(f.e[k]) < vmesh_model.eps) return 0.0;
  double sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    // Interior angle at pk between the edges to p(k+1) and p(k-1).
    const double* out = f.e[k];
    const double* back = f.e[(k + 3) % 4];
    const double c = -dot(out, back) / (norm(out) * norm(back));
    const double s2 = 1.0 - c * c;
    if (s2 < vmesh_model.eps) return 0.0;
    sum += 1.0 / s2;
  }
  auto ratio = [](double a, double b) { return 0.5 * std::min(a, b) / std::max(a, b); };
  const double Q = 4.0 / sum * (ratio(norm(f.e[0]), norm(f.e[2])) + ratio(norm(f.e[1]), norm(f.e[3])));
  if (is_flat(q)) return Q;
  const char* routine = "vmesh_get_convex_quad_map_quality";
  if (f.folded()) return convex ? (convex_failure(q, routine), 0.0) : -1.0;
  if (f.product() < eps4()) return convex ? (convex_failure(q, routine), 0.0) : 0.0;
  return Q * f.warp();
}

// The normals u x v of two triangles side by side, lane 0 the first: each lane computes
// as the scalar cross product of the edge vectors does, to the same doubles.
struct normal_pair {
  __m128d x, y, z;
};

// A point's x and y in one register and its z in the low lane of another.
struct packed_point {
  __m128d xy, z;
};

[[gnu::always_inline]] inline packed_point load(const double* p) { return {_mm_loadu_pd(p), _mm_load_sd(p + 2)}; }

[[gnu::always_inline]] inline packed_point minus(const packed_point& a, const packed_point& b) {
  return {_mm_sub_pd(a.xy, b.xy), _mm_sub_sd(a.z, b.z)};
}

// The coordinates of two vectors as lanes (first, second).
struct lane_vector {
  __m128d x, y, z;
};

lane_vector lanes(const packed_point& first, const packed_point& second) {
  return {_mm_unpacklo_pd(first.xy, second.xy), _mm_unpackhi_pd(first.xy, second.xy),
          _mm_unpacklo_pd(first.z, second.z)};
}

[[gnu::always_inline]] inline normal_pair cross_lanes(const lane_vector& u, const lane_vector& v) {
  return {_mm_sub_pd(_mm_mul_pd(u.y, v.z), _mm_mul_pd(u.z, v.y)), _mm_sub_pd(_mm_mul_pd(u.z, v.x), _mm_mul_pd(u.x, v.z)),
          _mm_sub_pd(_mm_mul_pd(u.x, v.y), _mm_mul_pd(u.y, v.x))};
}

// |n| of both lanes, the squares summed in the order of the scalar product.
__m128d lengths(const normal_pair& n) {
  return _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(n.x, n.x), _mm_mul_pd(n.y, n.y)), _mm_mul_pd(n.z, n.z)));
}

// The volume from the first face's normal (the low lanes) and length L, 0 for L = 0.
[[gnu::always_inline]] inline double volume_from_first(const double* p0, const double* p3, double L, __m128d nx,
                                                       __m128d ny, __m128d nz, double area) {
  if (L == 0.0) return 0.0;
  const double n[3] = {_mm_cvtsd_f64(nx), _mm_cvtsd_f64(ny), _mm_cvtsd_f64(nz)};
  double d[3];
  sub(p3, p0, d);
  return dot(d, n) / L * area / 3.0;
}

// V = ((p4 - p1) . n) A1 / 3 with n the unit normal and A1 the area of (p1, p2, p3).
// The four faces two at a time: this runs for every tetrahedron of every fixing sweep.
// The edge vectors are taken once each: those from p3 serve two faces each.
[[gnu::always_inline]] inline double tetra_volume(const vmesh_tetra_rec* t, double* areas) {
  const double* p0 = t->node[0]->point;
  const double* p3 = t->node[3]->point;
  const packed_point P0 = load(p0), P1 = load(t->node[1]->point), P2 = load(t->node[2]->point), P3 = load(p3);
  const packed_point e10 = minus(P1, P0), e20 = minus(P2, P0);
  const packed_point e03 = minus(P0, P3), e13 = minus(P1, P3), e23 = minus(P2, P3);
  // (p0, p1, p2) with (p3, p2, p1), then (p3, p0, p2) with (p3, p1, p0).
  const normal_pair first = cross_lanes(lanes(e10, e23), lanes(e20, e13));
  const normal_pair second = cross_lanes(lanes(e03, e13), lanes(e23, e03));
  const __m128d half = _mm_set1_pd(0.5);
  const __m128d L01 = lengths(first);
  alignas(16) double a01[2], a23[2];
  _mm_store_pd(a01, _mm_mul_pd(half, L01));
  _mm_store_pd(a23, _mm_mul_pd(half, lengths(second)));
  areas[0] = a01[0];
  areas[1] = a01[1];
  areas[2] = a23[0];
  areas[3] = a23[1];
  return volume_from_first(p0, p3, _mm_cvtsd_f64(L01), first.x, first.y, first.z, areas[0]);
}

// The four faces of tetra_volume side by side, lane k face k, where AVX is at hand: each
// lane computes as the two-lane path does, to the same doubles, in fewer instructions. The
// z differences are scalars: the packed ones make the compiler copy registers in a form
// that valgrind cannot read.
struct wide_vector {
  __m256d x, y, z;
};

__attribute__((target("avx"), always_inline)) inline wide_vector wide(__m128d a, __m128d b, __m128d c, __m128d d,
                                                                      __m256d z) {
  const __m256d ac = _mm256_insertf128_pd(_mm256_castpd128_pd256(a), c, 1);
  const __m256d bd = _mm256_insertf128_pd(_mm256_castpd128_pd256(b), d, 1);
  return {_mm256_unpacklo_pd(ac, bd), _mm256_unpackhi_pd(ac, bd), z};
}

__attribute__((target("avx"), always_inline)) inline double tetra_volume_avx(const vmesh_tetra_rec* t, double* areas) {
  const double *p0 = t->node[0]->point, *p1 = t->node[1]->point, *p2 = t->node[2]->point, *p3 = t->node[3]->point;
  const __m128d P0 = _mm_loadu_pd(p0), P1 = _mm_loadu_pd(p1), P2 = _mm_loadu_pd(p2), P3 = _mm_loadu_pd(p3);
  const __m128d e10 = _mm_sub_pd(P1, P0), e20 = _mm_sub_pd(P2, P0);
  const __m128d e03 = _mm_sub_pd(P0, P3), e13 = _mm_sub_pd(P1, P3), e23 = _mm_sub_pd(P2, P3);
  const double z10 = p1[2] - p0[2], z20 = p2[2] - p0[2], z03 = p0[2] - p3[2], z13 = p1[2] - p3[2], z23 = p2[2] - p3[2];
  const wide_vector u = wide(e10, e23, e03, e13, _mm256_setr_pd(z10, z23, z03, z13));
  const wide_vector v = wide(e20, e13, e23, e03, _mm256_setr_pd(z20, z13, z23, z03));
  const __m256d nx = _mm256_sub_pd(_mm256_mul_pd(u.y, v.z), _mm256_mul_pd(u.z, v.y));
  const __m256d ny = _mm256_sub_pd(_mm256_mul_pd(u.z, v.x), _mm256_mul_pd(u.x, v.z));
  const __m256d nz = _mm256_sub_pd(_mm256_mul_pd(u.x, v.y), _mm256_mul_pd(u.y, v.x));
  const __m256d L = _mm256_sqrt_pd(
      _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(nx, nx), _mm256_mul_pd(ny, ny)), _mm256_mul_pd(nz, nz)));
  _mm256_storeu_pd(areas, _mm256_mul_pd(_mm256_set1_pd(0.5), L));
  return volume_from_first(p0, p3, _mm_cvtsd_f64(_mm256_castpd256_pd128(L)), _mm256_castpd256_pd128(nx),
                           _mm256_castpd256_pd128(ny), _mm256_castpd256_pd128(nz), areas[0]);
}

// The measures of a tetrahedron from its volume V and face areas A.
[[gnu::always_inline]] inline double quality_from(double V, const double* A, double* volume) {
  if (volume != nullptr) *volume = V;
  if (!(V > vmesh_model.eps3)) return 0.0;
  const double S2 = 2.0 * (A[0] + A[1] + A[2] + A[3]);
  return (3.0 * V) * (3.0 * V) * 0.8888888888888888 / (S2 * S2 * S2) * 374.1229744;
}

[[gnu::always_inline]] inline double shape_quality_from(double V, const double* A, double* volume) {
  if (volume != nullptr) *volume = V;
  if (!(V > vmesh_model.eps3)) return 0.0;
  const double rms = std::sqrt((A[0] * A[0] + A[1] * A[1] + A[2] * A[2] + A[3] * A[3]) / 4.0);
  return 2.417782347 * V / (std::sqrt(rms) * rms);
}

__attribute__((target("avx"))) double tetra_quality_avx(const vmesh_tetra_rec* t, double* volume) {
  double A[4];
  const double V = tetra_volume_avx(t, A);
  return quality_from(V, A, volume);
}

__attribute__((target("avx"))) double tetra_shape_quality_avx(const vmesh_tetra_rec* t, double* volume) {
  double A[4];
  const double V = tetra_volume_avx(t, A);
  return shape_quality_from(V, A, volume);
}

// Six times the volume, split along p1-p3 on a flat entity or in a region, else the
// mean of both splits of the base.
double pyram_volume(const vmesh_pyram_rec* p, double* lateral) {
  const vmesh_quad_rec* base = vmesh_get_pyram_quad(p);
  double a[4][3];
  for (int i = 0; i < 4; ++i) sub(p->node[i]->point, p->node[4]->point, a[i]);
  auto triple = [](const double* x, const double* y, const double* z) {
    double c[3];
    cross(x, y, c);
    return dot(c, z);
  };
  double six_v = triple(a[1], a[0], a[2]) + triple(a[2], a[0], a[3]);
  if (!(is_flat(base) || base->type == VMESH_REGION))
    six_v = 0.5 * (six_v + triple(a[3], a[1], a[0]) + triple(a[2], a[1], a[3]));
  for (int i = 0; i < 4; ++i) {
    double n[3];
    tri_normal(p->node[i]->point, p->node[(i + 1) % 4]->point, p->node[4]->point, n);
    lateral[i] = 0.5 * norm(n);
  }
  return six_v / 6.0;
}

// A temporary region quad over four of the nodes.
vmesh_quad_rec temporary_quad(vmesh_node_rec* const* n, int a, int b, int c, int d) {
  vmesh_quad_rec q{};
  q.id = -1;
  q.type = VMESH_REGION;
  q.node[0] = n[a], q.node[1] = n[b], q.node[2] = n[c], q.node[3] = n[d];
  return q;
}

constexpr int kHexaFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};

}  // namespace

double vmesh_get_face_quality(const vmesh_face_rec* face, double* area) {
  const double *p1 = face->node[0]->point, *p2 = face->node[1]->point, *p3 = face->node[2]->point;
  const double A = vmesh_get_face_area(face);
  if (area != nullptr) *area = A;
  if (A < vmesh_model.eps2) return 0.0;
  return 6.92820323 * A / (dist2(p1, p3) + dist2(p2, p3) + dist2(p1, p2));
}

double vmesh_get_face_oriented_quality(const vmesh_face_rec* face, const double* normal, double* area) {
  double entity[3];
  const double* n = normal != nullptr ? normal : vmesh_get_face_entity_normal(face, entity);
  if (n != nullptr) {
    double a[3], b[3], r[3];
    sub(face->node[0]->point, face->node[2]->point, a);
    sub(face->node[1]->point, face->node[2]->point, b);
    cross(a, b, r);
    if (dot(r, n) <= 0.0) return 0.0;
  }
  return vmesh_get_face_quality(face, area);
}

double vmesh_get_face_angle_quality(const vmesh_face_rec* face, double* smallest, double* largest, double angles[3]) {
  double e[3][3];
  for (int k = 0; k < 3; ++k) {
    sub(face->node[(k + 1) % 3]->point, face->node[k]->point, e[k]);
    if (norm(e[k]) < vmesh_model.eps) return 0.0;
  }
  double a[3];
  for (int k = 0; k < 3; ++k) {
    const double back[3] = {-e[(k + 2) % 3][0], -e[(k + 2) % 3][1], -e[(k + 2) % 3][2]};
    a[k] = angle_between(e[k], back);
    if (angles != nullptr) angles[k] = a[k];
  }
  const double lo = std::min({a[0], a[1], a[2]}), hi = std::max({a[0], a[1], a[2]});
  if (smallest != nullptr) *smallest = lo;
  if (largest != nullptr) *largest = hi;
  return lo / hi;
}

double vmesh_get_quad_quality(const vmesh_quad_rec* quad) {
  const quad_frame f(quad);
  if (f.folded()) return -1.0;
  return quad_quality_from(quad, f);
}

double vmesh_get_quad_oriented_quality(const vmesh_quad_rec* quad, const double* normal) {
  const quad_frame f(quad);
  if (f.folded()) return -1.0;
  double entity[3];
  const double* n = normal != nullptr ? normal : vmesh_get_quad_entity_normal(quad, entity);
  if (n != nullptr) {
    double mean[3];
    for (int j = 0; j < 3; ++j) mean[j] = 0.25 * (f.N[0][j] + f.N[1][j] + f.N[2][j] + f.N[3][j]);
    if (dot(mean, n) <= 0.0) return 0.0;
  }
  return quad_quality_from(quad, f);
}

double vmesh_get_convex_quad_face_boundary_quality(const vmesh_quad_rec* quad, double* mean_doubled_area) {
  const quad_frame f(quad);
  if (mean_doubled_area != nullptr) *mean_doubled_area = (f.L[0] + f.L[1] + f.L[2] + f.L[3]) * 0.25;
  const char* routine = "vmesh_get_convex_quad_face_boundary_quality";
  if (f.folded() || f.product() < eps4()) return convex_failure(quad, routine), 0.0;
  return quad_quality_from(quad, f);
}

double vmesh_get_quad_map_shape(const vmesh_quad_rec* quad, double* smallest, double* largest, double angles[4]) {
  const quad_frame f(quad);
  for (int k = 0; k < 4; ++k)
    if (norm(f.e[k]) < vmesh_model.eps) return 0.0;
  double a[4], sum = 0.0;
  for (int k = 0; k < 4; ++k) {
    const double* back = f.e[(k + 3) % 4];
    const double reverse[3] = {-back[0], -back[1], -back[2]};
    a[k] = angle_between(f.e[k], reverse);
    if (angles != nullptr) angles[k] = a[k];
    sum += a[k];
  }
  if (sum < 5.969026041820607) return 0.0;
  const double lo = std::min(std::min({a[0], a[1], a[2], a[3]}), kPi);
  const double hi = std::max({a[0], a[1], a[2], a[3]});
  if (smallest != nullptr) *smallest = lo;
  if (largest != nullptr) *largest = hi;
  return 1.0 - std::max(hi - 0.5 * kPi, 0.5 * kPi - lo) * 0.6366197723675814;
}

double vmesh_get_convex_quad_map_quality(const vmesh_quad_rec* quad) { return quad_map_quality(quad, true); }

double vmesh_get_quad_map_quality(const vmesh_quad_rec* quad) { return quad_map_quality(quad, false); }

double vmesh_get_tetra_quality(const vmesh_tetra_rec* tetra, double* volume) {
  if (has_avx()) return tetra_quality_avx(tetra, volume);
  double A[4];
  const double V = tetra_volume(tetra, A);
  return quality_from(V, A, volume);
}

double vmesh_get_tetra_shape_quality(const vmesh_tetra_rec* tetra, double* volume) {
  if (has_avx()) return tetra_shape_quality_avx(tetra, volume);
  double A[4];
  const double V = tetra_volume(tetra, A);
  return shape_quality_from(V, A, volume);
}

double vmesh_get_tetra_angle_quality(const vmesh_tetra_rec* tetra, double* smallest, double* largest,
                                     double angles[6]) {
  const double* p[4] = {tetra->node[0]->point, tetra->node[1]->point, tetra->node[2]->point, tetra->node[3]->point};
  const int faces[4][3] = {{0, 1, 2}, {3, 2, 1}, {3, 0, 2}, {3, 1, 0}};
  double n[4][3];
  for (int i = 0; i < 4; ++i) {
    tri_normal(p[faces[i][0]], p[faces[i][1]], p[faces[i][2]], n[i]);
    const double L = norm(n[i]);
    if (L < vmesh_model.eps) {
      if (i == 0 && !is_temporary(tetra->id))
        VMESH_ERROR(VMESH_MANIP_ERROR, 3700, "vmesh_get_tetra_angle_quality", nullptr);
      return 0.0;
    }
    for (int j = 0; j < 3; ++j) n[i][j] /= L;
  }
  const int pairs[6][2] = {{1, 0}, {2, 0}, {3, 0}, {3, 2}, {3, 1}, {2, 1}};
  double lo = 1e300, hi = -1e300;
  for (int k = 0; k < 6; ++k) {
    const double a = std::acos(std::clamp(-dot(n[pairs[k][0]], n[pairs[k][1]]), -1.0, 1.0));
    if (angles != nullptr) angles[k] = a;
    lo = std::min(lo, a);
    hi = std::max(hi, a);
  }
  lo = std::min(lo, kPi);
  if (smallest != nullptr) *smallest = lo;
  if (largest != nullptr) *largest = hi;
  return lo / hi;
}

double vmesh_get_tetra_edge_ratio(const vmesh_tetra_rec* tetra) {
  double lo = vmesh_mesh.root_size * vmesh_mesh.root_size, hi = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const double d = dist2(tetra->node[i]->point, tetra->node[j]->point);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  if (hi < vmesh_model.eps2) return 0.0;
  return lo / hi;
}

double vmesh_get_pyram_quality(const vmesh_pyram_rec* pyram, double* volume) {
  double A[4];
  const double V = pyram_volume(pyram, A);
  if (volume != nullptr) *volume = V;
  if (!(V > vmesh_model.eps3)) return 0.0;
  const double S2 = 2.0 * (A[0] + A[1] + A[2] + A[3]);
  return (6.0 * V) * (6.0 * V) * 0.2222222222222222 / (S2 * S2 * S2) * 93.530744;
}

double vmesh_get_pyram_shape_quality(const vmesh_pyram_rec* pyram, double* volume) {
  double A[4];
  const double V = pyram_volume(pyram, A);
  if (volume != nullptr) *volume = V;
  if (!(V > vmesh_model.eps3)) return 0.0;
  double sum = 0.0;
  for (double a : A) sum += (2.0 * a) * (2.0 * a);
  const double rms = std::sqrt(sum * 0.0625);
  return 1.208891173 * V / (std::sqrt(rms) * rms);
}

double vmesh_get_hexa_extrude_quality(vmesh_node_rec* const node[8]) {
  double q[6];
  const vmesh_quad_rec bottom = temporary_quad(node, 0, 1, 2, 3), top = temporary_quad(node, 4, 5, 6, 7);
  q[0] = vmesh_get_quad_quality(&bottom);
  q[1] = vmesh_get_quad_quality(&top);
  for (int k = 2; k < 6; ++k) {
    const int* f = kHexaFaces[k];
    const vmesh_quad_rec side = temporary_quad(node, f[0], f[1], f[2], f[3]);
    q[k] = vmesh_get_convex_quad_map_quality(&side);
  }
  for (double v : q)
    if (v < vmesh_model.eps) return 0.0;
  return (q[2] + q[3] + q[4] + q[5]) * (q[0] + q[1]) * 0.125;
}

double vmesh_get_hexa_map_quality(vmesh_node_rec* const node[8]) {
  double inverse = 0.0;
  for (const int* f : kHexaFaces) {
    const vmesh_quad_rec face = temporary_quad(node, f[0], f[1], f[2], f[3]);
    const double q = vmesh_get_convex_quad_map_quality(&face);
    if (q < vmesh_model.eps) return 0.0;
    inverse += 1.0 / q;
  }
  return 6.0 / inverse;
}
