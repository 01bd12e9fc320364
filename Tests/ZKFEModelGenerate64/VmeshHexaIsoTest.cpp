// Iso-grid hexahedral meshing of regions bounded by closed triangle meshes: the cell
// classification with its ray test and the whole region with the gap filled by the front.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "Vmesh/vmesh_hexa.h"
#include "Vmesh/vmesh_output.h"
#include "VmeshRaised.h"
#include "VmeshHexaChecks.h"
#include "VmeshMeshFixture.h"
#include "VmeshTetraShapes.h"

namespace {

using vmesh_hexa_checks::min_corner_jacobian;
using vmesh_hexa_checks::triple;
using vmesh_shapes::boundary;
using vmesh_shapes::front_model;



double pyram_volume(const vmesh_pyram_rec* p) {
  double v = 0;
  for (int t = 0; t < 2; ++t) {
    const double* a = p->node[0]->point;
    const double* b = p->node[1 + t]->point;
    const double* c = p->node[2 + t]->point;
    const double* d = p->node[4]->point;
    double u[3], w[3], z[3];
    for (int x = 0; x < 3; ++x) u[x] = b[x] - a[x], w[x] = c[x] - a[x], z[x] = d[x] - a[x];
    v += std::fabs(triple(u, w, z)) / 6;
  }
  return v;
}

// The grid state of a region: axis directions, origin, cells of size h.
void set_grid(const double O[3], double h, const int N[3]) {
  vmesh_iso_region_grid_rec& g = vmesh_iso_region_grid;
  g = vmesh_iso_region_grid_rec{};
  g.h = h;
  g.cell_volume = h * h * h;
  for (int i = 0; i < 3; ++i) {
    g.d[i][i] = 1;
    g.O[i] = O[i];
    g.N[i] = N[i];
    g.L[i] = N[i] * h;
    g.step[i] = 1.0 / N[i];
    g.scaled[i][i] = g.L[i];
    g.inverse[i][i] = 1 / g.L[i];
  }
  vmesh_allocate_iso_cells();
}

class VmeshIsoClassify : public ::testing::Test {
 protected:
  void TearDown() override { vmesh_clean_up_region_iso(); }
};

// The unit box with vertices every 0.5 and cells of 0.5 centred on them: the centre of cell
// (3, 3, 2) is the bottom face's middle vertex, so every ray to it ends on the boundary mesh.
TEST_F(VmeshIsoClassify, CellThatNoRayDecidesIsKeptInsideAsABoundaryCell) {
  front_model m(vmesh_shapes::box(1, 1, 1, 0.5), 0.5, 1.0);
  const double O[3] = {-1.25, -1.25, -1.25};
  const int N[3] = {7, 7, 7};
  set_grid(O, 0.5, N);
  // Marked cells keep the fills from the border away from the two cells under test.
  for (int k3 = 1; k3 <= 5; ++k3)
    for (int k2 = 1; k2 <= 5; ++k2)
      for (int k1 = 1; k1 <= 5; ++k1) vmesh_iso_cell(k1, k2, k3) = VMESH_ISO_BOUNDARY;
  vmesh_iso_cell(3, 3, 2) = VMESH_ISO_FREE;  // grazing
  vmesh_iso_cell(3, 3, 3) = VMESH_ISO_FREE;  // the box's centre
  const double grazing[3] = {3.5 / 7, 3.5 / 7, 2.5 / 7};
  EXPECT_EQ(vmesh_classify_iso_cell_by_ray(grazing), VMESH_ISO_FREE);
  vmesh_classify_iso_cells();
  EXPECT_EQ(vmesh_iso_cell(3, 3, 2), VMESH_ISO_BOUNDARY);
  EXPECT_EQ(vmesh_iso_cell(3, 3, 3), VMESH_ISO_INSIDE);
  for (int k2 = 0; k2 < 7; ++k2)
    for (int k1 = 0; k1 < 7; ++k1) EXPECT_EQ(vmesh_iso_cell(k1, k2, 0), VMESH_ISO_OUTSIDE);
}

// Ray parity on cells away from the boundary mesh: inside and outside of a box with a hole.
TEST_F(VmeshIsoClassify, RayParityTellsInsideFromOutsideAndTheHole) {
  front_model m(vmesh_shapes::box_with_hole(3, 1, 0.5), 0.5, 1.0);
  const double O[3] = {-0.6, -0.6, -0.6};
  const int N[3] = {7, 7, 7};  // cells of 0.6: centres at -0.3, 0.3, ..., 3.3
  set_grid(O, 0.6, N);
  struct Case {
    double x, y, z;
    int cls;
  };
  const Case cases[] = {{0.3, 0.3, 0.3, VMESH_ISO_INSIDE},  {0.3, 2.7, 0.9, VMESH_ISO_INSIDE},
                        {1.5, 1.5, 1.5, VMESH_ISO_OUTSIDE}, {3.3, 1.5, 1.5, VMESH_ISO_OUTSIDE},
                        {0.9, 1.5, 2.7, VMESH_ISO_INSIDE}};
  for (const Case& c : cases) {
    const double xi[3] = {(c.x + 0.6) / 4.2, (c.y + 0.6) / 4.2, (c.z + 0.6) / 4.2};
    EXPECT_EQ(vmesh_classify_iso_cell_by_ray(xi), c.cls) << c.x << " " << c.y << " " << c.z;
  }
}

struct IsoRun {
  explicit IsoRun(const boundary& b, double size, double iso) : m(b, size, 2 * size) {
    m.region->iso = 1;
    m.region->iso_size = static_cast<float>(iso);
    vmesh_iso_region_grid = vmesh_iso_region_grid_rec{};
    vmesh_iso_region_grid.quads = vmesh_create_pool(256, sizeof(void*));
    vmesh_iso_region_grid.hexas = vmesh_create_pool(256, sizeof(void*));
    quads = vmesh_iso_region_grid.quads;
    hexas = vmesh_iso_region_grid.hexas;
  }
  ~IsoRun() {
    vmesh_clean_up_region_iso();
    vmesh_destroy_pool(quads);
    vmesh_destroy_pool(hexas);
    vmesh_iso_region_grid = vmesh_iso_region_grid_rec{};
  }
  template <class T>
  std::vector<T*> items(vmesh_pool_rec* p) const {
    std::vector<T*> out;
    for (int k = 1; k <= p->count; ++k)
      if (auto* t = static_cast<T*>(vmesh_get_pool_pointer_at(p, k)); t != nullptr && t->id != 0) out.push_back(t);
    return out;
  }
  front_model m;
  vmesh_pool_rec* quads = nullptr;
  vmesh_pool_rec* hexas = nullptr;
};

TEST(VmeshIsoRegion, CylinderGetsAClosedRightHandedBlockAndTheGapFilled) {
  const double r = 0.5, height = 1.0, size = 0.1;
  const boundary b = vmesh_shapes::cylinder(r, height, size);
  IsoRun run(b, size, size);
  const zk_test::Raised raised = zk_test::vmesh_raised([] { vmesh_discretize_region_hexa_iso(); });
  ASSERT_EQ(raised.number, -1) << raised.text;
  const auto hexas = run.items<vmesh_hexa_rec>(run.hexas);
  ASSERT_GT(hexas.size(), 0u);
  EXPECT_EQ(static_cast<int>(hexas.size()), vmesh_iso_region_grid.hexa_count);
  // Every side of a hexahedron is shared with another or closed by exactly one block quad.
  using Key = vmesh_hexa_checks::side_key;
  std::map<Key, int> uses;
  double hexa_volume = 0;
  const double cell = run.m.region->iso_size;  // the single-precision iso size
  for (vmesh_hexa_rec* h : hexas) {
    EXPECT_GT(min_corner_jacobian(h), 0.0);
    // Grid nodes are whole again after the smoothing passed over them, and in place.
    for (vmesh_node_rec* n : h->node) {
      EXPECT_NE(n->id, 0);
      EXPECT_EQ(n->type, VMESH_REGION);
      EXPECT_NE(n->octant, nullptr);
    }
    EXPECT_NEAR(h->node[6]->point[0] - h->node[0]->point[0], cell, 1e-12);
    hexa_volume += cell * cell * cell;
    for (int side = 0; side < 6; ++side) ++uses[vmesh_hexa_checks::side_of(h, side)];
  }
  std::map<Key, int> closing;
  for (vmesh_quad_rec* q : run.items<vmesh_quad_rec>(run.quads)) ++closing[vmesh_hexa_checks::quad_key(q)];
  int shared = 0;
  for (auto& [k, n] : uses) {
    EXPECT_LE(n, 2);
    if (n == 2) {
      ++shared;
      EXPECT_EQ(closing.count(k), 0u);
    } else {
      EXPECT_EQ(closing[k], 1);
    }
  }
  EXPECT_EQ(static_cast<int>(closing.size()), static_cast<int>(uses.size()) - shared);
  EXPECT_EQ(shared, vmesh_iso_region_grid.shared_faces);
  // The gap's tetrahedra and pyramids with the block fill the boundary's volume.
  double volume = hexa_volume;
  for (vmesh_tetra_rec* t : run.m.tetras()) volume += vmesh_get_tetra_volume(t);
  for (vmesh_pyram_rec* p : run.items<vmesh_pyram_rec>(vmesh_front_state.pyrams)) volume += pyram_volume(p);
  EXPECT_NEAR(volume, b.volume, 1e-5 * b.volume);
  const double exact = std::numbers::pi * r * r * height;
  EXPECT_NEAR(volume, exact, 0.01 * exact);  // the polygonal boundary's own deficit
}

// With element neighbours in the output and cubic elements: the side pairs 5-3, 2-4 and 0-1
// of adjacent hexahedra are linked both ways and each shared face has one centre node.
TEST(VmeshIsoRegion, AdjacentHexahedraAreLinkedAndShareOneFaceCentre) {
  const boundary b = vmesh_shapes::box(0.8, 0.8, 0.8, 0.1);
  IsoRun run(b, 0.1, 0.1);
  vmesh_settings.o.output_spec = VMESH_OUT_NEIGHBOURS;
  vmesh_settings.o.degree = 3;
  const int centres_before = vmesh_mesh.tmp_centre_count;
  const zk_test::Raised raised = zk_test::vmesh_raised([] { vmesh_discretize_region_hexa_iso(); });
  ASSERT_EQ(raised.number, -1) << raised.text;
  const auto hexas = run.items<vmesh_hexa_rec>(run.hexas);
  ASSERT_GT(hexas.size(), 8u);
  constexpr int opposite[6] = {1, 0, 4, 5, 2, 3};
  int links = 0;
  std::set<vmesh_node_rec*> centres;
  for (vmesh_hexa_rec* h : hexas)
    for (int side = 0; side < 6; ++side) {
      ASSERT_NE(h->side[side], nullptr);
      if (h->side[side]->type != VMESH_ELEM_HEXA) continue;
      auto* other = static_cast<vmesh_hexa_rec*>(h->side[side]->elem);
      EXPECT_EQ(other->side[opposite[side]]->elem, h);
      ASSERT_NE(h->face_node[side], nullptr);
      EXPECT_EQ(h->face_node[side], other->face_node[opposite[side]]);
      centres.insert(h->face_node[side]);
      ++links;
    }
  EXPECT_EQ(links, 2 * vmesh_iso_region_grid.shared_faces);
  EXPECT_EQ(static_cast<int>(centres.size()), vmesh_iso_region_grid.shared_faces);
  EXPECT_GE(vmesh_mesh.tmp_centre_count - centres_before, vmesh_iso_region_grid.shared_faces);
}

TEST(VmeshIsoRegion, RegionThinnerThanHalfACellFallsBackToTetrahedra) {
  const boundary b = vmesh_shapes::box(1.0, 1.0, 0.2, 0.1);
  IsoRun run(b, 0.1, 0.5);
  vmesh_run.warning_count = 0;
  const zk_test::Raised raised = zk_test::vmesh_raised([] { vmesh_discretize_region_hexa_iso(); });
  ASSERT_EQ(raised.number, -1) << raised.text;
  EXPECT_EQ(vmesh_iso_region_grid.hexa_count, 0);
  EXPECT_EQ(run.m.region->iso, 0);
  EXPECT_EQ(vmesh_run.warning_count, 1);
  double volume = 0;
  for (vmesh_tetra_rec* t : run.m.tetras()) volume += vmesh_get_tetra_volume(t);
  EXPECT_NEAR(volume, 0.2, 1e-6);
}

}  // namespace

