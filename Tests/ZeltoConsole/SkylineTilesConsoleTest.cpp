// A plane-stress grid large enough for the skyline's tiled factorisation (some 4600
// equations in a band some 90 high), numbered by SET OPTIMIZE SLOAN, through the console
// host: the boundary moved to a linear field u = eps x, v = -nu eps y, which bilinear
// squares reproduce exactly, so every inner node takes it too; the same table with one
// and eight threads.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::node_table;

constexpr int NX = 60, NY = 40;
constexpr double eps = 1e-3, nu = 0.2;

int node(int i, int j) { return j * (NX + 1) + i + 1; }

std::string grid(int threads) {
  std::ostringstream s;
  s << "TASK DIMENSION 2\n"
       "MATERIAL ID 1 NAME \"c\" TYPE \"ZKPlaneStressElastIsotropic\" E 1000 MU 0.2\n"
       "ELEMENT TYPE ID 1 NAME \"walls\" TYPE \"ZKIsoQuad<xxxx>\" LINEAR\n"
       "GEOMETRY ID 1 NAME \"wall\" TYPE \"2D\" THICKNESS 1\n"
       "ELEMENT GROUP ID 1 TYPE 1 MATERIAL 1 GEOMETRY 1\nJOINT COORDINATES";
  for (int j = 0; j <= NY; ++j)
    for (int i = 0; i <= NX; ++i) s << ' ' << node(i, j) << ' ' << i << ' ' << j;
  s << "\nELEMENT INCIDENCES NNODES 4";
  for (int j = 0; j < NY; ++j)
    for (int i = 0; i < NX; ++i)
      s << ' ' << j * NX + i + 1 << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
        << node(i, j + 1);
  s << "\nNUM_THREADS " << threads << "\nSET OPTIMIZE SLOAN\nLOAD CASE 1 SUPPORT SIMPLE";
  for (int j = 0; j <= NY; ++j)
    for (int i = 0; i <= NX; ++i)
      if (i == 0 || j == 0 || i == NX || j == NY)
        s << " NODE " << node(i, j) << " DOF 1 VALUE " << zk_console_test::number(eps * i) << " NODE " << node(i, j)
          << " DOF 2 VALUE " << zk_console_test::number(-nu * eps * j);
  s << "\nSET LINEAR\nSTEP ID 1 STATIC LOAD CASE 1 * 1.0 EXECUTE\n"
       "OUTPUT LOCATION NODES DATA LIST \"DISPLACEMENTS\" END\n";
  return s.str();
}

std::string table_text(const std::string& out) {
  const size_t at = out.find("Output data for request: DISPLACEMENTS");
  return at == std::string::npos ? std::string() : out.substr(at, out.find("\n\n", at) - at);
}

class SkylineTilesConsoleTest : public ConsoleJobTest {};

TEST_F(SkylineTilesConsoleTest, LinearFieldOfABandedGridWithOneAndEightThreads) {
  std::string tables[2];
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(run(grid(k == 0 ? 1 : 8)), 0) << output;
    const std::string out = job_file("job.out");
    // 2 x 61 x 41 dofs less the 200 boundary nodes': a band-like profile of that size.
    EXPECT_NE(out.find("Number of global dofs: 4602"), std::string::npos) << out.substr(0, 4000);
    const size_t at = out.find("Average column height: ");
    ASSERT_NE(at, std::string::npos);
    const double average = std::stod(out.substr(at + 23));
    EXPECT_GT(average, 60.0);
    EXPECT_LT(average, 130.0);
    const auto u = node_table(out, "DISPLACEMENTS", 2);
    ASSERT_EQ(u.size(), static_cast<size_t>((NX + 1) * (NY + 1))) << table_text(out).substr(0, 2000);
    for (int j = 0; j <= NY; ++j)
      for (int i = 0; i <= NX; ++i) {
        const std::vector<double>& v = u.at(node(i, j));
        EXPECT_NEAR(v[0], eps * i, 1e-9) << "node " << node(i, j);
        EXPECT_NEAR(v[1], -nu * eps * j, 1e-9) << "node " << node(i, j);
      }
    tables[k] = table_text(out);
  }
  EXPECT_EQ(tables[0], tables[1]) << "the thread count must not change the figures";
}

}  // namespace
