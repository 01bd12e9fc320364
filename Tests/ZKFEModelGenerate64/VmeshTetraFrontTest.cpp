// The tetrahedral front on closed boundaries: a box, a cylinder and a box with a hole
// fill with positive tetrahedra whose volume is the enclosed one, every boundary face
// closed once and every tetrahedron face shared by exactly two elements.
#include <gtest/gtest.h>

#include <string>

#include "Vmesh/vmesh_error.h"
#include "VmeshRaised.h"
#include "VmeshTetraShapes.h"

namespace {

using vmesh_shapes::boundary;
using vmesh_shapes::front_model;

struct ShapeCase {
  const char* name;
  boundary (*make)();
};

boundary unit_box() { return vmesh_shapes::box(1.0, 1.0, 1.0, 0.25); }
boundary flat_box() { return vmesh_shapes::box(2.0, 1.0, 0.5, 0.25); }
boundary cylinder() { return vmesh_shapes::cylinder(0.5, 1.0, 0.2); }
boundary holed_box() { return vmesh_shapes::box_with_hole(1.0, 0.4, 0.2); }

class VmeshTetraFrontShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(VmeshTetraFrontShapes, FillsTheEnclosedVolumeConformingly) {
  const boundary b = GetParam().make();
  front_model m(b, b.size);
  EXPECT_NEAR(m.boundary_volume, b.volume, 1e-12 * b.volume);
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_region_tetra(); });
  ASSERT_EQ(r.number, -1) << r.text;
  const vmesh_shapes::mesh_figures f = vmesh_shapes::measure(m);
  EXPECT_GT(f.tetras, 0);
  EXPECT_NEAR(f.volume, b.volume, 1e-12 * b.volume);
  EXPECT_NEAR(vmesh_front_state.meshed_volume, b.volume, 1e-12 * b.volume);
  EXPECT_GT(f.min_volume, 0.0);
  EXPECT_EQ(f.boundary_faces_unused, 0);
  EXPECT_EQ(f.boundary_faces_used_twice, 0);
  EXPECT_EQ(f.unmatched_faces, 0);
  EXPECT_GT(f.min_dihedral, 1.0);  // unsmoothed: slivers remain for the region smoothing
  EXPECT_GT(f.mean_quality, 0.5);
  // The front is empty: no node or edge is left on it.
  for (vmesh_face_rec* bf : m.faces) {
    EXPECT_EQ(bf->elem[0].type(), VMESH_ELEM_TETRA);
    EXPECT_EQ(bf->elem[1].type(), VMESH_ELEM_NONE);
    for (vmesh_node_rec* n : bf->node) EXPECT_TRUE(n->front == 0 || n->front == VMESH_FRONT_FREE) << n->front;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, VmeshTetraFrontShapes,
                         ::testing::Values(ShapeCase{"UnitBox", unit_box}, ShapeCase{"FlatBox", flat_box},
                                           ShapeCase{"Cylinder", cylinder}, ShapeCase{"HoledBox", holed_box}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

using vmesh_shapes::point;

boundary single_triangle(const point& a, const point& b, const point& c) {
  boundary t;
  t.add_tri(t.add_point(a), t.add_point(b), t.add_point(c), {0.0, 0.0, 1.0});
  t.size = 1.0;
  return t;
}

// A closed boundary of four triangles around one tetrahedron.
boundary tetra_boundary() {
  boundary t;
  const int a = t.add_point({0, 0, 0}), b = t.add_point({1, 0, 0}), c = t.add_point({0, 1, 0}),
            d = t.add_point({0, 0, 1});
  const point centre{0.25, 0.25, 0.25};
  auto inward = [&](int i, int j, int k) {
    point p;
    for (int q = 0; q < 3; ++q) p[q] = centre[q] - (t.points[i][q] + t.points[j][q] + t.points[k][q]) / 3.0;
    return p;
  };
  t.add_tri(a, b, c, inward(a, b, c));
  t.add_tri(a, b, d, inward(a, b, d));
  t.add_tri(a, c, d, inward(a, c, d));
  t.add_tri(b, c, d, inward(b, c, d));
  t.volume = 1.0 / 6.0;
  t.size = 1.0;
  return t;
}

TEST(VmeshTetraGenerate, IdealApexOfAnEquilateralFaceIsTheRegularTetrahedronsTop) {
  const double s3 = std::sqrt(3.0);
  front_model m(single_triangle({0, 0, 0}, {1, 0, 0}, {0.5, 0.5 * s3, 0}), 1.0, 1.5);
  m.region->factor = 0.0f;
  vmesh_front_state.side = 0;
  vmesh_face_rec* f = m.faces[0];
  vmesh_generate_tetra(&f, nullptr);
  const auto tets = m.tetras();
  ASSERT_EQ(tets.size(), 1u);
  const double* apex = tets[0]->node[3]->point;
  EXPECT_NEAR(apex[0], 0.5, 1e-12);
  EXPECT_NEAR(apex[1], 0.5 / s3, 1e-12);
  EXPECT_NEAR(apex[2], 0.8164965809, 1e-7);  // the octree keeps sizes in single precision
  EXPECT_EQ(tets[0]->node[3]->type, VMESH_REGION);
  EXPECT_EQ(f->elem[0].type(), VMESH_ELEM_TETRA);
  EXPECT_EQ(f->elem[0].elem(), tets[0]);
  // Three new region faces join the front, each open on its side 1.
  ASSERT_EQ(vmesh_front_state.faces->count, 3);
  for (int k = 1; k <= 3; ++k) {
    auto* nf = static_cast<vmesh_face_rec*>(vmesh_get_pool_pointer_at(vmesh_front_state.faces, k));
    EXPECT_EQ(nf->elem[0].elem(), tets[0]);
    EXPECT_EQ(nf->elem[1].type(), VMESH_ELEM_NONE);
  }
  EXPECT_EQ(tets[0]->node[3]->front, 3);
  // The base nodes each lose the base face and gain two side faces.
  for (vmesh_node_rec* n : f->node) EXPECT_EQ(n->front, 2);
  // A face whose side is closed is left alone.
  vmesh_generate_tetra(&f, nullptr);
  EXPECT_EQ(m.tetras().size(), 1u);
}

TEST(VmeshTetraGenerate, ClosedTetrahedronBoundaryGivesOneTetrahedronWithoutNewNodes) {
  const boundary t = tetra_boundary();
  front_model m(t, 1.0);
  const int nodes_before = vmesh_mesh.nodes.count;
  vmesh_discretize_region_tetra();
  const auto tets = m.tetras();
  ASSERT_EQ(tets.size(), 1u);
  EXPECT_EQ(vmesh_mesh.nodes.count, nodes_before);
  EXPECT_NEAR(vmesh_get_tetra_volume(tets[0]), 1.0 / 6.0, 1e-15);
  EXPECT_EQ(vmesh_front_state.faces->count, 0);
  for (vmesh_face_rec* f : m.faces) EXPECT_EQ(f->elem[0].elem(), tets[0]);
}

TEST(VmeshTetraGenerate, ZeroAreaFaceEndsTheRun) {
  front_model m(single_triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 1.0);
  vmesh_front_state.side = 0;
  vmesh_face_rec* f = m.faces[0];
  const zk_test::Raised r = zk_test::vmesh_raised([&] { vmesh_generate_tetra(&f, nullptr); });
  EXPECT_EQ(r.number, 3698);
  EXPECT_NE(r.text.find("Zero area face detected in region 1"), std::string::npos) << r.text;
}

TEST(VmeshTetraDriver, VolumeOtherThanTheBoundarysEndsTheRun) {
  const boundary b = vmesh_shapes::box(1.0, 1.0, 1.0, 0.5);
  front_model m(b, b.size);
  m.region->volume *= 1.001f;
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_region_tetra(); });
  EXPECT_EQ(r.number, 3190);
  EXPECT_NE(r.text.find("Region volume inconsistency detected"), std::string::npos) << r.text;
  const vmesh_list_rec* regions = vmesh_get_error_list(VMESH_ERROR_REGIONS);
  ASSERT_NE(regions, nullptr);
  EXPECT_EQ(regions->item, m.region.get());
}

