// A region with a slit, meshed by the console host with the real libraries: the box
// [0, 2] x [0, 1]^2 is cut at z = 0.5 from its side x = 0 to x = 1. The two lips of the slit
// are surfaces at the same place declared coinciding, and so are their curves along the
// mouth and the sides; only the curve of the slit's tip at x = 1 is shared. The region
// bounds both lips, so the front around a face of one lip meets the nodes, edges and faces
// of the other in the face's own plane; they belong to another part of the boundary and
// must neither be joined nor be taken for a crossing of the face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::number;
using zk_console_test::request_table;

using Point = std::array<double, 3>;

// The box as four blocks split at x = 1 and z = 0.5; each block's outer sides are
// rectangular surfaces. Points of the slit's mouth (x = 0, z = 0.5) are two vertices, one
// for the lower blocks and one for the upper; a curve or surface at the place of an
// earlier one is declared coinciding with it.
class SlitBox {
 public:
  explicit SlitBox(double size) {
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
    text = "VMESH_GENERATE \"\"\n" + vertices + curves + surfaces + "  REGION 1 BOUNDARY SURFACE" + sides +
           " SIZE " + number(size) + " ELEMGROUP 1 2 1 1\nvmesh_end\n";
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
    const Point u{p10[0] - p00[0], p10[1] - p00[1], p10[2] - p00[2]}, v{p01[0] - p00[0], p01[1] - p00[1], p01[2] - p00[2]};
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

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class VmeshTetraSlitConsoleTest : public ConsoleJobTest {};

// The tetrahedra fill the volume 2 to round-off, all positive; none reaches across the slit
// (x < 1 with nodes on both sides of z = 0.5); every triangle in the slit is the face of
// exactly one tetrahedron, and those below and those above each cover the lip's unit area.
// Without the marks the run ended at once: "Face on surface 1 intersected by edge on surface
// 10", a side face below the slit taken as pierced by an edge of the upper lip.
TEST_F(VmeshTetraSlitConsoleTest, BothLipsOfASlitAreClosedSeparately) {
  for (double size : {0.5, 0.25, 0.15}) {
    SCOPED_TRACE("size " + number(size));
    ASSERT_EQ(run_wide(std::string(kHead) + SlitBox(size).text + kListing), 0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string out = job_file("job.out"), msg = job_file("job.msg");
    EXPECT_NE(msg.find("Regions discretized"), std::string::npos) << msg;
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
    ASSERT_GT(elements.size(), 100u) << out;
    double volume = 0.0, smallest = 1e30;
    int across = 0;
    std::map<std::array<int, 3>, int> slit_faces;
    double area_below = 0.0, area_above = 0.0;
    for (const auto& [key, row] : elements) {
      ASSERT_EQ(row.size(), 8u) << "element " << key[1];
      std::array<int, 4> n;
      std::array<Point, 4> p;
      for (int k = 0; k < 4; ++k) {
        n[k] = static_cast<int>(std::lround(row[4 + k]));
        ASSERT_EQ(xyz.count(n[k]), 1u) << "node " << n[k];
        p[k] = {xyz.at(n[k])[0], xyz.at(n[k])[1], xyz.at(n[k])[2]};
      }
      const double v = dot(sub(p[1], p[0]), cross(sub(p[2], p[0]), sub(p[3], p[0]))) / 6.0;
      volume += v;
      smallest = std::min(smallest, v);
      double lo = 1.0, hi = 0.0, cx = 0.0;
      for (const Point& q : p) lo = std::min(lo, q[2]), hi = std::max(hi, q[2]), cx += q[0] / 4.0;
      if (cx < 1.0 && lo < 0.5 - 1e-9 && hi > 0.5 + 1e-9) ++across;
      for (int skip = 0; skip < 4; ++skip) {
        std::array<int, 3> f;
        std::vector<Point> q;
        for (int k = 0, j = 0; k < 4; ++k)
          if (k != skip) f[j++] = n[k], q.push_back(p[k]);
        if (q[0][2] != 0.5 || q[1][2] != 0.5 || q[2][2] != 0.5 || q[0][0] + q[1][0] + q[2][0] >= 3.0) continue;
        std::sort(f.begin(), f.end());
        ++slit_faces[f];
        const double a = 0.5 * std::fabs(cross(sub(q[1], q[0]), sub(q[2], q[0]))[2]);
        (p[skip][2] < 0.5 ? area_below : area_above) += a;
      }
    }
    EXPECT_GT(smallest, 0.0);
    EXPECT_NEAR(volume, 2.0, 1e-11);
    EXPECT_EQ(across, 0);
    ASSERT_FALSE(slit_faces.empty());
    for (const auto& [f, uses] : slit_faces) EXPECT_EQ(uses, 1) << f[0] << " " << f[1] << " " << f[2];
    EXPECT_NEAR(area_below, 1.0, 1e-12);
    EXPECT_NEAR(area_above, 1.0, 1e-12);
  }
}

}  // namespace