namespace {

// Marking around a point of a 9 x 9 x 9 grid of unit cells, the local size given.
class VmeshIsoMark : public vmesh_test::MeshTest {
 protected:
  void SetUp() override {
    MeshTest::SetUp();
    const double O[3] = {0, 0, 0};
    const int N[3] = {9, 9, 9};
    set_grid(O, 1.0, N);
  }
  void TearDown() override {
    vmesh_clean_up_region_iso();
    vmesh_iso_region_grid = vmesh_iso_region_grid_rec{};
    MeshTest::TearDown();
  }
  static int marked() {
    int n = 0;
    for (int k3 = 0; k3 < 9; ++k3)
      for (int k2 = 0; k2 < 9; ++k2)
        for (int k1 = 0; k1 < 9; ++k1) n += vmesh_iso_cell(k1, k2, k3) == VMESH_ISO_BOUNDARY;
    return n;
  }
  static void mark(double x, double y, double z, double size) {
    vmesh_iso_region_grid.size_override = size;
    const double P[3] = {x, y, z};
    double xi[3];
    vmesh_get_iso_grid_coords(P, xi);
    vmesh_mark_iso_cells_around_point(P, xi);
  }
};

// Cell centres of the 9 x 9 x 9 grid within R of the centre of cell (k, k, k).
int centres_within(double R, int k = 4) {
  int n = 0;
  for (int a = 0; a < 9; ++a)
    for (int b = 0; b < 9; ++b)
      for (int c = 0; c < 9; ++c) n += (a - k) * (a - k) + (b - k) * (b - k) + (c - k) * (c - k) <= R * R;
  return n;
}

struct PointCase {
  const char* name;
  int cell;       // the point is near the centre of cell (cell, cell, cell)
  double dx;      // offset of the point from the centre of cell (4, 4, 4) along d1
  double size;    // local element size (h = 1)
  double u;       // boundary element width for the coarse levels (below 2: none)
  int expected;
};

class VmeshIsoMarkPoint : public VmeshIsoMark, public ::testing::WithParamInterface<PointCase> {};

TEST_P(VmeshIsoMarkPoint, MarksTheCellsTheLocalSizeCalls) {
  const PointCase& c = GetParam();
  vmesh_release_iso_cell_levels();
  std::free(vmesh_iso_region_grid.cells);
  vmesh_set_iso_cell_levels(c.u);
  vmesh_allocate_iso_cells();
  mark(c.cell + 0.5 + c.dx, c.cell + 0.5, c.cell + 0.5, c.size);
  EXPECT_EQ(marked(), c.expected);
}

// Fine elements take the whole 3 x 3 x 3 block; a point 0.3 off the centre at r = 1 spares
// the side it moved away from (1 + 5 faces + 8 edges + 4 corners); above r = 1.05 the
// sphere of R = max(1.6 (d - h), 1.6 h) decides, with or without coarse levels.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VmeshIsoMarkPoint,
    ::testing::Values(PointCase{"fine_elements", 4, 0.0, 0.01, 0, 27},
                      PointCase{"cell_sized_off_centre", 4, 0.3, 1.0, 0, 18},
                      PointCase{"at_the_limit_off_centre", 4, 0.3, 1.05, 0, 18},
                      PointCase{"fine_elements_at_the_border", 0, 0.0, 0.01, 0, 8},
                      PointCase{"just_above_the_limit", 4, 0.0, 1.0501, 0, centres_within(1.6)},
                      PointCase{"sphere_of_three_cells", 4, 0.0, 3.0, 0, centres_within(3.2)},
                      PointCase{"sphere_with_unused_coarse_levels", 4, 0.0, 3.0, 16, centres_within(3.2)},
                      PointCase{"sphere_from_a_corner", 0, 0.0, 9.0, 0, centres_within(12.8, 0)},
                      PointCase{"sphere_from_a_corner_by_coarse_cells", 0, 0.0, 9.0, 9, centres_within(12.8, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VmeshIsoLevels, CheapestFactorTripleSetsTheCoarseLevels) {
  struct Case {
    double u;
    int levels;
    int cumulative_last;
  };
  const Case cases[] = {{1.9, 1, 1}, {2.0, 2, 2}, {16.0, 3, 16}, {6.0, 3, 6}};
  for (const Case& c : cases) {
    vmesh_iso_region_grid = vmesh_iso_region_grid_rec{};
    vmesh_iso_region_grid.h = 0.5;
    vmesh_set_iso_cell_levels(c.u);
    EXPECT_EQ(vmesh_iso_region_grid.levels, c.levels) << c.u;
    EXPECT_EQ(vmesh_iso_region_grid.level[vmesh_iso_region_grid.levels - 1].cumulative, c.cumulative_last) << c.u;
    EXPECT_DOUBLE_EQ(vmesh_iso_region_grid.level[vmesh_iso_region_grid.levels - 1].size, 0.5 * c.cumulative_last) << c.u;
  }
  vmesh_iso_region_grid = vmesh_iso_region_grid_rec{};
}

TEST_F(VmeshIsoMark, MappedQuadTwiceTheIsoSizeWidensTheSampling) {
  vmesh_node_rec* a = node(0, 0, 4.5);
  vmesh_node_rec* b = node(2, 0, 4.5);
  vmesh_node_rec* c = node(2, 2, 4.5);
  vmesh_node_rec* d = node(0, 2, 4.5);
  edge(a, b, VMESH_CURVE), edge(b, c), edge(c, d), edge(d, a);
  vmesh_quad_rec* q = quad(a, b, c, d);
  vmesh_iso_region_grid.mapped_entity = 1;
  vmesh_mark_quad_iso_cells(q);
  EXPECT_EQ(vmesh_iso_region_grid.too_large, 1);
  EXPECT_NEAR(vmesh_iso_region_grid.size_override, 2.0, 1e-12);
  EXPECT_NEAR(vmesh_iso_region_grid.threshold, 1.28, 1e-12);
  // A mapped quad of half the iso size is sampled at 0.8 h with its own size.
  vmesh_iso_region_grid.too_large = 0;
  vmesh_node_rec* e = node(0.5, 0, 4.5);
  vmesh_node_rec* f = node(0.5, 0.5, 4.5);
  vmesh_node_rec* g = node(0, 0.5, 4.5);
  edge(a, e), edge(e, f), edge(f, g), edge(g, a);
  vmesh_mark_quad_iso_cells(quad(a, e, f, g));
  EXPECT_EQ(vmesh_iso_region_grid.too_large, 0);
  EXPECT_NEAR(vmesh_iso_region_grid.size_override, 0.5, 1e-12);
  EXPECT_NEAR(vmesh_iso_region_grid.threshold, 0.8, 1e-12);
}

}  // namespace

namespace {

// Regions bounded by planar surfaces, each carrying one right triangle of the given area.
class VmeshIsoDirection : public vmesh_test::MeshTest {
 protected:
  void TearDown() override {
    for (vmesh_pool_rec* p : pools) vmesh_destroy_pool(p);
    vmesh_destroy_list(region.boundary_surfaces);
    vmesh_destroy_list(region.fixed_surfaces);
    MeshTest::TearDown();
  }
  // A surface with normal n and mesh area 0.5 side^2 (in the plane through the origin).
  vmesh_surface_rec* planar(std::array<double, 3> n, double side, bool fixed = false, int planar_flag = 1) {
    vmesh_surface_rec& s = surfaces.emplace_back();
    s.id = static_cast<int>(surfaces.size());
    s.planar = planar_flag;
    for (int x = 0; x < 3; ++x) s.plane_normal[x] = n[x];
    // Two in-plane unit vectors.
    std::array<double, 3> t = std::fabs(n[0]) < 0.9 ? std::array<double, 3>{1, 0, 0} : std::array<double, 3>{0, 1, 0};
    std::array<double, 3> a{n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
    const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    for (double& c : a) c /= la;
    std::array<double, 3> b{n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
    pools.push_back(vmesh_create_pool(4, sizeof(void*)));
    s.face_listing = pools.back();
    vmesh_node_rec* p0 = node(0, 0, 0, VMESH_SURFACE, &s);
    vmesh_node_rec* p1 = node(side * a[0], side * a[1], side * a[2], VMESH_SURFACE, &s);
    vmesh_node_rec* p2 = node(side * b[0], side * b[1], side * b[2], VMESH_SURFACE, &s);
    *static_cast<void**>(vmesh_get_pool_item(s.face_listing)) = face(p0, p1, p2, VMESH_SURFACE, &s);
    vmesh_list_rec** list = fixed ? &region.fixed_surfaces : &region.boundary_surfaces;
    vmesh_list_rec* node = nullptr;
    vmesh_add_item_to_head(&node, &s);  // kept in the order given
    if (*list == nullptr)
      *list = node;
    else
      vmesh_get_list_tail(*list)->next = node;
    return &s;
  }
  void expect_directions(std::array<double, 3> d1, std::array<double, 3> d2) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_NEAR(region.iso_dir1[x], d1[x], 1e-12) << x;
      EXPECT_NEAR(region.iso_dir2[x], d2[x], 1e-12) << x;
    }
  }
  std::deque<vmesh_surface_rec> surfaces;
  std::vector<vmesh_pool_rec*> pools;
  vmesh_region_rec region;
};

TEST_F(VmeshIsoDirection, AxisAlignedBoxTakesItsFirstFaceAndItsFirstPerpendicularPartner) {
  for (auto n : {std::array<double, 3>{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}}) planar(n, 1);
  vmesh_get_region_iso_direction(&region);
  expect_directions({0, 0, 1}, {0, 1, 0});  // z x x
}

TEST_F(VmeshIsoDirection, CurvedBoundaryTakesTheCoordinateAxes) {
  const double c = std::cos(0.3), s = std::sin(0.3);
  planar({c, s, 0}, 1);
  planar({-s, c, 0}, 1);
  planar({0, 0, 1}, 1, false, 0);
  vmesh_get_region_iso_direction(&region);
  expect_directions({1, 0, 0}, {0, 1, 0});
}

TEST_F(VmeshIsoDirection, LargerAlignedAreaWinsAndAFixedSurfaceCountsTwice) {
  // Two perpendicular frames: a rotated one of area 2 x 0.5 and an axis one of 0.5 plus a
  // fixed 0.5 counted twice; the fixed surface tips the balance to the axes.
  const double c = std::cos(0.5), s = std::sin(0.5);
  planar({c, s, 0}, 1);
  planar({-s, c, 0}, 1);
  planar({1, 0, 0}, 1);
  planar({0, 1, 0}, 1, true);
  vmesh_get_region_iso_direction(&region);
  expect_directions({1, 0, 0}, {0, 0, 1});  // x and its partner y: d2 = x x y
}

TEST_F(VmeshIsoDirection, LoneFaceTakesTheLeastParallelRecordAsPartner) {
  const double r = std::sqrt(0.5);
  planar({0, 0, 1}, 2);
  planar({r, 0, r}, 1);
  vmesh_get_region_iso_direction(&region);
  expect_directions({0, 0, 1}, {0, 1, 0});
}

TEST_F(VmeshIsoDirection, NoScoringFaceEndsTheRun) {
  planar({0, 0, 1}, 0);  // zero area
  region.id = 4;
  const zk_test::Raised raised = zk_test::vmesh_raised([&] { vmesh_get_region_iso_direction(&region); });
  EXPECT_EQ(raised.number, 3478);
  EXPECT_NE(raised.text.find("Something wrong with region 4"), std::string::npos) << raised.text;
}

}  // namespace