// The tetrahedra around the node nearest the centre are removed and the cavity is
// meshed again: the mesh stays conforming and fills the same volume.
TEST(VmeshTetraRemesh, RemovedClusterIsMeshedAgainConformingly) {
  const boundary b = vmesh_shapes::box(1.0, 1.0, 1.0, 0.25);
  front_model m(b, b.size);
  vmesh_discretize_region_tetra();
  const vmesh_shapes::mesh_figures before = vmesh_shapes::measure(m);
  vmesh_node_rec* centre = nullptr;
  double best = 1e300;
  for (vmesh_tetra_rec* t : m.tetras())
    for (vmesh_node_rec* n : t->node) {
      const double d = std::pow(n->point[0] - 0.5, 2) + std::pow(n->point[1] - 0.5, 2) + std::pow(n->point[2] - 0.5, 2);
      if (n->type == VMESH_REGION && d < best) best = d, centre = n;
    }
  ASSERT_NE(centre, nullptr);
  std::vector<vmesh_tetra_rec*> cluster;
  for (vmesh_tetra_rec* t : m.tetras())
    for (vmesh_node_rec* n : t->node)
      if (n == centre) {
        t->id = -t->id;
        cluster.push_back(t);
        break;
      }
  ASSERT_GE(cluster.size(), 4u);
  vmesh_remesh_local_neighbourhood(cluster.data(), static_cast<int>(cluster.size()), 0.01, 0, 1);
  for (vmesh_tetra_rec* t : cluster) EXPECT_EQ(t->id, 0);
  const vmesh_shapes::mesh_figures after = vmesh_shapes::measure(m);
  EXPECT_NEAR(after.volume, 1.0, 1e-12);
  EXPECT_NEAR(vmesh_front_state.meshed_volume, 1.0, 1e-12);
  EXPECT_GT(after.min_volume, 0.0);
  EXPECT_EQ(after.unmatched_faces, 0);
  EXPECT_EQ(after.boundary_faces_unused, 0);
  EXPECT_EQ(vmesh_front_state.depth, 0);
  EXPECT_GT(before.tetras, 0);
}

