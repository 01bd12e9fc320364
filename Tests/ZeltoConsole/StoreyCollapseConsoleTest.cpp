// Five-storey buildings pushed to failure: the curves hold about 300 kN on a long plateau,
// and at about 115 mm the piers of the top storeys lose their shear and bending at the
// drift limit, one after another in the iterations of one step. The storey then carries
// a few per cent of what it did: the step holds the building's collapse, and its
// iterations head for a load factor far below the one reached. The lateral steps iterate
// with relaxed corrections of the matrix of the step's start; there they settle on no
// state, in all their shorter and longer tries.
// - In analysis 06 (five_storey_pushover.inp) the step is found at its first length with
//   the plain corrections, which follow the storey's loss of resistance.
// - In analysis 08 (five_storey_release_pushover.inp) the plain corrections find none
//   either. The step is then taken holding back the piers' failures until it finds its
//   equilibrium with their resistance, and their shear and bending are released in parts
//   at the step's displacement, each part in equilibrium.
// Either way the curve ends at its force drop instead of at a step taken back, and every
// point, the collapsed ones included, is in balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::count_of;
using zk_console_test::monitor_rows;

// The floor masters that carry the lateral load, storey by storey: the five-storey
// buildings' and the two-storey house's.
const std::vector<int> kMasters = {452, 454, 456, 458, 460};
const std::vector<int> kHouseMasters = {182, 184};

class StoreyCollapse : public ConsoleJobTest {
 protected:
  StoreyCollapse() : ConsoleJobTest(true) {}
};

// The job's curve: the base shear and displacement of each saved lateral step, each
// checked against the lateral load at the masters (the reactions balance it within 1 %);
// the peak base shear is returned. `column` is the masters' load column of the push's
// direction (x: 3, y: 4).
struct Curve {
  std::vector<double> u, force;
  double peak = 0.0;
};

Curve balanced_curve(const std::string& out, const std::vector<int>& masters = kMasters, std::size_t column = 3) {
  Curve c;
  const auto u = monitor_rows(out, "LD_DIAGRAM_VALUE_X");
  const auto base = monitor_rows(out, "LD_DIAGRAM_VALUE_Y");
  std::vector<std::vector<std::vector<double>>> loads;
  for (const int m : masters) loads.push_back(monitor_rows(out, "LATERAL_LOADS_AT_NODE_" + std::to_string(m)));
  EXPECT_GT(u.size(), 20u) << out;
  EXPECT_EQ(u.size(), base.size());
  for (const auto& l : loads) EXPECT_EQ(l.size(), u.size());
  if (u.size() != base.size()) return c;
  for (const auto& l : loads)
    if (l.size() != u.size()) return c;
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i].size() < 4 || base[i].size() < 4 || u[i][2] < 2 || !std::isfinite(base[i][3])) continue;
    double applied = 0.0;
    for (const auto& l : loads) applied += l[i].at(column);
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(u[i][2])) + ", u = " + std::to_string(u[i][3]));
    EXPECT_NEAR(-base[i][3], applied, 0.01 * std::fabs(applied));
    c.u.push_back(std::fabs(u[i][3]));
    c.force.push_back(std::fabs(base[i][3]));
    c.peak = std::max(c.peak, c.force.back());
  }
  return c;
}

// The first point after `from` whose force is below `share` of the peak; 0 when none.
std::size_t first_point_below(const Curve& c, double share, std::size_t from = 0) {
  for (std::size_t i = from + 1; i < c.force.size(); ++i)
    if (c.force[i] < share * c.peak) return i;
  return 0;
}

// The iterations of the job's last saved step, all of its tries' (as the output heads it).
int last_step_iterations(const std::string& out) {
  static const std::regex head(R"(LD_DIAGRAM_VALUE_X +Step: +\d+ +Iteration: +(\d+))");
  int iterations = -1;
  for (auto m = std::sregex_iterator(out.begin(), out.end(), head); m != std::sregex_iterator(); ++m)
    iterations = std::stoi((*m)[1]);
  return iterations;
}

