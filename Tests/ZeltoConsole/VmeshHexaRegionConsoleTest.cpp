// Hexahedral regions run by the console host with the real libraries: a box asking for
// hexa mapping becomes a block of 8-node bricks, right-handed at every corner, that fills
// the box exactly and passes the patch test of uniform strain; a cylinder meshed as an
// iso region gets right-handed cubes inside and a gap fill whose skin is closed.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <cmath>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ConsoleTestSupport.h"
#include "VmeshMappedBoxInput.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;
using zk_console_test::number;
using zk_console_test::request_table;
using Point = std::array<double, 3>;

class VmeshHexaRegionConsoleTest : public ConsoleJobTest {};

// A brick's nodes in the mesher's order: the engine lists the upper face first.
std::array<int, 8> mesher_order(const std::vector<int>& brick) {
  std::array<int, 8> n{};
  for (int k = 0; k < 8; ++k) n[k] = brick[(k + 4) % 8];
  return n;
}

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double triple(const Point& a, const Point& b, const Point& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Corner Jacobians of a brick numbered bottom 0-3, top 4-7 counter-clockwise seen from
// above: each corner's three edges to its neighbours.
double smallest_corner_jacobian(const std::array<Point, 8>& p) {
  const int next[8][3] = {{1, 3, 4}, {2, 0, 5}, {3, 1, 6}, {0, 2, 7}, {7, 5, 0}, {4, 6, 1}, {5, 7, 2}, {6, 4, 3}};
  double least = 1e300;
  for (int c = 0; c < 8; ++c)
    least = std::min(least, triple(minus(p[next[c][0]], p[c]), minus(p[next[c][1]], p[c]), minus(p[next[c][2]], p[c])));
  return least;
}

// Six tetrahedra around the diagonal from corner 0 to corner 6: exact for planar sides.
double brick_volume(const std::array<Point, 8>& p) {
  const int ring[7] = {1, 2, 3, 7, 4, 5, 1};
  double v = 0;
  for (int t = 0; t < 6; ++t) v += triple(minus(p[ring[t]], p[0]), minus(p[ring[t + 1]], p[0]), minus(p[6], p[0])) / 6;
  return v;
}

// The box [0, 2] x [0, 1] x [0, 1.5] in 4 x 2 x 3 bricks (E 1000, nu 0.25). Its boundary
// nodes moved by the linear field u = G x reproduce it at the inner nodes and give the
// uniform stress sigma = lambda tr(eps) I + 2 mu eps at every integration point, to 1e-9.
TEST_F(VmeshHexaRegionConsoleTest, MappedBoxGivesRightHandedBricksThatPassThePatchTest) {
  const std::string model = vmesh_mapped_box_input("");
  ASSERT_EQ(run_wide(model + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
                             "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"),
            0)
      << output << job_file("job.err");
  const std::string mesh = job_file("job.out");
  const auto xyz = node_table(mesh, "REFERENCE_NODAL_COORDINATES", 3);
  EXPECT_EQ(xyz.size(), 5u * 3u * 4u) << mesh;
  // The total counts the 3 2 3 + 1 4 3 + 2 4 2 = 46 faces between two bricks, which have
  // no records, besides the 52 quadrilaterals of the boundary.
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Number of quads:           0 (FE)        98 (total)"), std::string::npos) << msg;
  const auto elements = incidences(mesh);
  ASSERT_EQ(elements.size(), 24u) << mesh;
  double volume = 0;
  for (const auto& row : elements) {
    ASSERT_EQ(row.size(), 8u) << mesh;
    const std::array<int, 8> e = mesher_order(row);
    std::array<Point, 8> p;
    for (int k = 0; k < 8; ++k) {
      ASSERT_EQ(xyz.count(e[k]), 1u) << mesh;
      const auto& c = xyz.at(e[k]);
      p[k] = {c[0], c[1], c[2]};
    }
    // A brick of 0.5 x 0.5 x 0.5 has corner Jacobians of 0.125 (the curves place their
    // nodes to about 1e-9).
    EXPECT_GT(smallest_corner_jacobian(p), 0.0);
    EXPECT_NEAR(smallest_corner_jacobian(p), 0.125, 1e-6);
    volume += brick_volume(p);
  }
  EXPECT_NEAR(volume, 3.0, 1e-12);

  const double G[3][3] = {{1e-3, 2e-4, -1e-4}, {5e-4, -3e-4, 2e-4}, {-2e-4, 1e-4, 4e-4}};
  const double E = 1000.0, nu = 0.25, lambda = E * nu / ((1 + nu) * (1 - 2 * nu)), mu = E / (2 * (1 + nu));
  auto u = [&](const std::vector<double>& p, int i) { return G[i][0] * p[0] + G[i][1] * p[1] + G[i][2] * p[2]; };
  auto on_side = [](double v, double side) { return std::fabs(v - side) < 1e-9; };
  std::string held;
  int boundary = 0;
  for (const auto& [n, p] : xyz) {
    if (!on_side(p[0], 0) && !on_side(p[0], 2) && !on_side(p[1], 0) && !on_side(p[1], 1) && !on_side(p[2], 0) &&
        !on_side(p[2], 1.5))
      continue;
    ++boundary;
    for (int i = 0; i < 3; ++i)
      held += " NODE " + std::to_string(n) + " DOF " + std::to_string(i + 1) + " VALUE " + number(u(p, i));
  }
  EXPECT_EQ(boundary, 60 - 3 * 1 * 2);  // all but the inner nodes
  ASSERT_EQ(run_wide(model + "LOAD CASE 1 NAME \"strain\"\n  SUPPORT SIMPLE" + held +
                     "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
                     "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n"
                     "OUTPUT LOCATION ELEMENT_IPS DATA LIST \"STRESS\" END\n"),
            0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out");
  const auto d = node_table(out, "DISPLACEMENTS", 3);
  for (const auto& [n, p] : xyz) {
    ASSERT_EQ(d.count(n), 1u) << out;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(d.at(n)[i], u(p, i), 1e-12) << "node " << n;
  }
  const double tr = G[0][0] + G[1][1] + G[2][2];
  auto eps = [&](int i, int j) { return 0.5 * (G[i][j] + G[j][i]); };
  // Stress components in the order xx, yy, zz, xy, yz, xz.
  const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {0, 2}};
  double expected[6];
  for (int k = 0; k < 6; ++k)
    expected[k] = 2 * mu * eps(pairs[k][0], pairs[k][1]) + (k < 3 ? lambda * tr : 0.0);
  const auto stress = request_table(out, "STRESS", 3);
  ASSERT_EQ(stress.size(), 24u * 8u) << out;
  for (const auto& [key, s] : stress) {
    ASSERT_GE(s.size(), 6u) << out;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(s[k], expected[k], 1e-9) << "element " << key[1] << " point " << key[2];
  }
}

// The cylinder r = 0.5, h = 1 (quarter arcs as rational quadratics, the side as four
// surfaces, the caps as patches) as an iso region of cubes of 0.1 in boundary elements of
// 0.1. Pyramids come out as two tetrahedra each. The skin of the mesh (the sides that no
// two elements share, a cube's side counted as shared with the two triangles that split
// it) lies on the cylinder and is closed, every edge on two skin triangles; the elements
// fill exactly the volume it encloses, and that volume is pi r^2 h less the polygonal
// deficit of the boundary, under 1 % here.
TEST_F(VmeshHexaRegionConsoleTest, CylinderAsIsoRegionGetsRightHandedCubesAndAClosedSkin) {
  const double r = 0.5, h = 1.0, cell = 0.1, w = std::sqrt(0.5), pi = std::acos(-1.0);
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
      "ELEMENT TYPE ID 2 NAME \"bricks\" TYPE \"ZKIsoBrick<xxxxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"\"\n";
  // Vertices 1-4 at the bottom, 5-8 at the top, at 0, 90, 180 and 270 degrees.
  for (int k = 0; k < 8; ++k) {
    const double a = pi / 2 * (k % 4);
    text += "VERTEX " + std::to_string(k + 1) + " XYZ " + number(r * std::cos(a)) + " " + number(r * std::sin(a)) +
            " " + number(k < 4 ? 0.0 : h) + "\n";
  }
  // Arcs 1-4 at the bottom, 5-8 at the top, lines 9-12 upwards.
  for (int k = 0; k < 8; ++k) {
    const double a = pi / 2 * (k % 4) + pi / 4;
    text += "CURVE " + std::to_string(k + 1) + " VERTEX " + std::to_string(k + 1) + " " +
            std::to_string(k / 4 * 4 + (k + 1) % 4 + 1) + " DEGREE 2\nPOLYGON 1 XYZ " + number(r / w * std::cos(a)) +
            " " + number(r / w * std::sin(a)) + " " + number(k < 4 ? 0.0 : h) + " WEIGHT " + number(w) + "\n";
  }
  for (int k = 0; k < 4; ++k)
    text += "CURVE " + std::to_string(k + 9) + " VERTEX " + std::to_string(k + 1) + " " + std::to_string(k + 5) + "\n";
  for (int k = 0; k < 4; ++k)
    text += "SURFACE " + std::to_string(k + 1) + " DEGREE 2 1 CURVE " + std::to_string(k + 1) + " " +
            std::to_string(k + 9) + " " + std::to_string(k + 5) + " " + std::to_string((k + 1) % 4 + 9) + "\n";
  // The side's normals point outwards, the caps' upwards.
  text +=
      "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 3 4\nPATCH 2 NORMAL 0 0 1 BOUNDARY CURVE 5 6 7 8\n"
      "REGION 1 BOUNDARY SURFACE -1 -2 -3 -4 BOUNDARY PATCH 1 -2 SIZE 0.1 ISO YES SZ 0.1 ELEMGROUP 1 1 1 2\n"
      "vmesh_end\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out");
  EXPECT_EQ(job_file("job.err").find("too large to generate iso elements"), std::string::npos);
  const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  auto at = [&](int n) {
    const auto& c = xyz.at(n);
    return Point{c[0], c[1], c[2]};
  };
  using Tri = std::array<int, 3>;
  using Quad = std::array<int, 4>;
  auto sorted = [](auto a) {
    std::sort(a.begin(), a.end());
    return a;
  };
  std::map<Tri, std::pair<int, Tri>> triangles;  // uses, and the first use outwards
  std::map<Quad, std::pair<int, Quad>> quads;
  double volume = 0, cubes = 0;
  int bricks = 0, tetras = 0, tetra_sign = 0;
  for (const auto& row : incidences(out)) {
    for (int n : row) ASSERT_EQ(xyz.count(n), 1u) << "node " << n;
    if (row.size() == 8) {
      ++bricks;
      const std::array<int, 8> e = mesher_order(row);
      std::array<Point, 8> p;
      for (int k = 0; k < 8; ++k) p[k] = at(e[k]);
      EXPECT_GT(smallest_corner_jacobian(p), 0.0);
      const double v = brick_volume(p);
      volume += v, cubes += v;
      // Sides with their nodes counter-clockwise seen from outside.
      const int sides[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
      for (const auto& s : sides) {
        const Quad q{e[s[0]], e[s[1]], e[s[2]], e[s[3]]};
        auto& use = quads[sorted(q)];
        if (use.first++ == 0) use.second = q;
      }
      continue;
    }
    ASSERT_EQ(row.size(), 4u);
    ++tetras;
    const double v = triple(minus(at(row[1]), at(row[0])), minus(at(row[2]), at(row[0])), minus(at(row[3]), at(row[0]))) / 6;
    const int sign = v > 0 ? 1 : -1;
    if (tetra_sign == 0) tetra_sign = sign;
    EXPECT_EQ(sign, tetra_sign) << "an inverted tetrahedron";
    EXPECT_GT(std::fabs(v), 1e-9);
    volume += std::fabs(v);
    for (int k = 0; k < 4; ++k) {
      Tri t{row[(k + 1) % 4], row[(k + 2) % 4], row[(k + 3) % 4]};
      // Outwards: the opposite node lies behind the triangle.
      if (triple(minus(at(t[1]), at(t[0])), minus(at(t[2]), at(t[0])), minus(at(row[k]), at(t[0]))) > 0)
        std::swap(t[1], t[2]);
      auto& use = triangles[sorted(t)];
      if (use.first++ == 0) use.second = t;
    }
  }
  EXPECT_GT(bricks, 0);
  EXPECT_GT(tetras, 0);
  // A cube's side on the gap is met by the two triangles of one of its diagonals.
  for (auto& [key, use] : quads) {
    EXPECT_LE(use.first, 2);
    if (use.first != 1) continue;
    const Quad& q = use.second;
    for (const auto& [a, b] : {std::pair{Tri{q[0], q[1], q[2]}, Tri{q[0], q[2], q[3]}},
                               std::pair{Tri{q[1], q[2], q[3]}, Tri{q[1], q[3], q[0]}}}) {
      auto ia = triangles.find(sorted(a)), ib = triangles.find(sorted(b));
      if (ia == triangles.end() || ib == triangles.end() || ia->second.first != 1 || ib->second.first != 1) continue;
      ++ia->second.first, ++ib->second.first, ++use.first;
      break;
    }
    EXPECT_EQ(use.first, 2) << "a cube's side left open";
  }
  std::map<std::pair<int, int>, int> edges;
  double enclosed = 0;
  int skin = 0;
  for (const auto& [key, use] : triangles) {
    EXPECT_LE(use.first, 2);
    if (use.first != 1) continue;
    ++skin;
    const Tri& t = use.second;
    for (int k = 0; k < 3; ++k) {
      const Point p = at(t[k]);
      const double radius = std::hypot(p[0], p[1]);
      const bool on_side = std::fabs(radius - r) < 1e-9, on_cap = std::fabs(p[2]) < 1e-9 || std::fabs(p[2] - h) < 1e-9;
      EXPECT_TRUE(on_side || (on_cap && radius < r + 1e-9)) << "skin node " << t[k] << " off the cylinder";
      ++edges[std::minmax(t[k], t[(k + 1) % 3])];
    }
    enclosed += triple(at(t[0]), at(t[1]), at(t[2])) / 6;
  }
  EXPECT_GT(skin, 0);
  for (const auto& [e, count] : edges) EXPECT_EQ(count, 2) << "skin edge " << e.first << "-" << e.second;
  EXPECT_NEAR(volume, enclosed, 1e-9 * enclosed);
  const double exact = pi * r * r * h;
  EXPECT_LT(enclosed, exact);
  EXPECT_NEAR(enclosed, exact, 0.01 * exact);
  // Cubes of the iso size; the smoothing of the gap barely moves the block's outer nodes.
  EXPECT_NEAR(cubes, bricks * cell * cell * cell, 1e-6 * cubes);
}

// The stored model's bytes with the options block of its mesher stream saying -H (the
// quad-hexa switch, the third int after the block's three names).
std::string with_stored_option_H(std::string bytes) {
  const int32_t signature = 0x3d8b6d72;
  const size_t at = bytes.find(std::string(reinterpret_cast<const char*>(&signature), 4));
  if (at == std::string::npos || bytes.find(std::string(reinterpret_cast<const char*>(&signature), 4), at + 1) !=
                                     std::string::npos)
    return {};
  // Signature, version, five words, two version shorts; hash size, seven ids, seven reals,
  // the store-all word.
  size_t p = at + 4 + 4 + 20 + 2 + 2 + 4 + 28 + 56 + 4;
  for (int k = 0; k < 3; ++k) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + p, 4);
    p += 4 + (n > 0 ? static_cast<size_t>(n) + 1 : 0);
  }
  int32_t words[3];
  std::memcpy(words, bytes.data() + p, 12);  // smoothing, warnings off, quad-hexa
  if (words[0] != 1 || words[2] != 1) return {};
  words[2] = 0;
  std::memcpy(bytes.data() + p + 8, &words[2], 4);
  return bytes;
}

