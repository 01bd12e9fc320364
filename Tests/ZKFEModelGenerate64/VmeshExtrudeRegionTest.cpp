// Extrusion of the unit box set up by the request stage from its input text: face 1 is
// the base, face 2 the top, the z-edges carry L layers. The boundary is meshed as the
// discretization would (even curve divisions, mapped faces), then the region driver fills
// it with hexahedra, or with wedges when base and top are split into triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_discretize.h"
#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_extrude.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_mesh2d.h"
#include "Vmesh/vmesh_mirror_mesh.h"
#include "Vmesh/vmesh_output.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_request.h"
#include "Vmesh/vmesh_smooth.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "VmeshBlockFixture.h"
#include "VmeshExtrudeHelpers.h"
#include "VmeshRunEndProbe.h"

namespace zk_test {
namespace {

using namespace vmesh_test;

const std::string kBox =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "VERTEX 5 XYZ %S 0 1\nVERTEX 6 XYZ %T 0 1\nVERTEX 7 XYZ %T 1 1\nVERTEX 8 XYZ %S 1 1\n"
    "CURVE 1 VERTEX 1 2 COUNT %X\nCURVE 2 VERTEX 2 3 COUNT %Y\nCURVE 3 VERTEX 4 3 COUNT %X\nCURVE 4 VERTEX 1 4 COUNT %Y\n"
    "CURVE 5 VERTEX 5 6 COUNT %X\nCURVE 6 VERTEX 6 7 COUNT %Y\nCURVE 7 VERTEX 8 7 COUNT %X\nCURVE 8 VERTEX 5 8 COUNT %Y\n"
    "CURVE 9 VERTEX 1 5 COUNT %L\nCURVE 10 VERTEX 2 6 COUNT %L\nCURVE 11 VERTEX 3 7 COUNT %L\n"
    "CURVE 12 VERTEX 4 8 COUNT %L\n"
    "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
    "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n"
    "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE\n";

struct ExtrusionCase {
  const char* name;
  int triangles;  // base and top split into triangles
  int layers;
  int nx, ny;    // base elements along x and y
  double shear;  // the top moved by (shear, 0, 0)
  const char* options = "";
  int patches = 0;  // base and top are patches in the planes of the surfaces (2: shells on them)
  double bow = 0.0;  // the z-edges cubic, bowed along x by 3 bow z (1 - z)
  // A curve and a lone vertex fixed inside base and top; the extrusion builds the
  // columns over their nodes (1), or, with an inner wall standing on the fixed curve of
  // patch bases (2), takes those over the curve from the wall.
  int fixed = 0;
  double misfit = 1e-2;  // of generated nodes off their layer (uneven divisions)
  int flipped_wall = 0;  // the inner wall bounded the other way round: its normal along +y
  int from_top = 0;      // patch 2 is the base: the region lies on the base's second side
};

// By name: the bytes of the record hold padding the test never sets.
void PrintTo(const ExtrusionCase& c, std::ostream* os) { *os << c.name; }

class VmeshExtrudeRegionTest : public VmeshBlockTest, public ::testing::WithParamInterface<ExtrusionCase> {
 protected:
  void TearDown() override {
    vmesh_extrude = vmesh_extrude_state_rec{};  // its listings are the region's
    vmesh_destroy_mesh();
    VmeshBlockTest::TearDown();
  }

  static void map(vmesh_surface_rec* s) {
    s->mapped = 1;
    make_listed_current(s);
    vmesh_prepare_surface_quad_mapping(s);
    vmesh_build_data_surface();
    vmesh_discretize_surface_quad_map();
  }
  // Every quadrilateral of the surface split along its first diagonal.
  static void split(vmesh_surface_rec* s) {
    const int count = s->quad_listing->count;
    for (int i = 1; i <= count; ++i) {
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(s->quad_listing, i));
      vmesh_node_rec* const* n = q->node;
      vmesh_create_edge(n[0], n[2], VMESH_SURFACE, s, s->edge_listing);
      vmesh_create_face(n[0], n[1], n[2], VMESH_SURFACE, s, s->face_listing, vmesh_mesh.face_pool);
      vmesh_create_face(n[0], n[2], n[3], VMESH_SURFACE, s, s->face_listing, vmesh_mesh.face_pool);
      q->id = 0;
    }
  }

