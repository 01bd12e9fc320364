// The expression function MNODE_COORD through the console host: the coordinates of the
// generator's macro nodes by their input ids, read after the generator library loads.
#include <gtest/gtest.h>

#include <string>

#include "ConsoleTestSupport.h"

namespace {

using zk_console_test::ConsoleRunTest;

class MacroNodeCoordConsoleTest : public ConsoleRunTest {};

// Macro nodes 1 (1, 1), 2 (0, 1) and 3 (0.5, 7.25): each asked component is the node's
// coordinate, 3 x1 + 10 y1 = 0.5 + 10 = 10.5 combines two nodes; a component the node
// lacks and a macro node that is not there give 0. Before the macro joints exist the
// first evaluation loads the generator and finds no node 3.
TEST_F(MacroNodeCoordConsoleTest, MacroNodeCoordinatesByInputId) {
  ASSERT_EQ(run_job("TASK DIMENSION 2\n"
                    "EVAL \"MNODE_COORD(3,2)\"\n"
                    "MACRO_JOINT COORDINATES 1 1 1 2 0 1 3 0.5 7.25\n"
                    "EVAL \"MNODE_COORD(3,2)\"\n"
                    "EVAL \"MNODE_COORD(3,1) + 10 * MNODE_COORD(1,2)\"\n"
                    "EVAL \"MNODE_COORD(2,1)\"\n"
                    "EVAL \"MNODE_COORD(3,3)\"\n"
                    "EVAL \"MNODE_COORD(9,1)\"\n"),
            0)
      << output << msg;
  const char* const expected[] = {
      "\nEvaluate: \"MNODE_COORD(3,2)\" -> 0\n",
      "\nEvaluate: \"MNODE_COORD(3,2)\" -> 7.25\n",
      "\nEvaluate: \"MNODE_COORD(3,1) + 10 * MNODE_COORD(1,2)\" -> 10.5\n",
      "\nEvaluate: \"MNODE_COORD(2,1)\" -> 0\n",
      "\nEvaluate: \"MNODE_COORD(3,3)\" -> 0\n",
      "\nEvaluate: \"MNODE_COORD(9,1)\" -> 0\n",
  };
  size_t from = 0;
  for (const char* line : expected) {
    const size_t at = out.find(line, from);
    ASSERT_NE(at, std::string::npos) << line << out;
    from = at + 1;
  }
}

}  // namespace