// The mapped box input with a second group, of tetrahedra, for the region's tetrahedra.
std::string mapped_box_with_tetras(const std::string& mesher_options) {
  std::string text = vmesh_mapped_box_input(mesher_options);
  const std::string group = "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n";
  text.replace(text.find(group), group.size(),
               group + "ELEMENT TYPE ID 2 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
                       "ELEMENT GROUP ID 2 TYPE 2 MATERIAL 1 GEOMETRY 1\n");
  const std::string groups = "ELEMGROUP 1 1 1 1";
  text.replace(text.find(groups), groups.size(), "ELEMGROUP 2 2 1 1");
  return text;
}

// The mapped box meshed under -H with no store in between, from its own input and as the
// model kept from a run without -H: the hexa mapping of the region and the mappings it
// handed down to its faces are dropped, and the curves are divided as in an unmapped model,
// so the box is filled with tetrahedra to its volume (the kept model's bricks are those of
// the first run).
TEST_F(VmeshHexaRegionConsoleTest, MappedBoxUnderOptionHWithoutAStoreBecomesTetrahedra) {
  struct Case {
    const char* what;
    bool kept;
  };
  for (const Case& c : {Case{"the input under -H", false}, Case{"the kept model under -H", true}}) {
    SCOPED_TRACE(c.what);
    const std::string text =
        c.kept ? mapped_box_with_tetras("") + "VMESH_GENERATE \"-H\"\nvmesh_end\n" : mapped_box_with_tetras("-H");
    ASSERT_EQ(run_wide(text + "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
                              "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"),
              0)
        << output << job_file("job.msg") << job_file("job.err");
    const std::string msg = job_file("job.msg");
    const std::string run_h = msg.substr(c.kept ? msg.find("Program continued") : 0);
    EXPECT_NE(run_h.find("Regions discretized"), std::string::npos) << msg;
    EXPECT_NE(run_h.find("Number of tetras:"), std::string::npos) << msg;
    EXPECT_EQ(run_h.find("Number of hexas:"), std::string::npos) << msg;
    EXPECT_EQ(run_h.find("Number of pyrams:"), std::string::npos) << msg;
    const std::string out = job_file("job.out");
    const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
    int bricks = 0, tetras = 0;
    double volume = 0;
    for (const auto& row : incidences(out)) {
      if (row.size() == 8) {
        ++bricks;
        continue;
      }
      ASSERT_EQ(row.size(), 4u) << out;
      std::array<Point, 4> p;
      for (int k = 0; k < 4; ++k) {
        ASSERT_EQ(xyz.count(row[k]), 1u) << out;
        p[k] = {xyz.at(row[k])[0], xyz.at(row[k])[1], xyz.at(row[k])[2]};
      }
      const double v = triple(minus(p[1], p[0]), minus(p[2], p[0]), minus(p[3], p[0])) / 6;
      EXPECT_NE(v, 0.0);
      volume += std::fabs(v);
      ++tetras;
    }
    EXPECT_EQ(bricks, c.kept ? 24 : 0);
    EXPECT_GT(tetras, 0);
    EXPECT_NEAR(volume, 3.0, 1e-9);
  }
}