// The saved lateral points whose base shear acts against the push (the sign of its peak).
std::size_t points_against_the_push(const std::string& out) {
  double peak = 0.0;
  std::vector<double> base;
  for (const auto& row : monitor_rows(out, "LD_DIAGRAM_VALUE_Y")) {
    if (row.size() < 4 || row[2] < 2 || !std::isfinite(row[3])) continue;
    base.push_back(row[3]);
    if (std::fabs(row[3]) > std::fabs(peak)) peak = row[3];
  }
  return std::count_if(base.begin(), base.end(), [&](double b) { return b * peak < 0.0; });
}

std::string with_lateral_load_output(const char* input, const std::vector<int>& masters = kMasters) {
  std::string text = zk_console_test::read_text(input);
  for (const int m : masters)
    text += "\nOUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_LATERAL_LOADS_AT_NODE_" +
            std::to_string(m) + "\" END ;\n";
  return text;
}

TEST_F(StoreyCollapse, TheCollapseStepIsFoundWithPlainCorrectionsAndTheCurveEndsAtItsDrop) {
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/five_storey_pushover.inp")), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");

  EXPECT_GE(count_of(msg, "failed to converge in its longer tries. The model returns to its state before the "
                          "step, which is taken again at its first length with plain corrections and at most "
                          "240 iterations..."),
            1u)
      << msg;
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u) << "no step taken back\n" << msg;
  for (int wall = 139; wall <= 143; ++wall)
    EXPECT_NE(msg.find("name: pier of wall " + std::to_string(wall) + ", storey 5"), std::string::npos) << wall;

  const Curve c = balanced_curve(out);
  ASSERT_FALSE(c.force.empty());
  EXPECT_GT(c.peak, 300.0);
  EXPECT_LT(c.peak, 340.0);
  // The last point is the collapse: a tenth of the peak is left, past 100 mm.
  EXPECT_LT(c.force.back(), 0.1 * c.peak);
  EXPECT_GT(c.u.back(), 0.100);
}

TEST_F(StoreyCollapse, TheCollapseIsReleasedInPartsWhereNoTryFindsItsStep) {
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/five_storey_release_pushover.inp")), 0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");

  EXPECT_EQ(count_of(msg, "failed to converge in its last tries. The model returns to its state before the step, "
                          "which is taken again holding back the members that reach their drift limits, then "
                          "releasing them in parts..."),
            1u)
      << msg;
  EXPECT_EQ(count_of(msg, "it now releases 1 of the shear and bending of the members held at their drift limits"), 1u);
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u) << "no step taken back\n" << msg;

  const Curve c = balanced_curve(out);
  ASSERT_GT(c.force.size(), 3u);
  EXPECT_GT(c.peak, 300.0);
  EXPECT_LT(c.peak, 340.0);
  // The step that releases the piers, all of their shear and bending, drops from the
  // plateau (above 0.85 of the peak) to under a tenth of it within 3 mm; the curve ends
  // there, at its drop, past 100 mm.
  const std::size_t at_peak = std::max_element(c.force.begin(), c.force.end()) - c.force.begin();
  const std::size_t drop = first_point_below(c, 0.1, at_peak);
  ASSERT_GT(drop, 0u);
  EXPECT_GT(c.force[drop - 1], 0.85 * c.peak);
  EXPECT_LT(c.u[drop] - c.u[drop - 1], 0.003);
  EXPECT_GT(c.u[drop], 0.100);
  EXPECT_EQ(drop + 1, c.force.size());
}

