// Closed triangle boundaries of simple solids (box, cylinder, box with a box-shaped hole),
// their enclosed volumes, the mesh records the front starts from, and the checks of a
// finished region mesh. Shared by the front's tests and its benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_error.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_quality.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_tetra.h"
#include "Vmesh/zelto_glue.h"

namespace vmesh_shapes {

using point = std::array<double, 3>;

// Triangles oriented with their right-hand normal into the solid.
struct boundary {
  std::vector<point> points;
  std::vector<std::array<int, 3>> tris;
  std::vector<std::array<int, 4>> quads;  // oriented like the triangles
  double volume = 0.0;  // exact volume of the solid the triangles bound
  double size = 0.0;    // the edge length the boundary was made with
  std::size_t hole_start = 0;  // first triangle of the hole's shell (0: none)

  int add_point(const point& p) {
    const auto key = std::make_tuple(std::lround(p[0] * 1e9), std::lround(p[1] * 1e9), std::lround(p[2] * 1e9));
    auto [it, fresh] = index.emplace(key, static_cast<int>(points.size()));
    if (fresh) points.push_back(p);
    return it->second;
  }
  // Oriented so that the normal points along inward (a direction into the solid).
  void add_tri(int a, int b, int c, const point& inward) {
    const point& A = points[a];
    const point& B = points[b];
    const point& C = points[c];
    const double u[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double v[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    if (n[0] * inward[0] + n[1] * inward[1] + n[2] * inward[2] >= 0.0)
      tris.push_back({a, b, c});
    else
      tris.push_back({b, a, c});
  }
  std::map<std::tuple<long, long, long>, int> index;
};

// One planar grid O + i/nu U + j/nv V, quads split along alternating diagonals or kept.
inline void add_grid(boundary& b, const point& O, const point& U, const point& V, int nu, int nv, const point& inward,
                     bool quads = false) {
  auto at = [&](int i, int j) {
    point p;
    for (int k = 0; k < 3; ++k) p[k] = O[k] + U[k] * i / nu + V[k] * j / nv;
    return b.add_point(p);
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const int p00 = at(i, j), p10 = at(i + 1, j), p11 = at(i + 1, j + 1), p01 = at(i, j + 1);
      if (quads) {
        const double u[3] = {U[0] / nu, U[1] / nu, U[2] / nu}, v[3] = {V[0] / nv, V[1] / nv, V[2] / nv};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        if (n[0] * inward[0] + n[1] * inward[1] + n[2] * inward[2] >= 0.0)
          b.quads.push_back({p00, p10, p11, p01});
        else
          b.quads.push_back({p00, p01, p11, p10});
      } else if ((i + j) % 2 == 0) {
        b.add_tri(p00, p10, p11, inward);
        b.add_tri(p00, p11, p01, inward);
      } else {
        b.add_tri(p00, p10, p01, inward);
        b.add_tri(p10, p11, p01, inward);
      }
    }
}

// The six sides of the box [lo, hi]; sign 1 for a solid box, -1 for a hole in a solid.
inline void add_box_sides(boundary& b, const point& lo, const point& hi, double h, double sign,
                          bool quad_bottom = false) {
  const double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  int n[3];
  for (int k = 0; k < 3; ++k) n[k] = std::max(1, static_cast<int>(std::lround(d[k] / h)));
  for (int axis = 0; axis < 3; ++axis) {
    const int a = (axis + 1) % 3, c = (axis + 2) % 3;
    for (int side = 0; side < 2; ++side) {
      point O = lo, U{}, V{}, in{};
      if (side == 1) O[axis] = hi[axis];
      U[a] = d[a];
      V[c] = d[c];
      in[axis] = (side == 0 ? 1.0 : -1.0) * sign;
      add_grid(b, O, U, V, n[a], n[c], in, quad_bottom && axis == 2 && side == 0);
    }
  }
}

// quad_bottom: the side z = 0 in quadrilaterals.
inline boundary box(double x, double y, double z, double h, bool quad_bottom = false) {
  boundary b;
  add_box_sides(b, {0, 0, 0}, {x, y, z}, h, 1.0, quad_bottom);
  b.volume = x * y * z;
  b.size = h;
  return b;
}

inline boundary box_with_hole(double outer, double inner, double h) {
  boundary b;
  add_box_sides(b, {0, 0, 0}, {outer, outer, outer}, h, 1.0);
  const double lo = 0.5 * (outer - inner), hi = lo + inner;
  b.hole_start = b.tris.size();
  add_box_sides(b, {lo, lo, lo}, {hi, hi, hi}, h, -1.0);
  b.volume = outer * outer * outer - inner * inner * inner;
  b.size = h;
  return b;
}

// Joins two rings of points (closed loops, counter-clockwise about z) by a strip.
inline void zip_rings(boundary& b, const std::vector<int>& A, const std::vector<int>& B, const point& inward) {
  const std::size_t na = A.size(), nb = B.size();
  std::size_t i = 0, j = 0;
  while (i < na || j < nb) {
    const double ta = static_cast<double>(i + 1) / na, tb = static_cast<double>(j + 1) / nb;
    if (j == nb || (i < na && ta <= tb)) {
      b.add_tri(A[i % na], A[(i + 1) % na], B[j % nb], inward);
      ++i;
    } else {
      b.add_tri(A[i % na], B[(j + 1) % nb], B[j % nb], inward);
      ++j;
    }
  }
}

inline boundary cylinder(double r, double height, double h) {
  boundary b;
  const double pi = 3.14159265358979323846;
  const int m = std::max(6, static_cast<int>(std::lround(2.0 * pi * r / h)));
  const int k = std::max(1, static_cast<int>(std::lround(height / h)));
  auto ring = [&](double radius, int count, double z) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
      const double t = 2.0 * pi * i / count;
      out.push_back(b.add_point({radius * std::cos(t), radius * std::sin(t), z}));
    }
    return out;
  };
  // Lateral strips: the normal into the solid is found from a point on the axis, so the
  // orientation is taken per triangle below.
  std::vector<std::vector<int>> rings;
  for (int j = 0; j <= k; ++j) rings.push_back(ring(r, m, height * j / k));
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < m; ++i) {
      const int a = rings[j][i], c = rings[j][(i + 1) % m], d = rings[j + 1][i], e = rings[j + 1][(i + 1) % m];
      const double t = 2.0 * pi * (i + 0.5) / m;
      const point in{-std::cos(t), -std::sin(t), 0.0};
      b.add_tri(a, c, e, in);
      b.add_tri(a, e, d, in);
    }
  // Caps: concentric rings down to a centre point.
  const int nr = std::max(1, static_cast<int>(std::lround(r / h)));
  for (int cap = 0; cap < 2; ++cap) {
    const double z = cap == 0 ? 0.0 : height;
    const point in{0.0, 0.0, cap == 0 ? 1.0 : -1.0};
    std::vector<int> outer = rings[cap == 0 ? 0 : k];
    for (int q = nr - 1; q >= 1; --q) {
      const int count = std::max(6, static_cast<int>(std::lround(static_cast<double>(m) * q / nr)));
      std::vector<int> inner = ring(r * q / nr, count, z);
      zip_rings(b, outer, inner, in);
      outer = inner;
    }
    const int centre = b.add_point({0.0, 0.0, z});
    for (std::size_t i = 0; i < outer.size(); ++i) b.add_tri(outer[i], outer[(i + 1) % outer.size()], centre, in);
  }
  // The volume the polygonal boundary encloses: the exact volume of the discretised solid.
  double v = 0.0;
  for (const auto& t : b.tris) {
    const point &A = b.points[t[0]], &B = b.points[t[1]], &C = b.points[t[2]];
    v -= (A[0] * (B[1] * C[2] - B[2] * C[1]) - A[1] * (B[0] * C[2] - B[2] * C[0]) +
          A[2] * (B[0] * C[1] - B[1] * C[0])) /
         6.0;
  }
  b.volume = v;
  b.size = h;
  return b;
}

