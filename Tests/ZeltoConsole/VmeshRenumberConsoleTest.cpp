// Node renumbering of real meshing runs through the console host: the printed profiles
// are those of the node numbers the model receives, before and after, the renumbered
// mesh is the same mesh, and numbering across the short side of a plate cuts its profile;
// the output asked for says what it cannot hand over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::incidences;
using zk_console_test::node_table;

class VmeshRenumberConsoleTest : public ConsoleJobTest {};

// The plate [0, 4] x [0, 2] meshed freely into triangles of size 0.25 (of the element
// type given: three or six nodes).
std::string plate(const char* options, const char* type = "ZKIsoTriangle<xxx>") {
  return std::string(
             "TASK DIMENSION 2\n"
             "MATERIAL ID 1 NAME \"plate\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.25\n"
             "ELEMENT TYPE ID 1 NAME \"triangles\" TYPE \"") +
         type +
         "\" LINEAR\n"
         "GEOMETRY ID 1 NAME \"plate\" TYPE \"2D\" THICKNESS 1\n"
         "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\n"
         "VMESH_GENERATE \"" +
         options +
         "\"\n"
         "  VERTEX 1 XYZ 0 0 SIZE 0.25\n  VERTEX 2 XYZ 4 0 SIZE 0.25\n  VERTEX 3 XYZ 4 2 SIZE 0.25\n"
         "  VERTEX 4 XYZ 0 2 SIZE 0.25\n"
         "  CURVE 1 VERTEX 1 2\n  CURVE 2 VERTEX 2 3\n  CURVE 3 VERTEX 4 3\n  CURVE 4 VERTEX 1 4\n"
         "  PATCH 1 NORMAL 0 0 1 BOUNDARY CURVE 1 2 -3 -4 ELEMGROUP 1 1\n"
         "vmesh_end\n"
         "OUTPUT LOCATION NODES DATA LIST \"REFERENCE_NODAL_COORDINATES\" END\n"
         "OUTPUT LOCATION ELEMENTS DATA LIST \"ELEMENT_INCIDENCES\" END\n";
}

// Sum over the nodes of id - (smallest id among the node and its edge neighbours) + 1.
double profile(const std::vector<std::vector<int>>& triangles) {
  std::map<int, int> lowest;
  for (const auto& t : triangles)
    for (int a : t) {
      auto [it, fresh] = lowest.emplace(a, a);
      for (int b : t) it->second = std::min(it->second, b);
    }
  double sum = 0.0;
  for (const auto& [id, low] : lowest) sum += id - low + 1;
  return sum;
}

// The triangles as sets of corner points (rounded), independent of the node numbers.
std::multiset<std::vector<long>> shapes(const std::map<int, std::vector<double>>& xy,
                                        const std::vector<std::vector<int>>& triangles) {
  std::multiset<std::vector<long>> out;
  for (const auto& t : triangles) {
    std::vector<long> corners;
    for (int id : t)
      corners.push_back(std::lround(xy.at(id)[0] * 1e6) * 100000000L + std::lround(xy.at(id)[1] * 1e6));
    std::sort(corners.begin(), corners.end());
    out.insert(corners);
  }
  return out;
}