  static std::string model(const ExtrusionCase& c) {
    std::string text = kBox;
    auto put = [&](const char* key, const std::string& value) {
      const size_t n = std::string(key).size();
      for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, n, value);
    };
    put("%X", std::to_string(c.nx));
    put("%Y", std::to_string(c.ny));
    put("%S", std::to_string(c.shear));
    put("%T", std::to_string(1.0 + c.shear));
    if (c.bow != 0.0) {
      const int from[4][2] = {{1, 5}, {2, 6}, {3, 7}, {4, 8}};
      const double at[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int k = 0; k < 4; ++k) {
        const std::string id = std::to_string(9 + k);
        const std::string straight = "CURVE " + id + " VERTEX " + std::to_string(from[k][0]) + " " +
                                     std::to_string(from[k][1]) + " COUNT %L\n";
        std::string cubic = "CURVE " + id + " VERTEX " + std::to_string(from[k][0]) + " " + std::to_string(from[k][1]) +
                            " DEGREE 3 COUNT " + std::to_string(c.layers) + "\n";
        for (int i = 1; i <= 2; ++i) {
          char line[120];
          std::snprintf(line, sizeof line, "POLYGON %d XYZ %.17g %.17g %.17g\n", i, at[k][0] + c.bow, at[k][1], i / 3.0);
          cubic += line;
        }
        text.replace(text.find(straight), straight.size(), cubic);
      }
    }
    put("%L", std::to_string(c.layers));
    if (c.fixed != 0 && c.patches == 0) {
      std::string fixed;
      for (int k = 0; k < 2; ++k) {
        const std::string on = " FIXED SURFACE " + std::to_string(k + 1);
        const int v = 9 + 3 * k;
        fixed += "VERTEX " + std::to_string(v) + on + " UV 0.25 0.5\nVERTEX " + std::to_string(v + 1) + on +
                 " UV 0.75 0.5\nVERTEX " + std::to_string(v + 2) + on + " UV 0.5 0.25\nCURVE " +
                 std::to_string(13 + k) + " VERTEX " + std::to_string(v) + " " + std::to_string(v + 1) + on + "\n";
      }
      text.insert(text.find("REGION 1"), fixed);
    }
    if (c.patches == 1) {
      put("SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\n",
          "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4\nPATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 5 6 -7 -8\n");
      put("BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE", "BOUNDARY SURFACE -3 4 5 -6 BOUNDARY PATCH 1 -2 EXTRUDE PATCH 1");
    } else if (c.patches == 2) {
      text.insert(text.find("SURFACE 3"),
                  "SHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4\nSHELL 2 BGSURFACE 2 BOUNDARY CURVE 5 6 -7 -8\n");
      put("BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE", "BOUNDARY SURFACE -3 4 5 -6 BOUNDARY SHELL 1 -2 EXTRUDE SHELL 1");
    }
    if (c.patches != 0) {
      if (c.fixed != 0) {
        text = "VERTEX 9 XYZ 0.25 0.5 0\nVERTEX 10 XYZ 0.75 0.5 0\nVERTEX 11 XYZ 0.5 0.25 0\n"
               "VERTEX 12 XYZ " + std::to_string(c.shear + 0.25) + " 0.5 1\nVERTEX 13 XYZ " +
               std::to_string(c.shear + 0.75) + " 0.5 1\nVERTEX 14 XYZ " + std::to_string(c.shear + 0.5) +
               " 0.25 1\nCURVE 13 VERTEX 9 10\nCURVE 14 VERTEX 12 13\n" + text;
        put("BOUNDARY CURVE 1 2 -3 -4\n", "BOUNDARY CURVE 1 2 -3 -4 FIXED CURVE 13 FIXED VERTEX 11\n");
        put("BOUNDARY CURVE 5 6 -7 -8\n", "BOUNDARY CURVE 5 6 -7 -8 FIXED CURVE 14 FIXED VERTEX 14\n");
        if (c.fixed == 2) {
          text.insert(text.find("REGION 1"), "CURVE 15 VERTEX 9 12 COUNT " + std::to_string(c.layers) +
                                                 "\nCURVE 16 VERTEX 10 13 COUNT " + std::to_string(c.layers) +
                                                 "\nSURFACE 7 CURVE 13 15 14 16\n");
          text.insert(text.find(" EXTRUDE"), " FIXED SURFACE 7");
          if (c.flipped_wall != 0) put("SURFACE 7 CURVE 13 15 14 16", "SURFACE 7 CURVE 13 16 14 15");
        }
      }
    }
    if (c.from_top != 0) put("EXTRUDE PATCH 1", "EXTRUDE PATCH 2");
    return text;
  }

  // The box of the case through the request stage, its boundary meshed by hand.
  vmesh_region_rec* meshed_box(const ExtrusionCase& c) {
    const std::string text = model(c);
    const Raised r = block(text, c.options);
    EXPECT_EQ(r.number, -1) << r.text << shown();
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    EXPECT_EQ(g->extrude, 1) << shown();
    drop_run_mesh({1, 2, 3, 4, 5, 6, 7, 8});
    const Raised meshing = vmesh_raised([&] {
      for (int id = 1; id <= 12; ++id) {
        vmesh_curve_rec* curve = vmesh_get_curve_by_id(id);
        ASSERT_GT(curve->assigned_count, 0) << "curve " << id;
        discretize_evenly(curve, curve->assigned_count);
      }
      const int sides[6] = {1, -2, -3, 4, 5, -6};
      for (int k : sides) {
        vmesh_surface_rec* s = vmesh_get_surface_by_id(std::abs(k));
        vmesh_mesh_entity_rec* m = vmesh_get_mesh_entity(s);
        (k > 0 ? m->first_region : m->second_region) = g;  // its elements get region links
        map(s);
        if (c.triangles != 0 && std::abs(k) <= 2) split(s);
      }
    });
    EXPECT_EQ(meshing.number, -1) << meshing.text << shown();
    return g;
  }
};