// The bundled house's analysis 16 holds about 265 kN and, past its peak, 0.85 of it up
// to 44.7 mm, where the piers of the ground storey reach their drift limits in one step
// and no try finds it. Held and then released in parts, the piers follow what they
// deform elastically up to their unreleased share: the storey above, at its own
// resistance, is not pressed with a fixed force it cannot carry, so the parts settle and
// the curve falls from 0.85 of its peak to under a fifth within 1 mm, every point in
// balance. The capacity is then where the curve crosses 0.8 of its peak, instead of at
// least the last point before the collapse.
TEST_F(StoreyCollapse, TheGroundStoreyOfTheHouseIsReleasedDownToItsCollapse) {
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/two_storey_release_pushover.inp", kHouseMasters)), 0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "taken again holding back the members that reach their drift limits"), 1u) << msg;
  EXPECT_EQ(count_of(msg, "it now releases 0.5 of the shear and bending of the members held at their drift limits"), 1u);

  const Curve c = balanced_curve(out, kHouseMasters, 4);
  ASSERT_GT(c.force.size(), 30u);
  EXPECT_GT(c.peak, 250.0);
  EXPECT_LT(c.peak, 280.0);
  const std::size_t drop = first_point_below(c, 0.2);
  ASSERT_GT(drop, 0u) << "the curve never falls under a fifth of its peak";
  EXPECT_GT(c.force[drop - 1], 0.8 * c.peak);
  EXPECT_LT(c.u[drop] - c.u[drop - 1], 0.001);
  EXPECT_NEAR(c.u[drop - 1], 0.0447, 0.0005);
}

// The generated three-storey building of three modules, its analysis 07, holds about
// 1,140 kN; at 81.7 mm the piers of its ground and top storeys lose their shear and
// bending in the iterations of one step. Relaxed as the arc-length constraint takes
// them, the step's corrections follow the storeys' loss of resistance and find that
// step at its first length, with no longer or held try (relaxing the residual's own
// corrections, which lie mostly along the load's tangent, found none in any try, and
// the step was released in parts): the curve falls from 0.85 of its peak to under a
// twentieth of it there, and ends at its drop, every point in balance.
TEST_F(StoreyCollapse, TheCollapseOfTheThreeStoreyBuildingIsFoundAtItsStepsFirstLength) {
  const std::vector<int> masters = {812, 814, 816};
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/three_storey_collapse_pushover.inp", masters)), 0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "failed to converge"), 0u) << msg;
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u);
  EXPECT_GE(count_of(msg, "Lost its shear and bending at the drift limit"), 5u);

  const Curve c = balanced_curve(out, masters, 3);
  ASSERT_GT(c.force.size(), 30u);
  EXPECT_GT(c.peak, 1100.0);
  EXPECT_LT(c.peak, 1200.0);
  const std::size_t drop = first_point_below(c, 0.05);
  ASSERT_GT(drop, 0u) << "the curve never falls under a twentieth of its peak";
  EXPECT_GT(c.force[drop - 1], 0.85 * c.peak);
  EXPECT_LT(c.u[drop] - c.u[drop - 1], 0.003);
  EXPECT_NEAR(c.u[drop], 0.0817, 0.001);
  EXPECT_EQ(drop + 1, c.force.size());
}

