// Regions bounded by surfaces, meshed by the console host into tetrahedra with the real
// libraries: the surfaces by the triangle front (or mapped into quadrilaterals, which get
// pyramids), the region by the tetrahedral front. The elements fill the region's volume to
// round-off, every one with a positive volume, and the linear tetrahedra of a box pass the
// patch test under uniform tension.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;
using zk_console_test::number;
using zk_console_test::replaced;
using zk_console_test::request_table;

using Point = std::array<double, 3>;

// The axis-aligned box lo..hi as vertices first..first+7, curves and surfaces numbered on
// from their own firsts; returns the six surfaces' signs for a region on the box's inside
// (or, flipped, on its outside).
struct BoxText {
  std::string text, inside, outside;
};

BoxText box(Point lo, Point hi, int vertex, int curve, int surface, const std::string& curve_clauses = "",
           const std::string& surface_clauses = "") {
  BoxText b;
  for (int k = 0; k < 8; ++k) {
    const int i = (k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0, j = (k % 4 >= 2) ? 1 : 0, l = k / 4;
    b.text += "  VERTEX " + std::to_string(vertex + k) + " XYZ " + number(i ? hi[0] : lo[0]) + " " +
              number(j ? hi[1] : lo[1]) + " " + number(l ? hi[2] : lo[2]) + "\n";
  }
  const int ends[12][2] = {{1, 2}, {2, 3}, {4, 3}, {1, 4}, {5, 6}, {6, 7}, {8, 7}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  for (int k = 0; k < 12; ++k)
    b.text += "  CURVE " + std::to_string(curve + k) + " VERTEX " + std::to_string(vertex - 1 + ends[k][0]) + " " +
              std::to_string(vertex - 1 + ends[k][1]) + curve_clauses + "\n";
  const int sides[6][4] = {{1, 4, 3, 2}, {5, 8, 7, 6}, {1, 9, 5, 10}, {3, 12, 7, 11}, {4, 9, 8, 12}, {2, 10, 6, 11}};
  // Surfaces 1, 4 and 5 of a box have their normals into it.
  const int inward[6] = {1, -1, -1, 1, 1, -1};
  for (int k = 0; k < 6; ++k) {
    b.text += "  SURFACE " + std::to_string(surface + k) + " CURVE";
    for (int c : sides[k]) b.text += " " + std::to_string(curve - 1 + c);
    b.text += surface_clauses + "\n";
    b.inside += " " + std::to_string(inward[k] * (surface + k));
    b.outside += " " + std::to_string(-inward[k] * (surface + k));
  }
  return b;
}

const char* const kHead =
    "TASK DIMENSION 3\n"
    "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
    "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
    "ELEMENT TYPE ID 2 NAME \"pyramids\" TYPE \"ZKIsoPyramid<xxxxx>\" LINEAR\n"
    "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
    "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
    "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n";

const char* const kListing =
    "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
    "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";

// The mesher block of the box [0, 2] x [0, 1] x [0, 1], with the box [0.75, 1.25] x
// [0.25, 0.75]^2 taken out of it when hole is set; the outer box's curves and surfaces
// take the given clauses.
std::string region_block(bool hole, double size, const std::string& curve_clauses = "",
                         const std::string& surface_clauses = "") {
  const BoxText outer = box({0, 0, 0}, {2, 1, 1}, 1, 1, 1, curve_clauses, surface_clauses);
  std::string text = "VMESH_GENERATE \"\"\n" + outer.text, sides = outer.inside;
  if (hole) {
    const BoxText inner = box({0.75, 0.25, 0.25}, {1.25, 0.75, 0.75}, 9, 13, 7);
    text += inner.text;
    sides += inner.outside;
  }
  return text + "  REGION 1 BOUNDARY SURFACE" + sides + " SIZE " + number(size) + " ELEMGROUP 1 2 1 1\nvmesh_end\n";
}

double signed_volume(const Point& a, const Point& b, const Point& c, const Point& d) {
  const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]},
      w{d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])) /
         6.0;
}