TEST_P(VmeshExtrudeRegionTest, BoxFillsWithColumnsOnTheSideGrids) {
  const ExtrusionCase& c = GetParam();
  const int L = c.layers;
  vmesh_region_rec* g = meshed_box(c);
  ASSERT_FALSE(HasFailure());
  const int interior = (c.nx - 1) * (c.ny - 1);
  // Columns over base interior nodes are placed by the mappings.
  EXPECT_EQ(vmesh_check_extrude_mapping_need(g), interior > 0 && L > 1 ? 1 : 0);
  const int quads_before = vmesh_mesh.quads.count, faces_before = vmesh_mesh.faces.count;
  const int region_quads = g->mesh_counters_a[4], region_faces = g->mesh_counters_a[2];
  const Raised run = vmesh_raised([g] { vmesh_discretize_region_extrude(g); });
  ASSERT_EQ(run.number, -1) << run.text << shown();
  EXPECT_EQ(vmesh_extrude.layers, L);
  EXPECT_EQ(vmesh_extrude.hexas, g->hexa_listing());
  // The faces between two elements are counted on the region and the mesh, not made:
  // of an nx x ny x L block of hexahedra the (nx - 1) ny L + (ny - 1) nx L + (L - 1) nx ny
  // inner faces; wedges add a vertical face over each base diagonal and have triangles
  // between the layers.
  const int split = c.triangles != 0 ? 1 : 0;
  const int inner_quads = (c.nx - 1) * c.ny * L + (c.ny - 1) * c.nx * L + split * c.nx * c.ny * L +
                          (1 - split) * (L - 1) * c.nx * c.ny;
  const int inner_trias = split * 2 * c.nx * c.ny * (L - 1);
  EXPECT_EQ(g->mesh_counters_a[4] - region_quads, inner_quads);
  EXPECT_EQ(g->mesh_counters_a[2] - region_faces, inner_trias);
  EXPECT_EQ(vmesh_mesh.quads.count - quads_before, inner_quads);
  EXPECT_EQ(vmesh_mesh.faces.count - faces_before, inner_trias);
  // Straight z-edges bound the mappings to linear order along the extrusion.
  if (interior > 0 && L > 1) EXPECT_EQ(vmesh_extrude.nw, 2);

  // nx ny base quadrilaterals (twice as many triangles) and L elements above each.
  const int C = c.triangles != 0 ? 3 : 4;
  const int columns = c.nx * c.ny * (c.triangles != 0 ? 2 : 1);
  vmesh_pool_rec* listing = c.triangles != 0 ? vmesh_extrude.wedges : vmesh_extrude.hexas;
  ASSERT_EQ(listing->count, columns * L);
  EXPECT_EQ((c.triangles != 0 ? vmesh_extrude.hexas : vmesh_extrude.wedges)->count, 0);
  // New nodes only above the base interior nodes; new edges along those columns and, at
  // every inner layer, a copy of the base's inner edges (with triangles their diagonals).
  EXPECT_EQ(vmesh_extrude.nodes->count, interior * (L - 1));
  const int inner_edges = c.nx * (c.ny - 1) + c.ny * (c.nx - 1) + (c.triangles != 0 ? c.nx * c.ny : 0);
  EXPECT_EQ(vmesh_extrude.edges->count, interior * L + inner_edges * (L - 1));

  vmesh_surface_rec* base = vmesh_get_surface_by_id(1);
  double total = 0.0;
  for (int e = 1; e <= listing->count; ++e) {
    vmesh_node_rec* const* n = c.triangles != 0 ? static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(listing, e))->node
                                                : static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(listing, e))->node;
    const int layer = (e - 1) % L + 1;
    // Layer k of a column runs from z = (k - 1)/L to k/L along the shear above its base
    // corners, which lie on the grid x = i/nx, y = j/ny.
    for (int i = 0; i < C; ++i) {
      const double* p = n[i]->point;
      EXPECT_NEAR(p[2], (layer - 1.0) / L, 1e-12) << "element " << e;
      EXPECT_NEAR(n[C + i]->point[2], static_cast<double>(layer) / L, 1e-12) << "element " << e;
      EXPECT_NEAR(n[C + i]->point[0] - p[0], c.shear / L, 1e-12);
      EXPECT_NEAR(n[C + i]->point[1], p[1], 1e-12);
      EXPECT_NEAR(std::fmod(c.nx * (p[0] - c.shear * p[2]) + 0.5, 1.0), 0.5, 1e-12) << "element " << e;
      EXPECT_NEAR(std::fmod(c.ny * p[1] + 0.5, 1.0), 0.5, 1e-12) << "element " << e;
    }
    const double volume = column_element_volume(n, C);
    EXPECT_NEAR(std::fabs(volume), 1.0 / (columns * L), 1e-14) << "element " << e;
    total += volume;
  }
  EXPECT_NEAR(std::fabs(total), 1.0, 1e-14);

  // The correction gave every base node its id back.
  for (int i = 1; i <= base->node_listing->count; ++i)
    EXPECT_GT(static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(base->node_listing, i))->id, 0);
  // Bottom and top of each column sit on base and top elements.
  vmesh_pool_rec* bottoms = c.triangles != 0 ? base->face_listing : base->quad_listing;
  int linked = 0;
  for (int i = 1; i <= bottoms->count; ++i) {
    auto* b = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(bottoms, i));
    if (b->id == 0) continue;
    const vmesh_elem_slot& l =
        c.triangles != 0 ? static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(bottoms, i))->elem[0] : b->elem[0];
    ASSERT_TRUE(l.made());
    EXPECT_EQ(l.elem(), vmesh_get_pool_pointer_at(listing, linked * L + 1));
    ++linked;
  }
  EXPECT_EQ(linked, columns);
  // Every quadrilateral of the four side grids is linked to the element beside it.
  std::set<void*> elements;
  for (int e = 1; e <= listing->count; ++e) elements.insert(vmesh_get_pool_pointer_at(listing, e));
  for (int id = 3; id <= 6; ++id) {
    vmesh_surface_rec* s = vmesh_get_surface_by_id(id);
    const int side = vmesh_get_mesh_entity(s)->first_region == g ? 0 : 1;
    EXPECT_EQ(s->quad_listing->count, (id <= 4 ? c.nx : c.ny) * L) << "surface " << id;
    for (int i = 1; i <= s->quad_listing->count; ++i) {
      auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(s->quad_listing, i));
      ASSERT_TRUE(q->elem[side].made());
      EXPECT_TRUE(elements.count(q->elem[side].elem()) == 1) << "surface " << id << " quad " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Bases, VmeshExtrudeRegionTest,
                         ::testing::Values(ExtrusionCase{"QuadsToHexas", 0, 3, 2, 1, 0.0},
                                           ExtrusionCase{"TrianglesToWedges", 1, 4, 2, 1, 0.0},
                                           ExtrusionCase{"OneLayerOfHexas", 0, 1, 2, 2, 0.0},
                                           ExtrusionCase{"MappedColumnsOfHexas", 0, 3, 2, 2, 0.0},
                                           ExtrusionCase{"MappedColumnsOfWedgesSheared", 1, 4, 3, 2, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The box's columns, each column node with its two column edges first, their interior
// nodes then pushed off the grid within their layers:
// the extruded-region smoothing, reading the region's node listing, walks them back to
// the grid (each node the mean of its layer neighbours, the grid being that fixed point),
// in their layers (flat base and top: no correction along the extrusion), and the layer
// triangles regain their shape (corner triangles of the grid squares: 0.866).
class VmeshExtrudeSmoothTest : public VmeshExtrudeRegionTest {};

TEST_P(VmeshExtrudeSmoothTest, PerturbedColumnsReturnToTheGridInTheirLayers) {
  const ExtrusionCase& c = GetParam();
  vmesh_region_rec* g = meshed_box(c);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(vmesh_raised([g] { vmesh_discretize_region_extrude(g); }).number, -1) << shown();
  vmesh_pool_rec* nodes = g->node_listing();
  ASSERT_EQ(nodes->count, (c.nx - 1) * (c.ny - 1) * (c.layers - 1));
  const int C = c.triangles != 0 ? 3 : 4;
  vmesh_pool_rec* elements = c.triangles != 0 ? g->wedge_listing() : g->hexa_listing();
  auto worst_layer_triangle = [&] {
    double worst = 1.0;
    for (int e = 1; e <= elements->count; ++e) {
      void* elem = vmesh_get_pool_pointer_at(elements, e);
      vmesh_node_rec* const* n = c.triangles != 0 ? static_cast<vmesh_wedge_rec*>(elem)->node
                                                  : static_cast<vmesh_hexa_rec*>(elem)->node;
      for (int i = 0; i < (C == 3 ? 1 : 4); ++i) {
        vmesh_face_rec f{};
        f.node[0] = n[(i + C - 1) % C], f.node[1] = n[i], f.node[2] = n[(i + 1) % C];
        double area = 0.0;
        worst = std::min(worst, vmesh_get_face_quality(&f, &area));
      }
    }
    return worst;
  };
  // Every column node has its two column edges first in its edge list.
  for (int i = 1; i <= nodes->count; ++i) {
    const auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i));
    ASSERT_GE(n->num_edges, 4) << "node " << i;
    const vmesh_record_list_rec* l = n->edges;
    for (int k = 0; k < 2; ++k, l = l->next) {
      const auto* e = static_cast<const vmesh_edge_rec*>(l->item);
      const vmesh_node_rec* other = e->node[0] == n ? e->node[1] : e->node[0];
      EXPECT_NEAR(other->point[0], n->point[0], 1e-12) << "node " << i << " edge " << k;
      EXPECT_NEAR(other->point[1], n->point[1], 1e-12) << "node " << i << " edge " << k;
    }
  }
  const double grid_quality = worst_layer_triangle();
  EXPECT_NEAR(grid_quality, std::sqrt(3.0) / 2.0, 1e-9);
  std::vector<std::array<double, 3>> grid;
  for (int i = 1; i <= nodes->count; ++i) {
    double* p = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i))->point;
    grid.push_back({p[0], p[1], p[2]});
    p[0] += 0.06 * std::sin(7.0 * i);
    p[1] += 0.06 * std::cos(5.0 * i);
  }
  const double perturbed_quality = worst_layer_triangle();
  EXPECT_LT(perturbed_quality, grid_quality - 0.05);
  vmesh_settings.o.smoothing = 1;
  vmesh_settings.o.smoothing_type = 0;
  ASSERT_EQ(vmesh_raised([g] { vmesh_smooth_region_extrude_mesh(g); }).number, -1) << shown();
  double off = 0.0;
  for (int i = 1; i <= nodes->count; ++i) {
    const double* p = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i))->point;
    off = std::max({off, std::fabs(p[0] - grid[i - 1][0]), std::fabs(p[1] - grid[i - 1][1])});
    EXPECT_NEAR(p[2], grid[i - 1][2], 1e-12) << "node " << i;
  }
  EXPECT_LT(off, 1e-5);
  EXPECT_NEAR(worst_layer_triangle(), grid_quality, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Columns, VmeshExtrudeSmoothTest,
                         ::testing::Values(ExtrusionCase{"Hexas", 0, 3, 3, 3, 0.0},
                                           ExtrusionCase{"Wedges", 1, 3, 3, 3, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With element side lists (-p 0x20) every element is linked to the one above and below
// it and to the element of the next column across each inner lateral face, both ways;
// with quadratic bubble elements (-k 3) each face between two elements gets one centre
// node that both elements hold, and faces on the boundary get none here.
class VmeshExtrudeLinksTest : public VmeshExtrudeRegionTest {};

template <class Elem>
void expect_linked_columns(vmesh_pool_rec* listing, int C, int type, int L, int inner_edges, int columns,
                           int centres_before) {
  std::unordered_map<vmesh_node_rec*, int> holders;
  int lateral = 0;
  for (int e = 1; e <= listing->count; ++e) {
    auto* x = static_cast<Elem*>(vmesh_get_pool_pointer_at(listing, e));
    const int layer = (e - 1) % L + 1;
    ASSERT_NE(x->side[0], nullptr);
    EXPECT_EQ(x->side[0]->elem, layer > 1 ? vmesh_get_pool_pointer_at(listing, e - 1) : nullptr) << "element " << e;
    EXPECT_EQ(x->side[1]->elem, layer < L ? vmesh_get_pool_pointer_at(listing, e + 1) : nullptr) << "element " << e;
    for (int k = 2; k < 2 + C; ++k) {
      vmesh_elem_link_rec* l = x->side[k];
      if (l->elem == nullptr) continue;
      ++lateral;
      EXPECT_EQ(l->type, type);
      // The neighbour holds the face's four nodes and links back through one of its sides.
      auto* y = static_cast<Elem*>(l->elem);
      const int l0 = C == 3 ? (k - 2 + 1) % 3 : k - 2, l1 = C == 3 ? (k - 2 + 2) % 3 : (k - 1) % 4;
      int shared = 0;
      for (vmesh_node_rec* n : y->node)
        for (int c : {l0, l1, C + l0, C + l1}) shared += n == x->node[c] ? 1 : 0;
      EXPECT_EQ(shared, 4) << "element " << e << " side " << k;
      int back = 0;
      for (vmesh_elem_link_rec* m : y->side) back += m->elem == x ? 1 : 0;
      EXPECT_EQ(back, 1);
    }
    for (vmesh_node_rec* n : x->face_node)
      if (n != nullptr) ++holders[n];
  }
  EXPECT_EQ(lateral, 2 * inner_edges * L);
  // One centre per inner face, each held by the two elements beside it.
  const int faces = (L - 1) * columns + L * inner_edges;
  EXPECT_EQ(static_cast<int>(holders.size()), faces);
  EXPECT_EQ(vmesh_mesh.tmp_centre_count - centres_before, faces);
  for (const auto& [node, count] : holders) EXPECT_EQ(count, 2);
}

TEST_P(VmeshExtrudeLinksTest, ColumnsLinkTheirNeighboursAndShareFaceCentres) {
  const ExtrusionCase& c = GetParam();
  vmesh_region_rec* g = meshed_box(c);
  ASSERT_FALSE(HasFailure());
  const int centres = vmesh_mesh.tmp_centre_count;
  // The options as the run reads them (the block's run leaves its own behind).
  const vmesh_settings_rec kept = vmesh_settings;
  vmesh_settings.o.output_spec = VMESH_OUT_NEIGHBOURS;
  vmesh_settings.o.degree = 3;
  const Raised run = vmesh_raised([g] { vmesh_discretize_region_extrude(g); });
  vmesh_settings = kept;
  ASSERT_EQ(run.number, -1) << run.text << shown();
  const int inner_edges = c.nx * (c.ny - 1) + c.ny * (c.nx - 1) + (c.triangles != 0 ? c.nx * c.ny : 0);
  const int columns = c.nx * c.ny * (c.triangles != 0 ? 2 : 1);
  if (c.triangles != 0)
    expect_linked_columns<vmesh_wedge_rec>(vmesh_extrude.wedges, 3, VMESH_ELEM_WEDGE, c.layers, inner_edges, columns,
                                           centres);
  else
    expect_linked_columns<vmesh_hexa_rec>(vmesh_extrude.hexas, 4, VMESH_ELEM_HEXA, c.layers, inner_edges, columns,
                                          centres);
}

INSTANTIATE_TEST_SUITE_P(Bases, VmeshExtrudeLinksTest,
                         ::testing::Values(ExtrusionCase{"Hexas", 0, 3, 2, 2, 0.0},
                                           ExtrusionCase{"Wedges", 1, 2, 3, 2, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// With renumbering the node graph holds, besides the edges, the diagonals of every
// quadrilateral face. The faces between two columns are no quadrilateral records: the
// extrusion joins their two diagonals, both ways, once per face and layer. The side
// faces are quadrilaterals of the side surfaces, whose own rule decides their diagonals
// (none here, their nodes are not output): the extrusion adds none there.
TEST_F(VmeshExtrudeRegionTest, RenumberingJoinsTheFacesBetweenColumnsToTheNodeGraph) {
  const ExtrusionCase c{"Renumbered", 0, 2, 2, 1, 0.0, "-r 1"};
  vmesh_region_rec* g = meshed_box(c);
  ASSERT_FALSE(HasFailure());
  vmesh_mesh.renumbering_type = 1;  // as the discretization sets it from "-r 1"
  const Raised run = vmesh_raised([g] { vmesh_discretize_region_extrude(g); });
  vmesh_mesh.renumbering_type = 0;
  ASSERT_EQ(run.number, -1) << run.text << shown();
  // The nodes of the 2 x 1 x 2 block by their grid position (x, y, z in halves).
  std::map<std::array<int, 3>, vmesh_node_rec*> at;
  for (int e = 1; e <= vmesh_extrude.hexas->count; ++e)
    for (vmesh_node_rec* n : static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.hexas, e))->node)
      at[{static_cast<int>(std::lround(2 * n->point[0])), static_cast<int>(std::lround(n->point[1])),
          static_cast<int>(std::lround(2 * n->point[2]))}] = n;
  ASSERT_EQ(at.size(), 18u);
  auto times = [](const vmesh_node_rec* a, const vmesh_node_rec* b) {
    int n = 0;
    for (const vmesh_list_rec* l = a->diagonals; l != nullptr; l = l->next) n += l->item == b ? 1 : 0;
    return n;
  };
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE("layer " + std::to_string(k + 1));
    // The inner face x = 1/2 between the two columns.
    vmesh_node_rec *a = at[{1, 0, k}], *b = at[{1, 1, k}], *A = at[{1, 0, k + 1}], *B = at[{1, 1, k + 1}];
    EXPECT_EQ(times(a, B), 1);
    EXPECT_EQ(times(B, a), 1);
    EXPECT_EQ(times(b, A), 1);
    EXPECT_EQ(times(A, b), 1);
    // The side face x = 0, a quadrilateral of surface 5.
    vmesh_node_rec *p = at[{0, 0, k}], *q = at[{0, 1, k}], *P = at[{0, 0, k + 1}], *Q = at[{0, 1, k + 1}];
    EXPECT_EQ(times(p, Q) + times(Q, p) + times(q, P) + times(P, q), 0);
  }
}

// Cubic z-edges allow a mapping of degree 3 along the extrusion (the side grids give 72
// constraints, nw = 4), but two layers give the constraints only three heights: that
// system is singular and the mapping is fitted again one degree lower. The bowed box
// x + 3 b w (1 - w) is quadratic in w, so the lower mapping places the middle layer of
// every column exactly, 0.75 b off the base node.
TEST_F(VmeshExtrudeRegionTest, SingularOrderIsLoweredUntilTheMappingFits) {
  const ExtrusionCase c{"Bowed", 0, 2, 6, 6, 0.0, "", 0, 0.2};
  vmesh_region_rec* g = meshed_box(c);
  ASSERT_FALSE(HasFailure());
  ASSERT_EQ(vmesh_check_extrude_mapping_need(g), 1);
  const Raised run = vmesh_raised([g] { vmesh_discretize_region_extrude(g); });
  ASSERT_EQ(run.number, -1) << run.text << shown();
  EXPECT_EQ(vmesh_extrude.nw, 3);
  ASSERT_EQ(vmesh_extrude.hexas->count, 6 * 6 * 2);
  ASSERT_EQ(vmesh_extrude.nodes->count, 5 * 5);
  for (int e = 1; e <= vmesh_extrude.hexas->count; e += 2) {
    vmesh_node_rec* const* n = static_cast<vmesh_hexa_rec*>(vmesh_get_pool_pointer_at(vmesh_extrude.hexas, e))->node;
    for (int i = 0; i < 4; ++i) {
      const double* b = n[i]->point;
      const double* m = n[4 + i]->point;
      EXPECT_NEAR(b[2], 0.0, 1e-12);
      EXPECT_NEAR(m[0], b[0] + 0.75 * c.bow, 1e-12) << "hexa " << e << " corner " << i;
      EXPECT_NEAR(m[1], b[1], 1e-12) << "hexa " << e << " corner " << i;
      EXPECT_NEAR(m[2], 0.5, 1e-12) << "hexa " << e << " corner " << i;
    }
  }
}

// The whole run: the base is meshed by the triangular front and copied onto the top, the
// sides are mapped, and the region is filled by the extrusion with fitted and corrected
// columns over the base's interior nodes (-S: no smoothing moves them afterwards; on the
// straight box the smoothing keeps them). Patch bases in the planes of the surfaces give
// the same columns, their boundary nodes parameterised in the patch planes.
class VmeshExtrudeRunTest : public VmeshExtrudeRegionTest {};

TEST_P(VmeshExtrudeRunTest, GeneratedBoxIsFilledWithPrismsOnTheLayersOfItsEdges) {
  const ExtrusionCase& c = GetParam();
  const int L = c.layers;
  // Read before the output, which frees the faces and edges the wedges do not read.
  zk_test::VmeshRunEndProbe probe([&] {
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    // The base's listings and fixed entities, by its kind.
    auto base = [&c](auto field) {
      return c.patches == 1   ? field(vmesh_get_patch_by_id(1 + c.from_top))
             : c.patches == 2 ? field(vmesh_get_shell_by_id(1))
                              : field(vmesh_get_surface_by_id(1));
    };
    vmesh_pool_rec* faces = base([](auto* e) { return e->face_listing; });
    vmesh_pool_rec* nodes = base([](auto* e) { return e->node_listing; });
    ASSERT_NE(g->wedge_listing(), nullptr) << shown();
    EXPECT_EQ(g->base, base([](auto* e) { return static_cast<void*>(e); }));
    EXPECT_EQ(vmesh_extrude.base_side, c.from_top);
    ASSERT_NE(faces, nullptr);
    int triangles = 0, interior = 0;
    for (int i = 1; i <= faces->count; ++i)
      triangles += static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(faces, i))->id != 0 ? 1 : 0;
    for (int i = 1; nodes != nullptr && i <= nodes->count; ++i)
      interior += static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i))->id != 0 ? 1 : 0;
    ASSERT_GT(triangles, 0) << shown();
    ASSERT_EQ(g->wedge_listing()->count, triangles * L);
    EXPECT_TRUE(g->hexa_listing() == nullptr || g->hexa_listing()->count == 0);
    // Columns over the nodes of the fixed curve and vertices too.
    std::set<vmesh_node_rec*> fixed;
    if (c.fixed != 0) {
      vmesh_list_rec* curves = base([](auto* e) { return e->fixed_curves; });
      vmesh_list_rec* vertices = base([](auto* e) { return e->fixed_vertices; });
      ASSERT_NE(curves, nullptr);
      for (vmesh_list_rec* l = c.fixed == 1 ? curves : nullptr; l != nullptr; l = l->next) {
        vmesh_pool_rec* e = vmesh_get_curve_edge_listing(static_cast<vmesh_curve_rec*>(l->item));
        for (int i = 1; i <= e->count; ++i)
          for (vmesh_node_rec* n : static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(e, i))->node) fixed.insert(n);
      }
      for (vmesh_list_rec* l = vertices; l != nullptr; l = l->next)
        if (c.fixed == 1 || static_cast<vmesh_vertex_rec*>(l->item)->id == (c.from_top != 0 ? 14 : 11))
          fixed.insert(static_cast<vmesh_vertex_rec*>(l->item)->node);
      EXPECT_GE(fixed.size(), c.fixed == 1 ? 3u : 1u);
    }
    if (c.fixed == 2) {
      // Each quadrilateral of the wall links the two wedges beside it, one on each side:
      // the second link the one on the side of y > 1/2, where the wall (its sides 13 along
      // x and 15 along z) faces away from its normal, as the side surface 3 at y = 0 faces
      // the region with its second side; the flipped wall (normal along +y) the other way
      // round, whichever side of the base the region lies on.
      vmesh_pool_rec* wall = vmesh_get_surface_by_id(7)->quad_listing;
      ASSERT_NE(wall, nullptr);
      ASSERT_GT(wall->count, 0);
      for (int i = 1; i <= wall->count; ++i) {
        auto* q = static_cast<vmesh_quad_rec*>(vmesh_get_pool_pointer_at(wall, i));
        ASSERT_TRUE(q->elem[0].made() && q->elem[1].made()) << "quad " << i;
        ASSERT_TRUE(q->elem[0].elem() != nullptr && q->elem[1].elem() != nullptr) << "quad " << i;
        EXPECT_NE(q->elem[0].elem(), q->elem[1].elem());
        for (int side = 0; side < 2; ++side) {
          int shared = 0;
          double y = 0.0;
          for (vmesh_node_rec* n : static_cast<vmesh_wedge_rec*>(q->elem[side].elem())->node) {
            for (vmesh_node_rec* k : q->node) shared += n == k ? 1 : 0;
            y += n->point[1] / 6.0;
          }
          EXPECT_EQ(shared, 4) << "quad " << i;
          EXPECT_EQ(y > 0.5, (side == 1) != (c.flipped_wall != 0)) << "quad " << i;
        }
      }
    }
    EXPECT_EQ(g->node_listing()->count, (interior + static_cast<int>(fixed.size())) * (L - 1));
    // The columns stand in the region's node listing one after another, all built before
    // the elements: over the fixed vertices, then over the inner nodes of the fixed curves,
    // then over the base's interior nodes, each list in its own order.
    std::vector<vmesh_node_rec*> order;
    auto expect_next = [&](vmesh_node_rec* n) {
      if (std::find(order.begin(), order.end(), n) == order.end()) order.push_back(n);
    };
    for (vmesh_list_rec* l = c.fixed != 0 ? base([](auto* e) { return e->fixed_vertices; }) : nullptr; l != nullptr;
         l = l->next)
      if (fixed.count(static_cast<vmesh_vertex_rec*>(l->item)->node) != 0)
        expect_next(static_cast<vmesh_vertex_rec*>(l->item)->node);
    for (vmesh_list_rec* l = c.fixed == 1 ? base([](auto* e) { return e->fixed_curves; }) : nullptr; l != nullptr;
         l = l->next) {
      vmesh_pool_rec* e = vmesh_get_curve_edge_listing(static_cast<vmesh_curve_rec*>(l->item));
      for (int i = 1; i < e->count; ++i) expect_next(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(e, i))->node[1]);
    }
    for (int i = 1; nodes != nullptr && i <= nodes->count; ++i)
      if (auto* n = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(nodes, i)); n->id != 0) expect_next(n);
    for (int j = 0; L > 1 && j < static_cast<int>(order.size()); ++j) {
      auto* first = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(g->node_listing(), j * (L - 1) + 1));
      vmesh_node_rec* below = nullptr;
      for (vmesh_record_list_rec* l = first->edges; l != nullptr; l = l->next)
        if (auto* e = static_cast<vmesh_edge_rec*>(l->item); e->mark == VMESH_EXTRUDE_COLUMN_EDGE && e->node[1] == first)
          below = e->node[0];
      EXPECT_EQ(below, order[j]) << "column " << j + 1;
    }
    // The region counts its inner faces without records: each lateral face two wedges of a
    // layer share, unless a quadrilateral of the wall stands there, and a triangle between
    // every two layers of a column.
    std::map<std::array<vmesh_node_rec*, 2>, int> lateral;
    for (int e = 1; e <= g->wedge_listing()->count; ++e) {
      vmesh_node_rec* const* n = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(g->wedge_listing(), e))->node;
      for (int i = 0; i < 3; ++i) ++lateral[{std::min(n[i], n[(i + 1) % 3]), std::max(n[i], n[(i + 1) % 3])}];
    }
    int shared = 0;
    for (const auto& [key, count] : lateral) shared += count == 2 ? 1 : 0;
    const int wall_quads = c.fixed == 2 ? vmesh_get_surface_by_id(7)->quad_listing->count : 0;
    EXPECT_EQ(g->mesh_counters_a[4], shared - wall_quads);
    EXPECT_EQ(g->mesh_counters_a[2], triangles * (L - 1));

    // The layer heights are those of the extrusion edge's nodes (its division need not be even).
    std::vector<double> z{0.0};
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(g->extrusion_curve);
    ASSERT_EQ(edges->count, L);
    for (int k = 1; k <= L; ++k) z.push_back(static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, k))->node[1]->point[2]);
    ASSERT_NEAR(z[L], 1.0, 1e-12);
    double total = 0.0, worst = 0.0;
    for (int e = 1; e <= g->wedge_listing()->count; ++e) {
      vmesh_node_rec* const* n = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(g->wedge_listing(), e))->node;
      const int layer = (e - 1) % L + 1;
      for (int i = 0; i < 6; ++i) {
        const vmesh_node_rec* p = n[i];
        const int k = i < 3 ? layer - 1 : layer;
        const double h = z[c.from_top != 0 ? L - k : k];  // layers from the top down
        // Nodes of the boundary sit on the layer exactly; generated ones within the misfit
        // of a mapping linear along the extrusion to an uneven division.
        const double tolerance = p->type == VMESH_REGION ? c.misfit : 1e-12;
        EXPECT_NEAR(p->point[2], h, tolerance) << "wedge " << e << " node " << i;
        if (p->type == VMESH_REGION) worst = std::max(worst, std::fabs(p->point[2] - h));
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n[3 + i]->point[0] - n[i]->point[0], c.shear * (n[3 + i]->point[2] - n[i]->point[2]), 1e-2);
        EXPECT_NEAR(n[3 + i]->point[1], n[i]->point[1], 1e-2);
      }
      // The wedges turn with the region: the base's order reversed when the region lies on
      // its second side.
      EXPECT_GT(column_element_volume(n, 3), 0.0) << "wedge " << e;
      total += std::fabs(column_element_volume(n, 3));
    }
    // The elements fill the box exactly; the generated nodes are off their layer by at most
    // a few thousandths where the division is uneven.
    EXPECT_NEAR(total, 1.0, 1e-13);
    EXPECT_LT(worst, c.misfit);
  }, "Discretization done");
  ASSERT_EQ(block(model(c), c.options).number, -1) << shown();
  EXPECT_EQ(probe.runs(), 1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, VmeshExtrudeRunTest,
                         ::testing::Values(ExtrusionCase{"ThreeLayersSmoothed", 1, 3, 2, 1, 0.0},
                                           ExtrusionCase{"FourLayersSheared", 1, 4, 3, 2, 0.3, "-S"},
                                           ExtrusionCase{"OneLayer", 1, 1, 2, 2, 0.0, "-S"},
                                           ExtrusionCase{"BubblesAndSideLinks", 1, 3, 2, 1, 0.0, "-S -k 3 -p 32"},
                                           ExtrusionCase{"PatchBasesSheared", 1, 4, 3, 2, 0.3, "-S", 1},
                                           ExtrusionCase{"PatchBasesWithFixedEntities", 1, 3, 3, 2, 0.3, "-S", 1, 0.0, 1, 2e-2},
                                           ExtrusionCase{"SurfaceBasesWithFixedEntities", 1, 3, 3, 2, 0.3, "-S", 0, 0.0, 1, 2e-2},
                                           ExtrusionCase{"ShellBasesWithFixedEntities", 1, 3, 3, 2, 0.3, "-S", 2, 0.0, 1, 2e-2},
                                           ExtrusionCase{"PatchBasesWithAnInnerWall", 1, 3, 3, 2, 0.3, "-S", 1, 0.0, 2, 2e-2},
                                           ExtrusionCase{"PatchBasesWithAFlippedInnerWall", 1, 3, 3, 2, 0.3, "-S", 1, 0.0, 2, 2e-2, 1},
                                           ExtrusionCase{"TopPatchAsBaseWithAnInnerWall", 1, 3, 3, 2, 0.3, "-S", 1, 0.0, 2, 2e-2, 0, 1},
                                           ExtrusionCase{"TopPatchAsBaseWithAFlippedInnerWall", 1, 3, 3, 2, 0.3, "-S", 1, 0.0, 2, 2e-2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A surface base whose opposite face is a patch: the request stage withdraws the
// extrusion, so the driver never meets a top of another kind.
TEST_F(VmeshExtrudeRegionTest, TopOfAnotherKindWithdrawsTheExtrusion) {
  std::string text = model(ExtrusionCase{"Mixed", 0, 2, 2, 2, 0.0});
  auto put = [&](const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); };
  put("SURFACE 2 CURVE 5 8 7 6\n", "PATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 5 6 -7 -8\n");
  put("BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE", "BOUNDARY SURFACE 1 -3 4 5 -6 BOUNDARY PATCH -2 EXTRUDE SURFACE 1");
  block(text);
  EXPECT_TRUE(says("Region 1 is not extrudable due to the different type of bottom and top base")) << shown();
  EXPECT_EQ(vmesh_get_region_by_id(1)->extrude, 0);
}

// The wedge over the triangle (0,0) (1,0) (0,1), height 1: its two triangular surfaces
// have a collapsed side at their corner over (0,1), faces 3 to 5 stand on the other
// sides. The whole run meshes one triangle, copies it onto the other and fills the
// region with two layers of wedges: each stands straight on its base triangle and all
// of them fill the wedge's volume 1/2.
TEST_F(VmeshExtrudeRegionTest, WedgeWithCollapsedSidesFillsWithStraightColumns) {
  const std::string wedge =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 0 1 0\nVERTEX 4 XYZ 0 0 1\nVERTEX 5 XYZ 1 0 1\n"
      "VERTEX 6 XYZ 0 1 1\n"
      "CURVE 1 VERTEX 1 2 COUNT 3\nCURVE 2 VERTEX 2 3 COUNT 3\nCURVE 3 VERTEX 1 3 COUNT 3\n"
      "CURVE 4 VERTEX 4 5 COUNT 3\nCURVE 5 VERTEX 5 6 COUNT 3\nCURVE 6 VERTEX 4 6 COUNT 3\n"
      "CURVE 7 VERTEX 1 4 COUNT 2\nCURVE 8 VERTEX 2 5 COUNT 2\nCURVE 9 VERTEX 3 6 COUNT 2\n"
      "CURVE 10 VERTEX 3 3\nCURVE 11 VERTEX 6 6\n"
      "SURFACE 1 CURVE 1 3 10 2\nSURFACE 2 CURVE 4 6 11 5\nSURFACE 3 CURVE 1 7 4 8\nSURFACE 4 CURVE 3 7 6 9\n"
      "SURFACE 5 CURVE 2 8 5 9\nREGION 1 BOUNDARY SURFACE 1 -2 -3 4 -5 EXTRUDE\n";
  const int unavailable = vmesh_discretization.unavailable;
  // Read before the output, which frees the faces, edges and wedges as it hands them on.
  zk_test::VmeshRunEndProbe probe([&] {
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    ASSERT_NE(g->base, nullptr);
    auto* base = static_cast<vmesh_surface_rec*>(g->base);
    auto* top = static_cast<vmesh_surface_rec*>(g->top);
    ASSERT_EQ(base->curve[2]->collapsed, 1);
    int triangles = 0, interior = 0;
    for (int i = 1; i <= base->face_listing->count; ++i)
      triangles += static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(base->face_listing, i))->id != 0 ? 1 : 0;
    for (int i = 1; base->node_listing != nullptr && i <= base->node_listing->count; ++i)
      interior += static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(base->node_listing, i))->id != 0 ? 1 : 0;
    ASSERT_GT(interior, 0);
    ASSERT_NE(top->face_listing, nullptr);
    EXPECT_EQ(top->face_listing->count, base->face_listing->count);
    // The top's copy of the base: its interior nodes over the base's, in listing order.
    ASSERT_EQ(top->node_listing->count, base->node_listing->count);
    for (int i = 1; i <= base->node_listing->count; ++i) {
      const auto* a = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(base->node_listing, i));
      const auto* b = static_cast<vmesh_node_rec*>(vmesh_get_pool_pointer_at(top->node_listing, i));
      EXPECT_NEAR(b->point[0], a->point[0], 1e-12);
      EXPECT_NEAR(b->point[1], a->point[1], 1e-12);
      EXPECT_NEAR(std::fabs(b->point[2] - a->point[2]), 1.0, 1e-12);
    }
    // Both corners at the collapsed side 2 take its middle (0.5, 1); the nodes of side 1
    // keep its u = 0 up to that corner.
    vmesh_set_current_surface(base);
    vmesh_build_data_mirror_surface(1);
    const vmesh_position_rec* corner = base->vertex[1]->node->position;
    EXPECT_EQ(corner->u, 0.5);
    EXPECT_EQ(corner->v, 1.0);
    vmesh_pool_rec* side1 = vmesh_get_curve_edge_listing(base->curve[1]);
    for (int i = 1; i < side1->count; ++i) {
      const vmesh_position_rec* p = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(side1, i))->node[1]->position;
      EXPECT_EQ(p->u, 0.0);
      EXPECT_GT(p->v, 0.0);
      EXPECT_LT(p->v, 1.0);
    }
    ASSERT_NE(g->wedge_listing(), nullptr);
    ASSERT_EQ(g->wedge_listing()->count, 2 * triangles);
    EXPECT_EQ(g->node_listing()->count, interior);
    // Layer heights from the extrusion edge's nodes, walked from the base.
    vmesh_pool_rec* edges = vmesh_get_curve_edge_listing(g->extrusion_curve);
    ASSERT_EQ(edges->count, 2);
    const auto* e1 = static_cast<vmesh_edge_rec*>(vmesh_get_pool_pointer_at(edges, 1));
    const double z0 = base->vertex[0]->node->point[2];
    const double z[3] = {z0, e1->node[1]->point[2], 1.0 - z0};
    double total = 0.0;
    for (int e = 1; e <= g->wedge_listing()->count; ++e) {
      vmesh_node_rec* const* n = static_cast<vmesh_wedge_rec*>(vmesh_get_pool_pointer_at(g->wedge_listing(), e))->node;
      const int layer = (e - 1) % 2 + 1;
      for (int i = 0; i < 6; ++i) {
        // Boundary nodes on their layer exactly, generated ones within the misfit of a
        // mapping linear along the extrusion to an uneven division.
        const double tolerance = n[i]->type == VMESH_REGION ? 1e-2 : 1e-12;
        EXPECT_NEAR(n[i]->point[2], z[i < 3 ? layer - 1 : layer], tolerance) << "wedge " << e << " node " << i;
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n[3 + i]->point[0], n[i]->point[0], 1e-12) << "wedge " << e;
        EXPECT_NEAR(n[3 + i]->point[1], n[i]->point[1], 1e-12) << "wedge " << e;
      }
      total += std::fabs(column_element_volume(n, 3));
    }
    EXPECT_NEAR(total, 0.5, 1e-13);
  }, "Discretization done");
  ASSERT_EQ(block(wedge, "-S").number, -1) << shown();
  EXPECT_EQ(vmesh_discretization.unavailable, unavailable) << shown();
  EXPECT_EQ(probe.runs(), 1);
}

}  // namespace
}  // namespace zk_test
