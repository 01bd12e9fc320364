// A five-storey building pushed to failure (five_storey_pushover.inp): the curve holds about
// 320 kN on a long plateau, and at about 115 mm the piers of the top storey lose their
// shear and bending at the drift limit, one after another in the iterations of one step.
// The storey then carries a few per cent of what it did: the step holds the building's
// collapse, and its iterations head for a load factor far below the one reached. The
// lateral steps iterate with relaxed corrections of the matrix of the step's start; there
// they settle on no state, in all their shorter and longer tries. The step is then taken
// at its first length with the plain corrections, which follow the storey's loss of
// resistance: the curve ends at its force drop instead of at a step taken back, and every
// point, the collapsed one included, is in balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleJobTest;
using zk_console_test::count_of;
using zk_console_test::monitor_rows;

// The floor masters that carry the lateral load, storey 1 to 5.
const int kMasters[] = {452, 454, 456, 458, 460};

class StoreyCollapse : public ConsoleJobTest {
 protected:
  StoreyCollapse() : ConsoleJobTest(true) {}
};

TEST_F(StoreyCollapse, TheCollapseStepIsFoundWithPlainCorrectionsAndTheCurveEndsAtItsDrop) {
  std::string text = zk_console_test::read_text(ZK_TEST_INPUTS "/five_storey_pushover.inp");
  for (const int m : kMasters)
    text += "\nOUTPUT STANDARD RECORD LENGTH 800 LOCATION OUTPUT_DATA DATA LIST \"MONITOR_SET_2_LATERAL_LOADS_AT_NODE_" +
            std::to_string(m) + "\" END ;\n";
  ASSERT_EQ(run(text), 0) << output << job_file("job.err");
  const std::string out = job_file("job.out"), msg = job_file("job.msg");

  EXPECT_GE(count_of(msg, "failed to converge in its longer tries. The model returns to its state before the "
                          "step, which is taken again at its first length with plain corrections and at most "
                          "240 iterations..."),
            1u)
      << msg;
  EXPECT_EQ(count_of(msg, "the analysis ends there"), 0u) << "no step taken back\n" << msg;
  for (int wall = 139; wall <= 143; ++wall)
    EXPECT_NE(msg.find("name: pier of wall " + std::to_string(wall) + ", storey 5"), std::string::npos) << wall;

  const auto u = monitor_rows(out, "LD_DIAGRAM_VALUE_X");
  const auto base = monitor_rows(out, "LD_DIAGRAM_VALUE_Y");
  std::vector<std::vector<std::vector<double>>> loads;
  for (const int m : kMasters) loads.push_back(monitor_rows(out, "LATERAL_LOADS_AT_NODE_" + std::to_string(m)));
  ASSERT_GT(u.size(), 30u) << out;
  ASSERT_EQ(u.size(), base.size());
  for (const auto& l : loads) ASSERT_EQ(l.size(), u.size());

  double peak = 0.0;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (base[i].size() >= 4 && u[i][2] >= 2 && std::isfinite(base[i][3])) peak = std::max(peak, std::fabs(base[i][3]));
  EXPECT_GT(peak, 300.0);
  EXPECT_LT(peak, 340.0);
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (u[i].size() < 4 || base[i].size() < 4 || u[i][2] < 2 || !std::isfinite(base[i][3])) continue;
    double applied = 0.0;
    for (const auto& l : loads) applied += l[i][3];
    SCOPED_TRACE("step " + std::to_string(static_cast<int>(u[i][2])) + ", u = " + std::to_string(u[i][3]));
    // The reactions balance the lateral load at every saved point, within 1 % of it.
    EXPECT_NEAR(-base[i][3], applied, 0.01 * std::fabs(applied));
  }
  // The last point is the collapse: a tenth of the peak is left, past 100 mm.
  const double last = std::fabs(base.back()[3]);
  EXPECT_LT(last, 0.1 * peak);
  EXPECT_GT(std::fabs(u.back()[3]), 0.100);
}

}  // namespace
