// Region meshes in the run, read from the region's own listings: two boxes that share a
// hidden wall are smoothed across it after both are meshed, their finalisation waiting for
// it; an iso box's hexahedra, pyramids and tetrahedra are linked across their faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Vmesh/vmesh_element.h"
#include "Vmesh/vmesh_mesh.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_surface.h"
#include "VmeshBlockFixture.h"
#include "VmeshRunEndProbe.h"

namespace zk_test {
namespace {

// The unit box's vertices, edges and faces.
const std::string kUnitBox =
    "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
    "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
    "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
    "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
    "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
    "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
    "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11";

// Box 1 is the unit box, box 2 [1,2]x[0,1]^2; surface 6 (x = 1) is the wall between them.
std::string two_boxes(bool hidden) {
  return kUnitBox + (hidden ? " HIDDEN" : "") +
         "\nVERTEX 9 XYZ 2 0 0\nVERTEX 10 XYZ 2 1 0\nVERTEX 11 XYZ 2 0 1\nVERTEX 12 XYZ 2 1 1\n"
         "CURVE 13 VERTEX 2 9\nCURVE 14 VERTEX 9 10\nCURVE 15 VERTEX 3 10\nCURVE 16 VERTEX 6 11\n"
         "CURVE 17 VERTEX 11 12\nCURVE 18 VERTEX 7 12\nCURVE 19 VERTEX 9 11\nCURVE 20 VERTEX 10 12\n"
         "SURFACE 7 CURVE 13 2 15 14\nSURFACE 8 CURVE 16 6 18 17\nSURFACE 9 CURVE 13 10 16 19\n"
         "SURFACE 10 CURVE 15 11 18 20\nSURFACE 11 CURVE 14 19 17 20\n"
         "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE 0.25\nREGION 2 BOUNDARY SURFACE 7 -8 -9 10 6 -11 SIZE 0.25\n";
}

template <class R>
std::vector<R*> live(vmesh_pool_rec* p) {
  std::vector<R*> out;
  for (int i = 1; p != nullptr && i <= p->count; ++i) {
    auto* r = static_cast<R*>(vmesh_get_pool_pointer_at(p, i));
    if (r->id != 0) out.push_back(r);
  }
  return out;
}

// What a run left of the two regions and the wall.
struct boxes_mesh {
  std::vector<std::vector<double>> interior;  // region nodes, region 1 then 2, in listing order
  std::vector<double> wall_offsets;           // |x - 1| of the wall's interior nodes
  double worst = 1.0, mean = 0.0;             // tetra qualities of both regions
  int tetras = 0;
  int region_edges = 0, edges_with_extras = 0, tetras_with_extras = 0;
  // Regions whose edge listing holds slots of its own; whose face listing is gone, holds
  // slots, or is still the run of the front's faces; and whose listed edges are all its own.
  int edge_slots = 0, faces_gone = 0, face_slots = 0, face_runs = 0, own_edges = 0;
  int tetra_runs = 0;  // regions whose tetra listing is still the run of the front's tetras
};

class VmeshRegionMeshRunTest : public VmeshBlockTest {
 protected:
  boxes_mesh run_boxes(bool hidden) {
    boxes_mesh m;
    zk_test::VmeshRunEndProbe probe([&] { m = read_boxes(); }, "Discretization done");
    const Raised r = block(two_boxes(hidden));
    EXPECT_EQ(r.number, -1) << r.text << shown();
    EXPECT_EQ(probe.runs(), 1);
    return m;
  }
  // Read before the output, which frees the records as it hands them on.
  static boxes_mesh read_boxes() {
    boxes_mesh m;
    for (int id : {1, 2}) {
      vmesh_region_rec* g = vmesh_get_region_by_id(id);
      EXPECT_EQ(g->discretized, 1) << "region " << id;
      EXPECT_EQ(vmesh_get_mesh_entity(g)->completed, 1) << "region " << id;
      for (vmesh_node_rec* n : live<vmesh_node_rec>(g->node_listing()))
        m.interior.push_back({n->point[0], n->point[1], n->point[2]});
      for (vmesh_tetra_rec* t : live<vmesh_tetra_rec>(g->tetra_listing())) {
        const double q = vmesh_get_tetra_quality(t, nullptr);
        m.worst = std::min(m.worst, q);
        m.mean += q;
        ++m.tetras;
        if (vmesh_find_tetra_extra(t) != nullptr) ++m.tetras_with_extras;
      }
      bool own = true;
      for (vmesh_edge_rec* e : live<vmesh_edge_rec>(g->edge_listing())) {
        ++m.region_edges;
        if (e->extra != nullptr) ++m.edges_with_extras;
        own = own && e->type == VMESH_REGION && e->entity == g;
      }
      m.own_edges += own ? 1 : 0;
      const vmesh_pool_rec* edges = g->edge_listing();
      m.edge_slots += edges != nullptr && edges->run_of == nullptr && !edges->blocks.empty() ? 1 : 0;
      m.tetra_runs += g->tetra_listing()->run_of != nullptr && g->tetra_listing()->blocks.empty() ? 1 : 0;
      const vmesh_pool_rec* faces = g->face_listing();
      if (faces == nullptr)
        ++m.faces_gone;
      else if (faces->run_of == nullptr)
        ++m.face_slots;
      else
        ++m.face_runs;
    }
    m.mean /= std::max(m.tetras, 1);
    for (vmesh_node_rec* n : live<vmesh_node_rec>(vmesh_get_surface_by_id(6)->node_listing))
      m.wall_offsets.push_back(std::fabs(n->point[0] - 1.0));
    return m;
  }
};

// The same boundary meshes, fronts and region smoothing with and without the hiding, so the
// run without it shows the mesh before the wall's smoothing: that smoothing then moves the
// regions' interior nodes, takes the wall's nodes off its plane and raises the mean tetra
// quality of the two regions, keeping their worst.
TEST_F(VmeshRegionMeshRunTest, HiddenWallIsSmoothedTogetherWithBothRegions) {
  const boxes_mesh plain = run_boxes(false);
  const boxes_mesh joined = run_boxes(true);
  ASSERT_FALSE(HasFailure());
  ASSERT_GT(plain.interior.size(), 0u);
  ASSERT_EQ(joined.interior.size(), plain.interior.size());
  ASSERT_GT(plain.wall_offsets.size(), 0u);
  EXPECT_EQ(*std::max_element(plain.wall_offsets.begin(), plain.wall_offsets.end()), 0.0);
  EXPECT_GT(*std::max_element(joined.wall_offsets.begin(), joined.wall_offsets.end()), 1e-3);
  double moved = 0.0;
  for (std::size_t i = 0; i < plain.interior.size(); ++i)
    for (int k = 0; k < 3; ++k) moved = std::max(moved, std::fabs(joined.interior[i][k] - plain.interior[i][k]));
  EXPECT_GT(moved, 1e-2);
  // Mean 0.8418 before and 0.8448 after, worst 0.512 and 0.534, over 1439 tetras, whatever
  // ran before in the process.
  EXPECT_EQ(joined.tetras, 1439);
  EXPECT_GT(joined.mean, plain.mean + 1e-3);
  EXPECT_GT(joined.worst, plain.worst + 0.01);
}

// The listings of the front's faces, edges and tetrahedra name their records without
// slots while the front and the passes after it run. Once a region is finished, at once or
// after the passes of a hidden wall it waits for, its faces are given up and its edges are
// back in slots of their own, for the stages that read them so, and name only its own
// edges; its tetrahedra stay the run (read by position from then on) unless the hidden
// wall's passes took them.
TEST_F(VmeshRegionMeshRunTest, RegionListingsAreInSlotsOnceTheFrontsPassesAreDone) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden wall" : "plain wall");
    const boxes_mesh m = run_boxes(hidden);
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(m.region_edges, 1000);
    EXPECT_EQ(m.edge_slots, 2);
    EXPECT_EQ(m.own_edges, 2);
    EXPECT_EQ(m.faces_gone, 2);
    EXPECT_EQ(m.face_slots + m.face_runs, 0);
    EXPECT_EQ(m.tetra_runs, hidden ? 0 : 2);
    EXPECT_EQ(m.tetras, 1439);  // both regions' live tetrahedra, read by position
  }
}