// Removing and regenerating the one tetrahedron returns the region to the same counts
// and volume every time: the fifteenth return ends the run as an endless loop.
TEST(VmeshTetraRemesh, FifteenthReturnToTheSameStateEndsTheRun) {
  front_model m(tetra_boundary(), 1.0);
  vmesh_discretize_region_tetra();
  int calls = 0;
  zk_test::Raised r;
  while (calls < 20) {
    const auto tets = m.tetras();
    ASSERT_EQ(tets.size(), 1u);
    vmesh_tetra_rec* t = tets[0];
    t->id = -t->id;
    ++calls;
    r = zk_test::vmesh_raised([&] { vmesh_remesh_local_neighbourhood(&t, 1, 0.01, 0, 1); });
    if (r.number != -1) break;
    EXPECT_EQ(vmesh_front_state.height_factor, 1.0);
    EXPECT_NEAR(vmesh_front_state.meshed_volume, 1.0 / 6.0, 1e-15);
  }
  EXPECT_EQ(r.number, 3650);
  EXPECT_EQ(calls, 16);  // the first call records the state, the sixteenth is its fifteenth return
  EXPECT_NE(r.text.find("Infinite remeshing loop detected in region 1"), std::string::npos) << r.text;
}

// Stopped part way by the node limit, the front leaves every node's chain holding its
// open edges in the order of its edge list, wherever the stop falls.
TEST(VmeshTetraFront, FrontChainsFollowTheCountsWhereverTheFrontStops) {
  const boundary b = vmesh_shapes::box(1.0, 1.0, 1.0, 0.2);
  for (int extra : {1, 7, 30}) {
    front_model m(b, b.size);
    vmesh_mesh.node_limit = vmesh_mesh.nodes.count + extra;
    const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_region_tetra(); });
    EXPECT_EQ(r.number, 4015) << extra;
    int open = 0, bad = 0;
    for (int i = 1; i <= vmesh_mesh.node_pool->count; ++i) {
      const auto* n = static_cast<const vmesh_node_rec*>(vmesh_get_pool_item_at(vmesh_mesh.node_pool, i));
      if (n->id == 0) continue;
      if (n->front_ring != nullptr) ++open;
      if (!vmesh_check_front_chain(n)) ++bad;
    }
    EXPECT_GT(open, 0) << extra;
    EXPECT_EQ(bad, 0) << extra;
  }
}

// The front keeps no state between regions that changes the mesh: a second run on the
// same boundary gives the same nodes in the same order.
TEST(VmeshTetraDriver, SameBoundaryGivesTheSameMeshAgain) {
  const boundary b = vmesh_shapes::cylinder(0.5, 1.0, 0.2);
  std::vector<std::array<double, 3>> runs[2];
  for (auto& points : runs) {
    front_model m(b, b.size);
    vmesh_discretize_region_tetra();
    for (vmesh_tetra_rec* t : m.tetras())
      for (vmesh_node_rec* n : t->node) points.push_back({n->point[0], n->point[1], n->point[2]});
  }
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
}

