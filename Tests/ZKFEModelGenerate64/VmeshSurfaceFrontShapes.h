// The geometries the triangular front is shown on (a unit square, a planar L-shape with
// a square hole, a quarter cylinder), set up the way a mesher run leaves them before
// the front: octree of a uniform size, curves discretized by the curve discretization,
// the entity current with its boundary prepared; and the figures of the mesh made. Shared
// by the front's tests and its benchmark.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_front.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_octree.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshSurfaceFixture.h"

namespace vmesh_front_shapes {

// fixed_inside: a planar unit square with a curve and a vertex fixed inside it;
// cylinder_shell: the quarter cylinder as a shell on the cylinder surface, two of its
// boundary curves used backward; wide_cylinder: the cylinder over 150 degrees, whose
// normals turn far enough for a front to fold on it.
enum class shape {
  square,
  l_shape_with_hole,
  quarter_cylinder,
  sharp_wedge,
  fixed_inside,
  cylinder_shell,
  wide_cylinder
};

inline const char* shape_name(shape s) {
  switch (s) {
    case shape::square: return "unit square";
    case shape::l_shape_with_hole: return "L-shape with hole";
    case shape::quarter_cylinder: return "quarter cylinder";
    case shape::sharp_wedge: return "sharp wedge";
    case shape::cylinder_shell: return "quarter cylinder shell";
    case shape::wide_cylinder: return "wide cylinder";
    default: return "square with fixed curve and vertex";
  }
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadius = 1.0, kHeight = 2.0;  // of the quarter cylinder
constexpr double kWideArc = 150.0 * kPi / 180.0, kWideHeight = 4.0;  // of the wide cylinder

// The outer loop (counter-clockwise seen from +z) and the hole (clockwise) of the L-shape.
inline std::vector<std::vector<vmesh_test::Vec>> l_shape_loops() {
  return {{{0, 0, 0}, {3, 0, 0}, {3, 1.5, 0}, {1.5, 1.5, 0}, {1.5, 3, 0}, {0, 3, 0}},
          {{0.5, 0.5, 0}, {0.5, 1, 0}, {1, 1, 0}, {1, 0.5, 0}}};
}

// A planar triangle whose corner at the origin is 10 degrees wide.
inline std::vector<std::vector<vmesh_test::Vec>> wedge_loops() {
  return {{{0, 0, 0}, {2, 0, 0}, {2, 2 * std::tan(10.0 * kPi / 180.0), 0}}};
}

// The exact area of the domain.
inline double domain_area(shape s) {
  switch (s) {
    case shape::square: return 1.0;
    case shape::l_shape_with_hole: return 9.0 - 2.25 - 0.25;
    case shape::quarter_cylinder:
    case shape::cylinder_shell: return 0.5 * kPi * kRadius * kHeight;
    case shape::wide_cylinder: return kWideArc * kRadius * kWideHeight;
    case shape::sharp_wedge: return 2.0 * std::tan(10.0 * kPi / 180.0);
    default: return 1.0;
  }
}

// The curve and the vertex fixed inside the square (shape::fixed_inside).
inline std::array<vmesh_test::Vec, 3> fixed_inside_points() { return {{{0.3, 0.4, 0}, {0.7, 0.4, 0}, {0.5, 0.75, 0}}}; }

inline bool is_cylinder(shape s) {
  return s == shape::quarter_cylinder || s == shape::cylinder_shell || s == shape::wide_cylinder;
}
inline bool is_patch(shape s) { return s != shape::square && !is_cylinder(s); }

// Every shape over a range of sizes, uniform and graded towards a corner to 0.3 of the size.
struct range_case {
  shape kind;
  double size, corner_size;
  std::string name() const {
    return std::string(shape_name(kind)) + " at size " + std::to_string(size) + " graded to " +
           std::to_string(corner_size);
  }
};
inline std::vector<range_case> range_cases() {
  std::vector<range_case> out;
  for (shape kind : {shape::square, shape::l_shape_with_hole, shape::quarter_cylinder, shape::sharp_wedge,
                     shape::fixed_inside, shape::cylinder_shell})
    for (double size : {0.05, 0.08, 0.13, 0.21, 0.34})
      for (double grading : {0.0, 0.3}) out.push_back({kind, size, grading * size});
  return out;
}

// One geometry meshed by the front. The model lives in the mesher's module state, so one
// instance at a time.
class front_model : public vmesh_test::SurfaceModel {
 public:
  // corner_size: when positive, the size asked for at the first corner (the origin, or
  // (R, 0, 0) on the cylinder), graded into the uniform size by the octree.
  // refined: the octants refined down to about the size; otherwise the root octant holds
  // every node.
  // radius, arc: of the wide cylinder.
  front_model(shape s, double size, double corner_size = 0.0, bool refined = true, double radius = kRadius,
              double arc = kWideArc)
      : shape_(s), size_(size), corner_size_(corner_size), refined_(refined), radius_(radius), arc_(arc) {
    reset();
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.warning_count = 0;
    vmesh_run.warnings_off = 1;
    vmesh_run.user_eps = 1e-5;
    vmesh_create_mesh_pools(1000);
    vmesh_current = vmesh_current_entity_rec{};
    build_octree();
    if (is_patch(s))
      make_patch();
    else if (s == shape::cylinder_shell)
      make_shell();
    else
      make_surface();
  }
  ~front_model() override {
    vmesh_current = vmesh_current_entity_rec{};
    vmesh_clean_up_face_discretization();
    vmesh_clean_up_quad_discretization();
    vmesh_clean_up_curve_discretization();
    vmesh_destroy_octree();
    vmesh_destroy_mesh();
    for (vmesh_pool_rec* p : listings_) vmesh_destroy_pool(p);
    vmesh_settings = vmesh_settings_rec{};
    vmesh_run.user_eps = 0.0;
    vmesh_run.warnings_off = 0;
    vmesh_run.warning_count = 0;
    TearDown();
  }
  void TestBody() override {}

  // Meshes the entity with the triangular front.
  void run() {
    if (is_patch(shape_))
      vmesh_discretize_patch_tria_front();
    else if (shape_ == shape::cylinder_shell)
      vmesh_discretize_shell_tria_front();
    else
      vmesh_discretize_surface_tria_front();
  }

  // Meshes the entity with the quad front.
  void run_quad() {
    if (is_patch(shape_))
      vmesh_discretize_patch_quad_front();
    else if (shape_ == shape::cylinder_shell)
      vmesh_discretize_shell_quad_front();
    else
      vmesh_discretize_surface_quad_front();
  }
  std::vector<vmesh_quad_rec*> quads() const { return live<vmesh_quad_rec>(vmesh_current.quads); }
  shape kind() const { return shape_; }
  double size() const { return size_; }
  vmesh_surface_rec* surface() const { return surface_; }

  std::vector<vmesh_face_rec*> faces() const { return live<vmesh_face_rec>(vmesh_current.faces); }
  std::vector<vmesh_edge_rec*> entity_edges() const { return live<vmesh_edge_rec>(vmesh_current.edges); }
  std::vector<vmesh_node_rec*> entity_nodes() const { return live<vmesh_node_rec>(vmesh_current.nodes); }
  // The discretized boundary: every curve edge of the entity's curves.
  const std::vector<vmesh_edge_rec*>& boundary_edges() const { return boundary_; }
  // The edges of the curves fixed inside, and the vertices fixed inside.
  const std::vector<vmesh_edge_rec*>& inner_edges() const { return inner_; }
  const std::vector<vmesh_vertex_rec*>& inner_vertices() const { return inner_vertices_; }

  // The surface normal at a point of the mesh (the plane normal, or radial on the cylinder).
  void normal_at(const double X[3], double n[3]) const {
    if (!is_cylinder(shape_)) {
      n[0] = 0.0, n[1] = 0.0, n[2] = 1.0;
      return;
    }
    const double r = std::hypot(X[0], X[1]);
    n[0] = X[0] / r, n[1] = X[1] / r, n[2] = 0.0;
  }

 private:
  template <class T>
  static std::vector<T*> live(vmesh_pool_rec* listing) {
    std::vector<T*> out;
    for (int i = 1; listing != nullptr && i <= listing->count; ++i) {
      auto* r = static_cast<T*>(vmesh_get_pool_pointer_at(listing, i));
      if (r->id != 0) out.push_back(r);
    }
    return out;
  }

  // A uniform size field, the octants refined down to about the element size so that
  // a neighbourhood holds a few nodes only; an octant's corners ask for 0.85 of its edge,
  // so the octants stay above size / 0.85 and the uniform size holds everywhere.
  void build_octree() {
    const double box[7][6] = {{-0.1, -0.1, -0.1, 1.1, 1.1, 0.1},
                              {-0.1, -0.1, -0.1, 3.1, 3.1, 0.1},
                              {-0.1, -0.1, -0.1, 1.1, 1.1, 2.1},
                              {-0.1, -0.1, -0.1, 2.1, 2.1, 0.1},
                              {-0.1, -0.1, -0.1, 1.1, 1.1, 0.1},
                              {-0.1, -0.1, -0.1, 1.1, 1.1, 2.1},
                              {-1.0, -0.1, -0.1, 1.1, 1.1, 4.1}};
    const double* b = box[static_cast<int>(shape_)];
    // The wide cylinder's box in x and y goes with its radius.
    const bool scaled = shape_ == shape::wide_cylinder;
    for (int j = 0; j < 6; ++j) vmesh_model.model_box[j] = b[j] * (scaled && j % 3 != 2 ? radius_ : 1.0);
    vmesh_settings.eff_uniform_size = size_;
    vmesh_init_octree();
    const int depth =
        refined_ ? std::max(0, static_cast<int>(std::floor(std::log2(0.85 * vmesh_mesh.root_size / size_)))) : 0;
    vmesh_refine_octant_uniformly(vmesh_mesh.root_octant, depth, vmesh_mesh.root_size);
    if (corner_size_ > 0.0) {
      const double corner[3] = {is_cylinder(shape_) ? kRadius : 0.0, 0.0, 0.0};
      vmesh_impose_point_size_on_octree(corner, corner_size_, 0.5, 0, 1);
    }
  }

  vmesh_pool_rec* listing() {
    listings_.push_back(vmesh_create_pool(1000, sizeof(void*)));
    return listings_.back();
  }

  void vertex_node(vmesh_vertex_rec* v) {
    if (v->node != nullptr) return;
    const double P[3] = {v->ctrl_point->x, v->ctrl_point->y, v->ctrl_point->z};
    v->node = vmesh_create_node(P, nullptr, VMESH_VERTEX, v, nullptr);
  }

  // The curve discretization's nodes and edges, entered into the curve's listings.
  void discretize(vmesh_curve_rec* c, bool inner = false) {
    vertex_node(c->vertex1);
    vertex_node(c->vertex2);
    vmesh_discretize_curve_segments(c);
    vmesh_pool_rec* nodes = vmesh_get_curve_node_listing(c);
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(c);
    for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c))
      *static_cast<void**>(vmesh_get_pool_item(nodes)) = n;
    for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) {
      *static_cast<void**>(vmesh_get_pool_item(edges)) = e;
      (inner ? inner_ : boundary_).push_back(e);
    }
  }

  void make_surface() {
    surface_ = shape_ == shape::square          ? bilinear(1, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, 1, 1)
               : shape_ == shape::wide_cylinder ? arc_cylinder(1, radius_, kWideHeight, arc_)
                                                : cylinder(1, kRadius, kHeight);
    if (shape_ == shape::square) {
      surface_->planar = 1;
      surface_->plane_normal[2] = 1.0;
    }
    for (vmesh_curve_rec* c : surface_->curve) discretize(c);
    surface_->node_listing = listing();
    surface_->edge_listing = listing();
    surface_->face_listing = listing();
    surface_->quad_listing = listing();
    vmesh_set_current_surface(surface_);
    vmesh_build_data_surface();
  }

  // The shell's boundary as its own set-up leaves it: the nodes' parameters on the
  // cylinder surface (the curve parameter runs along u or v there) and open front edges.
  void make_shell() {
    surface_ = cylinder(1, kRadius, kHeight);
    vmesh_shell_rec* h = vmesh_create_shell(1);
    vmesh_insert_shell(h);
    h->bg_surface = new vmesh_bg_surface_rec{surface_, 0.0, 0.0, 1.0, 1.0};
    for (vmesh_curve_rec* c : surface_->curve) discretize(c);
    vmesh_add_item_to_head(&h->curves_pos, surface_->curve[0]);
    vmesh_add_item_to_head(&h->curves_pos, surface_->curve[3]);
    vmesh_add_item_to_head(&h->curves_neg, surface_->curve[2]);
    vmesh_add_item_to_head(&h->curves_neg, surface_->curve[1]);
    h->node_listing = listing();
    h->edge_listing = listing();
    h->face_listing = listing();
    h->quad_listing = listing();
    vmesh_current = vmesh_current_entity_rec{};
    vmesh_current.type = VMESH_SHELL;
    vmesh_current.word = "shell";
    vmesh_current.id = h->id;
    vmesh_current.entity = h;
    vmesh_current.surface = surface_;
    vmesh_current.nodes = h->node_listing;
    vmesh_current.edges = h->edge_listing;
    vmesh_current.faces = h->face_listing;
    vmesh_current.quads = h->quad_listing;
    static const double corner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) vmesh_set_surface_node_parameters(surface_->vertex[i]->node, corner[i][0], corner[i][1]);
    // Side k: v = 0, u = 0, v = 1, u = 1, the curve parameter along the other one.
    for (int k = 0; k < 4; ++k) {
      vmesh_curve_rec* c = surface_->curve[k];
      for (vmesh_node_rec* n : vmesh_get_curve_mesh_nodes(c)) {
        const double t = n->param[0];
        const double u = k == 0 || k == 2 ? t : k == 1 ? 0.0 : 1.0;
        const double v = k == 1 || k == 3 ? t : k == 0 ? 0.0 : 1.0;
        vmesh_set_surface_node_parameters(n, u, v);
      }
      for (vmesh_edge_rec* e : vmesh_get_curve_mesh_edges(c)) vmesh_init_front_edge(e, 1, 0);
    }
  }

  void make_patch() {
    vmesh_patch_rec* p = vmesh_create_patch(1);
    vmesh_insert_patch(p);
    const double knots[] = {0, 0, 1, 1};
    const double net[] = {-0.5, -0.5, 0, 1, 3.5, -0.5, 0, 1, -0.5, 3.5, 0, 1, 3.5, 3.5, 0, 1};
    p->bg_surface = vmesh_create_surface(77, 1, 1, 4, knots, 4, knots, 2, 2, net);
    vmesh_unregister_entity(VMESH_SURFACE, p->bg_surface);
    p->planar = 1;
    p->normal[2] = 1.0;
    const std::vector<std::vector<vmesh_test::Vec>> square_loop = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};
    const auto& loops = shape_ == shape::sharp_wedge     ? wedge_loops()
                        : shape_ == shape::fixed_inside ? square_loop
                                                        : l_shape_loops();
    for (const auto& loop : loops) {
      std::vector<vmesh_vertex_rec*> v;
      for (const vmesh_test::Vec& X : loop) v.push_back(vertex(X));
      for (std::size_t i = 0; i < v.size(); ++i) {
        vmesh_curve_rec* c = line(v[i], v[(i + 1) % v.size()], 1);
        vmesh_add_item_to_head(&c->bounded_patches, p);
        vmesh_add_item_to_head(&p->curves_pos, c);
        vmesh_add_item_to_head(&p->vertices, v[i]);
        discretize(c);
      }
    }
    if (shape_ == shape::fixed_inside) {
      const auto X = fixed_inside_points();
      vmesh_vertex_rec *a = vertex(X[0]), *b = vertex(X[1]), *lone = vertex(X[2]);
      vmesh_curve_rec* c = line(a, b, 1);
      vmesh_add_item_to_head(&p->fixed_curves, c);
      for (vmesh_vertex_rec* v : {a, b, lone}) {
        vmesh_add_item_to_head(&p->fixed_vertices, v);
        vertex_node(v);
      }
      discretize(c, true);
      inner_vertices_ = {a, b, lone};
    }
    p->node_listing = listing();
    p->edge_listing = listing();
    p->face_listing = listing();
    p->quad_listing = listing();
    vmesh_set_current_patch(p);
    vmesh_setup_patch_node_data();
    surface_ = p->bg_surface;
  }

  shape shape_;
  double size_, corner_size_;
  bool refined_;
  double radius_, arc_;
  vmesh_surface_rec* surface_ = nullptr;
  std::vector<vmesh_edge_rec*> boundary_, inner_;
  std::vector<vmesh_vertex_rec*> inner_vertices_;
  std::vector<vmesh_pool_rec*> listings_;
};