// The bundled house's analysis 15 holds about 298 kN; at 40 mm the piers of its ground
// storey reach their drift limits in a step that no try finds. Held, then released in
// sixteenths, every part settles up to 0.9375, where the curve has fallen from 0.76 of
// its peak to 8 kN. Releasing all of it turns the lateral load against the push: the
// storey has no equilibrium on the push's side, and the part is taken again at half its
// size. That part settles with the storey carrying under a hundredth of the step's
// load, and the release ends there, with the curve under a twentieth of its peak,
// every point in balance and none with its base shear against the push. (Extrapolating
// corrections that grew took parts of the release away from their equilibrium, and the
// release ended at 0.84 with a sixth of the force left; a part that settled with the
// load turned ended the curve at a base shear against the push.)
TEST_F(StoreyCollapse, TheHousesReleaseEndsBeforeItsLoadTurnsAgainstThePush) {
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/two_storey_full_release_pushover.inp", kHouseMasters)), 0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "taken again holding back the members that reach their drift limits"), 1u) << msg;
  const std::string released = " of the shear and bending of the members held at their drift limits";
  EXPECT_EQ(count_of(msg, "it now releases 1" + released), 1u);
  EXPECT_EQ(count_of(msg, "it now releases 0.96875" + released), 1u);
  EXPECT_EQ(count_of(msg, "finds no equilibrium with more than"), 0u);
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u);
  EXPECT_EQ(points_against_the_push(out), 0u);

  const Curve c = balanced_curve(out, kHouseMasters, 4);
  ASSERT_GT(c.force.size(), 20u);
  EXPECT_GT(c.peak, 290.0);
  EXPECT_LT(c.peak, 310.0);
  const std::size_t drop = first_point_below(c, 0.05);
  ASSERT_GT(drop, 0u) << "the curve never falls under a twentieth of its peak";
  EXPECT_GT(c.force[drop - 1], 0.7 * c.peak);
  EXPECT_LT(c.u[drop] - c.u[drop - 1], 0.001);
  EXPECT_NEAR(c.u[drop], 0.0409, 0.0005);
  EXPECT_EQ(drop + 1, c.force.size());
}

// The generated building of four storeys and two modules, its analysis 10, holds about
// 590 kN; at 98.8 mm its piers reach their drift limits in a step that no try finds.
// Held, then released in sixteenths down to 0.9375, every part that would release all
// of their shear and bending finds no equilibrium on the push's side: each is taken
// again at half of what it released, never once more from the same state at the same
// share, and the step ends at 0.960938 with the curve under a tenth of its peak, every
// point in balance and none with its base shear against the push. Its parts set out
// along the path of the two before them, with corrections relaxed as the constraint
// takes them: the held try takes a few hundred iterations (1,541 when each part set
// out from the one before and the relaxation followed the residual's corrections).
TEST_F(StoreyCollapse, APartThatFindsNoEquilibriumIsNotTakenAgainAtTheSameShare) {
  const std::vector<int> masters = {722, 724, 726, 728};
  ASSERT_EQ(run(with_lateral_load_output(ZK_TEST_INPUTS "/four_storey_release_to_the_end_pushover.inp", masters)), 0)
      << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");
  EXPECT_EQ(count_of(msg, "taken again holding back the members that reach their drift limits"), 1u) << msg;
  // The parts taken, as the messages name them: the load factor set out from, the share.
  const std::string head = " is in equilibrium at load factor ", tail = " of the shear and bending of the members";
  std::vector<std::string> parts;
  for (std::size_t at = msg.find(head); at != std::string::npos; at = msg.find(head, at + 1))
    parts.push_back(msg.substr(at + head.size(), msg.find(tail, at) - at - head.size()));
  ASSERT_GT(parts.size(), 16u);
  for (std::size_t i = 1; i < parts.size(); ++i) EXPECT_NE(parts[i], parts[i - 1]) << "part " << i;
  EXPECT_EQ(count_of(msg, "finds no equilibrium with more than 0.960938 of the held members' shear and bending "
                          "released; it ends at that state"),
            1u);
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u);
  EXPECT_EQ(points_against_the_push(out), 0u);
  EXPECT_GT(last_step_iterations(out), 0);
  EXPECT_LT(last_step_iterations(out), 400);

  const Curve c = balanced_curve(out, masters, 4);
  ASSERT_GT(c.force.size(), 30u);
  EXPECT_GT(c.peak, 570.0);
  EXPECT_LT(c.peak, 610.0);
  const std::size_t drop = first_point_below(c, 0.1);
  ASSERT_GT(drop, 0u) << "the curve never falls under a tenth of its peak";
  EXPECT_GT(c.force[drop - 1], 0.6 * c.peak);
  EXPECT_NEAR(c.u[drop], 0.0988, 0.001);
  EXPECT_EQ(drop + 1, c.force.size());
}

}  // namespace