// A mesher state with an octree of uniform size h over the box, a region and the one
// surface that bounds it (its first region), with the boundary as that surface's mesh.
class front_model {
 public:
  // pad widens the octree's box on every side.
  front_model(const boundary& b, double h, double pad = 0.0) {
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 1;
    vmesh_create_mesh_pools(256);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const point& p : b.points)
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    for (int k = 0; k < 3; ++k) vmesh_model.model_box[k] = lo[k] - pad, vmesh_model.model_box[k + 3] = hi[k] + pad;
    vmesh_init_octree();
    // Octants no smaller than the size they carry, as the octree's own refinement leaves them.
    const double value = h / 0.85;
    int depth = 0;
    for (double edge = vmesh_mesh.root_size; edge / 2.0 >= value; edge /= 2.0) ++depth;
    vmesh_refine_octant_uniformly(vmesh_mesh.root_octant, depth, value);
    region = std::make_unique<vmesh_region_rec>();
    region->id = 1;
    region->size = static_cast<float>(h);
    surface = std::make_unique<vmesh_surface_rec>();
    surface->id = 1;
    vmesh_mesh_entity_rec* e = vmesh_get_mesh_entity(surface.get());
    e->first_region = region.get();
    surface->face_listing = vmesh_create_pool(256, sizeof(void*));
    vmesh_add_item_to_head(&region->boundary_surfaces, surface.get());
    std::vector<vmesh_node_rec*> nodes;
    for (const point& p : b.points) {
      const double uv[2] = {0.0, 0.0};
      nodes.push_back(vmesh_create_node(p.data(), uv, VMESH_SURFACE, surface.get(), nullptr));
    }
    for (const auto& t : b.tris) {
      vmesh_node_rec* n[3] = {nodes[t[0]], nodes[t[1]], nodes[t[2]]};
      vmesh_edge_rec* edges[3];
      for (int i = 0; i < 3; ++i) {
        edges[i] = vmesh_find_edge(n[i], n[(i + 1) % 3]);
        if (edges[i] == nullptr)
          edges[i] = vmesh_create_edge(n[i], n[(i + 1) % 3], VMESH_SURFACE, surface.get(), nullptr);
      }
      vmesh_face_rec* f =
          vmesh_create_face(n[0], n[1], n[2], VMESH_SURFACE, surface.get(), surface->face_listing, nullptr);
      for (vmesh_edge_rec* ed : edges) vmesh_link_edge_face(ed, f);
      faces.push_back(f);
    }
    if (!b.quads.empty()) surface->quad_listing = vmesh_create_pool(256, sizeof(void*));
    for (const auto& t : b.quads) {
      vmesh_node_rec* n[4] = {nodes[t[0]], nodes[t[1]], nodes[t[2]], nodes[t[3]]};
      vmesh_edge_rec* edges[4];
      for (int i = 0; i < 4; ++i) {
        edges[i] = vmesh_find_edge(n[i], n[(i + 1) % 4]);
        if (edges[i] == nullptr)
          edges[i] = vmesh_create_edge(n[i], n[(i + 1) % 4], VMESH_SURFACE, surface.get(), nullptr);
      }
      vmesh_quad_rec* q = vmesh_create_quad(n[0], n[1], n[2], n[3], VMESH_SURFACE, surface.get(), surface->quad_listing);
      for (vmesh_edge_rec* ed : edges) vmesh_add_item_to_head(vmesh_edge_quad_list(ed), q);
      quads.push_back(q);
    }
    vmesh_front_state_rec& s = vmesh_front_state;
    s = vmesh_front_state_rec{};
    s.region = region.get();
    s.nodes = vmesh_create_pool(256, sizeof(void*));
    s.edges = vmesh_create_pool(256, sizeof(void*));
    s.faces = vmesh_create_pool(256, sizeof(void*));
    s.tetras = vmesh_create_pool(256, sizeof(void*));
    s.pyrams = vmesh_create_pool(256, sizeof(void*));
    boundary_volume = vmesh_get_region_boundary_measures(region.get());
  }
  ~front_model() {
    vmesh_front_state_rec& s = vmesh_front_state;
    for (vmesh_pool_rec* p : {s.nodes, s.edges, s.faces, s.tetras, s.pyrams, surface->face_listing})
      vmesh_destroy_pool(p);
    if (surface->quad_listing != nullptr) vmesh_destroy_pool(surface->quad_listing);
    surface->face_listing = nullptr;
    surface->quad_listing = nullptr;
    s = vmesh_front_state_rec{};
    vmesh_destroy_list(region->boundary_surfaces);
    region->boundary_surfaces = nullptr;
    vmesh_clear_error_lists();  // a refused front names its faces there
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    vmesh_model = vmesh_model_rec{};
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warnings_off = 0;
  }

  std::vector<vmesh_tetra_rec*> tetras() const {
    std::vector<vmesh_tetra_rec*> out;
    vmesh_pool_rec* p = vmesh_front_state.tetras;
    for (int k = 1; k <= p->count; ++k) {
      auto* t = static_cast<vmesh_tetra_rec*>(vmesh_get_pool_pointer_at(p, k));
      if (t->id != 0) out.push_back(t);
    }
    return out;
  }

  std::unique_ptr<vmesh_region_rec> region;
  std::unique_ptr<vmesh_surface_rec> surface;
  std::vector<vmesh_face_rec*> faces;
  std::vector<vmesh_quad_rec*> quads;
  double boundary_volume = 0.0;
};