// The tetrahedral front, its fixing and smoothing give the region's edges and tetrahedra
// no extra records: those records keep to one cache line and 40 bytes.
TEST_F(VmeshRegionMeshRunTest, RegionMeshesMakeNoExtraRecords) {
  const boxes_mesh m = run_boxes(false);
  ASSERT_FALSE(HasFailure());
  EXPECT_GT(m.region_edges, 1000);
  EXPECT_GT(m.tetras, 1000);
  EXPECT_EQ(m.edges_with_extras, 0);
  EXPECT_EQ(m.tetras_with_extras, 0);
}

// The element on the other side of each side slot, with its kind.
struct side_links {
  int kind;
  void* elem;
  vmesh_elem_link_rec* const* side;
  int count;
};

template <class R>
vmesh_elem_link_rec* const* sides_of(R* e) {
  return e->side;
}
// A tetrahedron's links lie in its extra record; one without has none.
vmesh_elem_link_rec* const* sides_of(vmesh_tetra_rec* t) {
  static vmesh_elem_link_rec* const none[4] = {};
  const vmesh_tetra_extra_rec* x = vmesh_find_tetra_extra(t);
  return x != nullptr ? x->side : none;
}

template <class R>
void collect_links(vmesh_pool_rec* listing, int kind, int sides, std::vector<side_links>& out) {
  for (R* e : live<R>(listing)) out.push_back({kind, e, sides_of(e), sides});
}