// The side z = 0 of the box is meshed with quadrilaterals: each gets a pyramid before the
// tetrahedra fill the rest; the triangles of pyramids and tetrahedra match in pairs.
TEST(VmeshTetraPyram, QuadrilateralSideGetsPyramidsUnderTheTetrahedra) {
  const boundary b = vmesh_shapes::box(1.0, 1.0, 1.0, 0.25, true);
  ASSERT_EQ(b.quads.size(), 16u);
  front_model m(b, b.size);
  EXPECT_NEAR(m.boundary_volume, 1.0, 1e-12);
  const zk_test::Raised r = zk_test::vmesh_raised([] { vmesh_discretize_region_tetra(); });
  ASSERT_EQ(r.number, -1) << r.text;
  std::map<std::array<int, 3>, int> sides;
  auto add_side = [&](vmesh_node_rec* a, vmesh_node_rec* c, vmesh_node_rec* d) {
    std::array<int, 3> key{a->id, c->id, d->id};
    std::sort(key.begin(), key.end());
    ++sides[key];
  };
  double volume = 0.0;
  int pyrams = 0;
  vmesh_pool_rec* pp = vmesh_front_state.pyrams;
  for (int k = 1; k <= pp->count; ++k) {
    auto* p = static_cast<vmesh_pyram_rec*>(vmesh_get_pool_pointer_at(pp, k));
    if (p->id == 0) continue;
    ++pyrams;
    const double v = vmesh_get_pyram_volume(p);
    EXPECT_GT(v, 0.0);
    volume += v;
    for (int i = 0; i < 4; ++i) add_side(p->node[i], p->node[(i + 1) % 4], p->node[4]);
  }
  EXPECT_EQ(pyrams, 16);
  for (vmesh_quad_rec* q : m.quads) {
    EXPECT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM);
    EXPECT_EQ(q->elem[1].type(), VMESH_ELEM_NONE);
  }
  for (vmesh_tetra_rec* t : m.tetras()) {
    const double v = vmesh_get_tetra_volume(t);
    EXPECT_GT(v, 0.0);
    volume += v;
    static const int fn[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const auto& q : fn) add_side(t->node[q[0]], t->node[q[1]], t->node[q[2]]);
  }
  for (vmesh_face_rec* f : m.faces) add_side(f->node[0], f->node[1], f->node[2]);
  int unmatched = 0;
  for (const auto& [key, n] : sides) unmatched += n != 2 ? 1 : 0;
  EXPECT_EQ(unmatched, 0);
  EXPECT_NEAR(volume, 1.0, 1e-12);
  EXPECT_NEAR(vmesh_front_state.meshed_volume, 1.0, 1e-12);
}

TEST(VmeshTetraPyram, SquareOfUnitSizesGetsTheRegularPyramidsApex) {
  boundary b;
  b.quads.push_back({b.add_point({0, 0, 0}), b.add_point({1, 0, 0}), b.add_point({1, 1, 0}), b.add_point({0, 1, 0})});
  b.size = 1.0;
  front_model m(b, 1.0, 1.5);
  m.region->factor = 0.0f;
  vmesh_front_state.side = 0;
  vmesh_quad_rec* q = m.quads[0];
  vmesh_generate_pyram(&q, nullptr);
  ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM);
  const auto* p = static_cast<const vmesh_pyram_rec*>(q->elem[0].elem());
  EXPECT_NEAR(p->node[4]->point[0], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[1], 0.5, 1e-12);
  EXPECT_NEAR(p->node[4]->point[2], 0.707106781, 1e-7);  // sizes in single precision
  // Four new side faces: each base node gains one, the apex four, each base edge keeps its count.
  for (vmesh_node_rec* n : q->node) EXPECT_EQ(n->front, 2);
  EXPECT_EQ(p->node[4]->front, 4);
  EXPECT_EQ(vmesh_front_state.faces->count, 4);
  // On side 1 the base runs the other way round and the apex is below.
  vmesh_front_state.side = 1;
  vmesh_generate_pyram(&q, nullptr);
  ASSERT_EQ(q->elem[1].type(), VMESH_ELEM_PYRAM);
  const auto* below = static_cast<const vmesh_pyram_rec*>(q->elem[1].elem());
  EXPECT_NEAR(below->node[4]->point[2], -0.707106781, 1e-7);
  EXPECT_EQ(below->node[1], q->node[3]);
  EXPECT_GT(vmesh_get_pyram_volume(below), 0.0);
}

// A quadrilateral of a region meshed with iso hexahedra gets the lower apex, half the
// edge above the centre, as one with an edge on a curve does.
TEST(VmeshTetraPyram, SquareOfAnIsoRegionGetsTheLowerApex) {
  for (const int iso : {0, 1}) {
    boundary b;
    b.quads.push_back({b.add_point({0, 0, 0}), b.add_point({1, 0, 0}), b.add_point({1, 1, 0}), b.add_point({0, 1, 0})});
    b.size = 1.0;
    front_model m(b, 1.0, 1.5);
    m.region->factor = 0.0f;
    m.region->iso = iso;
    vmesh_front_state.side = 0;
    vmesh_quad_rec* q = m.quads[0];
    vmesh_generate_pyram(&q, nullptr);
    ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_PYRAM) << "iso " << iso;
    const auto* p = static_cast<const vmesh_pyram_rec*>(q->elem[0].elem());
    EXPECT_NEAR(p->node[4]->point[2], iso != 0 ? 0.5 : 0.707106781, 1e-7) << "iso " << iso;
  }
}

}  // namespace