TEST_F(VmeshRenumberConsoleTest, PrintedProfilesAreThoseOfTheNumbersTheModelReceives) {
  ASSERT_EQ(run_wide(plate("")), 0) << output << job_file("job.err");
  const std::string plain_msg = job_file("job.msg");
  EXPECT_EQ(plain_msg.find("Renumbering completed"), std::string::npos) << plain_msg;
  EXPECT_EQ(plain_msg.find("Nominal profile:"), std::string::npos) << plain_msg;
  const auto plain_xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
  const auto plain_rows = incidences(job_file("job.out"));
  ASSERT_GT(plain_rows.size(), 100u);
  const double pool_order = profile(plain_rows);

  for (const char* options : {"-r 1", "-r 5"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(run_wide(plate(options)), 0) << output << job_file("job.err");
    const std::string msg = job_file("job.msg");
    EXPECT_NE(msg.find("Renumbering completed"), std::string::npos) << msg;
    const size_t at = msg.find("Nominal profile:");
    ASSERT_NE(at, std::string::npos) << msg;
    double before = 0.0, after = 0.0;
    ASSERT_EQ(std::sscanf(msg.c_str() + at, "Nominal profile: %lf (old) %lf (new)", &before, &after), 2) << msg;
    const auto xy = node_table(job_file("job.out"), "REFERENCE_NODAL_COORDINATES", 2);
    const auto rows = incidences(job_file("job.out"));

    // The same nodes numbered 1 to N, the same triangles.
    ASSERT_EQ(xy.size(), plain_xy.size());
    EXPECT_EQ(xy.begin()->first, 1);
    EXPECT_EQ(xy.rbegin()->first, static_cast<int>(xy.size()));
    EXPECT_EQ(shapes(xy, rows), shapes(plain_xy, plain_rows));

    EXPECT_EQ(before, pool_order);
    EXPECT_EQ(after, profile(rows));
    // The front leaves the nodes in an order that spans the plate; numbered across its
    // short side the profile drops to well under half.
    EXPECT_LT(after, 0.5 * before);
  }
}

// Boundary association data (output bit 16) cannot be handed over through the function
// calls: the run says so once, goes on, and does not count it among its warnings.
TEST_F(VmeshRenumberConsoleTest, BoundaryAssociationOutputIsWarnedAboutOutsideTheWarningCount) {
  const std::string warning = "Output of bassoc information not implemented via function calls";
  struct Case {
    const char* options;
    bool warned;
  };
  for (const Case& c : {Case{"", false}, Case{"-p 16", true}, Case{"-p 17", true}, Case{"-p 8", false}}) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(run_wide(plate(c.options)), 0) << output << job_file("job.err");
    const std::string msg = job_file("job.err");
    size_t found = 0;
    for (size_t at = msg.find(warning); at != std::string::npos; at = msg.find(warning, at + 1)) ++found;
    EXPECT_EQ(found, c.warned ? 1u : 0u) << msg;
    EXPECT_EQ(msg.find("Altogether"), std::string::npos) << msg;
    EXPECT_GT(incidences(job_file("job.out")).size(), 100u);
  }
}

// With quadratic elements the profile is taken over the elements: each node counts from
// the smallest id of any element it belongs to (corners and mid-nodes alike); the
// numbering is reversed and stays so. Both printed profiles are those of the numbers the
// model receives, without and with -r.
double element_profile(const std::vector<std::vector<int>>& elements) {
  std::map<int, int> lowest;
  for (const auto& e : elements) {
    const int m = *std::min_element(e.begin(), e.end());
    for (int id : e) {
      auto [it, fresh] = lowest.emplace(id, m);
      it->second = std::min(it->second, m);
    }
  }
  double sum = 0.0;
  for (const auto& [id, low] : lowest) sum += id - low + 1;
  return sum;
}

TEST_F(VmeshRenumberConsoleTest, QuadraticMeshesAreProfiledByTheirElements) {
  const char* six = "ZKIsoTriangle<xxxxxx>";
  ASSERT_EQ(run_wide(plate("-k 2", six)), 0) << output << job_file("job.err");
  const auto plain_rows = incidences(job_file("job.out"));
  ASSERT_GT(plain_rows.size(), 100u);
  ASSERT_EQ(plain_rows[0].size(), 6u);
  const double pool_order = element_profile(plain_rows);

  ASSERT_EQ(run_wide(plate("-k 2 -r 1", six)), 0) << output << job_file("job.err");
  const std::string msg = job_file("job.msg");
  const size_t at = msg.find("Nominal profile:");
  ASSERT_NE(at, std::string::npos) << msg;
  double before = 0.0, after = 0.0;
  ASSERT_EQ(std::sscanf(msg.c_str() + at, "Nominal profile: %lf (old) %lf (new)", &before, &after), 2) << msg;
  const auto rows = incidences(job_file("job.out"));
  ASSERT_EQ(rows.size(), plain_rows.size());
  EXPECT_EQ(before, pool_order);
  EXPECT_EQ(after, element_profile(rows));
  EXPECT_LT(after, 0.5 * before);
}

}  // namespace