const vmesh_elem_link_rec* link_to(const side_links& e, const void* other) {
  for (int k = 0; k < e.count; ++k)
    if (e.side[k] != nullptr && e.side[k]->elem == other) return e.side[k];
  return nullptr;
}

// The unit box with an iso grid of 0.2 inside and tetrahedra and pyramids in the gap to
// its boundary, with element neighbours asked for: every hexahedron that shows a face to
// the gap holds the pyramid standing on that face (the region's quadrilateral) in the side
// of that face and the pyramid holds it in its base slot; every link of every element is
// returned by the element it names.
TEST_F(VmeshRegionMeshRunTest, IsoBoxElementsAreLinkedAcrossTheirQuadrilateralFaces) {
  const std::string box = kUnitBox +
                          "\nREGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 ISO YES SZ 0.1 DIR1 1 0 0 DIR2 0 1 0 SIZE 0.2 "
                          "ELEMGROUP 10 10 1 1\n";
  // The links are read before the output, which frees the faces and edges the elements do
  // not read.
  zk_test::VmeshRunEndProbe probe([&] {
    vmesh_region_rec* g = vmesh_get_region_by_id(1);
    ASSERT_EQ(g->iso, 1) << shown();
    std::vector<side_links> elements;
    collect_links<vmesh_tetra_rec>(g->tetra_listing(), VMESH_ELEM_TETRA, 4, elements);
    collect_links<vmesh_pyram_rec>(g->pyram_listing(), VMESH_ELEM_PYRAM, 5, elements);
    collect_links<vmesh_hexa_rec>(g->hexa_listing(), VMESH_ELEM_HEXA, 6, elements);
    ASSERT_GT(live<vmesh_hexa_rec>(g->hexa_listing()).size(), 0u);
    int on_quads = 0;
    for (vmesh_quad_rec* q : live<vmesh_quad_rec>(g->quad_listing())) {
      ASSERT_EQ(q->elem[0].type(), VMESH_ELEM_HEXA);
      if (q->elem[1].type() != VMESH_ELEM_PYRAM) continue;
      auto* h = static_cast<vmesh_hexa_rec*>(q->elem[0].elem());
      auto* p = static_cast<vmesh_pyram_rec*>(q->elem[1].elem());
      ASSERT_NE(p->side[0], nullptr);
      EXPECT_EQ(p->side[0]->type, VMESH_ELEM_HEXA);
      EXPECT_EQ(p->side[0]->elem, h);
      const vmesh_elem_link_rec* back = link_to({VMESH_ELEM_HEXA, h, h->side, 6}, p);
      ASSERT_NE(back, nullptr) << "hexa " << h->id;
      EXPECT_EQ(back->type, VMESH_ELEM_PYRAM);
      ++on_quads;
    }
    EXPECT_GT(on_quads, 0);
    std::map<const void*, const side_links*> by_elem;
    for (const side_links& e : elements) by_elem[e.elem] = &e;
    int links = 0;
    for (const side_links& e : elements)
      for (int k = 0; k < e.count; ++k) {
        ASSERT_NE(e.side[k], nullptr) << "kind " << e.kind << " side " << k;
        if (e.side[k]->elem == nullptr) continue;
        ++links;
        const auto other = by_elem.find(e.side[k]->elem);
        ASSERT_NE(other, by_elem.end()) << "kind " << e.kind << " side " << k << " names no element of the region";
        EXPECT_EQ(e.side[k]->type, other->second->kind);
        const vmesh_elem_link_rec* back = link_to(*other->second, e.elem);
        ASSERT_NE(back, nullptr) << "kind " << e.kind << " side " << k;
        EXPECT_EQ(back->type, e.kind);
      }
    EXPECT_GT(links, 0);
  }, "Discretization done");
  const Raised r = block(box, "-p 32", "ELEMENT TYPE ID 2 NAME \"tetras\" TYPE \"ZKVmeshTestTetraIso\"\n"
                                       "ELEMENT GROUP ID 10 TYPE 2 MATERIAL 1\n");
  ASSERT_EQ(r.number, -1) << r.text << shown();
  EXPECT_EQ(probe.runs(), 1);
}

}  // namespace
}  // namespace zk_test
