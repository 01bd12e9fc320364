// The quality report of real meshing runs through the console host: a mapped square
// patch or shell whose prescribed counts hold and whose square grid is of quality 1, a
// mapped box of cubes, an extruded box of wedges, and a box region meshed into tetrahedra whose printed classes,
// means and worst quality match the qualities computed here from the output mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "VmeshMappedBoxInput.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;
using zk_console_test::request_table;

class VmeshQualityConsoleTest : public ConsoleJobTest {};

// The report's lines from its first heading up to the line before "Real time consumed".
std::string report(const std::string& msg) {
  const size_t from = msg.find("Quality of ");
  if (from == std::string::npos) return {};
  const size_t to = msg.find("Real time consumed", from);
  return msg.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

std::string line(const char* format, double value) {
  char text[80];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The one block of a run whose n structured elements are all of quality 1 (classes at
// 0.6 and 0.4, no worst element named).
std::string structured_of_quality_one(const char* kind, int n) {
  return std::string("Quality of structured ") + kind + ":\n" +
         line(" %9.0f : (1.000 - 0.600) 100.00 %%\n", n) +
         "         0 : (0.600 - 0.400)   0.00 %\n"
         "         0 : (0.400 - 0.000)   0.00 %\n"
         "   1.00000 : arithmetic mean quality\n"
         "   1.00000 : harmonic mean quality\n"
         "   1.00000 : worst quality\n"
         "\n";
}

// The unit square with n edges on every side, meshed by the sheet lines given (their
// boundary curves 1 2 -3 -4).
std::string unit_square(int n, const char* element, const std::string& sheet) {
  const std::string count = " COUNT " + std::to_string(n) + "\n";
  return std::string(
             "TASK DIMENSION 2\n"
             "MATERIAL ID 1 NAME \"wall\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0\n"
             "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"") +
         element +
         "\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"-q 1\"\n"
         "VERTEX 1 XYZ 0 0\nVERTEX 2 XYZ 1 0\nVERTEX 3 XYZ 1 1\nVERTEX 4 XYZ 0 1\n"
         "CURVE 1 VERTEX 1 2" + count + "CURVE 2 VERTEX 2 3" + count + "CURVE 3 VERTEX 4 3" + count +
         "CURVE 4 VERTEX 1 4" + count + sheet + "vmesh_end\n";
}

const char* const kPatch = "PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4";

// A unit square patch, or shell on a virtual surface, mapped with n edges on every side:
// n x n squares of quality 1, the counts kept as given.
TEST_F(VmeshQualityConsoleTest, MappedSquareKeepsItsCountsAndReportsQualityOne) {
  struct Case {
    const char* what;
    int n;
    std::string sheet;
  };
  const Case cases[] = {
      {"patch", 2, std::string(kPatch) + " QUAD MAP YES ELEMGROUP 1 1\n"},
      {"finer patch", 3, std::string(kPatch) + " QUAD MAP YES ELEMGROUP 1 1\n"},
      {"shell", 2, "SURFACE 1 CURVE 1 4 3 2 VIRTUAL\nSHELL 1 BGSURFACE 1 BOUNDARY CURVE 1 2 -3 -4 MAP YES ELEMGROUP 1 1\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = c.n;
    ASSERT_EQ(run(unit_square(n, "ZKIsoQuad<xxxx>", c.sheet)), 0) << output << job_file("job.err");
    const std::string msg = job_file("job.msg"), err = job_file("job.err");
    EXPECT_EQ(err.find("Prescribed number of edges"), std::string::npos) << err;
    char quads[80];
    std::snprintf(quads, sizeof quads, "Number of quads:    %8d (FE)", n * n);
    EXPECT_NE(msg.find(quads), std::string::npos) << msg;
    // Only the structured quadrilaterals hold elements: one quality block, nothing else.
    EXPECT_EQ(report(msg), structured_of_quality_one("quadrilaterals", n * n)) << msg;
  }
}

// Diagonals split the mapped squares into triangles: the patch is left out of the
// evaluation with its warning, and the report prints nothing.
TEST_F(VmeshQualityConsoleTest, MappedPatchSplitByDiagonalsIsSkippedWithItsWarning) {
  ASSERT_EQ(run(unit_square(2, "ZKIsoTriangle<xxx>", std::string(kPatch) + " MAP YES DIAGONAL POSITIVE ELEMGROUP 1 1\n")), 0)
      << output << job_file("job.err");
  const std::string msg = job_file("job.msg"), err = job_file("job.err");
  EXPECT_NE(msg.find("Number of trias:           8 (FE)"), std::string::npos) << msg;
  EXPECT_NE(err.find("Quality evaluation on patch 1 skipped"), std::string::npos) << err;
  EXPECT_EQ(report(msg), "") << msg;
}

// The box [0, 2] x [0, 1] x [0, 1.5] mapped into 4 x 2 x 3 cubes of side 0.5: structured
// hexahedra of quality 1, its mapped boundary (output off) not reported.
TEST_F(VmeshQualityConsoleTest, MappedBoxOfCubesReportsStructuredHexahedraOfQualityOne) {
  const std::string text = vmesh_mapped_box_input("-q 1");
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg");
  EXPECT_NE(msg.find("Number of hexas:          24 (FE)"), std::string::npos) << msg;
  EXPECT_EQ(report(msg), structured_of_quality_one("hexahedra", 24)) << msg;
}

// The unit box extruded from its triangulated base in three layers: every wedge is
// measured into the semistructured category, the only block of the report.
TEST_F(VmeshQualityConsoleTest, ExtrudedBoxReportsItsWedges) {
  const std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"wedges\" TYPE \"ZKIsoWedge<xxxxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"-q 1\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
      "CURVE 1 VERTEX 1 2 COUNT 2\nCURVE 2 VERTEX 2 3 COUNT 1\nCURVE 3 VERTEX 4 3 COUNT 2\n"
      "CURVE 4 VERTEX 1 4 COUNT 1\nCURVE 5 VERTEX 5 6 COUNT 2\nCURVE 6 VERTEX 6 7 COUNT 1\n"
      "CURVE 7 VERTEX 8 7 COUNT 2\nCURVE 8 VERTEX 5 8 COUNT 1\nCURVE 9 VERTEX 1 5 COUNT 3\n"
      "CURVE 10 VERTEX 2 6 COUNT 3\nCURVE 11 VERTEX 3 7 COUNT 3\nCURVE 12 VERTEX 4 8 COUNT 3\n"
      "SURFACE 1 CURVE 1 4 3 2\nSURFACE 2 CURVE 5 8 7 6\nSURFACE 3 CURVE 1 9 5 10\n"
      "SURFACE 4 CURVE 3 12 7 11\nSURFACE 5 CURVE 4 9 8 12\nSURFACE 6 CURVE 2 10 6 11\n"
      "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 EXTRUDE ELEMGROUP 0 0 1 0\n"
      "vmesh_end\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg");
  long wedges = 0;
  const size_t at = msg.find("Number of wedges:");
  ASSERT_NE(at, std::string::npos) << msg;
  ASSERT_EQ(std::sscanf(msg.c_str() + at, "Number of wedges: %ld", &wedges), 1);
  const std::string got = report(msg);
  ASSERT_EQ(got.rfind("Quality of semistructured wedges:\n", 0), 0u) << msg;
  EXPECT_EQ(got.find("Quality of", 1), std::string::npos) << got;
  // Three class lines (0.75, 0.5) that share out all the wedges, then the means and the
  // worst quality in order within (0, 1].
  long count[3] = {};
  double mean = 0.0, harmonic = 0.0, worst = 0.0;
  ASSERT_EQ(std::sscanf(got.c_str(),
                        "Quality of semistructured wedges:\n %ld : (1.000 - 0.750) %*f %%\n %ld : (0.750 - 0.500) %*f "
                        "%%\n %ld : (0.500 - 0.000) %*f %%\n %lf : arithmetic mean quality\n %lf : harmonic mean "
                        "quality\n %lf : worst quality",
                        &count[0], &count[1], &count[2], &mean, &harmonic, &worst),
            6)
      << got;
  EXPECT_EQ(count[0] + count[1] + count[2], wedges);
  EXPECT_GT(worst, 0.0);
  EXPECT_LE(worst, harmonic);
  EXPECT_LE(harmonic, mean);
  EXPECT_LE(mean, 1.0);
}

using Point = std::array<double, 3>;

// The shape quality of a tetrahedron: 2.417782347 V / A^1.5 with A the root mean square
// of its face areas, 1 for the regular tetrahedron.
double tetra_quality(const Point (&p)[4]) {
  auto sub = [](const Point& a, const Point& b) { return Point{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  auto cross = [](const Point& a, const Point& b) {
    return Point{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto dot = [](const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double V = std::fabs(dot(cross(sub(p[1], p[0]), sub(p[2], p[0])), sub(p[3], p[0]))) / 6.0;
  const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  double squares = 0.0;
  for (const auto& f : faces) {
    const Point n = cross(sub(p[f[1]], p[f[0]]), sub(p[f[2]], p[f[0]]));
    squares += dot(n, n) / 4.0;
  }
  const double rms = std::sqrt(squares / 4.0);
  return 2.417782347 * V / (std::sqrt(rms) * rms);
}

// The unit box meshed into tetrahedra at size 0.5: the report's classes (0.866, 0.707),
// arithmetic and harmonic means and worst quality are those of the output elements.
TEST_F(VmeshQualityConsoleTest, TetrahedralBoxReportsTheQualitiesOfItsElements) {
  std::string text =
      "TASK DIMENSION 3\n"
      "MATERIAL ID 1 NAME \"block\" TYPE \"ZK3DElastIsotropic\" E 1000 MU 0.25\n"
      "ELEMENT TYPE ID 1 NAME \"tetras\" TYPE \"ZKIsoTetra<xxxx>\" LINEAR\n"
      "GEOMETRY ID 1 NAME \"block\" TYPE \"3D\"\n"
      "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
      "VMESH_GENERATE \"-q 1\"\n"
      "VERTEX 1 XYZ 0 0 0\nVERTEX 2 XYZ 1 0 0\nVERTEX 3 XYZ 1 1 0\nVERTEX 4 XYZ 0 1 0\n"
      "VERTEX 5 XYZ 0 0 1\nVERTEX 6 XYZ 1 0 1\nVERTEX 7 XYZ 1 1 1\nVERTEX 8 XYZ 0 1 1\n"
      "CURVE 1 VERTEX 1 2\nCURVE 2 VERTEX 2 3\nCURVE 3 VERTEX 4 3\nCURVE 4 VERTEX 1 4\n"
      "CURVE 5 VERTEX 5 6\nCURVE 6 VERTEX 6 7\nCURVE 7 VERTEX 8 7\nCURVE 8 VERTEX 5 8\n"
      "CURVE 9 VERTEX 1 5\nCURVE 10 VERTEX 2 6\nCURVE 11 VERTEX 3 7\nCURVE 12 VERTEX 4 8\n"
      "SURFACE 1 CURVE 1 4 3 2 OUTPUT NO\nSURFACE 2 CURVE 5 8 7 6 OUTPUT NO\nSURFACE 3 CURVE 1 9 5 10 OUTPUT NO\n"
      "SURFACE 4 CURVE 3 12 7 11 OUTPUT NO\nSURFACE 5 CURVE 4 9 8 12 OUTPUT NO\n"
      "SURFACE 6 CURVE 2 10 6 11 OUTPUT NO\n"
      "REGION 1 BOUNDARY SURFACE 1 -2 -3 4 5 -6 SIZE 0.5 ELEMGROUP 1 1 1 1\n"
      "vmesh_end\n"
      "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
      "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
  ASSERT_EQ(run_wide(text), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  const auto xyz = node_table(out, "REFERENCE_NODAL_COORDINATES", 3);
  const auto elements = request_table(out, "ELEMENT_INCIDENCES", 2, 8);
  ASSERT_GT(elements.size(), 12u) << out;
  long good = 0, fair = 0, poor = 0;
  double sum = 0.0, reciprocal = 0.0, worst = 1.0;
  for (const auto& [key, row] : elements) {
    ASSERT_EQ(row.size(), 8u) << "element " << key[1];
    Point p[4];
    for (int k = 0; k < 4; ++k) {
      const int n = static_cast<int>(std::lround(row[4 + k]));
      ASSERT_EQ(xyz.count(n), 1u) << "node " << n;
      p[k] = {xyz.at(n)[0], xyz.at(n)[1], xyz.at(n)[2]};
    }
    const double q = tetra_quality(p);
    ASSERT_GT(q, 0.0);
    (q >= 0.866 ? good : q < 0.707 ? poor : fair) += 1;
    sum += q, reciprocal += 1.0 / q, worst = std::min(worst, q);
  }
  const double n = static_cast<double>(elements.size());
  // The box's tetrahedra are fair to good: the worst is far from degenerate and far from 1.
  EXPECT_GT(worst, 0.3);
  EXPECT_LT(worst, 0.9);
  std::string want = "Quality of unstructured tetrahedra:\n" +
                     line(" %9.0f : (1.000 - 0.866)", static_cast<double>(good)) +
                     line(" %6.2f %%\n", 100.0 * good / n) + line(" %9.0f : (0.866 - 0.707)", static_cast<double>(fair)) +
                     line(" %6.2f %%\n", 100.0 * fair / n) + line(" %9.0f : (0.707 - 0.000)", static_cast<double>(poor)) +
                     line(" %6.2f %%\n", 100.0 * poor / n) + line(" %9.5f : arithmetic mean quality\n", sum / n) +
                     line(" %9.5f : harmonic mean quality\n", n / reciprocal) + line(" %9.5f : worst quality", worst);
  const std::string got = report(msg);
  // The worst element's id follows when it is poor; the id is the mesher's own.
  EXPECT_EQ(got.substr(0, want.size()), want) << msg;
  EXPECT_EQ(got.find("Quality of", 1), std::string::npos) << "only the tetrahedra hold elements\n" << got;
  const std::string tail = got.substr(std::min(want.size(), got.size()));
  if (poor > 0) {
    int id = 0;
    EXPECT_EQ(std::sscanf(tail.c_str(), " (%d)", &id), 1) << got;
    EXPECT_GT(id, 0);
    EXPECT_EQ(tail.substr(tail.find(')') + 1), "\n\n") << got;
  } else {
    EXPECT_EQ(tail, "\n\n") << got;
  }
}

}  // namespace
