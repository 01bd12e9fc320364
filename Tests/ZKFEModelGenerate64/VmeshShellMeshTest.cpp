// Shells meshed end to end by VMESH_GENERATE: a shell over a plane square and one over a
// quarter cylinder become triangles (or quadrilaterals) whose nodes lie on the background
// surface, that cover its area, turn with its normal and close up, every inner edge
// between two of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_project.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/vmesh_control.h"
#include "Vmesh/zelto_glue.h"
#include "VmeshBlockFixture.h"
#include "VmeshRaised.h"
#include "VmeshRunEndProbe.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct shell_mesh_facts {
  int faces = 0;             // triangles
  int quads = 0;
  double area = 0.0;
  double farthest = 0.0;     // of a node from the background surface
  double longest = 0.0;      // edge
  double least_turn = 1.0;   // smallest cosine between an element normal and the surface normal
  int unpaired_inner = 0;    // inner edges not shared by exactly two elements
  int unpaired_boundary = 0; // curve edges not used by exactly one element
};

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

using edge_uses = std::map<std::pair<const vmesh_node_rec*, const vmesh_node_rec*>, int>;

// One triangle or quadrilateral with its area and unit normal.
void add_element(shell_mesh_facts& f, edge_uses& uses, const vmesh_surface_rec* s, vmesh_node_rec* const* node,
                 int count, double area, const double* n) {
  f.area += area;
  double G[3] = {};
  for (int k = 0; k < count; ++k) {
    const vmesh_node_rec* a = node[k];
    const vmesh_node_rec* b = node[(k + 1) % count];
    double uv[2];
    f.farthest = std::max(f.farthest, std::sqrt(vmesh_get_surface_point_square_distance(s, a->point, uv)));
    f.longest = std::max(f.longest, distance(a->point, b->point));
    ++uses[std::minmax(a, b)];
    for (int j = 0; j < 3; ++j) G[j] += a->point[j] / count;
  }
  double m[3], uv[2];
  vmesh_get_surface_point_square_distance(s, G, uv);
  vmesh_get_surface_normal(s, uv[0], uv[1], m);
  f.least_turn = std::min(f.least_turn, n[0] * m[0] + n[1] * m[1] + n[2] * m[2]);
}

shell_mesh_facts facts_of(const vmesh_shell_rec* h) {
  shell_mesh_facts f;
  const vmesh_surface_rec* s = h->bg_surface->surface;
  edge_uses uses;
  double n[3];
  for (int i = 1; h->face_listing != nullptr && i <= h->face_listing->count; ++i) {
    const auto* face = static_cast<const vmesh_face_rec*>(vmesh_get_pool_pointer_at(h->face_listing, i));
    if (face == nullptr || face->id == 0) continue;
    ++f.faces;
    vmesh_get_face_normal(face, n);
    add_element(f, uses, s, face->node, 3, vmesh_get_face_area(face), n);
  }
  for (int i = 1; h->quad_listing != nullptr && i <= h->quad_listing->count; ++i) {
    const auto* quad = static_cast<const vmesh_quad_rec*>(vmesh_get_pool_pointer_at(h->quad_listing, i));
    if (quad == nullptr || quad->id == 0) continue;
    ++f.quads;
    vmesh_get_quad_normal(quad, n);
    add_element(f, uses, s, quad->node, 4, vmesh_get_quad_area(quad), n);
  }
  for (const auto& [pair, count] : uses) {
    // Edges of the shell itself and of the curves fixed inside it have a face on either side.
    const vmesh_edge_rec* e =
        vmesh_find_edge(const_cast<vmesh_node_rec*>(pair.first), const_cast<vmesh_node_rec*>(pair.second));
    const bool inner = e == nullptr || e->type == VMESH_SHELL ||
                       (e->type == VMESH_CURVE && vmesh_find_item_list(h->fixed_curves, e->entity) != nullptr);
    if (inner && count != 2) ++f.unpaired_inner;
    if (!inner && count != 1) ++f.unpaired_boundary;
  }
  return f;
}

class VmeshShellMeshTest : public zk_test::VmeshBlockTest {};