// The figures of a triangle mesh given by points and node triples.
struct figures_rec {
  int triangles = 0;
  double min_quality = 0.0, mean_quality = 0.0;
  double min_angle = 0.0, max_angle = 0.0;  // degrees
};

inline figures_rec mesh_figures(const std::vector<std::array<double, 3>>& points,
                                const std::vector<std::array<int, 3>>& tris) {
  figures_rec r;
  r.triangles = static_cast<int>(tris.size());
  r.min_quality = 1.0, r.min_angle = 180.0, r.max_angle = 0.0;
  std::vector<vmesh_node_rec> nodes(points.size());
  std::vector<std::array<double, 3>> coords = points;
  for (std::size_t i = 0; i < points.size(); ++i) nodes[i].point = coords[i].data();
  double sum = 0.0;
  for (const auto& t : tris) {
    vmesh_face_rec f{};
    f.id = -1;
    for (int k = 0; k < 3; ++k) f.node[k] = &nodes[t[k]];
    const double q = vmesh_get_face_quality(&f, nullptr);
    sum += q;
    r.min_quality = std::min(r.min_quality, q);
    double smallest = 0.0, largest = 0.0, angles[3];
    vmesh_get_face_angle_quality(&f, &smallest, &largest, angles);
    for (double a : angles) {
      const double deg = a * 180.0 / kPi;
      r.min_angle = std::min(r.min_angle, deg);
      r.max_angle = std::max(r.max_angle, deg);
    }
  }
  r.mean_quality = tris.empty() ? 0.0 : sum / tris.size();
  return r;
}

// The figures of the front's mesh of the current entity.
inline figures_rec front_figures(const front_model& m) {
  std::vector<std::array<double, 3>> points;
  std::vector<std::array<int, 3>> tris;
  std::map<const vmesh_node_rec*, int> index;
  for (vmesh_face_rec* f : m.faces()) {
    std::array<int, 3> t;
    for (int k = 0; k < 3; ++k) {
      auto [it, fresh] = index.emplace(f->node[k], static_cast<int>(points.size()));
      if (fresh) points.push_back({f->node[k]->point[0], f->node[k]->point[1], f->node[k]->point[2]});
      t[k] = it->second;
    }
    tris.push_back(t);
  }
  return mesh_figures(points, tris);
}

}  // namespace vmesh_front_shapes