// The smallest of the six dihedral angles of a tetrahedron, in degrees.
double min_dihedral(const std::vector<Point>& p) {
  auto sub = [](const Point& a, const Point& b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto cross = [](const Point& a, const Point& b) {
    return Point{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  double smallest = 180.0;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      int o[2], n = 0;
      for (int k = 0; k < 4; ++k)
        if (k != i && k != j) o[n++] = k;
      const Point e = sub(p[j], p[i]);
      const Point a = cross(e, sub(p[o[0]], p[i])), b = cross(e, sub(p[o[1]], p[i]));
      const double c = dot(a, b) / std::sqrt(dot(a, a) * dot(b, b));
      smallest = std::min(smallest, std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / M_PI);
    }
  return smallest;
}

class VmeshTetraRegionConsoleTest : public ConsoleJobTest {};

// A region with a slit: the box [0, 2] x [0, 1]^2 is cut at z = 0.5 from its side x = 0 to
// x = 1. The two lips of the slit are surfaces at the same place declared coinciding, and
// so are their curves along the mouth and the sides; only the curve of the slit's tip at
// x = 1 is shared. The region bounds both lips, so the front around a face of one lip meets
// the nodes, edges and faces of the other in the face's own plane; they belong to another
// part of the boundary and must neither be joined nor be taken for a crossing of the face.

// The box as four blocks split at x = 1 and z = 0.5; each block's outer sides are
// rectangular surfaces. Points of the slit's mouth (x = 0, z = 0.5) are two vertices, one
// for the lower blocks and one for the upper; a curve or surface at the place of an
// earlier one is declared coinciding with it. With fixed set, the square x in [1.25, 1.75],
// z in [0.25, 0.75] on y = 0.5 is fixed inside the region.
class SlitBox {
 public:
  SlitBox(double size, bool fixed) {
    struct Block {
      double x0, x1, z0, z1;
      bool lower;
    };
    const Block blocks[4] = {{0, 1, 0, 0.5, true}, {0, 1, 0.5, 1, false}, {1, 2, 0, 0.5, true}, {1, 2, 0.5, 1, false}};
    for (const Block& b : blocks) {
      const double x0 = b.x0, x1 = b.x1, z0 = b.z0, z1 = b.z1;
      const bool l = b.lower;
      rect({x0, 0, z0}, {x1, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, l, {0, 1, 0});
      rect({x0, 1, z0}, {x1, 1, z0}, {x0, 1, z1}, {x1, 1, z1}, l, {0, -1, 0});
      if (x0 == 0) rect({0, 0, z0}, {0, 1, z0}, {0, 0, z1}, {0, 1, z1}, l, {1, 0, 0});
      if (x1 == 2) rect({2, 0, z0}, {2, 1, z0}, {2, 0, z1}, {2, 1, z1}, l, {-1, 0, 0});
      if (z0 == 0) rect({x0, 0, 0}, {x1, 0, 0}, {x0, 1, 0}, {x1, 1, 0}, l, {0, 0, 1});
      if (z1 == 1) rect({x0, 0, 1}, {x1, 0, 1}, {x0, 1, 1}, {x1, 1, 1}, l, {0, 0, -1});
      if (x0 == 0) rect({0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}, {1, 1, 0.5}, l, {0, 0, l ? -1.0 : 1.0});
    }
    std::string region = "  REGION 1 BOUNDARY SURFACE" + sides;
    if (fixed) {
      rect({1.25, 0.5, 0.25}, {1.75, 0.5, 0.25}, {1.25, 0.5, 0.75}, {1.75, 0.5, 0.75}, true, {0, 1, 0});
      region += " FIXED SURFACE " + std::to_string(surface_count);
    }
    text = "VMESH_GENERATE \"\"\n" + vertices + curves + surfaces + region + " SIZE " + number(size) +
           " ELEMGROUP 1 2 1 1\nvmesh_end\n";
  }
  std::string text;

 private:
  int vertex(const Point& p, bool lower) {
    const bool mouth = p[0] == 0 && p[2] == 0.5;
    const auto key = std::make_tuple(p[0], p[1], p[2], mouth && lower);
    auto [it, fresh] = vertex_ids.emplace(key, static_cast<int>(vertex_ids.size()) + 1);
    if (fresh)
      vertices += "  VERTEX " + std::to_string(it->second) + " XYZ " + number(p[0]) + " " + number(p[1]) + " " +
                  number(p[2]) + "\n";
    return it->second;
  }
  int curve(const Point& a, const Point& b, bool lower) {
    const int va = vertex(a, lower), vb = vertex(b, lower);
    auto [it, fresh] = curve_ids.emplace(std::minmax(va, vb), static_cast<int>(curve_ids.size()) + 1);
    if (!fresh) return it->second;
    curves += "  CURVE " + std::to_string(it->second) + " VERTEX " + std::to_string(va) + " " + std::to_string(vb);
    auto [place, first] = curve_places.emplace(std::minmax(a, b), it->second);
    if (!first) curves += " COINCIDE CURVE " + std::to_string(place->second);
    curves += "\n";
    return it->second;
  }
  // Corners p00, p10, p01, p11: u runs p00 -> p10, v runs p00 -> p01; the sign puts the
  // normal u x v into the region.
  void rect(const Point& p00, const Point& p10, const Point& p01, const Point& p11, bool lower, const Point& inward) {
    const int c[4] = {curve(p00, p10, lower), curve(p00, p01, lower), curve(p01, p11, lower), curve(p10, p11, lower)};
    const int id = ++surface_count;
    surfaces += "  SURFACE " + std::to_string(id) + " CURVE";
    for (int k : c) surfaces += " " + std::to_string(k);
    auto [place, first] = surface_places.emplace(std::make_pair(std::minmax(p00, p11), std::minmax(p10, p01)), id);
    if (!first) surfaces += " COINCIDE SURFACE " + std::to_string(place->second);
    surfaces += "\n";
    const Point u{p10[0] - p00[0], p10[1] - p00[1], p10[2] - p00[2]};
    const Point v{p01[0] - p00[0], p01[1] - p00[1], p01[2] - p00[2]};
    const Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double along = n[0] * inward[0] + n[1] * inward[1] + n[2] * inward[2];
    sides += " " + std::to_string(along > 0 ? id : -id);
  }

  std::map<std::tuple<double, double, double, bool>, int> vertex_ids;
  std::map<std::pair<int, int>, int> curve_ids;
  std::map<std::pair<Point, Point>, int> curve_places;
  std::map<std::pair<std::pair<Point, Point>, std::pair<Point, Point>>, int> surface_places;
  int surface_count = 0;
  std::string vertices, curves, surfaces, sides;
};

// The faces of tetrahedra that lie in a plane x[axis] = level within a rectangle there
// (lo..hi on the other two axes): how often each is used and the area covered from each side.
struct SheetFaces {
  int axis;
  double level;
  Point lo, hi;
  std::map<std::array<int, 3>, int> uses;
  double area_below = 0.0, area_above = 0.0;

  void add(const std::array<int, 4>& n, const std::array<Point, 4>& p) {
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    for (int skip = 0; skip < 4; ++skip) {
      std::array<int, 3> f;
      std::array<Point, 3> q;
      Point centre{0, 0, 0};
      bool in_plane = true;
      for (int k = 0, j = 0; k < 4; ++k) {
        if (k == skip) continue;
        f[j] = n[k], q[j] = p[k];
        in_plane = in_plane && p[k][axis] == level;
        for (int d = 0; d < 3; ++d) centre[d] += p[k][d] / 3.0;
        ++j;
      }
      if (!in_plane || centre[a] < lo[a] || centre[a] > hi[a] || centre[b] < lo[b] || centre[b] > hi[b]) continue;
      std::sort(f.begin(), f.end());
      ++uses[f];
      const double area =
          0.5 * std::fabs((q[1][a] - q[0][a]) * (q[2][b] - q[0][b]) - (q[1][b] - q[0][b]) * (q[2][a] - q[0][a]));
      (p[skip][axis] < level ? area_below : area_above) += area;
    }
  }
};

// The tetrahedra fill the volume 2 to round-off, all positive; none reaches across the slit
// (x < 1 with nodes on both sides of z = 0.5); every triangle in the slit is the face of
// exactly one tetrahedron, and those below and those above each cover the lip's unit area.
// A square fixed inside the region besides is closed from both its sides: each of its
// triangles is the face of one tetrahedron on either side, each side covering 0.25.
// Without the marks the run ended at once: "Face on surface 1 intersected by edge on surface
// 10", a side face below the slit taken as pierced by an edge of the upper lip.
TEST_F(VmeshTetraRegionConsoleTest, BothLipsOfASlitAreClosedSeparately) {
  struct Case {
    double size;
    bool fixed;
  };
  for (const Case& c : {Case{0.5, false}, Case{0.25, false}, Case{0.15, false}, Case{0.25, true}}) {
    SCOPED_TRACE("size " + number(c.size) + (c.fixed ? " with a fixed square" : ""));
    ASSERT_EQ(run_wide(std::string(kHead) + SlitBox(c.size, c.fixed).text + kListing), 0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg");
    EXPECT_NE(msg.find("Regions discretized"), std::string::npos) << msg;
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 100u) << out;
    double volume = 0.0, smallest = 1e30;
    int across = 0;
    SheetFaces slit{2, 0.5, {0, 0, 0}, {1, 1, 1}}, square{1, 0.5, {1.25, 0, 0.25}, {1.75, 1, 0.75}};
    for (const auto& [key, row] : elements) {
      ASSERT_EQ(row.size(), 8u) << "element " << key[1];
      std::array<int, 4> n;
      std::array<Point, 4> p;
      for (int k = 0; k < 4; ++k) {
        n[k] = static_cast<int>(std::lround(row[4 + k]));
        ASSERT_EQ(xyz.count(n[k]), 1u) << "node " << n[k];
        p[k] = {xyz.at(n[k])[0], xyz.at(n[k])[1], xyz.at(n[k])[2]};
      }
      const double v = signed_volume(p[0], p[1], p[2], p[3]);
      volume += v;
      smallest = std::min(smallest, v);
      double lo = 1.0, hi = 0.0, cx = 0.0;
      for (const Point& q : p) lo = std::min(lo, q[2]), hi = std::max(hi, q[2]), cx += q[0] / 4.0;
      if (cx < 1.0 && lo < 0.5 - 1e-9 && hi > 0.5 + 1e-9) ++across;
      slit.add(n, p);
      square.add(n, p);
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_NEAR(volume, 2.0, 1e-11);
    EXPECT_EQ(across, 0);
    ASSERT_FALSE(slit.uses.empty());
    // The lips have nodes of their own; the fixed square's faces serve both its sides.
    for (const auto& [f, uses] : slit.uses) EXPECT_EQ(uses, 1) << f[0] << " " << f[1] << " " << f[2];
    for (const auto& [f, uses] : square.uses) EXPECT_EQ(uses, 2) << f[0] << " " << f[1] << " " << f[2];
    EXPECT_NEAR(slit.area_below, 1.0, 1e-12);
    EXPECT_NEAR(slit.area_above, 1.0, 1e-12);
    EXPECT_NEAR(square.area_below, c.fixed ? 0.25 : 0.0, 1e-12);
    EXPECT_NEAR(square.area_above, c.fixed ? 0.25 : 0.0, 1e-12);
  }
}

// A box and a box with a box-shaped hole: the counts the run reports are the counts of
// four- and five-node elements listed, and their volumes (a pyramid as two tetrahedra on
// its base diagonal), all positive, add up to 2 and to 2 - 0.125 to round-off. Mapped
// surfaces put a pyramid on every quadrilateral: 4 x 2, 4 x 2 and 2 x 2 quadrilaterals
// on the pairs of sides at size 0.5; with two edges per curve in a region of size 0.1 the
// quadrilaterals dwarf the octants around them, which is reported, and the pyramids
// still close the region. With four edges per curve (6 x 16 quadrilaterals) the pyramids
// gather every octant touching their points, in a region finer than the quadrilaterals, one
// with a hole in it, and one coarser than them.
TEST_F(VmeshTetraRegionConsoleTest, ARegionIsFilledWithPositiveElementsToItsVolume) {
  struct Case {
    const char* what;
    bool hole;
    double size;
    std::string curves, surfaces;
    double volume;
    size_t pyramids;
    bool too_fine;
  };
  const Case cases[] = {{"box", false, 0.5, "", "", 2.0, 0, false},
                        {"box with a hole", true, 0.5, "", "", 1.875, 0, false},
                        {"finer box", false, 0.25, "", "", 2.0, 0, false},
                        {"mapped box", false, 0.5, "", " MAP YES", 2.0, 40, false},
                        {"coarse mapped box", false, 0.1, " COUNT 2", " MAP YES", 2.0, 24, true},
                        {"mapped box in a fine region", false, 0.1, " COUNT 4", " MAP YES", 2.0, 96, true},
                        {"mapped box with a hole", true, 0.1, " COUNT 4", " MAP YES", 1.875, 96, true},
                        {"mapped box in a coarse region", false, 1.0, " COUNT 4", " MAP YES", 2.0, 96, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_wide(std::string(kHead) + region_block(c.hole, c.size, c.curves, c.surfaces) + kListing), 0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg"), err = job_file("job.err");
    EXPECT_NE(msg.find("Regions discretized"), std::string::npos) << msg;
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 12u) << out;
    double volume = 0.0, smallest = 1e30;
    size_t tetras = 0, pyramids = 0;
    for (const auto& [key, row] : elements) {
      ASSERT_TRUE(row.size() == 8u || row.size() == 9u) << "element " << key[1];
      std::vector<Point> p;
      for (size_t k = 4; k < row.size(); ++k) {
        const int n = static_cast<int>(std::lround(row[k]));
        ASSERT_EQ(xyz.count(n), 1u) << "node " << n;
        p.push_back({xyz.at(n)[0], xyz.at(n)[1], xyz.at(n)[2]});
      }
      std::vector<double> parts;
      if (p.size() == 4) {
        ++tetras;
        parts = {signed_volume(p[0], p[1], p[2], p[3])};
      } else {
        ++pyramids;
        EXPECT_EQ(static_cast<int>(row[0]), 2) << "a pyramid of another element type, element " << key[1];
        parts = {signed_volume(p[0], p[1], p[2], p[4]), signed_volume(p[0], p[2], p[3], p[4])};
      }
      for (double v : parts) smallest = std::min(smallest, v), volume += v;
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_NEAR(volume, c.volume, 1e-11);
    EXPECT_EQ(pyramids, c.pyramids);
    char count[64];
    std::snprintf(count, sizeof count, "Number of tetras: %10zu (FE)", tetras);
    EXPECT_NE(msg.find(count), std::string::npos) << count << "\n" << msg;
    std::snprintf(count, sizeof count, "Number of pyrams: %10zu (FE)", pyramids);
    EXPECT_EQ(msg.find(count) != std::string::npos, pyramids > 0) << count << "\n" << msg;
    EXPECT_EQ(err.find("Too fine octree around mapped quad") != std::string::npos, c.too_fine) << err;
  }
}

// Regions with SUBREGION: the box [0, 2] x [0, 1]^2 around the inner box [0.75, 1.25] x
// [0.25, 0.75]^2 takes the subregion's surfaces as its inner boundary, on their free side,
// whether it names them itself or not, and a hole subregion stays empty. The bar [0, 2] x
// [0, 1]^2 with its left cube as subregion keeps the right cube: the faces it shares with
// the subregion leave its boundary and the middle face joins it; subregions nest. Each
// region (the innermost one's tetrahedra in group 3) is filled with positive tetrahedra to
// its own volume.
TEST_F(VmeshTetraRegionConsoleTest, ARegionTakesItsSubregionsBoundaryAsItsInnerBoundary) {
  const BoxText outer = box({0, 0, 0}, {2, 1, 1}, 1, 1, 1), inner = box({0.75, 0.25, 0.25}, {1.25, 0.75, 0.75}, 9, 13, 7),
                middle = box({0.4, 0.1, 0.1}, {1.6, 0.9, 0.9}, 17, 25, 13);
  const std::string cavity = outer.text + inner.text, solid = "  REGION 2 BOUNDARY SURFACE" + inner.inside +
                                                              " SIZE 0.25 ELEMGROUP 3 2 1 1\n";
  const std::string around = " SUBREGION 2 SIZE 0.25 ELEMGROUP 1 2 1 1\n";
  // Two unit cubes side by side; the left one's sides -1 .. -6 (6 the middle face), the
  // right one's -7 -8 -9 -10 6 -11.
  const std::string bar =
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
      "VERTEX 9 XYZ 2 0 0\nVERTEX 10 XYZ 2 1 0\nVERTEX 11 XYZ 2 0 1\nVERTEX 12 XYZ 2 1 1\n"
      "CURVE 1 VERTEX 1 4\nCURVE 2 VERTEX 1 2\nCURVE 3 VERTEX 2 3\nCURVE 4 VERTEX 4 3\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 5 8\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 6 7\n"
      "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 4 8\nCURVE 12 VERTEX 3 7\n"
      "CURVE 13 VERTEX 2 9\nCURVE 14 VERTEX 9 10\nCURVE 15 VERTEX 3 10\nCURVE 16 VERTEX 6 11\n"
      "CURVE 17 VERTEX 7 12\nCURVE 18 VERTEX 11 12\nCURVE 19 VERTEX 9 11\nCURVE 20 VERTEX 10 12\n"
      "SURFACE 1 CURVE 1 2 3 4\nSURFACE 2 CURVE 5 6 7 8\nSURFACE 3 CURVE 2 9 5 10\nSURFACE 4 CURVE 11 4 12 7\n"
      "SURFACE 5 CURVE 9 1 11 6\nSURFACE 6 CURVE 3 10 8 12\nSURFACE 7 CURVE 3 13 14 15\nSURFACE 8 CURVE 16 8 17 18\n"
      "SURFACE 9 CURVE 13 10 16 19\nSURFACE 10 CURVE 12 15 20 17\nSURFACE 11 CURVE 14 19 18 20\n"
      "OUTPUT NO VERTEX 1 2 3 4 5 6 7 8 9 10 11 12 CURVE 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 SURFACE 1 2 3 4 5 6 7 8 9 10 11\n"
      "  REGION 2 BOUNDARY SURFACE -1 -2 -3 -4 -5 -6 SIZE 0.25 ELEMGROUP 3 2 1 1\n"
      "  REGION 1 BOUNDARY SURFACE -1 -2 -3 -4 -5 -7 -8 -9 -10 -11" + around;
  struct Case {
    const char* what;
    std::string block;  // the mesher block's statements
    std::map<int, double> volumes;
  };
  const Case cases[] = {
      {"by the subregion alone", cavity + solid + "  REGION 1 BOUNDARY SURFACE" + outer.inside + around,
       {{1, 1.875}, {3, 0.125}}},
      {"also named", cavity + solid + "  REGION 1 BOUNDARY SURFACE" + outer.inside + inner.outside + around,
       {{1, 1.875}, {3, 0.125}}},
      {"a hole subregion",
       cavity + "  REGION 2 HOLE BOUNDARY SURFACE" + inner.inside + "\n  REGION 1 BOUNDARY SURFACE" + outer.inside + around,
       {{1, 1.875}}},
      {"on the outer boundary", bar, {{1, 1.0}, {3, 1.0}}},
      {"nested", cavity + middle.text + solid + "  REGION 4 BOUNDARY SURFACE" + middle.inside +
                     " SUBREGION 2 SIZE 0.25 ELEMGROUP 4 2 1 1\n  REGION 1 BOUNDARY SURFACE" + outer.inside +
                     " SUBREGION 4 SIZE 0.25 ELEMGROUP 1 2 1 1\n",
       {{1, 2.0 - 0.768}, {4, 0.768 - 0.125}, {3, 0.125}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_wide(std::string(kHead) + "ELEMENT GROUP ID 3 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
                       "ELEMENT GROUP ID 4 TYPE 1 MATERIAL 1 GEOMETRY 1\nVMESH_GENERATE \"\"\n" + c.block + "vmesh_end\n" + kListing),
              0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    std::map<int, double> volume;
    std::map<int, size_t> count;
    double smallest = 1e30;
    for (const auto& [key, row] : elements) {
      ASSERT_EQ(row.size(), 8u) << "element " << key[1];
      std::array<Point, 4> p;
      for (int k = 0; k < 4; ++k) {
        const int n = static_cast<int>(std::lround(row[4 + k]));
        ASSERT_EQ(xyz.count(n), 1u) << "node " << n;
        p[k] = {xyz.at(n)[0], xyz.at(n)[1], xyz.at(n)[2]};
      }
      const double v = signed_volume(p[0], p[1], p[2], p[3]);
      smallest = std::min(smallest, v), volume[key[0]] += v, ++count[key[0]];
    }
    EXPECT_GT(smallest, 0.0);
    ASSERT_EQ(volume.size(), c.volumes.size()) << out;
    for (const auto& [group, expected] : c.volumes) {
      EXPECT_GT(count[group], 4u) << "group " << group;
      EXPECT_NEAR(volume[group], expected, 1e-11) << "group " << group;
    }
  }
}

// The box [0, 2] x [0, 1]^2 (E 1000, nu 0.25) with its boundary nodes moved by the uniform
// tension u = a (x, -nu y, -nu z): the linear tetrahedra reproduce the field at the inner
// nodes and carry sigma_xx = E a, every other component zero, to 1e-9.
TEST_F(VmeshTetraRegionConsoleTest, ABoxOfLinearTetrahedraSolvesThePatchTestExactly) {
  const std::string model = std::string(kHead) + region_block(false, 0.4);
  ASSERT_EQ(run_wide(model + kListing), 0) << output << job_file("job.err");
  const auto xyz = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 3);
  ASSERT_GT(xyz.size(), 8u);
  const double a = 1e-3, nu = 0.25, E = 1000.0;
  auto field = [&](const std::vector<double>& p) { return Point{a * p[0], -nu * a * p[1], -nu * a * p[2]}; };
  auto on_side = [](double v, double side) { return std::fabs(v - side) < 1e-9; };
  std::string held;
  int inner = 0;
  for (const auto& [n, p] : xyz) {
    if (!on_side(p[0], 0) && !on_side(p[0], 2) && !on_side(p[1], 0) && !on_side(p[1], 1) && !on_side(p[2], 0) &&
        !on_side(p[2], 1)) {
      ++inner;
      continue;
    }
    const Point u = field(p);
    for (int d = 0; d < 3; ++d)
      held += " NODE " + std::to_string(n) + " DOF " + std::to_string(d + 1) + " VALUE " + number(u[d]);
  }
  EXPECT_GT(inner, 0) << "no inner node left to solve for";
  ASSERT_EQ(run_wide(model + "LOAD CASE 1 NAME \"tension\"\n  SUPPORT SIMPLE" + held +
                     "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                     "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                     "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"),
            0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto u = node_table(out, "DISPLACEMENTS", 3);
  for (const auto& [n, p] : xyz) {
    ASSERT_EQ(u.count(n), 1u) << out;
    const Point exact = field(p);
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(u.at(n)[d], exact[d], 1e-12) << "node " << n << " dof " << d + 1;
  }
  const auto stress = request_table(out, "STRESS", 3, 6);
  ASSERT_FALSE(stress.empty()) << out;
  for (const auto& [key, s] : stress) {
    ASSERT_EQ(s.size(), 6u) << out;
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(s[k], k == 0 ? E * a : 0.0, 1e-9) << "element " << key[1] << " point " << key[2] << " component " << k;
  }
}

// Smoothing and tetra fixing reach the region's own tetrahedra: no sliver is left in a
// box or a box with a hole (when they missed it, the front's tetrahedra came out unchanged,
// with smallest dihedral angles of 0.002, 0.001 and 0.1 degrees here), and the elements
// still fill the volume to round-off. With nodal smoothing off ("-S") the fixing alone
// still runs and takes the smallest angle above 10 degrees.
TEST_F(VmeshTetraRegionConsoleTest, SmoothingAndFixingLeaveNoSliverInTheRegion) {
  struct Case {
    const char* what;
    bool hole;
    double size, volume;
    const char* options;
    double bound;
  };
  const Case cases[] = {{"box", false, 0.2, 2.0, "", 15.0},
                        {"finer box", false, 0.1, 2.0, "", 15.0},
                        {"box with a hole", true, 0.15, 1.875, "", 15.0},
                        {"box, fixing only", false, 0.1, 2.0, "-S", 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string block = region_block(c.hole, c.size);
    block.replace(0, block.find('\n'), std::string("VMESH_GENERATE \"") + c.options + "\"");
    ASSERT_EQ(run_wide(std::string(kHead) + block + kListing), 0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 100u) << out;
    double volume = 0.0, smallest = 180.0;
    for (const auto& [key, row] : elements) {
      ASSERT_EQ(row.size(), 8u) << "element " << key[1];
      std::vector<Point> p;
      for (size_t k = 4; k < 8; ++k) {
        const auto& x = xyz.at(static_cast<int>(std::lround(row[k])));
        p.push_back({x[0], x[1], x[2]});
      }
      const double v = signed_volume(p[0], p[1], p[2], p[3]);
      EXPECT_GT(v, 0.0) << "element " << key[1];
      volume += v;
      smallest = std::min(smallest, min_dihedral(p));
    }
    EXPECT_NEAR(volume, c.volume, 1e-11);
    EXPECT_GT(smallest, c.bound);
  }
}

// The fixing sweeps take the tetrahedra's qualities ahead of their walk, in pieces among
// the threads: the box with a hole (some twenty thousand tetrahedra, over several stretches
// of a sweep) comes out node for node and element for element the same at any thread count.
TEST_F(VmeshTetraRegionConsoleTest, TheMeshIsTheSameForAnyThreadCount) {
  std::ofstream(input) << std::string(kHead) + region_block(true, 0.08) + kListing;
  std::map<int, std::vector<double>> first_xyz;
  std::map<std::vector<int>, std::vector<double>> first_elements;
  for (const int threads : {1, 4, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    ASSERT_EQ(zk::platform::run_program(zk_console_test::console(),
                                        {"/silent", "/extend_real_output_width",
                                         "/num_threads=" + std::to_string(threads), input.string()},
                                        &output),
              0)
        << output << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 15000u);
    if (first_xyz.empty()) {
      first_xyz = xyz, first_elements = elements;
      continue;
    }
    // Whole tables compared: a difference would print twenty thousand rows.
    EXPECT_TRUE(xyz == first_xyz) << "the nodes differ from those of a single thread";
    EXPECT_TRUE(elements == first_elements) << "the elements differ from those of a single thread";
  }
}

// The run's tetrahedra form one conforming mesh: every face is shared by two of them or
// lies on the boundary, used once; the faces used once are the surface mesh, as many as the
// triangles the run reports, each in a side of the box (or of its hole), together covering
// each side's area exactly. A face met by three tetrahedra, or one left open inside, breaks
// the first; a tetrahedron standing out of a side, or a gap under one, the areas.
TEST_F(VmeshTetraRegionConsoleTest, InteriorFacesAreSharedByTwoTetrahedraAndTheRestIsTheSurfaceMesh) {
  struct Side {
    int axis;
    double level;
    Point lo, hi;
    double area;
  };
  const std::vector<Side> outer = {{0, 0, {0, 0, 0}, {0, 1, 1}, 1.0}, {0, 2, {2, 0, 0}, {2, 1, 1}, 1.0},
                                   {1, 0, {0, 0, 0}, {2, 0, 1}, 2.0}, {1, 1, {0, 1, 0}, {2, 1, 1}, 2.0},
                                   {2, 0, {0, 0, 0}, {2, 1, 0}, 2.0}, {2, 1, {0, 0, 1}, {2, 1, 1}, 2.0}};
  std::vector<Side> inner;
  for (int axis = 0; axis < 3; ++axis)
    for (const bool high : {false, true}) {
      Point lo{0.75, 0.25, 0.25}, hi{1.25, 0.75, 0.75};
      const double level = high ? hi[axis] : lo[axis];
      lo[axis] = hi[axis] = level;
      inner.push_back({axis, level, lo, hi, 0.25});
    }
  struct Case {
    const char* what;
    bool hole;
    double size;
  };
  for (const Case& c : {Case{"box", false, 0.25}, Case{"finer box", false, 0.12}, Case{"box with a hole", true, 0.15}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_wide(std::string(kHead) + region_block(c.hole, c.size) + kListing), 0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 100u) << out;
    std::map<std::array<int, 3>, int> uses;
    for (const auto& [key, row] : elements) {
      ASSERT_EQ(row.size(), 8u) << "element " << key[1];
      std::array<int, 4> n;
      for (int k = 0; k < 4; ++k) n[k] = static_cast<int>(std::lround(row[4 + k]));
      for (int skip = 0; skip < 4; ++skip) {
        std::array<int, 3> f;
        for (int k = 0, j = 0; k < 4; ++k)
          if (k != skip) f[j++] = n[k];
        std::sort(f.begin(), f.end());
        ++uses[f];
      }
    }
    std::vector<Side> sides = outer;
    if (c.hole) sides.insert(sides.end(), inner.begin(), inner.end());
    std::vector<double> covered(sides.size(), 0.0);
    size_t once = 0;
    for (const auto& [f, count] : uses) {
      ASSERT_TRUE(count == 1 || count == 2) << "face " << f[0] << " " << f[1] << " " << f[2] << " used " << count;
      std::array<Point, 3> q;
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(xyz.count(f[k]), 1u) << "node " << f[k];
        const auto& x = xyz.at(f[k]);
        q[k] = {x[0], x[1], x[2]};
      }
      int on = -1;
      for (size_t s = 0; s < sides.size() && on < 0; ++s) {
        const Side& side = sides[s];
        bool inside = true;
        for (const Point& p : q)
          for (int d = 0; d < 3; ++d)
            inside = inside && p[d] >= side.lo[d] - 1e-12 && p[d] <= side.hi[d] + 1e-12;
        if (inside) on = static_cast<int>(s);
      }
      if (count == 2) {
        EXPECT_LT(on, 0) << "face " << f[0] << " " << f[1] << " " << f[2] << " in a side, shared by two tetrahedra";
        continue;
      }
      ++once;
      ASSERT_GE(on, 0) << "face " << f[0] << " " << f[1] << " " << f[2] << " open inside the region";
      const int a = (sides[on].axis + 1) % 3, b = (sides[on].axis + 2) % 3;
      covered[on] += 0.5 * std::fabs((q[1][a] - q[0][a]) * (q[2][b] - q[0][b]) - (q[1][b] - q[0][b]) * (q[2][a] - q[0][a]));
    }
    for (size_t s = 0; s < sides.size(); ++s)
      EXPECT_NEAR(covered[s], sides[s].area, 1e-12) << "side " << s << " (axis " << sides[s].axis << " at "
                                                    << sides[s].level << ")";
    const size_t at = msg.find("Number of trias:");
    ASSERT_NE(at, std::string::npos) << msg;
    const size_t fe = msg.find("(FE)", at);
    ASSERT_NE(fe, std::string::npos) << msg;
    EXPECT_EQ(once, std::stoul(msg.substr(fe + 4))) << msg;
  }
}

// Quadratic tetrahedra ("-k 2") of a box and a box with a hole: every element carries a
// mid-node at the middle of each of its six corner pairs (straight curves and plane
// surfaces keep it there), one node per edge of the mesh, shared by the elements around
// the edge and never a corner; the nodes are the corners and those mid-nodes.
TEST_F(VmeshTetraRegionConsoleTest, QuadraticTetrahedraShareOneMidNodeAtTheMiddleOfEachEdge) {
  const std::string head = replaced(kHead, "ZKIsoTetra<xxxx>", "ZKIsoTetra<xxxxxxxxxx>");
  for (const bool hole : {false, true}) {
    SCOPED_TRACE(hole ? "box with a hole" : "box");
    const std::string block = replaced(region_block(hole, 0.3), "VMESH_GENERATE \"\"", "VMESH_GENERATE \"-k 2\"");
    ASSERT_EQ(run_wide(head + block + kListing), 0) << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = incidences(out);
    ASSERT_GT(elements.size(), 100u) << out;
    auto middle = [&](int m, int a, int b) {
      for (int d = 0; d < 3; ++d)
        if (std::fabs(xyz.at(m)[d] - 0.5 * (xyz.at(a)[d] + xyz.at(b)[d])) > 1e-12) return false;
      return true;
    };
    std::map<std::pair<int, int>, int> mid_of;
    std::set<int> corners;
    for (const std::vector<int>& n : elements) {
      ASSERT_EQ(n.size(), 10u);
      for (int k = 0; k < 10; ++k) ASSERT_EQ(xyz.count(n[k]), 1u) << "node " << n[k];
      corners.insert(n.begin(), n.begin() + 4);
      // The element's order of its mid-nodes is its type's: each is matched to its pair.
      std::set<std::pair<int, int>> halved;
      for (int k = 4; k < 10; ++k)
        for (int i = 0; i < 4; ++i)
          for (int j = i + 1; j < 4; ++j) {
            const std::pair<int, int> edge{std::min(n[i], n[j]), std::max(n[i], n[j])};
            if (!middle(n[k], n[i], n[j])) continue;
            halved.insert(edge);
            const int known = mid_of.try_emplace(edge, n[k]).first->second;
            EXPECT_EQ(known, n[k]) << "edge " << edge.first << "-" << edge.second;
          }
      EXPECT_EQ(halved.size(), 6u) << "an edge of element " << n[0] << "-" << n[1] << "-" << n[2] << "-" << n[3]
                                   << " without its mid-node";
    }
    std::set<int> mids;
    for (const auto& [edge, m] : mid_of) mids.insert(m);
    EXPECT_EQ(mids.size(), mid_of.size()) << "a mid-node on two edges";
    for (int m : mids) EXPECT_EQ(corners.count(m), 0u) << "mid-node " << m << " is a corner";
    EXPECT_EQ(xyz.size(), corners.size() + mids.size());
  }
}
}  // namespace