// The mapped box stored after its run and read back from a store made under -H: the
// structured requests of the surfaces, the region and the size-driven curves are all
// dropped, so the -H run that follows meshes the box with tetrahedra (the curves sized by
// the default size) instead of failing on a mapped region between unmapped faces.
TEST_F(VmeshHexaRegionConsoleTest, StoredMappedBoxReadUnderOptionHBecomesTetrahedra) {
  const std::string text = mapped_box_with_tetras("");
  const std::string stored = (folder / "box.arch").string(), patched = (folder / "box_h.arch").string();
  ASSERT_EQ(run(text + "STORE TO \"" + stored + "\"\n"), 0) << output << job_file("job.err");
  EXPECT_NE(job_file("job.msg").find("Number of hexas:          24"), std::string::npos) << job_file("job.msg");
  std::ifstream in(stored, std::ios::binary);
  const std::string bytes = with_stored_option_H(std::string(std::istreambuf_iterator<char>(in), {}));
  ASSERT_FALSE(bytes.empty()) << "no mesher stream with its options found in " << stored;
  std::ofstream(patched, std::ios::binary) << bytes;

  ASSERT_EQ(run("RESTORE FROM \"" + patched + "\"\nVMESH_GENERATE \"-H\"\nvmesh_end\n" +
                "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n"),
            0)
      << output << job_file("job.msg") << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Regions discretized"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Number of hexas:"), std::string::npos) << msg;
  EXPECT_EQ(msg.find("Number of pyrams:"), std::string::npos) << msg;
  int bricks = 0, tetras = 0;
  for (const auto& row : incidences(job_file("job.out"))) (row.size() == 8 ? bricks : tetras) += 1;
  EXPECT_EQ(bricks, 24);  // those of the first run, restored with the model
  EXPECT_GT(tetras, 0);
}

}  // namespace