// The unit square in z = 0 (normal +z): the shell over all of it, around a hole subshell
// (the square [0.25, 0.75]^2), with a curve and a vertex fixed inside, and in
// quadrilaterals.
TEST_F(VmeshShellMeshTest, ShellOverAPlaneSquareCoversItExactly) {
  const std::string square =
      "VERTEX 1 XYZ 0 0 0 SIZE 0.15\nVERTEX 2 XYZ 1 0 0 SIZE 0.15\nVERTEX 3 XYZ 1 1 0 SIZE 0.15\n"
      "VERTEX 4 XYZ 0 1 0 SIZE 0.15\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
      "SURFACE 1 CURVE 1 4 3 2\n"
      "VERTEX 5 XYZ 0.25 0.25 0 SIZE 0.15\nVERTEX 6 XYZ 0.75 0.25 0 SIZE 0.15\nVERTEX 7 XYZ 0.75 0.75 0 SIZE 0.15\n"
      "VERTEX 8 XYZ 0.25 0.75 0 SIZE 0.15\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
      "VERTEX 9 XYZ 0.3 0.5 0 SIZE 0.15\nVERTEX 10 XYZ 0.7 0.5 0 SIZE 0.15\nCURVE 9 VERTEX 9 10\n"
      "VERTEX 11 XYZ 0.5 0.8 0 SIZE 0.15\n";
  const struct {
    const char* what;
    std::string shells;
    double area;
    int fixed_vertex;  // 0 none
  } cases[] = {
      {"whole square", "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4\n", 1.0, 0},
      {"around a hole",
       "SHELL 2 BGSURFACE 1 BOUNDARY CURVE 5 6 -7 -8 HOLE\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SUBSHELL 2\n",
       0.75, 0},
      {"fixed curve and vertex", "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 FIXED CURVE 9 FIXED VERTEX 11\n", 1.0, 11},
      {"quadrilaterals", "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 QUAD\n", 1.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Read at the end of the run, before its teardown frees the mesh.
    zk_test::VmeshRunEndProbe probe([&] {
      const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
      ASSERT_EQ(h->discretized, 1);
      const shell_mesh_facts f = facts_of(h);
      EXPECT_GT(f.faces + f.quads, 40);
      EXPECT_NEAR(f.area, c.area, 1e-12);
      EXPECT_NEAR(vmesh_get_shell_mesh_area(h), c.area, 1e-12);
      EXPECT_LE(f.farthest, 1e-9);
      EXPECT_GT(f.least_turn, 0.0);
      EXPECT_EQ(f.unpaired_inner, 0);
      EXPECT_EQ(f.unpaired_boundary, 0);
      if (c.fixed_vertex == 0) return;
      // The fixed vertex is a node of the mesh.
      const vmesh_node_rec* fixed = vmesh_get_vertex_by_id(c.fixed_vertex)->node;
      ASSERT_NE(fixed, nullptr);
      EXPECT_GT(fixed->num_edges, 2);
    });
    ASSERT_EQ(block(square + c.shells).number, -1) << shown();
    EXPECT_EQ(probe.runs(), 1);
  }
}

// Only the shell asks for a size: its boundary curves take it, and the square is meshed
// as finely as the shell asked.
TEST_F(VmeshShellMeshTest, ShellSizeReachesItsBoundaryCurves) {
  const std::string model =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
      "SURFACE 1 CURVE 1 4 3 2 OUTPUT NO\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 SIZE 0.125\n";
  // Read at the end of the run, before its teardown frees the mesh.
  zk_test::VmeshRunEndProbe probe([&] {
    for (int c = 1; c <= 4; ++c) EXPECT_FLOAT_EQ(vmesh_get_curve_by_id(c)->size, 0.125f) << c;
    const shell_mesh_facts f = facts_of(vmesh_get_shell_by_id(1));
    EXPECT_NEAR(f.area, 1.0, 1e-12);
    EXPECT_LE(f.longest, 2.0 * 0.125);
    EXPECT_EQ(f.unpaired_inner, 0);
    EXPECT_EQ(f.unpaired_boundary, 0);
  });
  ASSERT_EQ(block(model).number, -1) << shown();
  EXPECT_EQ(probe.runs(), 1);
}

// The quarter cylinder x^2 + y^2 = 1, x, y >= 0, 0 <= z <= 2 (exact rational arcs; the
// surface's normal points to the axis), the shells' loops taken counter-clockwise about
// it: one over the whole surface (area pi), one over the window of angles [0.3, 1.2] and
// heights [0.5, 1.5] inside it (area 0.9). A flat triangle with its corners on the
// cylinder covers its piece of it at a ratio of at least the cosine of the angle between
// their normals, which is at most half the angle l / r that its longest edge l subtends.
std::string quarter_cylinder_with_window() {
  std::ostringstream s;
  s.precision(17);
  const double w = std::sqrt(0.5);
  s << "VERTEX 1 XYZ 1 0 0 SIZE 0.2\nVERTEX 2 XYZ 0 1 0 SIZE 0.2\nVERTEX 3 XYZ 0 1 2 SIZE 0.2\n"
    << "VERTEX 4 XYZ 1 0 2 SIZE 0.2\n"
    << "CURVE 1 VERTEX 1 2 DEGREE 2\nPOLYGON 1 XYZ 1 1 0 WEIGHT " << w << "\nCURVE 2 VERTEX 2 3\n"
    << "CURVE 3 VERTEX 3 4 DEGREE 2\nPOLYGON 1 XYZ 1 1 2 WEIGHT " << w << "\nCURVE 4 VERTEX 4 1\n"
    << "SURFACE 1 DEGREE 2 1 CURVE 1 2 3 4\n";
  const double a0 = 0.3, a1 = 1.2, half = 0.5 * (a1 - a0), mid = 0.5 * (a0 + a1), far = 1.0 / std::cos(half);
  const double corner[4][2] = {{a0, 0.5}, {a0, 1.5}, {a1, 1.5}, {a1, 0.5}};
  for (int k = 0; k < 4; ++k)
    s << "VERTEX " << 5 + k << " XYZ " << std::cos(corner[k][0]) << " " << std::sin(corner[k][0]) << " "
      << corner[k][1] << " SIZE 0.2\n";
  s << "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7 DEGREE 2\nPOLYGON 1 XYZ " << far * std::cos(mid) << " "
    << far * std::sin(mid) << " 1.5 WEIGHT " << std::cos(half) << "\nCURVE 7 VERTEX 7 8\n"
    << "CURVE 8 VERTEX 8 5 DEGREE 2\nPOLYGON 1 XYZ " << far * std::cos(mid) << " " << far * std::sin(mid)
    << " 0.5 WEIGHT " << std::cos(half) << "\n";
  return s.str();
}

TEST_F(VmeshShellMeshTest, ShellOverAQuarterCylinderLiesOnItWithinTheChordError) {
  const struct {
    const char* what;
    const char* shell;
    double area;
  } cases[] = {
      {"whole surface", "SHELL 1 BGSURFACE 1 BOUNDARY CURVE -4 -3 -2 -1\n", kPi},
      {"window inside it", "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 5 6 7 8\n", 0.9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Read at the end of the run, before its teardown frees the mesh.
    zk_test::VmeshRunEndProbe probe([&] {
      const vmesh_shell_rec* h = vmesh_get_shell_by_id(1);
      ASSERT_EQ(h->discretized, 1);
      const shell_mesh_facts f = facts_of(h);
      EXPECT_GT(f.faces, 30);
      EXPECT_LE(f.farthest, 1e-9);
      const double chord = std::cos(0.5 * f.longest);
      EXPECT_LE(f.area, c.area + 1e-9);
      EXPECT_GE(f.area, c.area * chord);
      EXPECT_NEAR(vmesh_get_shell_mesh_area(h), f.area, 1e-12);
      EXPECT_GT(f.least_turn, 0.5);
      EXPECT_EQ(f.unpaired_inner, 0);
      EXPECT_EQ(f.unpaired_boundary, 0);
    });
    ASSERT_EQ(block(quarter_cylinder_with_window() + c.shell).number, -1) << shown();
    EXPECT_EQ(probe.runs(), 1);
  }
}

}  // namespace