// Figures of a finished mesh.
struct mesh_figures {
  int tetras = 0;
  double volume = 0.0;
  double min_volume = 0.0;
  double min_dihedral = 0.0;  // degrees
  double mean_quality = 0.0;
  int unmatched_faces = 0;  // tetra faces matched neither by a tetra nor by a boundary face
  int boundary_faces_used_twice = 0;
  int boundary_faces_unused = 0;
};

inline double dihedral_min(const vmesh_tetra_rec* t) {
  const double pi = 3.14159265358979323846;
  static const int edges[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
  double worst = 180.0;
  for (const auto& e : edges) {
    const double* a = t->node[e[0]]->point;
    const double* b = t->node[e[1]]->point;
    const double* c = t->node[e[2]]->point;
    const double* d = t->node[e[3]]->point;
    double u[3], v[3], w[3];
    for (int k = 0; k < 3; ++k) u[k] = b[k] - a[k], v[k] = c[k] - a[k], w[k] = d[k] - a[k];
    const double n1[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double n2[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double c12 = (n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) /
                       std::sqrt((n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]) *
                                 (n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2]));
    worst = std::min(worst, std::acos(std::clamp(c12, -1.0, 1.0)) * 180.0 / pi);
  }
  return worst;
}

inline mesh_figures measure(const front_model& m) {
  mesh_figures f;
  const auto tets = m.tetras();
  f.tetras = static_cast<int>(tets.size());
  f.min_volume = 1e300;
  f.min_dihedral = 180.0;
  std::map<std::array<int, 3>, int> sides;
  for (vmesh_tetra_rec* t : tets) {
    const double v = vmesh_get_tetra_volume(t);
    f.volume += v;
    f.min_volume = std::min(f.min_volume, v);
    f.min_dihedral = std::min(f.min_dihedral, dihedral_min(t));
    double vol = 0.0;
    f.mean_quality += vmesh_get_tetra_quality(t, &vol);
    static const int fn[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& q : fn) {
      std::array<int, 3> key{t->node[q[0]]->id, t->node[q[1]]->id, t->node[q[2]]->id};
      std::sort(key.begin(), key.end());
      ++sides[key];
    }
  }
  if (f.tetras > 0) f.mean_quality /= f.tetras;
  for (const vmesh_face_rec* bf : m.faces) {
    std::array<int, 3> key{bf->node[0]->id, bf->node[1]->id, bf->node[2]->id};
    std::sort(key.begin(), key.end());
    auto it = sides.find(key);
    if (it == sides.end()) {
      ++f.boundary_faces_unused;
      continue;
    }
    if (it->second != 1) ++f.boundary_faces_used_twice;
    it->second += 1;  // the boundary face closes this side
  }
  for (const auto& [key, n] : sides)
    if (n != 2) ++f.unmatched_faces;
  return f;
}

}  // namespace vmesh_shapes
